#pragma once
// The XML dialect spoken with the workstation and used for the configurator's
// stored texts: a byte-wise parser, a path navigator over the parsed tree and
// the escaping helpers of the dialect's six entities.
//
// The dialect is not general XML: no comments, CDATA or character references,
// "&slash;" as a sixth entity, quoted runs inside text content, attribute values
// kept exactly as written. Texts are UTF-8; every byte the parser acts on is
// ASCII, so the bytes of Cyrillic names and values pass through untouched.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sardon {

// Whitespace handling inside text runs.
enum TSpaces : std::uint8_t { spPreserve, spStrip };

// One attribute; the value is stored exactly as written between its quotes.
struct TXMLAttr {
    std::string_view name;
    std::string_view value;
};

// One node of the parsed tree: an element or a (never empty) text run. Nodes
// live in one contiguous arena owned by the parser; links are arena indices.
struct TXMLNode {
    enum Kind : std::uint8_t { Element = 0, Text = 1 };
    static constexpr std::uint32_t kNone = UINT32_MAX;

    Kind kind = Element;
    std::uint32_t firstChild = kNone;
    std::uint32_t next = kNone;
    std::uint32_t firstAttr = 0;
    std::uint32_t attrCount = 0;
    std::string_view text; // element name or the run's decoded text

    bool IsElement() const { return kind == Element; }
};

// Reads a parsed tree: finds elements by slash-separated paths and reads their
// names, attributes and inner XML. Root is the document element; Current is the
// element the reading operations and relative paths act on. Both are empty
// before the first successful parse and after a failed one.
class TSimpleXMLNavigator
{
public:
    TSimpleXMLNavigator() = default;
    TSimpleXMLNavigator(const TSimpleXMLNavigator &) = delete;
    TSimpleXMLNavigator &operator=(const TSimpleXMLNavigator &) = delete;
    virtual ~TSimpleXMLNavigator() = default;

    // 0 when the path finds nothing; 1 for Root or when the last step has an
    // index; otherwise the found element and its following siblings that match
    // the last step's name ("*" matches every element).
    int Count(std::string_view path) const;
    // Makes the found element Current; leaves Current alone when there is none.
    bool Select(std::string_view path);
    std::string TagName() const;
    // The children of Current serialised back to back, without added layout.
    std::string InnerXML(bool escape) const;
    // Value of Current's first attribute with that name; empty when missing.
    std::string Attribute(std::string_view name) const;

    // The same reads for any element of this tree, leaving Current alone, so
    // that walking a list needs no saving and restoring of Current. An element
    // of another tree (or nullptr) reads as empty.
    // Value of the element's first attribute with that name, exactly as
    // written (entities not decoded); empty when missing.
    std::string AttributeOf(const TXMLNode *element, std::string_view name) const;
    // The element's children serialised back to back, as InnerXML.
    std::string InnerXMLOf(const TXMLNode *element, bool escape) const;
    // The element itself serialised with its attributes exactly as written,
    // so that a stored or echoed element reads like the one received.
    std::string OuterXMLOf(const TXMLNode *element, bool escape) const;
    // The element an absolute or relative path finds (as Select would), or nullptr.
    const TXMLNode *Find(std::string_view path) const;
    // Moves Current to its first child element (text runs are skipped).
    bool FirstChild();

    const TXMLNode *Root() const { return node(m_root); }
    const TXMLNode *Current() const { return node(m_current); }
    // Accepts only elements of this navigator's tree; anything else is ignored.
    void SetCurrent(const TXMLNode *element);

    // Walking the tree from outside.
    const TXMLNode *FirstChildOf(const TXMLNode *n) const { return n ? node(n->firstChild) : nullptr; }
    const TXMLNode *NextSiblingOf(const TXMLNode *n) const { return n ? node(n->next) : nullptr; }
    const TXMLAttr *AttributesOf(const TXMLNode *n) const
    {
        return n && n->attrCount ? m_attrs.data() + n->firstAttr : nullptr;
    }

protected:
    // True for an element of this navigator's tree.
    bool owns(const TXMLNode *element) const;
    const TXMLNode *node(std::uint32_t index) const
    {
        return index == TXMLNode::kNone ? nullptr : &m_nodes[index];
    }
    void clearTree();
    // Serialises the child chain starting at `first` (InnerXML's body).
    void appendChildren(std::string &out, std::uint32_t first, bool escape) const;
    void appendOpenTag(std::string &out, const TXMLNode &element, bool escape, bool hasChildren) const;

    std::vector<TXMLNode> m_nodes;
    std::vector<TXMLAttr> m_attrs;
    std::uint32_t m_root = TXMLNode::kNone;
    std::uint32_t m_current = TXMLNode::kNone;

private:
    struct Step;
    std::uint32_t lookup(std::string_view path, Step *lastStep) const;
    std::uint32_t nthChild(std::uint32_t parent, std::string_view name, std::size_t index) const;

    // Callers walk a list as Count once, then Select "…/*[i]" for each i, every
    // lookup starting from Root. Remembering where the last few child scans
    // ended lets the next index resume there instead of rescanning the list;
    // the tree does not change between parses, so the result is the same.
    struct ScanMemo {
        std::uint32_t parent = TXMLNode::kNone;
        std::string name;
        std::size_t index = 0;
        std::uint32_t found = TXMLNode::kNone;
    };
    static constexpr std::size_t kMemoSlots = 4;
    mutable ScanMemo m_memo[kMemoSlots];
    mutable std::size_t m_memoNext = 0;
};

// Keeps a navigator's Current for a scope: whatever the code inside selects,
// Current is where it was when the scope ends.
class TXMLCurrentGuard
{
public:
    explicit TXMLCurrentGuard(TSimpleXMLNavigator &navigator)
        : m_navigator(navigator), m_saved(navigator.Current()) {}
    ~TXMLCurrentGuard() { m_navigator.SetCurrent(m_saved); }
    TXMLCurrentGuard(const TXMLCurrentGuard &) = delete;
    TXMLCurrentGuard &operator=(const TXMLCurrentGuard &) = delete;

private:
    TSimpleXMLNavigator &m_navigator;
    const TXMLNode *m_saved;
};

// Calls f for each child element of element, in document order (text runs
// are skipped). Walking siblings directly keeps long lists linear where
// indexed paths would rescan them.
template <typename F>
void ForEachChildElement(const TSimpleXMLNavigator &navigator, const TXMLNode *element, F &&f)
{
    for (const TXMLNode *c = navigator.FirstChildOf(element); c; c = navigator.NextSiblingOf(c))
        if (c->IsElement())
            f(c);
}

// Owns the text and the tree built from it.
class TCustomXMLParser : public TSimpleXMLNavigator
{
public:
    // Discards the previous tree, stores the text as Text and builds the tree.
    // True when the document element was closed; on any syntax error false,
    // with no tree and empty Root and Current.
    virtual bool Parse(std::string &&text);
    bool Parse(std::string_view text) { return Parse(std::string(text)); }
    bool Parse(const std::string &text) { return Parse(std::string(text)); }
    bool Parse(const char *text) { return Parse(std::string(text ? text : "")); }

    const std::string &Text() const { return m_text; }
    TSpaces Spaces() const { return m_spaces; }
    void SetSpaces(TSpaces spaces) { m_spaces = spaces; }
    // 1-based position where the last parse stopped (past the document on
    // success, at the offending byte on failure).
    std::size_t Position() const { return m_position; }

private:
    std::string m_text;
    // Text runs whose bytes changed while reading (entities, collapsed
    // whitespace). Reserved to the text's size before the first write, which
    // it can never exceed, so the views into it stay valid.
    std::string m_decoded;
    TSpaces m_spaces = spStrip;
    std::size_t m_position = 1;
};

class TSimpleXMLParser : public TCustomXMLParser
{
};

// "&quot;" "&amp;" "&apos;" "&slash;" "&lt;" "&gt;" for " & ' / < >.
std::string EscapeXML(std::string_view text);
// Decodes the six entities; any other ampersand is kept as it is.
std::string UnescapeXML(std::string_view text);

} // namespace sardon
