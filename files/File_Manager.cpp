// File_Manager.cpp -- the level file, reader and writer.  The tile-set file
// is TileSetFile.cpp.
//
// A level file is line 1, "<image> <mask>", then six numbers per block,
// "x y type PowerUpType width height", every line ending CR LF.  The reader
// takes the two names from line 1 only (either may be missing, which is how
// the writer's header of two empty names, a single space, reads back); from
// line 2 on only white space separates the numbers.
#include "files/File_Manager.h"

#include "files/FindFile.h"
#include "files/ImageNames.h"
#include "files/OpenFile.h"
#include "files/SafeWrite.h"
#include "files/TextFields.h"
#include "model/Main.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

// The six numbers of a record, in file order.
static short Sprite::* const RecordFields[6] = {
    &Sprite::x, &Sprite::y, &Sprite::type, &Sprite::PowerUpType, &Sprite::width, &Sprite::height
};

//
// Reading a level
//

ReadResult LoadLvlFile(const char* filename)
{
    return ReadFileWith(filename, "level", parse);
}

// Makes room in Tile2 for the blocks still to come, estimated from the bytes
// per block so far, so that a large level is not copied as the list grows.
// Without the memory for it the list simply grows as it can.
static void ReserveForTheRest(long long size, long long used, std::size_t blocks)
{
    if (size <= used || used <= 0)
        return;
    const long long estimate = static_cast<long long>(blocks) * size / used;
    const long long room = estimate + estimate / 16 + 16;   // a little over, rather than one more copy
    if (room > static_cast<long long>(Tile2.max_size() - Tile2.size()) ||
        Tile2.capacity() - Tile2.size() >= static_cast<std::size_t>(estimate))
        return;
    try {
        Tile2.reserve(Tile2.size() + static_cast<std::size_t>(room));
    } catch (const std::bad_alloc&) {
    }
}

// Where the records stopped before the end of the file, if they did.
struct EarlyStop {
    int field = -1;                      // 0 ... 5, or -1: the file ended between records
    TextScanner::Result why = TextScanner::Ok;
    long long at = 0;                    // bytes into the records where the field was due
};

// The records, appended to Tile2; `size` is the bytes left in the source,
// or -1.  Fails, keeping the blocks read, only for want of memory or on a
// read error; a record that cannot be read ends the reading, and `stop`
// says where.
static ReadResult ReadBlocks(TextScanner& in, const char* name, long long size, EarlyStop& stop)
{
    // Each number goes into Tile as soon as it is read, so a
    // record cut short leaves its first fields in the template.  The first
    // number that cannot be read ends the reading; only the end of the file
    // between two records is the end the format means.
    //
    // Most records are read whole by the fast path, which keeps them in
    // `record` and writes them into the copy of Tile it appends: Tile itself
    // takes the last one only when the fast path stops, as writing it on
    // every record would slow each copy that reads it back.  A record that
    // straddles the chunk's edge, or is anything but six plain numbers, is
    // read field by field.
    ReadResult result = ReadOk(name);
    const std::size_t before = Tile2.size();
    const long long start = in.Offset();
    constexpr std::size_t EstimateAfter = 4096;
    short record[6];
    bool inTile = true;   // false: `record` holds the last record, not yet in Tile
    auto recordIntoTile = [&] {
        if (!inTile)
            for (int i = 0; i < 6; ++i)
                Tile.*RecordFields[i] = record[i];
        inTile = true;
    };
    try {
        for (;;) {
            if (in.ReadShorts(record, 6)) {
                inTile = false;
                Tile2.push_back(Tile);
                Sprite& block = Tile2.back();
                for (int i = 0; i < 6; ++i)
                    block.*RecordFields[i] = record[i];
            } else {
                recordIntoTile();
                int i = 0;
                TextScanner::Result read = TextScanner::Ok;
                long long at = 0;
                for (int64_t value = 0; i < 6; ++i) {
                    at = in.Offset() - start;
                    read = in.ReadNumber(SHRT_MIN, SHRT_MAX, value);
                    if (read != TextScanner::Ok)
                        break;
                    Tile.*RecordFields[i] = static_cast<short>(value);
                }
                if (i < 6) {
                    if (i > 0 || read != TextScanner::End)
                        stop = EarlyStop{ i, read, at };
                    break;
                }
                Tile2.push_back(Tile);
            }
            if (Tile2.size() - before == EstimateAfter)
                ReserveForTheRest(size, in.Offset() - start, EstimateAfter);
        }
    } catch (const std::bad_alloc&) {
        result = ReadFailed(name, "Cannot read level: out of memory after " + std::to_string(Tile2.size() - before) +
                                      " blocks");
    }
    recordIntoTile();
    if (in.Failed())
        result = ReadFailed(name, "Cannot read level: a read error stopped it after " +
                                      std::to_string(Tile2.size() - before) + " blocks");

    return result;
}

// Says where and why the records stopped early: "line 7, field 3 (type):
// found "abc" where a number from -32768 to 32767 belongs".  The records
// start `recordsAt` bytes into the source, which is read again from its
// start to count the lines; the reader stops counting after the header to
// stay fast, and a stop is rare.  `line` is set to the line the text names,
// or 0 when the source cannot be read again (a pipe).
static std::string DescribeStop(TextSource& inFile, long long recordsAt, const EarlyStop& stop, int& line)
{
    line = 0;
    static const char* const Labels[6] = { "x", "y", "type", "PowerUpType", "width", "height" };
    const std::string which = "field " + std::to_string(stop.field + 1) + " (" + Labels[stop.field] + ")";

    if (!inFile.Rewind())
        return which + " of a record" +
               (stop.why == TextScanner::End ? ": the file ends inside the record" : " cannot be read");
    // One byte at a time from a small buffer, EOF at the end or on an error.
    char buffer[4096];
    long long have = 0, next = 0;
    auto get = [&]() -> int {
        if (next == have) {
            have = inFile.Read(buffer, sizeof buffer);
            next = 0;
            if (have <= 0) {
                have = 0;
                return EOF;
            }
        }
        return static_cast<unsigned char>(buffer[next++]);
    };

    // Count line ends (CR LF, LF or a lone CR) up to the field, then skip
    // the white space before its text.
    line = 1;
    bool afterCR = false;
    long long at = 0;
    const long long target = recordsAt + stop.at;
    int c = get();
    auto step = [&] {
        if (c == '\r' || (c == '\n' && !afterCR))
            ++line;
        afterCR = c == '\r';
        ++at;
        c = get();
    };
    while (c != EOF && at < target)
        step();
    const int recordLine = line;
    while (c != EOF && std::isspace(c))
        step();
    std::string found;
    while (c != EOF && !std::isspace(c) && found.size() < 24) {
        found += static_cast<char>(c);
        c = get();
    }
    if (c != EOF && !std::isspace(c))
        found += "...";

    if (found.empty()) {
        line = recordLine;
        return "line " + std::to_string(recordLine) + ", " + which + ": the file ends inside the record";
    }
    for (char& ch : found)
        if (static_cast<unsigned char>(ch) < 32 || ch == 127)
            ch = '?';
    return "line " + std::to_string(line) + ", " + which + ": found \"" + found +
           "\" where a number from -32768 to 32767 belongs";
}

// Line 1: the two names; any further words on it are ignored.  A name the
// reader cannot take rejects the whole file.
static ReadResult ReadImageNames(TextScanner& in, const char* name, LevelImageNames& images)
{
    TextScanner::Result header = in.ReadWord(images.tiles, true);
    int field = 1;
    if (header == TextScanner::Ok) {
        header = in.ReadWord(images.mask, true);
        field = 2;
    }
    if (header != TextScanner::Ok && header != TextScanner::End) {
        images = LevelImageNames();   // the file is rejected whole: no image either
        ReadResult failed = ReadFailed(name, "Cannot read level: " +
                                                 FieldProblem(in, header, field, field == 1 ? "image" : "mask"));
        failed.field = field;
        if (!in.Failed())
            failed.line = in.Line();
        return failed;
    }
    return ReadOk(name);
}

ReadResult ReadLevelImageNames(TextSource& inFile, const char* name, LevelImageNames& images)
{
    TextScanner in(inFile, true);
    return ReadImageNames(in, name, images);
}

// Adds a warning about what a file holds, which changes nothing read:
// "Unexpected in level: ...", and "; ..." after an earlier one.  It is not
// the warning of a file read in part, which levelrender --strict refuses.
void AddWarning(ReadResult& result, const char* kind, const std::string& what)
{
    if (result.unexpected.empty())
        result.unexpected = std::string("Unexpected in ") + kind + ": " + what;
    else
        result.unexpected += "; " + what;
}

// Warns of blocks read from `first` on that lie wholly outside the window,
// where nobody sees or reaches them.
static void WarnOfBlocksOutside(ReadResult& result, std::size_t first)
{
    std::size_t outside = 0;
    const Sprite* example = nullptr;
    for (std::size_t i = first; i < Tile2.size(); ++i) {
        const Sprite& b = Tile2[i];
        if (b.x >= WindowX || b.y >= WindowY || int(b.x) + b.width <= 0 || int(b.y) + b.height <= 0) {
            if (!outside++)
                example = &b;
        }
    }
    if (outside)
        AddWarning(result, "level",
                   std::to_string(outside) + (outside == 1 ? " block lies" : " blocks lie") +
                       " wholly outside the window (" + std::to_string(WindowX) + " x " + std::to_string(WindowY) +
                       "), the first at x " + std::to_string(example->x) + ", y " + std::to_string(example->y));
}

ReadResult ReadLevelBlocks(TextSource& inFile, const char* name, LevelImageNames& images)
{
    long long size = inFile.Remaining();   // only an estimate is built on it
    TextScanner in(inFile, true);
    const ReadResult header = ReadImageNames(in, name, images);
    if (!header.Ok())
        return header;
    // A third word: a tile set, a map or a picture opened as a level.
    bool moreWords = false;
    if (images.mask[0]) {
        char extra[NameSize];
        moreWords = in.ReadWord(extra, true) != TextScanner::End;
    }
    in.SkipLine();
    in.StopCountingLines();   // costly per chunk; DescribeStop counts afresh when a record stops early
    if (size >= 0)
        size -= in.Offset();

    const long long recordsAt = in.Offset();
    EarlyStop stop;
    const std::size_t first = Tile2.size();
    ReadResult result = ReadBlocks(in, name, size, stop);
    if (!result.Ok())
        return result;
    if (stop.field >= 0) {
        result.warning = "Stopped reading level: " + DescribeStop(inFile, recordsAt, stop, result.line) +
                         "; the blocks before it were kept and the rest of the file was not read";
        result.field = stop.field + 1;
    }
    std::string notALevel = moreWords ? "line 1 holds more than the two image names" : "";
    if (stop.field >= 0 && Tile2.size() == first)
        notALevel += std::string(notALevel.empty() ? "" : " and ") + "no block was read although text follows";
    if (!notALevel.empty())
        AddWarning(result, "level", notALevel + ", so this may not be a level");
    WarnOfBlocksOutside(result, first);
    return result;
}

ReadResult parse(TextSource& inFile, const char* name)
{
    LevelImageNames images;
    ReadResult result = ReadLevelBlocks(inFile, name, images);
    const char* TileName = images.tiles;
    const char* MaskName = images.mask;

    // The images, once the records are read: a level that fails (a read
    // error, no memory) leaves the images and names as they were, as the
    // caller puts the old blocks back.  An empty name leaves its surface as
    // it is; a name read is kept in tiles/mask as written, so that saving
    // the level again keeps its images, although the image may be found
    // beside the level.
    if (!result.Ok())
        return result;
    if (TileName[0]) {
        tilesFrom = LoadNamedImage(bmoBlock, TileName, name, "level", result.images);
        std::memcpy(tiles, TileName, sizeof tiles);
    }
    if (MaskName[0]) {
        maskFrom = LoadNamedImage(bmoMask, MaskName, name, "level", result.images);
        std::memcpy(mask, MaskName, sizeof mask);
    }
    return result;
}

//
// Writing a level
//

// Where a formatted level goes, a buffer at a time: a file, or memory.
// False on a failed write.
using LevelSink = std::function<bool(const char* bytes, std::size_t size)>;

constexpr std::size_t LongestRecord = 6 * 6 + 5 + 2;   // six "-32768", five blanks, CR LF

// Formats a level of `count` blocks, block i's record from `recordOf`, into
// a fixed buffer and hands it to `put` whenever the next record might not
// fit.  False on any failure.  Each name is at most NameMaxLength bytes.
static bool WriteLevel(const LevelSink& put, const std::string& image, const std::string& maskName,
                       std::size_t count, const LevelRecordOf& recordOf)
{
    constexpr std::size_t BufferSize = 64 * 1024;
    static_assert(2 * NameMaxLength + 3 < BufferSize, "the header fits the buffer");

    std::unique_ptr<char[]> buffer(new char[BufferSize]);
    char* const start = buffer.get();
    char* const limit = start + BufferSize;
    char* out = start;

    std::memcpy(out, image.data(), image.size());
    out += image.size();
    *out++ = ' ';
    std::memcpy(out, maskName.data(), maskName.size());
    out += maskName.size();
    *out++ = '\r';
    *out++ = '\n';

    short record[6];
    for (std::size_t i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(limit - out) < LongestRecord) {
            if (!put(start, static_cast<std::size_t>(out - start)))
                return false;
            out = start;
        }
        recordOf(i, record);
        for (int field = 0; field < 6; ++field) {
            out = std::to_chars(out, limit, static_cast<int>(record[field])).ptr;
            *out++ = ' ';
        }
        out[-1] = '\r';
        *out++ = '\n';
    }
    return put(start, static_cast<std::size_t>(out - start));
}

// The records of the editor's blocks.
static LevelRecordOf RecordsOf(const std::vector<Sprite>& blocks)
{
    return [&blocks](std::size_t i, short* record) {
        for (int field = 0; field < 6; ++field)
            record[field] = blocks[i].*RecordFields[field];
    };
}

static bool WriteLevel(const LevelSink& put, const std::string& image, const std::string& maskName,
                       const std::vector<Sprite>& blocks)
{
    return WriteLevel(put, image, maskName, blocks.size(), RecordsOf(blocks));
}

// A level's lines into an open file; false, with the last error set, on a
// failed write.
static bool WriteLevelInto(HANDLE file, const std::string& image, const std::string& maskName,
                           const std::vector<Sprite>& blocks)
{
    const LevelSink put = [file](const char* bytes, std::size_t size) {
        DWORD wrote = 0;
        return WriteFile(file, bytes, static_cast<DWORD>(size), &wrote, nullptr) != 0;
    };
    return WriteLevel(put, image, maskName, blocks);
}

// The level is written to a new file beside the target and moved over it
// only once it is complete and on disk, so a failure at any point (no room,
// no permission, the program killed) leaves the earlier file as it was.
std::string WriteLevelBlocks(const char* filename, const std::string& image, const std::string& maskName,
                             const std::vector<Sprite>& blocks)
{
    if (image.size() > NameMaxLength || maskName.size() > NameMaxLength)
        return "an image name is longer than " + std::to_string(NameMaxLength) + " characters";
    return WriteFileWhole(
        filename, [&](HANDLE file) { return WriteLevelInto(file, image, maskName, blocks); },
        NonRegularTarget::Refuse);
}

std::string LevelBlocksBytes(const std::string& image, const std::string& maskName, const std::vector<Sprite>& blocks,
                             std::string& bytes)
{
    return LevelRecordsBytes(image, maskName, blocks.size(), RecordsOf(blocks), bytes);
}

std::string LevelRecordsBytes(const std::string& image, const std::string& maskName, std::size_t count,
                              const LevelRecordOf& recordOf, std::string& bytes)
{
    bytes.clear();
    if (image.size() > NameMaxLength || maskName.size() > NameMaxLength)
        return "an image name is longer than " + std::to_string(NameMaxLength) + " characters";
    // Room for the longest records: only the pages written are ever used,
    // and the bytes are not copied as they grow.
    bytes.reserve(image.size() + maskName.size() + 3 + count * LongestRecord);
    const LevelSink put = [&bytes](const char* part, std::size_t size) {
        bytes.append(part, size);
        return true;
    };
    WriteLevel(put, image, maskName, count, recordOf);
    return "";
}

std::string WriteLevelFile(const char* filename)
{
    // A name that leads to its image from where the level is saved is kept
    // as written; another is written relative to the level's folder, so
    // that the level finds its images when it is opened again.
    const std::string imageName = ImageNameToSave(std::string(tiles, strnlen(tiles, sizeof tiles)), tilesFrom, filename);
    const std::string maskName = ImageNameToSave(std::string(mask, strnlen(mask, sizeof mask)), maskFrom, filename);
    return WriteLevelBlocks(filename, imageName, maskName, Tile2);
}

ReadResult SaveLvlFile(const char* filename)
{
    if (!filename || !*filename)
        return ReadFailed("", "Cannot save level: no file name given");
    const std::string why = WriteLevelFile(filename);
    if (!why.empty())
        return ReadFailed(filename, "Cannot save level: " + why);
    LevelChanged = false;
    return ReadOk(filename);
}
