// TiledJsonMap.cpp -- a JSON map into a TiledMap, read as its text streams by.
//
// A map of many blocks is mostly a few long lists: a layer's objects, its
// cells, its chunks.  nlohmann's parser hands this file the text as events
// (its SAX interface), and the big lists are read element by element
// into the map, each object as soon as it ends, each cell straight into
// its gids; the rest (the map's attributes, tilesets, properties, each
// layer's own members) is kept as small nlohmann values and read when its
// layer or the map ends, by the readers of files/tiled/TiledJson.cpp.
//
// The members of an object come in any order, and Tiled writes them in
// alphabetical order: a layer's "objects" and "data" come before its
// "type", the map's "layers" before its "tilesets".  So the lists are read
// before it is known what they belong to, and what goes wrong in them is
// kept, and said only once the rest is read, in the order the checks of a
// whole document would say it: the file's syntax first, then the map,
// its tilesets, and its layers in order.
#include "files/tiled/TiledJsonParts.h"

#include <deque>
#include <new>

using namespace tiled_json;

namespace {

class MapStream : public nlohmann::json_sax<json> {
public:
    json root;                // the map's small members
    std::string layerError;   // the first layer that could not be read, named
    std::string syntax;       // nlohmann's message, when the text is not JSON
    bool tooDeep = false;

    explicit MapStream(TiledMap& map) : map(map) { frames.push_back({ In::Document }); }

    bool null() override { return Scalar(nullptr); }
    bool boolean(bool value) override { return Scalar(value); }
    bool number_integer(number_integer_t value) override { return Scalar(value); }
    bool number_unsigned(number_unsigned_t value) override
    {
        if (frames.back().in == In::Cells && value <= UINT32_MAX) {
            cells->gids.push_back(static_cast<uint32_t>(value));
            return true;
        }
        return Scalar(value);
    }
    bool number_float(number_float_t value, const string_t&) override { return Scalar(value); }
    bool string(string_t& value) override { return Scalar(std::move(value)); }
    bool binary(binary_t& value) override { return Scalar(std::move(value)); }
    bool start_object(std::size_t) override { return Open(false); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& key) override;
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        syntax = error.what();
        return false;
    }

private:
    // Where in the text the reader is.
    enum class In {
        Document,   // before the map's object
        Map,        // the map's object: its members but "layers" go to `root`
        Layers,     // a "layers" list: each element a layer
        Layer,      // a layer's object: its members but the lists below go to its value
        Objects,    // a layer's "objects"
        Object,     // an object of them: its members go to `members`
        Chunks,     // a layer's "chunks"
        Chunk,      // a chunk's object: its members but "data" go to its value
        Cells,      // a "data" list, into `cells`
        Value,      // inside a value kept whole: `value` is that object or list
    };
    struct Frame {
        Frame(In in, json* value = nullptr) : in(in), value(value) {}
        In in;
        json* value;       // Map, Layer, Chunk, Value: the value its members go to
        std::string key;   // the member being read, in an object
    };

    TiledMap& map;
    std::vector<Frame> frames;
    std::deque<JsonLayer> layers;    // the layers being read, the innermost last (a deque,
                                     // so that a layer's frame keeps its value's address)
    JsonMembers members;             // the object being read
    JsonChunk chunk;                 // the chunk being read
    JsonCells* cells = nullptr;      // where a "data" list goes
    json whole;                      // an element of a list, kept whole until it ends
    int depth = 0;

    static bool TakesWhole(In in);
    json* Slot(Frame& top);
    bool Scalar(json&& value);
    bool Open(bool list);
    bool Close();
    bool Streams(Frame& top, bool list);
    void Take(In in, json&& value);
    template <typename Object> void AddObject(const Object& o);
    void EndObject() { AddObject(members); }
    void EndLayer();
};

// A member of the map, a layer or a chunk: a list of the same name, said
// before, is forgotten, as a whole document keeps the last of two.
bool MapStream::key(string_t& key)
{
    Frame& top = frames.back();
    if (top.in == In::Object) {
        members.emplace_back(std::move(key), nullptr);
        return true;
    }
    top.key = std::move(key);
    if (top.in != In::Map && top.in != In::Layer && top.in != In::Chunk)
        return true;
    top.value->erase(top.key);
    const std::string& k = top.key;
    if (top.in == In::Map && k == "layers") {
        map.layers.clear();
        layerError.clear();
    } else if (top.in == In::Layer && k == "objects") {
        layers.back().layer.objects.clear();
        layers.back().objectError.clear();
    } else if (top.in == In::Layer && k == "layers") {
        layers.back().layer.layers.clear();
        layers.back().layerError.clear();
    } else if (top.in == In::Layer && k == "chunks") {
        layers.back().chunks.clear();
    } else if (top.in == In::Layer && k == "data") {
        layers.back().cells = JsonCells();
    } else if (top.in == In::Chunk && k == "data") {
        chunk.cells = JsonCells();
    }
    return true;
}

// Whether the values in `in` are the elements of a list read as it streams
// by (or the document itself): each is kept whole until it ends, and then
// taken (Take).
bool MapStream::TakesWhole(In in)
{
    return in == In::Document || in == In::Layers || in == In::Objects || in == In::Chunks || in == In::Cells;
}

// Where a value that starts in `top` goes: into the value or the object
// being read, or, when `top` takes its values whole, nowhere yet (null).
json* MapStream::Slot(Frame& top)
{
    if (TakesWhole(top.in))
        return nullptr;
    if (top.in == In::Object)
        return &members.back().second;
    if (top.value->is_array())
        return &top.value->emplace_back();
    return &(*top.value)[top.key];
}

bool MapStream::Scalar(json&& value)
{
    Frame& top = frames.back();
    if (json* slot = Slot(top))
        *slot = std::move(value);
    else
        Take(top.in, std::move(value));
    return true;
}

bool MapStream::Open(bool list)
{
    if (++depth > MaxDepth) {
        tooDeep = true;
        return false;
    }
    Frame& top = frames.back();
    if (top.in != In::Value && Streams(top, list))
        return true;
    // A value kept whole: in its place, or else apart until it ends.
    json* value = Slot(top);
    if (!value)
        value = &whole;
    *value = list ? json::array() : json::object();
    frames.push_back({ In::Value, value });
    return true;
}

// Whether a list or object opening in `top` is one read as it streams by;
// if so, the reader is now in it.
bool MapStream::Streams(Frame& top, bool list)
{
    const std::string& key = top.key;
    In in = In::Value;
    if (top.in == In::Document && !list) {
        root = json::object();
        frames.push_back({ In::Map, &root });
        return true;
    }
    if (top.in == In::Layers && !list) {
        layers.emplace_back();
        frames.push_back({ In::Layer, &layers.back().value });
        return true;
    }
    if (top.in == In::Objects && !list) {
        members.clear();
        frames.push_back({ In::Object });
        return true;
    }
    if (top.in == In::Chunks && !list) {
        chunk = JsonChunk();
        chunk.value = json::object();
        frames.push_back({ In::Chunk, &chunk.value });
        return true;
    }
    if (!list)
        return false;
    if ((top.in == In::Map || top.in == In::Layer) && key == "layers")
        in = In::Layers;
    else if (top.in == In::Layer && key == "objects")
        in = In::Objects;
    else if (top.in == In::Layer && key == "chunks")
        in = In::Chunks;
    else if ((top.in == In::Layer || top.in == In::Chunk) && key == "data") {
        in = In::Cells;
        cells = top.in == In::Layer ? &layers.back().cells : &chunk.cells;
    }
    if (in == In::Value)
        return false;
    // The readers of the members find the list, empty.
    (*top.value)[key] = json::array();
    frames.push_back({ in });
    return true;
}

bool MapStream::Close()
{
    --depth;
    const In in = frames.back().in;
    frames.pop_back();
    if (in == In::Layer)
        EndLayer();
    else if (in == In::Object)
        EndObject();
    else if (in == In::Chunk)
        layers.back().chunks.push_back(std::move(chunk));
    else if (in == In::Value && TakesWhole(frames.back().in))
        Take(frames.back().in, std::move(whole));
    return true;
}

// An element of a list, or the document, that has ended.
void MapStream::Take(In in, json&& value)
{
    if (in == In::Document) {
        root = std::move(value);
    } else if (in == In::Layers) {
        layers.emplace_back();
        layers.back().value = std::move(value);
        EndLayer();
    } else if (in == In::Objects) {
        AddObject(value);
    } else if (in == In::Chunks) {
        layers.back().chunks.emplace_back();
        layers.back().chunks.back().value = std::move(value);
    } else if (in == In::Cells) {
        if (cells->firstNonGid.empty())
            cells->firstNonGid = value.dump();
        cells->gids.push_back(0);
    }
}

// An object of a layer's list, unless one before it could not be read.
template <typename Object> void MapStream::AddObject(const Object& o)
{
    JsonLayer& layer = layers.back();
    if (!layer.objectError.empty())
        return;
    layer.layer.objects.emplace_back();
    try {
        ReadObject(o, layer.layer.objects.back());
    } catch (const JsonError& error) {
        layer.objectError = Where(o, "object") + ": " + error.why;
    }
}

// The innermost layer has ended: it is read, and joins its group, or the
// map, unless a layer before it could not be read.
void MapStream::EndLayer()
{
    JsonLayer done = std::move(layers.back());
    layers.pop_back();
    std::string& firstError = layers.empty() ? layerError : layers.back().layerError;
    std::vector<TiledLayer>& into = layers.empty() ? map.layers : layers.back().layer.layers;
    if (!firstError.empty())
        return;
    try {
        ReadLayer(done);
        into.push_back(std::move(done.layer));
    } catch (const JsonError& error) {
        firstError = error.why;
    }
}

// ReadJsonText, but for leaving a map half read when it fails.
bool ReadMap(const char* data, std::size_t size, const std::string& path, const std::string& folder, TiledMap& map,
             std::string& why, TilesetShelf& shelf)
{
    return CatchJsonErrors(path, why, [&] {
        MapStream stream(map);
        json::sax_parse(data, data + size, &stream);
        if (stream.tooDeep) {
            why = path + ": values nested more than " + std::to_string(MaxDepth) + " deep";
            return false;
        }
        if (!stream.syntax.empty()) {
            why = path + ": not JSON: " + stream.syntax;
            return false;
        }
        ReadMapRest(stream.root, stream.layerError, path, folder, map, shelf);
        return true;
    });
}

} // namespace

bool ReadJsonText(const char* data, std::size_t size, const std::string& path, const std::string& folder, TiledMap& map,
                  std::string& why, TilesetShelf* shelf)
{
    TilesetShelf own;
    map = TiledMap();
    if (ReadMap(data, size, path, folder, map, why, shelf ? *shelf : own))
        return true;
    map = TiledMap();
    return false;
}

bool ReadJsonMap(const std::string& path, TiledMap& map, std::string& why)
{
    std::string bytes;
    if (!ReadMapFile(path, bytes, why))
        return false;
    return ReadJsonText(bytes.data(), bytes.size(), path, FolderOf(path), map, why);
}
