// TiledAttributes.h -- the attributes of one element of a Tiled file, as
// both readers see them: an XML element's attributes (files/tiled/TmxFile.cpp)
// or a JSON object's members (files/tiled/TiledJson.cpp).
//
// Each reader walks its own tree, as libtiled keeps a reader for each
// format; what the two read alike (the attributes of a map, a tileset, a
// layer, a chunk and an object, and the checks on them) is read here once,
// over this interface.
#pragma once

#include "files/tiled/TiledMap.h"

#include <cstdint>
#include <string>

class TiledAttributes {
public:
    virtual ~TiledAttributes() = default;

    // Whether the element states `key` (a JSON null does not).
    virtual bool Has(const char* key) const = 0;
    virtual std::string Text(const char* key, const char* otherwise = "") const = 0;
    // A number, finite; `otherwise` when it is missing.
    virtual double Number(const char* key, double otherwise = 0) const = 0;
    virtual bool Flag(const char* key, bool otherwise) const = 0;
    // A whole number, exact: within +-2^53 unless the format holds it as
    // an integer already.
    int64_t Integer(const char* key, int64_t otherwise = 0) const;

    // Throws the reader's error for this element.
    [[noreturn]] virtual void Fail(const std::string& why) const = 0;

protected:
    // `key` as messages show it, with its value where the format has one.
    virtual std::string Shown(const char* key) const = 0;
    // A value the format holds as an integer: true with it in `value`.
    virtual bool Exact(const char* /*key*/, int64_t& /*value*/) const { return false; }
};

// What both formats say alike of each element.  The tileset's and the
// object's are read before their children, the layer's before its
// contents; a layer or object the file leaves without `visible` (and a
// layer without `opacity`) is read as `shownUnsaid` says.
void ReadMapAttributes(const TiledAttributes& a, TiledMap& map);
void ReadTilesetAttributes(const TiledAttributes& a, TiledTileset& tileset);
void ReadLayerAttributes(const TiledAttributes& a, bool shownUnsaid, TiledLayer& layer);
void ReadObjectAttributes(const TiledAttributes& a, TiledObject& object);
// A chunk of an infinite map, or with `atOrigin` the whole layer of a
// finite one: its place and its size in cells.
void ReadChunkAttributes(const TiledAttributes& a, bool atOrigin, TiledChunk& chunk);

// A tileset as a map or a template names it: its first gid and where it
// was named (`path`, relative to `folder`).  Returns the external file it
// is in ("" for one embedded, whose body the caller reads).
std::string ReadTilesetReference(const TiledAttributes& a, const std::string& path, const std::string& folder,
                                 TiledTileset& tileset);
