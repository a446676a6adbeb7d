/*
 * Formats the current row colour as text for output and counts the tabs in a header or row.
 */
#include "sitedoc/reports/report_state.h"

#include <algorithm>
#include <cstdio>

namespace sardon::sitedoc::reports {

std::string ReportState::CurrentRowColorText() const
{
    if (CurrentRowColor == -1)
        return {};
    char text[8];
    // Red is the low byte and blue the third byte, so 0x00FF8000 becomes "#0080FF". The buffer
    // holds those seven characters and the terminator.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", CurrentRowColor & 0xFF, (CurrentRowColor >> 8) & 0xFF,
                  (CurrentRowColor >> 16) & 0xFF);
    return text;
}

int tabCount(const std::string &text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\t'));
}

} // namespace sardon::sitedoc::reports
