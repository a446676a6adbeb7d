#pragma once
// Texts that people edit (names, comments) put into one field of a
// tab-separated report: a tab or a line break inside them would start
// another column or row and shift everything after it, so each becomes a
// space. Only the tab-separated outputs do this; HTML and spreadsheets keep
// such texts as they are.

#include <QString>

#include <string>
#include <string_view>

namespace sardon {

inline bool breaksTsvField(char c) { return c == '\t' || c == '\n' || c == '\r'; }

inline std::string tsvField(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (breaksTsvField(c))
            c = ' ';
    return out;
}

inline QString tsvField(QString text)
{
    for (QChar &c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

} // namespace sardon
