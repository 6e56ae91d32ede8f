// xmlread.h -- a small XML reader: a document as a stream of elements, or
// whole as a tree of them.
//
// The map readers (files/tiled/TmxFile.cpp) take a map as a stream, so that a
// layer of a million <tile> elements or an object group of a hundred
// thousand <object>s is read one element at a time and never held as a
// tree; the small parts of a map, and whole tilesets and templates, they
// read as trees.  The parsing itself is the system's: libxml2 on Linux
// (platform/xml/xmlread_libxml2.cpp), XmlLite on Windows
// (platform/win/xmlread_xmllite.cpp); the tree is built over the stream
// (platform/xml/xmltree.cpp).  Both refuse what a hostile file would use to
// grow without end: entity declarations (the "billion laughs") and nesting
// deeper than XmlMaxDepth.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Deeper documents are refused: no map needs more, and the tree's
// destruction recurses once per level.
constexpr int XmlMaxDepth = 128;

// --- the stream -------------------------------------------------------------------

// Where the parser stands in the document.
class XmlPlace {
public:
    virtual ~XmlPlace() = default;
    virtual long Line() const = 0;
};

// An element as the stream meets it.  It and its strings last only while
// the handler is given it.
struct XmlTag {
    const char* name = "";
    const char* const* attributes = nullptr;   // name, value, name, value, ..., then null; in document order
    const XmlPlace* place = nullptr;

    // The value of attribute `key`, or null when the element has none.
    // Asked a dozen times for each of a map's objects, so a plain loop here.
    const char* Attribute(const char* key) const
    {
        for (const char* const* a = attributes; a && a[0]; a += 2) {
            const char* name = a[0];
            const char* wanted = key;
            while (*name && *name == *wanted) {
                ++name;
                ++wanted;
            }
            if (*name == *wanted)
                return a[1];
        }
        return nullptr;
    }
    // Where the element starts, for messages.  Worked out only when asked:
    // counting the lines of a big map is a good part of parsing it.
    long Line() const { return place ? place->Line() : 0; }
};

// What a stream is handed, in document order.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // An element begins, inside the innermost one open.
    virtual void Start(const XmlTag& tag) = 0;
    // Character data directly inside the innermost open element, in pieces.
    virtual void Text(const char* text, std::size_t length) = 0;
    // The innermost open element ends.
    virtual void End() = 0;
};

// Where a document's bytes come from, piece by piece.
class XmlSource {
public:
    virtual ~XmlSource() = default;
    // Puts at most `most` bytes into `buffer`, their count into `got`: 0 at
    // the end.  False, with `why` in words, when they cannot be read.
    virtual bool Read(char* buffer, std::size_t most, std::size_t& got, std::string& why) = 0;
};

// A document already in memory.
class XmlMemorySource : public XmlSource {
public:
    XmlMemorySource(const char* data, std::size_t size) : data_(data), left_(size) {}
    bool Read(char* buffer, std::size_t most, std::size_t& got, std::string& why) override;

private:
    const char* data_;
    std::size_t left_;
};

// Reads the document from `source` through `handler`.  False, with `why`
// in words ("line 3: mismatched tag"), when it cannot be read, is not
// well-formed XML, declares entities or nests too deep; the handler has
// then been given the part before the fault.  A handler stops the read by
// throwing: the exception comes out of ReadXmlStream as it was thrown.
bool ReadXmlStream(XmlSource& source, XmlHandler& handler, std::string& why);

// --- the tree ---------------------------------------------------------------------

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;   // in document order
    std::string text;                  // the character data directly inside, joined
    std::vector<XmlElement> children;  // in document order
    long line = 0;                     // where the element starts, for messages

    // The value of attribute `key`, or null when the element has none.
    const std::string* Attribute(const char* key) const
    {
        for (const auto& attribute : attributes)
            if (attribute.first == key)
                return &attribute.second;
        return nullptr;
    }
};

// Builds the tree of one element from the stream: hand it the element's
// Start and all that follows up to its End.  Building() is true from the
// Start until that End.
class XmlTreeBuilder {
public:
    void Start(const XmlTag& tag);
    void Text(const char* text, std::size_t length);
    void End();
    bool Building() const { return !open_.empty(); }
    // The element built; Start begins a new one.
    XmlElement& Tree() { return root_; }

private:
    XmlElement root_;
    std::vector<XmlElement*> open_;   // the elements not yet closed, outermost first
};

// Reads the document of `size` bytes into `root` (its outermost element).
// False, with `why` as ReadXmlStream words it.
bool ReadXml(const char* data, std::size_t size, XmlElement& root, std::string& why);
