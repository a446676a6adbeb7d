#pragma once
// Arithmetic of the parameter inspector's layout and texts, kept apart from
// painting so that it can be checked on its own.

#include <QString>

#include <functional>
#include <utility>

namespace sardon::devtune {

// Column widths that keep the proportion w0 : w1 and fill usableWidth, the
// second column one pixel short (the grid line). Widths never go negative;
// two zero widths count as equal shares.
std::pair<int, int> AutoAlignColumns(int w0, int w1, int usableWidth);

// The text if it fits maxWidth, otherwise its longest prefix (cut at
// character boundaries) followed by "..." that fits, or "..." alone.
// width measures a text in pixels and must grow with the text's length.
QString CutTextToWidth(const QString &text, int maxWidth, const std::function<int(const QString &)> &width);

// A file-type filter written as "title|patterns|title|patterns" turned into
// the "title (patterns);;..." form of the file dialogs. Empty stays empty.
QString DialogFilter(const QString &pipeFilter);

// The filter of a script row: its title, "|*." and the extension.
QString ScriptFilter(const QString &title, const QString &extension);

// The first line of a text (the hot hint shows only that).
QString FirstLine(const QString &text);

} // namespace sardon::devtune
