/*
 * Holds the settings store in memory and converts it to and from its text form. parseRegistryFile
 * first checks size, NUL bytes and UTF-8, then walks the lines: a bracketed header normalizes its
 * path and selects a KeyData in the Hive, and each name=value line below it is parsed by
 * parseValue and stored with KeyData::set. Any bad line throws ERegistryFileError with its 1-based
 * line number, so no partial hive is returned. serializeRegistryFile goes the other way, quoting
 * names and texts with exactly the escapes readQuoted accepts. Values are found through a hash of
 * case-folded names, and keys through a map keyed by folded path.
 */
#include "common/core/registry_file.h"

#include <QStringDecoder>

namespace sardon::registry {

namespace {

// C0 codes and DEL: they are escaped when quoted and refused in key paths.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// Either letter case is accepted; callers treat -1 as a parse failure.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Output hex is always lower case; the parser reads both cases.
const char kHexDigits[] = "0123456789abcdef";

// Writes text so that readQuoted returns it unchanged: backslash, quote, newline, CR and tab get
// short escapes, and other control characters become \xHH (U+0001 gives \x01, DEL gives \x7f).
// Non-ASCII characters stay as they are.
void appendQuoted(QString &out, const QString &text)
{
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += u"\\\\"; break;
        case '"': out += u"\\\""; break;
        case '\n': out += u"\\n"; break;
        case '\r': out += u"\\r"; break;
        case '\t': out += u"\\t"; break;
        default:
            if (isControl(c)) {
                out += u"\\x";
                out += QLatin1Char(kHexDigits[c.unicode() >> 4]);
                out += QLatin1Char(kHexDigits[c.unicode() & 0xF]);
            } else {
                out += c;
            }
        }
    }
    out += u'"';
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the
// closing quote. Nothing on a bad escape or a missing closing quote.
std::optional<QString> readQuoted(QStringView text, qsizetype &pos)
{
    QString out;
    for (++pos; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == u'"') {
            ++pos;
            return out;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++pos >= text.size())
            return std::nullopt;
        switch (text[pos].unicode()) {
        case '\\': out += u'\\'; break;
        case '"': out += u'"'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'x': {
            // Both hex digits must lie inside the text, at pos+1 and pos+2.
            if (pos + 2 >= text.size())
                return std::nullopt;
            const int hi = hexDigit(text[pos + 1]);
            const int lo = hexDigit(text[pos + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // At most 0xFF, which covers every control character appendQuoted escapes this way.
            out += QChar(char16_t(hi * 16 + lo));
            pos += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    // The text ended before a closing quote.
    return std::nullopt;
}

// One to eight hex digits with no "0x" prefix, accumulated unsigned so they cannot overflow, then
// reinterpreted as signed: "ffffffff" reads as -1, and a ninth digit is refused.
std::optional<qint32> parseDword(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    quint32 v = 0;
    for (const QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        v = v * 16 + quint32(d);
    }
    return qint32(v);
}

// A blank list ("hex:" alone) gives zero bytes. Otherwise each comma-separated item must be
// exactly two hex digits, with spaces allowed around it. "01, ff" gives 0x01 0xFF; "1" fails, and
// so does "01," because its empty last item is not two characters.
std::optional<QByteArray> parseHexBytes(QStringView list)
{
    QByteArray out;
    if (list.trimmed().isEmpty())
        return out;
    for (const QStringView item : list.tokenize(u',')) {
        const QStringView t = item.trimmed();
        if (t.size() != 2 || hexDigit(t[0]) < 0 || hexDigit(t[1]) < 0)
            return std::nullopt;
        out += char(hexDigit(t[0]) * 16 + hexDigit(t[1]));
    }
    return out;
}

// The value after "=": dword:HHHHHHHH, hex:HH,HH,..., a quoted text, or, as a
// person editing the file by hand may write it, bare text up to the line end.
// Empty error on success.
QString parseValue(QStringView text, Value &value)
{
    if (text.startsWith(u'"')) {
        qsizetype pos = 0;
        auto s = readQuoted(text, pos);
        if (!s)
            return QStringLiteral("неверная строка в кавычках");
        // Only whitespace may follow the closing quote.
        if (!text.sliced(pos).trimmed().isEmpty())
            return QStringLiteral("лишний текст после строки в кавычках");
        value = std::move(*s);
        return {};
    }
    if (text.startsWith(u"dword:", Qt::CaseInsensitive)) {
        const auto v = parseDword(text.sliced(6).trimmed());
        if (!v)
            return QStringLiteral("неверное 32-битное значение");
        value = *v;
        return {};
    }
    if (text.startsWith(u"hex:", Qt::CaseInsensitive)) {
        auto v = parseHexBytes(text.sliced(4));
        if (!v)
            return QStringLiteral("неверные двоичные данные");
        value = std::move(*v);
        return {};
    }
    // Anything else is kept as text exactly as written, so "name=" gives an empty text. Bare text
    // has no escapes, and it is written back quoted.
    value = text.toString();
    return {};
}

} // namespace

// Example: "\SOFTWARE\\A\" gives "SOFTWARE\A". Spaces inside a component are kept.
std::optional<QString> normalizeKeyPath(QStringView path)
{
    QString out;
    for (const QStringView part : path.tokenize(u'\\', Qt::SkipEmptyParts)) {
        for (const QChar c : part)
            if (isControl(c))
                return std::nullopt;
        if (!out.isEmpty())
            out += u'\\';
        out += part;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// Full case folding rather than lower-casing, so names that differ only in case match across
// Unicode.
QString foldName(QStringView name)
{
    return name.toString().toCaseFolded();
}

const Value *KeyData::find(QStringView name) const
{
    const auto it = index_.constFind(foldName(name));
    return it == index_.constEnd() ? nullptr : &values_[size_t(*it)].value;
}

void KeyData::set(const QString &name, Value value)
{
    const QString folded = foldName(name);
    const auto it = index_.constFind(folded);
    if (it != index_.constEnd()) {
        // The registry keeps the name's first spelling when a value is rewritten.
        values_[size_t(*it)].value = std::move(value);
        return;
    }
    // A new name goes at the end of values_ and is indexed at that position.
    index_.insert(folded, qsizetype(values_.size()));
    values_.push_back({name, std::move(value)});
}

bool KeyData::remove(QStringView name)
{
    const auto it = index_.constFind(foldName(name));
    if (it == index_.constEnd())
        return false;
    // Erasing shifts every later position, so the whole index is rebuilt from values_.
    values_.erase(values_.begin() + *it);
    index_.clear();
    for (size_t i = 0; i < values_.size(); ++i)
        index_.insert(foldName(values_[i].name), qsizetype(i));
    return true;
}

const KeyData *Hive::find(const QString &canonicalPath) const
{
    const auto it = keys_.constFind(foldName(canonicalPath));
    return it == keys_.constEnd() ? nullptr : &*it;
}

KeyData *Hive::find(const QString &canonicalPath)
{
    const auto it = keys_.find(foldName(canonicalPath));
    return it == keys_.end() ? nullptr : &*it;
}

KeyData &Hive::findOrCreate(const QString &canonicalPath)
{
    const QString folded = foldName(canonicalPath);
    auto it = keys_.find(folded);
    if (it == keys_.end())
        it = keys_.insert(folded, KeyData(canonicalPath));
    return *it;
}

bool Hive::keyExists(const QString &canonicalPath) const
{
    const QString folded = foldName(canonicalPath);
    if (keys_.contains(folded))
        return true;
    // Keys that start with "path\" form one contiguous run in the sorted map, beginning at
    // lowerBound. For "a\b", "a\b\c" is found; "a\bc" is not, because the prefix includes the
    // backslash.
    const QString prefix = folded + u'\\';
    const auto it = keys_.lowerBound(prefix);
    return it != keys_.constEnd() && it.key().startsWith(prefix);
}

Hive parseRegistryFile(QByteArrayView bytes)
{
    Hive hive;
    // fail always throws; its Hive return type only lets callers write "return fail(...)".
    const auto fail = [](int line, const QString &reason) -> Hive { throw ERegistryFileError(line, reason); };

    if (bytes.size() > kMaxFileSize)
        return fail(0, QStringLiteral("файл больше %1 байт").arg(kMaxFileSize));
    if (bytes.contains('\0'))
        return fail(0, QStringLiteral("файл содержит двоичные данные"));

    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return fail(0, QStringLiteral("файл не в кодировке UTF-8"));

    KeyData *section = nullptr;
    int lineNo = 0;
    // Lines are split on '\n' alone, and trimming drops a trailing '\r', so CRLF files read too.
    // lineNo counts blank and comment lines, so reported numbers match an editor's.
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        ++lineNo;
        line = line.trimmed();
        // A byte-order mark is not whitespace to trimmed(), so it is stripped here.
        if (lineNo == 1 && line.startsWith(QChar(0xFEFF)))
            line = line.sliced(1).trimmed();
        // A comment must fill its whole line; a later ';' or '#' belongs to a bare value, or is
        // extra text after a quoted one.
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;

        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                return fail(lineNo, QStringLiteral("нет закрывающей скобки раздела"));
            // "[\A\B\]" and "[a\b]" select the same key. A repeated header adds to the existing
            // key, and a header with no values still creates its key.
            const auto path = normalizeKeyPath(line.sliced(1, line.size() - 2));
            if (!path)
                return fail(lineNo, QStringLiteral("неверный путь раздела"));
            section = &hive.findOrCreate(*path);
            continue;
        }
        if (!section)
            return fail(lineNo, QStringLiteral("значение вне раздела"));

        QString name;
        qsizetype pos = 0;
        // A quoted name may hold '=' or escapes. A bare name ends at the first '=' and cannot be
        // empty.
        if (line.startsWith(u'"')) {
            auto quoted = readQuoted(line, pos);
            if (!quoted)
                return fail(lineNo, QStringLiteral("неверное имя в кавычках"));
            name = *quoted;
            while (pos < line.size() && line[pos].isSpace())
                ++pos;
            if (pos >= line.size() || line[pos] != u'=')
                return fail(lineNo, QStringLiteral("ожидалось имя=значение"));
        } else {
            pos = line.indexOf(u'=');
            if (pos <= 0)
                return fail(lineNo, QStringLiteral("ожидалось имя=значение"));
            name = line.first(pos).trimmed().toString();
        }
        Value value;
        const QString error = parseValue(line.sliced(pos + 1).trimmed(), value);
        if (!error.isEmpty())
            return fail(lineNo, error);
        // A name repeated in one key keeps its last value and its first spelling.
        section->set(name, std::move(value));
    }
    return hive;
}

QByteArray serializeRegistryFile(const Hive &hive)
{
    QString out = QStringLiteral(
        "; Settings of the Sardon programs, one section per registry key.\n"
        "; Values: \"Name\"=dword:0000002a (32-bit), \"Name\"=\"text\", \"Name\"=hex:01,ff (bytes).\n");
    // Keys come out in folded-path order whatever order they were written in. A key without values
    // still gets its header, so it persists.
    for (const KeyData &key : hive.keys()) {
        out += u"\n[" + key.path() + u"]\n";
        for (const NamedValue &v : key.values()) {
            appendQuoted(out, v.name);
            out += u'=';
            if (const auto *n = std::get_if<qint32>(&v.value)) {
                // Printed as unsigned with eight digits: 42 gives dword:0000002a, and -1 gives
                // dword:ffffffff.
                out += QStringLiteral("dword:%1").arg(quint32(*n), 8, 16, QLatin1Char('0'));
            } else if (const auto *s = std::get_if<QString>(&v.value)) {
                appendQuoted(out, *s);
            } else {
                const QByteArray &bytes = std::get<QByteArray>(v.value);
                // Empty bytes give a bare "hex:", which parseHexBytes reads back as zero bytes.
                out += u"hex:";
                for (qsizetype i = 0; i < bytes.size(); ++i) {
                    if (i)
                        out += u',';
                    const auto b = quint8(bytes[i]);
                    out += QLatin1Char(kHexDigits[b >> 4]);
                    out += QLatin1Char(kHexDigits[b & 0xF]);
                }
            }
            out += u'\n';
        }
    }
    // UTF-8 with no byte-order mark.
    return out.toUtf8();
}

} // namespace sardon::registry
