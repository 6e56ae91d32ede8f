// TiledData.cpp -- what the TMX and JSON readers share: tile layer data in
// its encodings, file names, and the checks that keep a hostile map small.
#include "files/tiled/TiledMap.h"

#include "files/PathNames.h"
#include "files/SafeWrite.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

// The first property of that name wins. The pointer leads into the caller's own list, so it lasts
// only until that list changes; null means no such property.
const TiledProperty* FindProperty(const TiledProperties& properties, const std::string& name)
{
    for (const TiledProperty& property : properties)
        if (property.name == name)
            return &property;
    return nullptr;
}

// --- objects ----------------------------------------------------------------------

const char* ShapeName(TiledShape shape)
{
    switch (shape) {
    case TiledShape::Ellipse: return "ellipse";
    case TiledShape::Point: return "point";
    case TiledShape::Polygon: return "polygon";
    case TiledShape::Polyline: return "polyline";
    case TiledShape::Text: return "text";
    case TiledShape::None: break;
    }
    return "rectangle";
}

// Inverts ShapeName by comparing against its words, so the two cannot drift apart in spelling.
// "rectangle" and any unknown word both give None. A new shape needs a case in ShapeName and a
// place in this list.
TiledShape ShapeNamed(const std::string& name)
{
    for (TiledShape shape : { TiledShape::Ellipse, TiledShape::Point, TiledShape::Polygon, TiledShape::Polyline,
                              TiledShape::Text })
        if (name == ShapeName(shape))
            return shape;
    return TiledShape::None;
}

// Stands in for an object without extras, so that the getters below can return references without
// allocating anything.
static const TiledObjectExtras NoExtras;

const std::string& TiledObject::Name() const { return (extras ? *extras : NoExtras).name; }
const std::string& TiledObject::TemplateFile() const { return (extras ? *extras : NoExtras).templateFile; }
const TiledProperties& TiledObject::Properties() const { return (extras ? *extras : NoExtras).properties; }

// The writing side of the getters above: the extras are allocated on the first call, so call it
// only when there is something to store. Reading through Properties() or Name() leaves a plain
// object without them.
TiledObjectExtras& TiledObject::Extras()
{
    if (!extras)
        extras.reset(new TiledObjectExtras);
    return *extras;
}

bool ParseInteger(const std::string& text, int64_t& value)
{
    // At most 18 characters, sign included, keeps the sum below from overflowing: 18 nines are
    // under 10^18, while int64_t reaches about 9.2 * 10^18. On any failure `value` is left as it
    // was.
    if (text.empty() || text.size() > 18)
        return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is no number.
    if (i == text.size())
        return false;
    int64_t parsed = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        parsed = parsed * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -parsed : parsed;
    return true;
}

void AddObjectProperty(TiledObject& object, TiledProperty property)
{
    // A numeric PowerUpType goes into the object's own field, which spares the extras.
    // ParseInteger stands last because it writes object.powerUp, and it may do so only once the
    // other tests have passed. A value of "7" sets powerUp to 7; a bool, a value such as "abc", or
    // a second PowerUpType goes to the list instead. Once one is in the list, later ones follow it
    // there, so the first stated stays the one found.
    if (property.name == "PowerUpType" && !object.hasPowerUp && property.type != "bool" &&
        !FindProperty(object.Properties(), "PowerUpType") && ParseInteger(property.value, object.powerUp)) {
        object.hasPowerUp = true;
        return;
    }
    object.Extras().properties.push_back(std::move(property));
}

// Refuses a stated size that the data at hand cannot fill, before memory is set aside for it. With
// 400 bytes present at 4 per cell the limit is 101 cells: 10 x 10 passes, 11 x 10 does not. The
// extra cell allows for a last one without a separator: "1,2,3" at 2 bytes per cell gives 2.5 + 1,
// enough for 3. A side of zero passes with a count of 0; `count` is set only on success.
bool CellCount(int64_t width, int64_t height, std::size_t present, double bytesPerCell, std::size_t& count,
               std::string& why)
{
    if (width < 0 || height < 0) {
        why = "a negative size " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    // Both sides fit 32 bits here, so the product fits 64.
    const double most = static_cast<double>(present) / bytesPerCell + 1;
    // The product is compared as a double, since the sides may still be too large to multiply as
    // integers at this point.
    if (width > INT32_MAX || height > INT32_MAX || static_cast<double>(width) * static_cast<double>(height) > most) {
        why = "a size of " + std::to_string(width) + " x " + std::to_string(height) +
              " cells, more than its data holds";
        return false;
    }
    count = static_cast<std::size_t>(width * height);
    return true;
}

// --- base64 and compression ------------------------------------------------------

static int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// White space is skipped (Tiled indents the text of a <data> element); the
// text ends at the first '='.
static bool DecodeBase64(const std::string& text, std::string& bytes, std::string& why)
{
    bytes.clear();
    // Four characters make three bytes; blanks in the text only make this estimate generous.
    bytes.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int held = 0;
    for (unsigned char c : text) {
        if (c == '=')
            break;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        const int value = Base64Value(c);
        if (value < 0) {
            why = "the tile data is not base64 (a '" + std::string(1, static_cast<char>(c)) + "')";
            return false;
        }
        // Each character adds 6 bits at the low end, and once 8 or more are held the oldest 8 go
        // out. For "TWFu", T (19) and W (22) make 1238 in 12 bits; shifted right by the 4 left
        // over that is 77, 'M'. F then gives 'a' with 2 bits left, and u gives 'n' with none. Used
        // bits drift off the top of `bits`, and the 0xFF mask hides those still there.
        bits = bits << 6 | static_cast<uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<char>(bits >> held & 0xFF));
        }
    }
    // Bits left over that do not fill a byte are dropped. The length is not judged here:
    // DecodeTileData or Inflate compares it with the layer's size.
    return true;
}

// Inflates `in` into exactly `size` bytes; more or less is an error, so a
// bomb stops at the layer's own size.  The buffer grows as the data comes,
// so that a small stream declaring a huge layer takes no more memory than
// it really inflates to.
static bool Inflate(const std::string& in, bool gzip, std::size_t size, std::string& out, std::string& why)
{
    const std::size_t most = size + 1;   // one byte over, to see data past the end
    // Never empty, even for a layer of no cells, because `most` is at least 1; &out[produced]
    // below therefore has a byte to point at.
    out.assign(std::min<std::size_t>(most, 64 * 1024), '\0');
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer; plain 15 expects
    // the zlib ones, with the largest window.
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) {
        why = "cannot start zlib";
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    std::size_t inLeft = in.size(), produced = 0;
    int status = Z_OK;
    try {
        // zlib counts in 32-bit units; a huge layer goes in steps.
        while (status == Z_OK) {
            // A full buffer doubles, up to `most`. For 1000 x 1000 cells it goes from 65,536 bytes
            // to 2,097,152 in five steps, then to 4,000,001. Full at `most` means the data runs
            // past the layer, so the loop ends.
            if (produced == out.size()) {
                if (out.size() == most)
                    break;
                out.resize(std::min(most, out.size() * 2));
            }
            // Set again on each round because resize may have moved the buffer. next_in needs no
            // such care: the input stays put and zlib advances the pointer itself.
            stream.next_out = reinterpret_cast<Bytef*>(&out[produced]);
            stream.avail_in = static_cast<uInt>(std::min<std::size_t>(inLeft, 1u << 30));
            stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, 1u << 30));
            const uInt givenIn = stream.avail_in, givenOut = stream.avail_out;
            status = inflate(&stream, Z_NO_FLUSH);
            // zlib lowers avail_in and avail_out by what it used, so the differences are this
            // round's progress.
            inLeft -= givenIn - stream.avail_in;
            produced += givenOut - stream.avail_out;
            // A round that neither reads nor writes would repeat for ever; it ends here and is
            // reported below as data cut short.
            if (status == Z_OK && givenIn == stream.avail_in && givenOut == stream.avail_out)
                break;
        }
    } catch (...) {
        // Growing the buffer can throw; zlib's own state must be released before the exception
        // goes on.
        inflateEnd(&stream);
        throw;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        // Tested first, because an overrun leaves the loop with Z_OK and would otherwise be
        // reported as cut short.
        if (produced == most)
            why = "the tile data holds more than the layer's " + std::to_string(size / 4) + " cells";
        else if (status == Z_OK || status == Z_BUF_ERROR)
            why = std::string("the ") + (gzip ? "gzip" : "zlib") + " tile data is cut short";
        else
            why = std::string("the ") + (gzip ? "gzip" : "zlib") + " tile data is damaged" +
                  (stream.msg ? std::string(" (") + stream.msg + ")" : std::string());
        return false;
    }
    // The stream ended properly but with the wrong length: too short, or over by the one spare
    // byte.
    if (produced != size) {
        why = "the tile data holds " + std::to_string(produced / 4) + " cells where the layer has " +
              std::to_string(size / 4);
        return false;
    }
    // Cuts off the spare byte, so the caller gets exactly the layer's bytes.
    out.resize(size);
    return true;
}

// Reads numbers separated by a comma, blanks or both. A comma after the last number is accepted,
// but an empty place as in "1,,2" is refused, since a number must follow each comma unless the
// text ends. `gids` is complete only when true is returned.
static bool DecodeCsv(const std::string& text, std::size_t count, std::vector<uint32_t>& gids, std::string& why)
{
    gids.clear();
    gids.reserve(count);
    const char* p = text.data();
    const char* end = p + text.size();
    auto skipBlank = [&] {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
    };
    skipBlank();
    while (p < end) {
        uint64_t value = 0;
        const char* digits = p;
        // Stops as soon as the value passes 32 bits. The largest it can reach is 4,294,967,295 *
        // 10 + 9, which fits 64 bits easily, so a long run of digits cannot wrap round to a valid
        // gid.
        while (p < end && *p >= '0' && *p <= '9' && value <= UINT32_MAX)
            value = value * 10 + static_cast<uint64_t>(*p++ - '0');
        if (p == digits || value > UINT32_MAX) {
            why = p == digits ? "the CSV tile data holds something other than a number"
                              : "the CSV tile data holds a number over 32 bits";
            return false;
        }
        // Checked before the push, so the list never outgrows the space reserved for it.
        if (gids.size() == count) {
            why = "the CSV tile data holds more than the layer's " + std::to_string(count) + " cells";
            return false;
        }
        gids.push_back(static_cast<uint32_t>(value));
        skipBlank();
        if (p < end && *p == ',') {
            ++p;
            skipBlank();
        }
    }
    if (gids.size() != count) {
        why = "the CSV tile data holds " + std::to_string(gids.size()) + " cells where the layer has " +
              std::to_string(count);
        return false;
    }
    return true;
}

bool DecodeTileData(const std::string& text, const std::string& encoding, const std::string& compression,
                    std::size_t count, std::vector<uint32_t>& gids, std::string& why)
{
    // CSV that also names a compression does not match here and is refused by the encoding check
    // below.
    if (encoding == "csv" && compression.empty())
        return DecodeCsv(text, count, gids, why);
    if (encoding != "base64") {
        why = "the tile data encoding \"" + encoding + "\" is not known";
        return false;
    }
    // Told apart from the unknown compressions so that the message can say how to save the map
    // instead.
    if (compression == "zstd") {
        why = "zstd-compressed tile data cannot be read: re-save the map with the tile layer format CSV or "
              "Base64 (zlib compressed)";
        return false;
    }
    if (!compression.empty() && compression != "zlib" && compression != "gzip") {
        why = "the tile data compression \"" + compression + "\" is not known";
        return false;
    }
    std::string bytes;
    if (!DecodeBase64(text, bytes, why))
        return false;
    // Inflate enforces the length itself, so only uncompressed data needs the comparison in the
    // other branch. Either way `bytes` holds exactly count * 4 bytes from here on, which the loop
    // below relies on.
    if (!compression.empty()) {
        std::string inflated;
        if (!Inflate(bytes, compression == "gzip", count * 4, inflated, why))
            return false;
        bytes.swap(inflated);
    } else if (bytes.size() != count * 4) {
        why = "the base64 tile data holds " + std::to_string(bytes.size()) + " bytes where the layer needs " +
              std::to_string(count * 4);
        return false;
    }
    gids.resize(count);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // Gids are stored low byte first; building them by shifts gives the same result on any
    // machine. Bytes 05 00 00 80 become 0x80000005. Each byte is widened to unsigned first, as
    // shifting 0x80 by 24 would not fit a signed int.
    for (std::size_t i = 0; i < count; ++i, b += 4)
        gids[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// --- files ------------------------------------------------------------------------

std::string FolderOf(const std::string& path)
{
    // The separator stays on the folder, so JoinPath can simply append: "maps/cave.tmx" gives
    // "maps/", and "cave.tmx" gives "".
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// `folder` must be empty or end in a separator, as FolderOf returns it. A name that starts with a
// slash or a drive letter ("C:") stands alone. Nothing is resolved: "maps/" and "../b.png" give
// "maps/../b.png".
std::string JoinPath(const std::string& folder, const std::string& name)
{
    const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\' ||
                                            (name.size() > 1 && name[1] == ':'));
    return absolute || folder.empty() ? name : folder + name;
}

// Opens a regular file for reading; its size in `size`.  Only a regular
// file: a map naming /dev/zero or a FIFO as its tileset must not read for
// ever.
static bool OpenRegular(const std::string& path, std::ifstream& in, std::uintmax_t& size, std::string& why)
{
    std::error_code error;
    // The error_code forms report a failure instead of throwing, so a path that cannot be examined
    // ends as a reason in `why`.
    if (!std::filesystem::is_regular_file(PathOf(path), error)) {
        why = std::filesystem::exists(PathOf(path), error) ? "not a regular file" : "no such file";
        return false;
    }
    in.open(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return false;
    }
    size = std::filesystem::file_size(PathOf(path), error);
    if (error)
        size = 0;
    return true;
}

bool OpenRegularFile(const std::string& path, std::ifstream& in, std::string& why)
{
    std::uintmax_t size = 0;
    return OpenRegular(path, in, size, why);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& why, std::size_t most)
{
    std::ifstream in;
    std::uintmax_t size = 0;
    if (!OpenRegular(path, in, size, why))
        return false;
    // Refused by its size alone, before any memory is taken for it.
    if (size > most) {
        why = "the file holds " + std::to_string(size) + " bytes, more than the " + std::to_string(most >> 20) +
              " MB such a file may have";
        return false;
    }
    // One read into a string of the file's size: a map of 50 MB is not
    // copied as a stream buffer grows.
    try {
        bytes.assign(static_cast<std::size_t>(size), '\0');
    } catch (const std::bad_alloc&) {
        why = "out of memory";
        return false;
    }
    in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    // Fewer bytes than the size measured at opening, as when the file shrank meanwhile, count as a
    // failure rather than as a shorter file.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        why = "read error";
        return false;
    }
    return true;
}

// Unlike ReadWholeFile, a short file is no error: asked for 33 bytes of a 20-byte file, it returns
// the 20, and the caller judges whether they are enough.
bool ReadFileStart(const std::string& path, std::size_t count, std::string& bytes, std::string& why)
{
    std::ifstream in;
    std::uintmax_t size = 0;
    if (!OpenRegular(path, in, size, why))
        return false;
    bytes.assign(static_cast<std::size_t>(std::min<std::uintmax_t>(size, count)), '\0');
    in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

bool ReadMapFile(const std::string& path, std::string& bytes, std::string& why, std::size_t most)
{
    if (ReadWholeFile(path, bytes, why, most))
        return true;
    // ReadWholeFile gives the bare reason, so that callers such as the tile image loader can word
    // their own message; here the path is put before it.
    why = path + ": " + why;
    return false;
}

// Ignores case in `s` only, so `tail` must be given in lower case: "CAVE.TMX" ends with ".tmx",
// but nothing ends with ".TMX".
bool EndsWith(const std::string& s, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    if (s.size() < n)
        return false;
    // The cast matters: std::tolower is undefined for the negative values a plain char can have in
    // names beyond ASCII.
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i])
            return false;
    return true;
}

bool ReadTiledMap(const std::string& path, TiledMap& map, std::string& why, TilesetShelf* shelf)
{
    // A TMX map is parsed as it is read, never held whole.
    if (EndsWith(path, ".tmx"))
        return ReadTmxMap(path, map, why, shelf);
    // Other names are read whole, because IsJsonMap may have to look at the text itself to tell
    // the format.
    std::string bytes;
    return ReadMapFile(path, bytes, why) && ReadTiledText(bytes, path, FolderOf(path), map, why, shelf);
}

// Whether a map's text is JSON: by the extension of its name, or, where the
// name has none that tells (standard input, a pipe), by its first character
// past blanks and a byte order mark.
static bool IsJsonMap(const std::string& bytes, const std::string& path)
{
    // A known extension decides without a look at the text.
    if (EndsWith(path, ".json") || EndsWith(path, ".tmj"))
        return true;
    if (EndsWith(path, ".tmx"))
        return false;
    std::size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
        ++at;
    // Text that is empty or starts with anything but '{' goes to the TMX reader.
    return at < bytes.size() && bytes[at] == '{';
}

bool ReadTiledText(const std::string& bytes, const std::string& path, const std::string& folder, TiledMap& map,
                   std::string& why, TilesetShelf* shelf)
{
    if (IsJsonMap(bytes, path))
        return ReadJsonText(bytes.data(), bytes.size(), path, folder, map, why, shelf);
    return ReadTmxText(bytes.data(), bytes.size(), path, folder, map, why, shelf);
}

// What a tileset is kept under on the shelf: the file itself, so that
// "b.tsx", "./b.tsx" and a link to it are one.  "" when it cannot be told.
static std::string ShelfKey(const std::string& path)
{
    FileId id;
    if (!FileIdOf(path, id))
        return "";
    // The colons keep the three numbers apart; without them 1, 23 and 12, 3 would give the same
    // key.
    return std::to_string(id.volume) + ":" + std::to_string(id.indexHigh) + ":" + std::to_string(id.indexLow);
}

bool ReadExternalTileset(const std::string& path, TiledTileset& tileset, std::string& why, TilesetShelf* shelf)
{
    // An empty key, from having no shelf or a file that cannot be identified, turns off both the
    // lookup and the storing; the tileset is then simply read.
    const std::string key = shelf ? ShelfKey(path) : std::string();
    if (!key.empty()) {
        const auto found = shelf->read.find(key);
        if (found != shelf->read.end()) {
            // The first gid belongs to the map that names the tileset, not to the file. The
            // shelf's copy carries the one of whichever map read it first, so the caller's is
            // saved across the assignment: a map that places it at 101 keeps 101 even if the copy
            // says 1.
            const int64_t firstGid = tileset.firstGid;
            tileset = found->second;
            tileset.firstGid = firstGid;
            return true;
        }
    }
    const bool read = EndsWith(path, ".json") || EndsWith(path, ".tsj") ? ReadJsonTilesetFile(path, tileset, why)
                                                                        : ReadTsxFile(path, tileset, why);
    // Only a successful read is kept, so a file that failed is tried again at the next reference
    // and reports its reason there too.
    if (read && !key.empty())
        shelf->read.emplace(key, tileset);
    return read;
}

bool ReadTemplateFile(const std::string& path, TiledObject& object, TiledTileset& tileset, bool& hasTileset,
                      std::string& why)
{
    // Any name without a JSON extension is read as an XML template.
    if (EndsWith(path, ".json") || EndsWith(path, ".tj"))
        return ReadJsonTemplateFile(path, object, tileset, hasTileset, why);
    return ReadTxFile(path, object, tileset, hasTileset, why);
}
