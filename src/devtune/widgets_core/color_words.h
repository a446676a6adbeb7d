#pragma once
// Word sets of the highlighting memo and the decisions made from them: which
// part of a line is drawn in which colour and style. Widget-free so that the
// rules and the stored form can be checked without a window.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace sardon::devtune {

// A colour as the stored form keeps it: 0x00BBGGRR for a plain colour, the
// high bit set for a system colour (the toolkit's palette entry).
using TColor = std::int32_t;

inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clBlack = 0x00000000;

// Style bits as a font-style set: bit 0 bold, 1 italic, 2 underline, 3 strike-out.
inline constexpr std::uint8_t kStyleBold = 0x01;
inline constexpr std::uint8_t kStyleItalic = 0x02;
inline constexpr std::uint8_t kStyleUnderline = 0x04;
inline constexpr std::uint8_t kStyleStrikeOut = 0x08;

struct TColorWords
{
    TColor Color = clBlack;
    std::uint8_t Style = 0;
    bool Option1 = false; // kept and stored, not interpreted here
    bool Option2 = false; // kept and stored, not interpreted here
    bool OpenBracket = false;  // also match a word written as "(word"
    bool CloseBracket = false; // also match a word written as "word)"

    // Comma-separated list, held upper-cased so that matching ignores case.
    QString Words() const { return FFramed.mid(1, FFramed.size() - 2); }
    void SetWords(const QString &words);
    // Whether the upper-cased word is one of the list's words.
    bool Contains(QStringView upperWord) const;

    bool operator==(const TColorWords &) const = default;

private:
    QString FFramed = QStringLiteral(",,"); // ",WORDS," so that a word is found only whole
};

// Part of a line to draw with the colour and style of word set SetIndex.
struct TWordSpan
{
    int Start = 0;
    int Length = 0;
    int SetIndex = 0;
    bool operator==(const TWordSpan &) const = default;
};

class TCollectionColorWords
{
public:
    // Size of one set in the stored form, and of the older, one byte longer
    // layout that readers still accept (see docs/inspector.md).
    static constexpr int kRecordSize = 264;
    static constexpr int kWideRecordSize = 265;
    // Longest word list the stored form can hold.
    static constexpr int kMaxStoredWords = 254;

    int Count() const { return int(FItems.size()); }
    const TColorWords &Item(int i) const { return FItems.at(std::size_t(i)); }
    TColorWords &Item(int i) { return FItems.at(std::size_t(i)); }
    void Add(const TColorWords &set) { FItems.push_back(set); }
    void Delete(int i);
    void Clear() { FItems.clear(); }

    // The set that decides the look of one space-delimited word, with the part
    // of the word it colours (brackets stay in the normal colour).
    std::optional<TWordSpan> MatchWord(const QString &word) const;
    // All coloured parts of one line, in order.
    std::vector<TWordSpan> HighlightLine(const QString &line) const;

    // The stored form: 32-bit little-endian count, then one record per set.
    // Reading replaces all sets on success; on failure nothing changes and
    // error (when given) says why.
    QByteArray WriteStored() const;
    bool ReadStored(const QByteArray &data, QString *error = nullptr);

    bool operator==(const TCollectionColorWords &) const = default;

    // The set a new memo starts with, and the one the script window uses.
    static TCollectionColorWords MemoDefault();
    static TCollectionColorWords ScriptWindow(const QString &words);

private:
    std::vector<TColorWords> FItems;
};

} // namespace sardon::devtune
