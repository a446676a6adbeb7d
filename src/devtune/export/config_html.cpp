/*
 * Turns configuration tables into a single HTML page and the device tree into tab-separated text.
 * ConfigHtml writes a fixed head with its own style sheet, then for each section a heading and a
 * table whose cells appendRow escapes one by one. ConfigText walks the tree itself, writing one
 * line per parameter, and passes every field through field so that each line keeps its shape.
 * Neither function keeps state between calls.
 */
#include "devtune/export/config_html.h"

#include "common/core/html_escape.h"

#include <vector>

namespace sardon::devtune::exporting {

namespace {

std::string field(std::string_view text)
{
    // Separators and line breaks are replaced rather than removed: a name "a\tb" becomes "a b", so
    // the line still splits into exactly three fields.
    std::string out(text);
    for (char &c : out)
        if (c == kTextSeparator || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

void appendRow(std::string &out, const std::vector<std::string> &cells, const char *cellTag, bool firstIsName)
{
    out += "<tr>";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        out += "<";
        out += cellTag;
        // Only body rows mark their first cell with class "name"; header rows pass false.
        if (firstIsName && i == 0)
            out += " class=\"name\"";
        out += ">" + escapeHtml(cells[i]) + "</" + cellTag + ">";
    }
    out += "</tr>\n";
}

} // namespace

std::string ConfigHtml(const std::vector<TConfigSection> &sections, const std::string &pageTitle)
{
    std::string out = "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + escapeHtml(pageTitle)
                      + "</title>\n<style>\n"
                        "body { font-family: \"Times New Roman\", \"Liberation Serif\", serif; }\n"
                        "h2 { color: red; font-size: 1.1em; text-align: center; }\n"
                        "table { border-collapse: collapse; margin: 0 auto 1.5em auto; }\n"
                        "th, td { border: 1px solid black; padding: 2px 8px; vertical-align: top; }\n"
                        "th { background: rgb(225, 225, 225); color: red; font-weight: bold; }\n"
                        "</style>\n</head>\n<body>\n";
    for (const TConfigSection &section : sections) {
        out += "<h2>" + escapeHtml(section.Title) + "</h2>\n<table>\n";
        const TConfigTable &table = section.Table;
        // An empty header writes no th row at all, not an empty row.
        if (!table.Header.empty())
            appendRow(out, table.Header, "th", false);
        for (const auto &row : table.Rows)
            appendRow(out, row, "td", true);
        out += "</table>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

std::string ConfigText(const TDevNode &selected)
{
    std::string out = std::string("Путь") + kTextSeparator + "Параметр" + kTextSeparator + "Значение\n";
    // This uses an explicit stack rather than recursion. Children are pushed last to first, so for
    // children A, B, C the stack gets C, B, A, and A is popped first, keeping tree order.
    std::vector<const TDevNode *> pending{&selected};
    while (!pending.empty()) {
        const TDevNode *node = pending.back();
        pending.pop_back();
        if (const TParam *param = node->Param()) {
            // The first field is the parent group's path, so the parameter's own name appears only
            // in the second field. A parameter without a parent gets an empty path.
            const std::string path = node->Parent() ? NodePath(*node->Parent()) : std::string();
            out += field(ShownText(path)) + kTextSeparator + field(ShownText(node->Text())) + kTextSeparator
                   + field(ShownValue(*param)) + "\n";
            continue;
        }
        for (int i = node->Count() - 1; i >= 0; --i)
            pending.push_back(node->Item(i));
    }
    return out;
}

} // namespace sardon::devtune::exporting
