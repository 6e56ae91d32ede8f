// xmlread.h -- a small XML reader: a whole document into a tree of elements.
//
// The map readers (files/tiled/TmxFile.cpp) walk the tree; the parsing itself is the
// system's: expat on Linux (platform/xml/xmlread_expat.cpp), XmlLite on Windows
// (platform/win/xmlread_xmllite.cpp).  Both refuse what a hostile file would use to
// grow without end: entity declarations (the "billion laughs") and nesting
// deeper than XmlMaxDepth.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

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

// Deeper documents are refused: no map needs more, and the tree's
// destruction recurses once per level.
constexpr int XmlMaxDepth = 128;

// Reads the document of `size` bytes into `root` (its outermost element).
// False, with `why` in words ("line 3: mismatched tag"), when it is not
// well-formed XML, declares entities or nests too deep.
bool ReadXml(const char* data, std::size_t size, XmlElement& root, std::string& why);
