/*
 * Implements word-set matching, line highlighting and the binary stored form of word sets. Each
 * TColorWords keeps its list upper-cased and framed by commas. MatchWord tries the sets in order,
 * and the first that contains the word, whole or with brackets stripped, wins. HighlightLine
 * splits a line at spaces and collects those matches as line offsets. WriteStored and ReadStored
 * convert the sets to and from a count followed by fixed-size little-endian records of colour,
 * style, a length-prefixed Windows-1251 word list and four flag bytes.
 */
#include "devtune/widgets_core/color_words.h"

#include "common/core/text_codec.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace sardon::devtune {

namespace {

void StoreLe32(char *at, std::int32_t v) { qToLittleEndian<std::int32_t>(v, at); }
std::int32_t LoadLe32(const char *at) { return qFromLittleEndian<std::int32_t>(at); }

} // namespace

// "select,From" becomes ",SELECT,FROM,"; an empty list becomes ",," so that Words() returns empty.
void TColorWords::SetWords(const QString &words) { FFramed = u',' + words.toUpper() + u','; }

bool TColorWords::Contains(QStringView upperWord) const
{
    if (upperWord.isEmpty())
        return false;
    // ",WORD," inside ",LIST,": membership of a whole word, found without
    // building the framed word.
    for (qsizetype from = 0;;) {
        const qsizetype at = FFramed.indexOf(upperWord, from);
        if (at < 0)
            return false;
        // In ",SELECT,FROM," the word "FRO" is found at 8 with a comma before it but "M" after it,
        // so the search resumes at 9 and ends false.
        if (at > 0 && FFramed[at - 1] == u',' && at + upperWord.size() < FFramed.size() && FFramed[at + upperWord.size()] == u',')
            return true;
        from = at + 1;
    }
}

void TCollectionColorWords::Delete(int i)
{
    if (i >= 0 && i < Count())
        FItems.erase(FItems.begin() + i);
}

std::optional<TWordSpan> TCollectionColorWords::MatchWord(const QString &word) const
{
    if (word.isEmpty())
        return std::nullopt;
    const QString upper = word.toUpper();
    for (int s = 0; s < Count(); ++s) {
        const TColorWords &set = FItems[std::size_t(s)];
        // The whole word is tried before any bracket stripping.
        if (set.Contains(upper))
            return TWordSpan{0, int(word.size()), s};
        int start = 0;
        int end = int(upper.size());
        // With both flags set, "((SELECT)" strips to start 2 and end 8, giving span {2, 6, s}. If
        // the stripped part does not match, the next set is tried.
        if (set.OpenBracket && upper.startsWith(u'(')) {
            while (start < end && upper[start] == u'(')
                ++start;
        }
        if (set.CloseBracket && upper.endsWith(u')')) {
            while (end > start && upper[end - 1] == u')')
                --end;
        }
        // The stripped part is tested only when something was actually removed. A word made only
        // of brackets leaves an empty view, which Contains rejects.
        if ((start > 0 || end < upper.size()) && set.Contains(QStringView(upper).mid(start, end - start)))
            return TWordSpan{start, end - start, s};
    }
    return std::nullopt;
}

std::vector<TWordSpan> TCollectionColorWords::HighlightLine(const QString &line) const
{
    std::vector<TWordSpan> spans;
    if (FItems.empty())
        return spans;
    const int n = int(line.size());
    int i = 0;
    while (i < n) {
        // Only spaces delimit words, so tabs and punctuation other than the allowed brackets stay
        // part of a word.
        while (i < n && line[i] == u' ')
            ++i;
        const int begin = i;
        while (i < n && line[i] != u' ')
            ++i;
        if (i > begin) {
            if (auto m = MatchWord(line.mid(begin, i - begin))) {
                // MatchWord gives a start within the word; adding begin makes it a line offset.
                m->Start += begin;
                spans.push_back(*m);
            }
        }
    }
    return spans;
}

QByteArray TCollectionColorWords::WriteStored() const
{
    // Zero-filled, so unused bytes of each word field are written as zeros.
    QByteArray out(4 + Count() * kRecordSize, '\0');
    char *p = out.data();
    StoreLe32(p, Count());
    p += 4;
    for (const TColorWords &set : FItems) {
        StoreLe32(p, set.Color);
        p[4] = char(set.Style);
        // A record is 4 colour bytes, 1 style byte, 1 length byte, a 254-byte word field and 4
        // flag bytes (264). The list is cut to 254 bytes after conversion, so the length fits in
        // one byte.
        const std::string words = sardon::text::toCp1251Bytes(set.Words()).left(kMaxStoredWords).toStdString();
        p[5] = char(words.size());
        std::memcpy(p + 6, words.data(), words.size());
        char *flags = p + kRecordSize - 4;
        flags[0] = set.Option2;
        flags[1] = set.Option1;
        flags[2] = set.OpenBracket;
        flags[3] = set.CloseBracket;
        p += kRecordSize;
    }
    return out;
}

bool TCollectionColorWords::ReadStored(const QByteArray &data, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = QStringLiteral("Наборы слов: ") + text;
        return false;
    };
    if (data.size() < 4)
        return fail(QStringLiteral("нет числа наборов"));
    const std::int32_t count = LoadLe32(data.constData());
    if (count < 0)
        return fail(QStringLiteral("отрицательное число наборов"));
    const qsizetype body = data.size() - 4;
    // The count is checked against the data before anything is allocated.
    if (count > body / kRecordSize)
        return fail(QStringLiteral("данные короче, чем %1 наборов").arg(count));
    // The wide layout is chosen only for an exact fit. With count 2, a 530-byte body reads
    // 265-byte records and a 528-byte body reads 264-byte records.
    const int recordSize = body == qsizetype(count) * kWideRecordSize && count > 0 ? kWideRecordSize : kRecordSize;
    const int wordsField = recordSize - 4 - 1 - 4;

    std::vector<TColorWords> read;
    read.reserve(std::size_t(count));
    const char *p = data.constData() + 4;
    for (std::int32_t i = 0; i < count; ++i, p += recordSize) {
        TColorWords set;
        set.Color = LoadLe32(p);
        set.Style = std::uint8_t(p[4]);
        // The length is clipped to 254 bytes (255 in the wide layout), so the words never run into
        // the flag bytes.
        const int length = std::min<int>(std::uint8_t(p[5]), wordsField - 1);
        set.SetWords(sardon::text::fromCp1251ToQString(std::string_view(p + 6, std::size_t(length))));
        const char *flags = p + recordSize - 4;
        set.Option2 = flags[0] != 0;
        set.Option1 = flags[1] != 0;
        set.OpenBracket = flags[2] != 0;
        set.CloseBracket = flags[3] != 0;
        read.push_back(set);
    }
    // Sets are replaced only after every record has been read.
    FItems = std::move(read);
    return true;
}

TCollectionColorWords TCollectionColorWords::MemoDefault()
{
    TColorWords set;
    set.Color = clBlue;
    set.Style = kStyleBold;
    set.SetWords(QStringLiteral("select,from,where,insert,into,update,and,union,values,decode,order,by,asc,desc,union,all,null,is"));
    TCollectionColorWords c;
    c.Add(set);
    return c;
}

TCollectionColorWords TCollectionColorWords::ScriptWindow(const QString &words)
{
    TCollectionColorWords c;
    // Empty words give no sets, so the script window highlights nothing.
    if (words.isEmpty())
        return c;
    TColorWords set;
    set.Color = clRed;
    set.Style = kStyleBold;
    set.Option1 = true;
    set.SetWords(words);
    c.Add(set);
    return c;
}

} // namespace sardon::devtune
