// TmxParts.h -- what the two halves of the TMX reader share: the trees
// (files/tiled/TmxFile.cpp: attributes, properties, tilesets, the .tsx file)
// and the stream (files/tiled/TmxStream.cpp: maps and templates).
#pragma once

#include "files/tiled/TiledAttributes.h"
#include "files/tiled/TiledMap.h"

#include "platform/xml/xmlread.h"

#include <string>

namespace tmx {

// A problem, thrown and caught at the entry points, which put the file's
// name in front of it.
struct TmxError {
    std::string why;
};

[[noreturn]] void FailAt(long line, const std::string& why);
[[noreturn]] void Fail(const XmlElement& at, const std::string& why);

// The attributes of an element, gathered into a tree or met in the stream,
// for the readers both formats share.
class XmlAttributes : public TiledAttributes {
public:
    explicit XmlAttributes(const XmlElement& element) : name(element.name.c_str()), e(&element) {}
    explicit XmlAttributes(const XmlTag& tag) : name(tag.name), t(&tag) {}

    bool Has(const char* key) const override { return Value(key) != nullptr; }
    std::string Text(const char* key, const char* otherwise = "") const override;
    double Number(const char* key, double otherwise = 0) const override;
    bool Flag(const char* key, bool otherwise) const override;
    [[noreturn]] void Fail(const std::string& why) const override { FailAt(t ? t->Line() : e->line, why); }

protected:
    std::string Shown(const char* key) const override;

private:
    // The attribute's value, or null.
    const char* Value(const char* key) const
    {
        if (t)
            return t->Attribute(key);
        const std::string* value = e->Attribute(key);
        return value ? value->c_str() : nullptr;
    }

    const char* name;
    const XmlElement* e = nullptr;
    const XmlTag* t = nullptr;
};

// The <property> children of a <properties>; the <properties> children of `e`.
void ReadPropertyList(const XmlElement& list, TiledProperties& properties);
void ReadProperties(const XmlElement& e, TiledProperties& properties);

// A <tileset> of a map or a template: embedded, or the file it names
// (taken from `shelf` when given).
void ReadTilesetElement(const XmlElement& e, const std::string& path, const std::string& folder,
                        TilesetShelf* shelf, TiledTileset& tileset);

// A problem as the entry points tell it: `path` in front, unless it comes
// from another file (an external tileset) and names that one already.
std::string Named(const std::string& path, const std::string& why);

} // namespace tmx
