// TmxFile.cpp -- Tiled's XML formats, the half read as trees: attributes,
// properties, tilesets, and a tileset file (.tsx) into a TiledTileset.
//
// The XML itself is read by platform/xml/xmlread.h.  Maps and templates
// come as a stream (files/tiled/TmxStream.cpp), which gathers the small parts
// of them into trees for this half to walk; a tileset file is read whole.
#include "files/tiled/TmxParts.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tmx {

void FailAt(long line, const std::string& why)
{
    throw TmxError{ "line " + std::to_string(line) + ": " + why };
}

void Fail(const XmlElement& at, const std::string& why) { FailAt(at.line, why); }

std::string XmlAttributes::Text(const char* key, const char* otherwise) const
{
    const char* value = Value(key);
    return value ? value : otherwise;
}

namespace {

// A whole number of at most 15 digits ("-12"), which a double holds
// exactly: most numbers of a map, read without the cost of strtod.
bool WholeNumber(const char* text, double& number)
{
    const bool negative = *text == '-';
    const char* digit = negative ? text + 1 : text;
    int64_t value = 0;
    int count = 0;
    for (; *digit; ++digit, ++count) {
        if (*digit < '0' || *digit > '9' || count == 15)
            return false;
        value = value * 10 + (*digit - '0');
    }
    if (count == 0)
        return false;
    number = negative ? -static_cast<double>(value) : static_cast<double>(value);
    return true;
}

} // namespace

// Tiled writes whole numbers for most things, but positions and sizes of
// objects may have fractions, which the importer refuses with a hint.  An
// empty attribute is a missing one.
double XmlAttributes::Number(const char* key, double otherwise) const
{
    const char* value = Value(key);
    if (!value || !*value)
        return otherwise;
    double whole = 0;
    if (WholeNumber(value, whole))
        return whole;
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(value, &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(number))
        Fail(Shown(key) + " is not a number that can be read");
    return number;
}

bool XmlAttributes::Flag(const char* key, bool otherwise) const
{
    const char* value = Value(key);
    return value ? std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0 : otherwise;
}

std::string XmlAttributes::Shown(const char* key) const
{
    return "<" + std::string(name) + "> " + key + "=\"" + Text(key) + "\"";
}

// The <property> children of a <properties>.
void ReadPropertyList(const XmlElement& list, TiledProperties& properties)
{
    for (const XmlElement& p : list.children) {
        if (p.name != "property")
            continue;
        TiledProperty property;
        property.name = XmlAttributes(p).Text("name");
        property.type = XmlAttributes(p).Text("type", "string");
        // A text of several lines is written as the element's content.
        const std::string* value = p.Attribute("value");
        property.value = value ? *value : p.text;
        properties.push_back(std::move(property));
    }
}

void ReadProperties(const XmlElement& e, TiledProperties& properties)
{
    for (const XmlElement& child : e.children)
        if (child.name == "properties")
            ReadPropertyList(child, properties);
}

namespace {

// The attributes and children of a <tileset>, embedded or the root of a .tsx.
void ReadTilesetBody(const XmlElement& e, TiledTileset& tileset)
{
    ReadTilesetAttributes(XmlAttributes(e), tileset);
    ReadProperties(e, tileset.properties);
    for (const XmlElement& child : e.children) {
        if (child.name == "image") {
            tileset.image = XmlAttributes(child).Text("source");
            if (tileset.image.empty())
                Fail(child, "tileset \"" + tileset.name + "\" has an image embedded in the file, which is not read");
            tileset.trans = XmlAttributes(child).Text("trans");
            if (!tileset.trans.empty() && tileset.trans[0] == '#')
                tileset.trans.erase(0, 1);
            tileset.imageWidth = XmlAttributes(child).Integer("width");
            tileset.imageHeight = XmlAttributes(child).Integer("height");
        } else if (child.name == "tileoffset") {
            tileset.tileOffsetX = XmlAttributes(child).Integer("x");
            tileset.tileOffsetY = XmlAttributes(child).Integer("y");
        } else if (child.name == "tile") {
            TiledTile tile;
            tile.id = XmlAttributes(child).Integer("id");
            ReadProperties(child, tile.properties);
            for (const XmlElement& image : child.children)
                if (image.name == "image") {
                    tile.image = XmlAttributes(image).Text("source");
                    tile.imageWidth = XmlAttributes(image).Integer("width");
                    tile.imageHeight = XmlAttributes(image).Integer("height");
                } else if (image.name == "animation" && !image.children.empty()) {
                    tile.firstFrame = XmlAttributes(image.children.front()).Integer("tileid");
                }
            tileset.tiles.push_back(std::move(tile));
        }
    }
}

} // namespace

void ReadTilesetElement(const XmlElement& e, const std::string& path, const std::string& folder,
                        TilesetShelf* shelf, TiledTileset& tileset)
{
    const std::string source = ReadTilesetReference(XmlAttributes(e), path, folder, tileset);
    if (source.empty()) {
        ReadTilesetBody(e, tileset);
        return;
    }
    std::string why;
    if (!ReadExternalTileset(source, tileset, why, shelf))
        throw TmxError{ why };   // it names its own file
}

// A problem as the entry points tell it: `path` in front, unless it comes
// from another file (an external tileset) and names that one already.
std::string Named(const std::string& path, const std::string& why)
{
    return why.compare(0, 5, "line ") == 0 ? path + ": " + why : why;
}

} // namespace tmx

using namespace tmx;

bool ReadTsxFile(const std::string& path, TiledTileset& tileset, std::string& why)
{
    try {
        std::string bytes;
        XmlElement root;
        if (!ReadMapFile(path, bytes, why, MaxTilesetBytes))
            return false;
        if (!ReadXml(bytes.data(), bytes.size(), root, why)) {
            why = path + ": " + why;
            return false;
        }
        if (root.name != "tileset")
            Fail(root, "the file holds a <" + root.name + ">, not a Tiled <tileset>");
        tileset.file = path;
        tileset.folder = FolderOf(path);
        ReadTilesetBody(root, tileset);
    } catch (const TmxError& error) {
        why = path + ": " + error.why;
        return false;
    } catch (const std::bad_alloc&) {
        why = path + ": out of memory";
        return false;
    }
    return true;
}

