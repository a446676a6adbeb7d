/*
 * Parses a simplified XML text into flat arrays of nodes and attributes whose strings are views
 * into that text, then navigates and serialises the tree by slash-separated paths. Parse moves the
 * text into the parser and runs a Scanner state machine over it. The scanner appends TXMLNode
 * entries linked by firstChild and next indices, plus TXMLAttr slices; text that decodes
 * differently from its source goes into a separate buffer. The navigator resolves paths step by
 * step through nthChild, which remembers recent hits in a small round-robin memo. Every view stays
 * valid only until the next Parse.
 */
#include "common/xml/USimpleXMLParser.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace sardon {

namespace {

// Byte classes used by the scanner. Only ASCII bytes ever carry a class, so
// the bytes of multi-byte UTF-8 characters are ordinary everywhere.
enum : std::uint8_t {
    kSpace = 1,       // TAB LF CR and space
    kNameEnd = 2,     // ends an element name: whitespace / >
    kNameBad = 4,     // may not appear in an element name: " ' < =
    kTextSpecial = 8, // needs attention inside a text run
    kValueEnd = 16,   // ends an unquoted attribute value: whitespace / >
    kValueBad = 32,   // may not appear in an unquoted value: " ' < =
    kAttrNameBad = 64 // may not follow the first byte of an attribute name: " ' / < >
};

// Builds the class table at compile time; each entry ORs the flags above. For example, a space
// gets kSpace|kNameEnd|kTextSpecial|kValueEnd, and '/' gets
// kNameEnd|kValueEnd|kTextSpecial|kAttrNameBad.
constexpr std::array<std::uint8_t, 256> makeClasses()
{
    std::array<std::uint8_t, 256> c{};
    for (unsigned char b : {'\t', '\n', '\r', ' '})
        c[b] |= kSpace | kNameEnd | kTextSpecial | kValueEnd;
    for (unsigned char b : {'/', '>'})
        c[b] |= kNameEnd | kValueEnd;
    for (unsigned char b : {'"', '\'', '<', '='})
        c[b] |= kNameBad | kValueBad;
    for (unsigned char b : {'"', '\'', '&', '/', '<', '>'})
        c[b] |= kTextSpecial;
    for (unsigned char b : {'"', '\'', '/', '<', '>'})
        c[b] |= kAttrNameBad;
    return c;
}

constexpr std::array<std::uint8_t, 256> kClasses = makeClasses();

// The cast through unsigned char keeps bytes above 127 from indexing below the table; their
// entries are all 0.
inline bool is(char byte, std::uint8_t cls)
{
    return kClasses[static_cast<unsigned char>(byte)] & cls;
}

// One entity's spelling and the single byte it decodes to.
struct Entity {
    std::string_view text;
    char value;
};

// Tried in this order; none is a prefix of another.
constexpr Entity kEntities[] = {
    {"&quot;", '"'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'}, {"&slash;", '/'},
};

// The entity starting at `pos` (which holds '&'): its character, or 0 and
// `pos` unchanged when none of the six starts there.
char decodeEntityAt(std::string_view text, std::size_t &pos)
{
    // Each entity is compared against the rest of the text, so an entity cut off by the end of the
    // text simply does not match.
    const std::string_view rest = text.substr(pos);
    for (const Entity &e : kEntities) {
        if (rest.size() >= e.text.size() && rest.compare(0, e.text.size(), e.text) == 0) {
            pos += e.text.size();
            return e.value;
        }
    }
    // 0 signals "no entity", which the callers treat as a parse error or as a literal '&'.
    return 0;
}

// Copies stretches of plain bytes with one append each and replaces each of the six special bytes,
// e.g. a/b becomes a&slash;b.
void appendEscaped(std::string &out, std::string_view text)
{
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char *entity = nullptr;
        switch (text[i]) {
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '\'': entity = "&apos;"; break;
        case '/': entity = "&slash;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        default: continue;
        }
        // plain is the start of the pending stretch that needs no escaping.
        out.append(text.substr(plain, i - plain));
        out.append(entity);
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

// The bytes of one text run, kept as a view into the source for as long as
// they are a contiguous slice of it and copied into the decoded buffer from
// the first change on.
class RunBuilder
{
public:
    // reserve is the size the decoded buffer is grown to once copying starts; readText passes the
    // whole text's size.
    RunBuilder(std::string_view source, std::string &decoded, std::size_t reserve)
        : m_source(source), m_decoded(decoded), m_reserve(reserve)
    {
    }

    // While not copying, the run is the source slice from m_viewBegin to m_viewEnd. A slice
    // starting where the view ends extends it; any gap forces copying. Example: stripping "a  b",
    // 'a' gives the view [0,1) and the first space extends it to [0,2). The second space is
    // skipped, so 'b' arrives from 3, not 2, and copying starts.
    void appendSource(std::size_t from, std::size_t to)
    {
        if (from == to)
            return;
        if (!m_copying) {
            // An empty view restarts at from, so skipped leading bytes never force a copy.
            if (m_viewEnd == m_viewBegin)
                m_viewBegin = m_viewEnd = from;
            if (m_viewEnd == from) {
                m_viewEnd = to;
                return;
            }
            startCopying();
        }
        m_decoded.append(m_source.substr(from, to - from));
    }

    // A decoded character differs from its source bytes, so it always needs the copy.
    void appendChar(char c)
    {
        if (!m_copying)
            startCopying();
        m_decoded.push_back(c);
    }

    // Called only right after a whitespace byte was appended, so it removes exactly that byte.
    void dropLast()
    {
        if (m_copying)
            m_decoded.pop_back();
        else
            --m_viewEnd;
    }

    // Once copying, the run is the tail of the shared decoded buffer from m_copyBegin, which later
    // runs only append to.
    std::string_view result() const
    {
        if (!m_copying)
            return m_source.substr(m_viewBegin, m_viewEnd - m_viewBegin);
        return std::string_view(m_decoded).substr(m_copyBegin);
    }

private:
    void startCopying()
    {
        // A run never decodes to more bytes than it reads, so the buffer,
        // reserved once to the whole text's size, never reallocates and the
        // views of earlier runs into it stay valid.
        if (m_decoded.capacity() < m_reserve)
            m_decoded.reserve(m_reserve);
        m_copying = true;
        // Earlier runs own the buffer before m_copyBegin; this run's bytes start here.
        m_copyBegin = m_decoded.size();
        m_decoded.append(m_source.substr(m_viewBegin, m_viewEnd - m_viewBegin));
    }

    std::string_view m_source;
    std::string &m_decoded;
    std::size_t m_reserve;
    bool m_copying = false;
    std::size_t m_viewBegin = 0;
    std::size_t m_viewEnd = 0;
    std::size_t m_copyBegin = 0;
};

// OpenClose is "</" and EmptyClose is "/>", each allowing whitespace between its two characters.
enum class Token { End, Open, OpenClose, Close, Slash, EmptyClose, Equals, Bad };

// The scanner of one parse. Positions are 0-based here.
class Scanner
{
public:
    // The scanner appends into the caller's node, attribute and decoded-text containers, so they
    // keep the tree after the scanner is gone.
    Scanner(std::string_view text, TSpaces spaces, std::string &decoded, std::vector<TXMLNode> &nodes,
            std::vector<TXMLAttr> &attrs)
        : m_s(text), m_spaces(spaces), m_decoded(decoded), m_nodes(nodes), m_attrs(attrs)
    {
    }

    // Index of the document element, or kNone on a syntax error.
    std::uint32_t run();
    // Where scanning stopped, 0-based; Parse stores it 1-based.
    std::size_t position() const { return m_p; }

private:
    enum class State { OpenTag, InTag, Content, CloseTag };

    bool atEnd() const { return m_p >= m_s.size(); }
    void skipSpaces()
    {
        while (m_p < m_s.size() && is(m_s[m_p], kSpace))
            ++m_p;
    }
    Token token();
    bool readName(std::string_view &name);
    // 1: attribute read, 0: no name here, -1: error.
    int readAttribute();
    bool readText(std::string_view &text);
    bool readQuoted(RunBuilder &run);
    std::uint32_t addNode(TXMLNode::Kind kind, std::string_view text);

    std::string_view m_s;
    std::size_t m_p = 0;
    TSpaces m_spaces;
    std::string &m_decoded;
    std::vector<TXMLNode> &m_nodes;
    std::vector<TXMLAttr> &m_attrs;
    // m_open is the stack of elements whose content is being read. m_previous is the last node
    // added at the current level, or kNone when the next node is a first child.
    std::vector<std::uint32_t> m_open;
    std::uint32_t m_previous = TXMLNode::kNone;
};

// Whitespace is skipped before the token and after '<', '>' and '/', so "< / name" reads as
// OpenClose. A Bad token consumes nothing.
Token Scanner::token()
{
    skipSpaces();
    if (atEnd())
        return Token::End;
    switch (m_s[m_p]) {
    case '<':
        ++m_p;
        skipSpaces();
        if (!atEnd() && m_s[m_p] == '/') {
            ++m_p;
            return Token::OpenClose;
        }
        return Token::Open;
    case '>':
        ++m_p;
        skipSpaces();
        return Token::Close;
    case '/':
        ++m_p;
        skipSpaces();
        if (!atEnd() && m_s[m_p] == '>') {
            ++m_p;
            return Token::EmptyClose;
        }
        return Token::Slash;
    case '=':
        ++m_p;
        return Token::Equals;
    default:
        return Token::Bad;
    }
}

// A name runs up to whitespace, '/' or '>', and must be non-empty with no quote, '<' or '='.
// Reaching the end of the text is an error. The stop byte is left unread for token().
bool Scanner::readName(std::string_view &name)
{
    skipSpaces();
    const std::size_t begin = m_p;
    const std::size_t size = m_s.size();
    const char *s = m_s.data();
    while (m_p < size && !is(s[m_p], kNameEnd | kNameBad))
        ++m_p;
    if (m_p >= size || is(s[m_p], kNameBad) || m_p == begin)
        return false;
    name = m_s.substr(begin, m_p - begin);
    return true;
}

// Returns 0 without consuming anything at '/', '>' or '=', so InTag reads the closing token next;
// a leading '=' then arrives as Equals and fails there.
int Scanner::readAttribute()
{
    skipSpaces();
    if (atEnd())
        return -1;
    const char first = m_s[m_p];
    if (first == '/' || first == '>' || first == '=')
        return 0; // no name; the token that follows decides
    const std::size_t nameBegin = m_p++;
    const std::size_t size = m_s.size();
    // The name runs to whitespace or '='; from its second byte on, a quote, '/', '<' or '>'
    // rejects it.
    while (m_p < size && !is(m_s[m_p], kSpace) && m_s[m_p] != '=') {
        if (is(m_s[m_p], kAttrNameBad))
            return -1;
        ++m_p;
    }
    if (m_p >= size)
        return -1;
    const std::string_view name = m_s.substr(nameBegin, m_p - nameBegin);
    // token() skips spaces first, so "a = 1" is accepted like "a=1".
    if (token() != Token::Equals)
        return -1;

    skipSpaces();
    if (atEnd())
        return -1;
    std::string_view value;
    const char quote = m_s[m_p];
    if (quote == '"' || quote == '\'') {
        // A quoted value ends at the next same quote and is kept raw, so entities in it are not
        // decoded, e.g. a="x&amp;y" keeps "x&amp;y".
        const std::size_t close = m_s.find(quote, m_p + 1);
        if (close == std::string_view::npos)
            return -1;
        value = m_s.substr(m_p + 1, close - m_p - 1);
        m_p = close + 1;
    } else {
        const std::size_t begin = m_p;
        // An unquoted value runs to whitespace, '/' or '>', e.g. a=1/> gives the value "1" and
        // then EmptyClose.
        while (m_p < size && !is(m_s[m_p], kValueEnd)) {
            if (is(m_s[m_p], kValueBad))
                return -1;
            ++m_p;
        }
        // An empty unquoted value, as in "a= >", is refused.
        if (m_p == begin)
            return -1;
        value = m_s.substr(begin, m_p - begin);
    }
    m_attrs.push_back({name, value});
    return 1;
}

// A quoted run inside text: copied with both quotes, entities decoded, every
// other byte (markup and whitespace included) taken as it is.
bool Scanner::readQuoted(RunBuilder &run)
{
    // m_p is on the opening quote. from marks the start of the source bytes not yet handed to the
    // run.
    const char quote = m_s[m_p];
    std::size_t from = m_p;
    ++m_p;
    for (;;) {
        while (m_p < m_s.size() && m_s[m_p] != quote && m_s[m_p] != '&')
            ++m_p;
        if (atEnd())
            return false;
        if (m_s[m_p] == quote) {
            run.appendSource(from, ++m_p);
            return true;
        }
        run.appendSource(from, m_p);
        // An '&' that starts none of the six entities fails the whole parse.
        const char c = decodeEntityAt(m_s, m_p);
        if (!c)
            return false;
        run.appendChar(c);
        from = m_p;
    }
}

// Reads content up to the next '<'. Whitespace runs collapse to their first byte only when
// stripping, and one trailing whitespace byte is dropped before '<'. Example, stripping " a   b
// <": the leading space is skipped, then "a", one space and "b ", and the final space is dropped,
// giving "a b". A '/' or '>' outside a quoted run is an error, while a quoted run keeps them.
bool Scanner::readText(std::string_view &text)
{
    const bool strip = m_spaces == spStrip;
    if (strip)
        skipSpaces();
    RunBuilder run(m_s, m_decoded, m_s.size());
    bool lastSpace = false;
    const std::size_t size = m_s.size();
    const char *s = m_s.data();
    while (m_p < size) {
        const char c = s[m_p];
        if (!is(c, kTextSpecial)) {
            const std::size_t from = m_p;
            while (m_p < size && !is(s[m_p], kTextSpecial))
                ++m_p;
            run.appendSource(from, m_p);
            lastSpace = false;
            continue;
        }
        switch (c) {
        case '<':
            if (lastSpace)
                run.dropLast();
            text = run.result();
            return true;
        case '"':
        case '\'':
            if (!readQuoted(run))
                return false;
            lastSpace = false;
            break;
        case '&': {
            const char decoded = decodeEntityAt(m_s, m_p);
            if (!decoded)
                return false;
            run.appendChar(decoded);
            lastSpace = false;
            break;
        }
        case '/':
        case '>':
            return false;
        default: // whitespace
            if (!strip || !lastSpace)
                run.appendSource(m_p, m_p + 1);
            lastSpace = true;
            ++m_p;
            break;
        }
    }
    // Reaching the end without a '<' means an element was never closed.
    return false; // the text ended inside content
}

// The new node becomes the next sibling of m_previous or, as the first node at its level, the
// innermost open element's firstChild.
std::uint32_t Scanner::addNode(TXMLNode::Kind kind, std::string_view text)
{
    const auto index = static_cast<std::uint32_t>(m_nodes.size());
    // Links are indices rather than pointers, so growing the vector here leaves earlier nodes'
    // links valid.
    TXMLNode &n = m_nodes.emplace_back();
    n.kind = kind;
    n.text = text;
    if (m_previous != TXMLNode::kNone)
        m_nodes[m_previous].next = index;
    else if (!m_open.empty())
        m_nodes[m_open.back()].firstChild = index;
    m_previous = index;
    return index;
}

// Walks the states OpenTag, InTag, Content and CloseTag until the document element closes. Any
// syntax error returns kNone at once, leaving partial nodes for Parse to clear.
std::uint32_t Scanner::run()
{
    skipSpaces();
    // A leading "<?...?>" declaration is skipped, but only when its closing "?>" is found.
    if (m_s.substr(m_p, 2) == "<?") {
        const std::size_t end = m_s.find("?>", m_p);
        if (end != std::string_view::npos)
            m_p = end + 2;
        skipSpaces();
    }
    if (atEnd() || m_s[m_p] != '<')
        return TXMLNode::kNone;
    ++m_p;

    // Node indices are 32-bit; a text that could overflow them is refused
    // (every node takes at least one byte of text).
    if (m_s.size() >= TXMLNode::kNone)
        return TXMLNode::kNone;

    // The first node added is the document element, so its index is known before scanning it.
    const std::uint32_t root = static_cast<std::uint32_t>(m_nodes.size());
    std::uint32_t element = TXMLNode::kNone;
    State state = State::OpenTag;
    for (;;) {
        switch (state) {
        case State::OpenTag: {
            std::string_view name;
            if (!readName(name))
                return TXMLNode::kNone;
            element = addNode(TXMLNode::Element, name);
            m_nodes[element].firstAttr = static_cast<std::uint32_t>(m_attrs.size());
            state = State::InTag;
            break;
        }
        case State::InTag: {
            const int attr = readAttribute();
            if (attr < 0)
                return TXMLNode::kNone;
            if (attr > 0)
                break;
            TXMLNode &e = m_nodes[element];
            e.attrCount = static_cast<std::uint32_t>(m_attrs.size()) - e.firstAttr;
            const Token t = token();
            if (t == Token::Close) {
                m_open.push_back(element);
                // After '>', the element's first content node must become its firstChild, not a
                // sibling of something earlier.
                m_previous = TXMLNode::kNone;
            } else if (t == Token::EmptyClose) {
                // A self-closing tag with nothing open is the whole document. A self-closing child
                // leaves m_previous on itself, so whatever follows becomes its sibling.
                if (m_open.empty())
                    return root;
            } else {
                return TXMLNode::kNone;
            }
            state = State::Content;
            break;
        }
        case State::Content: {
            std::string_view text;
            if (!readText(text))
                return TXMLNode::kNone;
            if (!text.empty())
                addNode(TXMLNode::Text, text);
            const Token t = token();
            if (t == Token::Open)
                state = State::OpenTag;
            else if (t == Token::OpenClose)
                state = State::CloseTag;
            else
                return TXMLNode::kNone;
            break;
        }
        case State::CloseTag: {
            std::string_view name;
            // The closing name must equal the innermost open element's, e.g. "<a><b></a>" fails.
            if (!readName(name) || m_open.empty() || m_nodes[m_open.back()].text != name)
                return TXMLNode::kNone;
            if (token() != Token::Close)
                return TXMLNode::kNone;
            // The closed element becomes the previous sibling of whatever follows in its parent.
            m_previous = m_open.back();
            m_open.pop_back();
            // Closing the document element ends the scan; bytes after it are never read.
            if (m_open.empty())
                return root;
            state = State::Content;
            break;
        }
        }
    }
}

// Delphi-style trim: every byte up to and including the blank goes.
std::string_view trimPath(std::string_view path)
{
    // Every byte at or below the space character counts, control bytes included.
    while (!path.empty() && static_cast<unsigned char>(path.front()) <= ' ')
        path.remove_prefix(1);
    while (!path.empty() && static_cast<unsigned char>(path.back()) <= ' ')
        path.remove_suffix(1);
    return path;
}

} // namespace

// ---------------------------------------------------------------------------
// Navigator

struct TSimpleXMLNavigator::Step {
    // The step's element name, or "*" for any element.
    std::string_view name;
    // Which matching child to take, 0-based.
    std::size_t index = 0;
    bool hasIndex = false;
    // Stays false when the path has no step at all, such as "" or "/", so lookup's result is then
    // its start node.
    bool present = false;
};

namespace {

// "name", "*", or either followed by "[number]"; the number is truncated
// toward zero and must not be negative.
bool parseStep(std::string_view text, std::string_view &name, std::size_t &index, bool &hasIndex)
{
    // Examples: "item" gives index 0 with no index flag, and "item[2.7]" gives name "item" and
    // index 2. "item[]", "item[x]", "item[-1]" and "item[2]x" are refused.
    const std::size_t open = text.find('[');
    if (open == std::string_view::npos) {
        name = text;
        index = 0;
        hasIndex = false;
        return true;
    }
    if (text.back() != ']' || text.size() < open + 2)
        return false;
    const std::string_view number = text.substr(open + 1, text.size() - open - 2);
    double value = 0;
    // from_chars accepts exponents, so "1e1" is index 10; it refuses a leading '+' and any
    // trailing bytes.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return false;
    value = std::trunc(value);
    if (value < 0)
        return false;
    name = text.substr(0, open);
    constexpr double kMax = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
    // Values beyond the 32-bit range saturate to the largest size_t instead of overflowing the
    // cast.
    index = value >= kMax ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(value);
    hasIndex = true;
    return true;
}

inline bool stepMatches(const TXMLNode &n, std::string_view name)
{
    // "*" matches any element; text nodes never match a step.
    return n.kind == TXMLNode::Element && (name == "*" || n.text == name);
}

} // namespace

// Finds the index-th element child of parent that matches name. A memo for the same parent and
// name lets the scan resume from its last hit when that hit's index is not above the one asked
// for. Example: after child 5 of "row" was found, asking for 6 starts there with seen = 5 and
// moves one match on, so a loop over increasing indices stays linear.
std::uint32_t TSimpleXMLNavigator::nthChild(std::uint32_t parent, std::string_view name, std::size_t index) const
{
    ScanMemo *slot = nullptr;
    for (ScanMemo &m : m_memo) {
        if (m.parent == parent && m.name == name) {
            slot = &m;
            break;
        }
    }

    std::uint32_t n = m_nodes[parent].firstChild;
    std::size_t seen = 0;
    // A remembered hit with a larger index cannot help, since siblings link only forward; the scan
    // then starts from firstChild.
    if (slot && slot->found != TXMLNode::kNone && slot->index <= index) {
        n = slot->found;
        seen = slot->index;
    }
    for (; n != TXMLNode::kNone; n = m_nodes[n].next) {
        if (!stepMatches(m_nodes[n], name))
            continue;
        if (seen == index)
            break;
        ++seen;
    }
    // Misses are not remembered, and the memo keeps its last hit.
    if (n == TXMLNode::kNone)
        return n;

    // A new parent and name pair overwrites the slots in turn, round-robin.
    if (!slot) {
        slot = &m_memo[m_memoNext];
        m_memoNext = (m_memoNext + 1) % kMemoSlots;
        slot->parent = parent;
        slot->name.assign(name);
    }
    slot->index = index;
    slot->found = n;
    return n;
}

// A leading '/' starts at the document element, anything else at the current node, and each step
// descends one level. So for "<doc><a/></doc>", "/a" finds a, and "/" is doc itself.
std::uint32_t TSimpleXMLNavigator::lookup(std::string_view path, Step *lastStep) const
{
    path = trimPath(path);
    if (m_root == TXMLNode::kNone)
        return TXMLNode::kNone;
    std::uint32_t at = m_current;
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
        at = m_root;
    }
    Step step;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view text = path.substr(0, slash);
        // An empty segment, as in "a//b", gives an empty name, which no element has, so the lookup
        // fails.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (!parseStep(text, step.name, step.index, step.hasIndex))
            return TXMLNode::kNone;
        step.present = true;
        at = nthChild(at, step.name, step.index);
        if (at == TXMLNode::kNone)
            return at;
    }
    // The last parsed step, which Count needs to count siblings.
    if (lastStep)
        *lastStep = step;
    return at;
}

// Without an index on the last step, counts the found node and its following siblings with the
// same name. For example, "/row" over three row children gives 3, while "/row[1]" gives 1.
int TSimpleXMLNavigator::Count(std::string_view path) const
{
    Step last;
    const std::uint32_t found = lookup(path, &last);
    if (found == TXMLNode::kNone)
        return 0;
    // The document element, an indexed step and an empty path each name exactly one node.
    if (found == m_root || last.hasIndex || !last.present)
        return 1;
    int count = 0;
    for (std::uint32_t n = found; n != TXMLNode::kNone; n = m_nodes[n].next)
        if (stepMatches(m_nodes[n], last.name))
            ++count;
    return count;
}

// On failure the current node stays where it was.
bool TSimpleXMLNavigator::Select(std::string_view path)
{
    const std::uint32_t found = lookup(path, nullptr);
    if (found == TXMLNode::kNone)
        return false;
    m_current = found;
    return true;
}

std::string TSimpleXMLNavigator::TagName() const
{
    const TXMLNode *c = Current();
    return c ? std::string(c->text) : std::string();
}

std::string TSimpleXMLNavigator::Attribute(std::string_view name) const
{
    return AttributeOf(Current(), name);
}

// std::less orders pointers from unrelated arrays, where a raw '<' is unspecified. Text nodes and
// pointers from a cleared or earlier tree are refused.
bool TSimpleXMLNavigator::owns(const TXMLNode *element) const
{
    const std::less<const TXMLNode *> before;
    return element && !m_nodes.empty() && !before(element, m_nodes.data())
        && before(element, m_nodes.data() + m_nodes.size()) && element->kind == TXMLNode::Element;
}

std::string TSimpleXMLNavigator::AttributeOf(const TXMLNode *element, std::string_view name) const
{
    if (!owns(element))
        return {};
    // A linear scan of the element's own attribute slice; with duplicate names the first wins, and
    // the value is returned raw.
    for (std::uint32_t i = element->firstAttr; i < element->firstAttr + element->attrCount; ++i)
        if (m_attrs[i].name == name)
            return std::string(m_attrs[i].value);
    return {};
}

const TXMLNode *TSimpleXMLNavigator::Find(std::string_view path) const
{
    return node(lookup(path, nullptr));
}

// Text children are skipped; with no element child, the current node stays unchanged.
bool TSimpleXMLNavigator::FirstChild()
{
    const TXMLNode *c = Current();
    if (!c)
        return false;
    for (std::uint32_t n = c->firstChild; n != TXMLNode::kNone; n = m_nodes[n].next) {
        if (m_nodes[n].kind == TXMLNode::Element) {
            m_current = n;
            return true;
        }
    }
    return false;
}

void TSimpleXMLNavigator::SetCurrent(const TXMLNode *element)
{
    // The pointer's distance from the array's start is the node's index; a foreign pointer is
    // ignored.
    if (owns(element))
        m_current = static_cast<std::uint32_t>(element - m_nodes.data());
}

// Attributes are written as name="value" verbatim, whatever quoting the source used. A childless
// element is written as "<name/>", so "<a></a>" and "<a/>" serialise alike.
void TSimpleXMLNavigator::appendOpenTag(std::string &out, const TXMLNode &element, bool escape,
                                        bool hasChildren) const
{
    out.push_back('<');
    // Escaping covers names and text, never attribute names or values.
    if (escape)
        appendEscaped(out, element.text);
    else
        out.append(element.text);
    for (std::uint32_t i = element.firstAttr; i < element.firstAttr + element.attrCount; ++i) {
        out.push_back(' ');
        out.append(m_attrs[i].name);
        out.append("=\"");
        out.append(m_attrs[i].value);
        out.push_back('"');
    }
    out.append(hasChildren ? ">" : "/>");
}

// Iterative so that a deeply nested tree cannot exhaust the stack.
void TSimpleXMLNavigator::appendChildren(std::string &out, std::uint32_t first, bool escape) const
{
    // Ancestors whose closing tag is still due; when a sibling chain ends, the innermost is closed
    // and the walk continues at its next sibling.
    std::vector<std::uint32_t> open;
    std::uint32_t n = first;
    for (;;) {
        // Loops because several levels can end at once, e.g. after the last child of a last child.
        while (n == TXMLNode::kNone) {
            if (open.empty())
                return;
            const TXMLNode &parent = m_nodes[open.back()];
            open.pop_back();
            out.append("</");
            out.append(parent.text);
            out.push_back('>');
            n = parent.next;
        }
        const TXMLNode &node = m_nodes[n];
        if (node.kind == TXMLNode::Text) {
            if (escape)
                appendEscaped(out, node.text);
            else
                out.append(node.text);
            n = node.next;
            continue;
        }
        const bool hasChildren = node.firstChild != TXMLNode::kNone;
        appendOpenTag(out, node, escape, hasChildren);
        if (hasChildren) {
            open.push_back(n);
            n = node.firstChild;
        } else {
            n = node.next;
        }
    }
}

std::string TSimpleXMLNavigator::InnerXML(bool escape) const
{
    return InnerXMLOf(Current(), escape);
}

std::string TSimpleXMLNavigator::InnerXMLOf(const TXMLNode *element, bool escape) const
{
    // A node this tree does not own, or a text node, gives an empty string.
    std::string out;
    if (owns(element))
        appendChildren(out, element->firstChild, escape);
    return out;
}

std::string TSimpleXMLNavigator::OuterXMLOf(const TXMLNode *element, bool escape) const
{
    std::string out;
    if (!owns(element))
        return out;
    // A childless element ends with "/>" and needs no closing tag.
    const bool hasChildren = element->firstChild != TXMLNode::kNone;
    appendOpenTag(out, *element, escape, hasChildren);
    if (!hasChildren)
        return out;
    appendChildren(out, element->firstChild, escape);
    out += "</";
    out += element->text;
    out += '>';
    return out;
}

void TSimpleXMLNavigator::clearTree()
{
    m_nodes.clear();
    m_attrs.clear();
    m_root = m_current = TXMLNode::kNone;
    // Memo entries hold indices into the old tree, so they are voided with it.
    for (ScanMemo &m : m_memo)
        m.parent = m.found = TXMLNode::kNone;
}

// ---------------------------------------------------------------------------
// Parser

bool TCustomXMLParser::Parse(std::string &&text)
{
    clearTree();
    // Released rather than cleared: it is reserved to the size of the text
    // that needed it, and a large answer must not pin its size for good.
    std::string().swap(m_decoded);
    // The text is moved in and kept in m_text, because every node and attribute view points into
    // it or into m_decoded.
    m_text = std::move(text);

    Scanner scanner(m_text, m_spaces, m_decoded, m_nodes, m_attrs);
    const std::uint32_t root = scanner.run();
    // Stored 1-based, for failures as well as successes.
    m_position = scanner.position() + 1;
    if (root == TXMLNode::kNone) {
        // A failed parse drops the nodes built so far, so the navigator sees no tree.
        clearTree();
        std::string().swap(m_decoded);
        return false;
    }
    m_root = m_current = root;
    return true;
}

// ---------------------------------------------------------------------------

std::string EscapeXML(std::string_view text)
{
    std::string out;
    // Escaping only grows the text, so its own size is a lower bound.
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

// Unknown '&' sequences are kept as written, e.g. "a&b&lt;" becomes "a&b<".
std::string UnescapeXML(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t amp = text.find('&', pos);
        // When no '&' is left, amp - pos wraps to a huge count, and substr then takes the rest of
        // the text.
        out.append(text.substr(pos, amp - pos));
        if (amp == std::string_view::npos)
            break;
        pos = amp;
        if (const char c = decodeEntityAt(text, pos)) {
            out.push_back(c);
        } else {
            out.push_back('&');
            ++pos;
        }
    }
    return out;
}

} // namespace sardon
