// TiledJsonParts.h -- what the two halves of the JSON reader share: the
// readers of values (files/tiled/TiledJson.cpp), and the map's reader, which
// streams the text by (files/tiled/TiledJsonMap.cpp).
//
// A map's small parts are read as nlohmann values, as a tileset's or a
// template's whole file is.  Its big lists (a layer's objects, its cells,
// its chunks, its group's layers) never are: the map's reader takes them
// element by element as the text streams by, and hands them to the
// readers below already read.
#pragma once

#include "files/tiled/TiledMap.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace tiled_json {

using nlohmann::json;

// A problem, thrown by the readers and caught at the entry points, which
// put the file's name in front of it ("\x01" first: it names its own).
struct JsonError {
    std::string why;
};

// A JsonError's words with the file's name in front, unless it names its own.
std::string Named(const std::string& path, const std::string& why);

// Runs a reader's `read` (true when it read), turning what it throws into
// `why`: its own refusals, nlohmann's, and running out of memory.
template <class Read>
bool CatchJsonErrors(const std::string& path, std::string& why, Read read)
{
    try {
        return read();
    } catch (const JsonError& error) {
        why = Named(path, error.why);
    } catch (const json::exception& error) {
        why = path + ": " + error.what();
    } catch (const std::bad_alloc&) {
        why = path + ": out of memory";
    }
    return false;
}

// Deeper documents are refused: no map needs more, and each level costs
// the value's destruction a little stack.
constexpr int MaxDepth = 64;

// An object's members in the order the text gives them: what each of a
// long list of objects is read into, cheaper to fill and to search than a
// value's map of a dozen members.
using JsonMembers = std::vector<std::pair<std::string, json>>;

// What a value is called in messages: "layer 3 \"walls\"".
std::string Where(const json& value, const char* kind);
std::string Where(const JsonMembers& members, const char* kind);

// A "data" list of gids, read as it streamed by.  Its elements that are
// not gids are 0 here, and the first of them is kept as its text, for
// the message.
struct JsonCells {
    std::vector<uint32_t> gids;
    std::string firstNonGid;
};

struct JsonChunk {
    json value;        // its members, a "data" list left empty
    JsonCells cells;   // what that list held
};

// A layer as it streamed by: its small members in `value`, where each big
// list that was streamed is left empty, and what those lists held.
struct JsonLayer {
    json value = json::object();
    TiledLayer layer;            // its objects and its group's layers, already read
    JsonCells cells;             // a finite layer's "data" list
    std::vector<JsonChunk> chunks;
    std::string objectError;     // the first object that could not be read, named
    std::string layerError;      // the first layer of the group that could not, named
};

// The object `o` into `object`.
void ReadObject(const json& o, TiledObject& object);
void ReadObject(const JsonMembers& o, TiledObject& object);
// A layer whose text has ended: reads its members into parts.layer and
// checks what was streamed, as the layer's type asks.  Throws the first
// problem, naming the layer.
void ReadLayer(JsonLayer& parts);
// The rest of a map whose text has ended, the layers being read: `root` is
// its small members, `layerError` the first layer that could not be read.
void ReadMapRest(const json& root, const std::string& layerError, const std::string& path, const std::string& folder,
                 TiledMap& map, TilesetShelf& shelf);

} // namespace tiled_json
