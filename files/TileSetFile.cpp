// TileSetFile.cpp -- the tile-set file: three names, a count and five
// numbers, read as fields (files/TextFields.h).
#include "files/File_Manager.h"

#include "files/FindFile.h"
#include "files/OpenFile.h"
#include "model/Main.h"

#include <cstring>
#include <string>

// The labels are the fields' names in the README, which messages use.
static const FieldSpec TileSetFields[] = {
    { FieldKind::Name, "image" },    { FieldKind::Name, "mask" },   { FieldKind::Name, "name" },
    { FieldKind::Count, "count" },   { FieldKind::Number, "x" },    { FieldKind::Number, "step" },
    { FieldKind::Number, "width" },  { FieldKind::Number, "height" }, { FieldKind::Number, "framestep" },
};

ReadResult LoadTileFile(const char* filename)
{
    return ReadFileWith(filename, "tile set", ReadTileSet);
}

// Warns of a tile set whose entries would show nothing: a count below 0
// (no entry), a tile smaller than a pixel, or frames up to `lastFrame` that
// the strip does not hold.  What was read stays as it is.
static void WarnOfOddTileSet(ReadResult& read, int32_t count, int32_t width, int32_t height, int lastFrame)
{
    if (count < 0)
        AddWarning(read, "tile set", "the count " + std::to_string(count) + " is negative, so no palette entry is made");
    if (width < 1 || height < 1) {
        AddWarning(read, "tile set", "the tile size " + std::to_string(width) + " x " + std::to_string(height) +
                                         " is below 1 pixel, so its blocks are invisible");
        return;
    }
    const int held = bmoBlock.GetWidth() / width;
    if (count >= 0 && bmoBlock.GetWidth() > 0 && lastFrame > held)
        AddWarning(read, "tile set",
                   "the count " + std::to_string(count) + " names frames up to " + std::to_string(lastFrame) +
                       ", but the strip \"" + tiles + "\" holds " + std::to_string(held) + " of " +
                       std::to_string(width) + " pixels, so the entries past it are blank");
}

ReadResult ReadTileSet(TextSource& in, const char* name)
{
    // Everything is read and checked before anything changes, so a bad
    // file leaves the palette, the names and the surfaces as they were.
    char names[3][NameSize];
    int32_t numbers[6];
    ReadResult read = ReadTextFields(in, name, "tile set", TileSetFields, 9, names, numbers);
    if (!read.Ok())
        return read;
    const int32_t numtiles = numbers[0], top = numbers[1], bottom = numbers[2];
    const int32_t width = numbers[3], height = numbers[4], types = numbers[5];

    std::memcpy(tiles, names[0], sizeof tiles);
    std::memcpy(mask, names[1], sizeof mask);
    std::memcpy(obj, names[2], sizeof obj);
    tilesFrom = LoadNamedImage(bmoBlock, tiles, name, "tile set", read.images);
    maskFrom = LoadNamedImage(bmoMask, mask, name, "tile set", read.images);

    // N + 1 entries in one column; y and the frame number run on from the
    // template's totals, so a second tile set continues the first.
    for (int32_t i = 0; i < numtiles + 1; ++i) {
        TilePick.x = Low16(top);
        TilePick.y = Low16(int64_t(TilePick.y) + bottom);
        TilePick.width = Low16(width);
        TilePick.height = Low16(height);
        TilePick.type = Low16(int64_t(TilePick.type) + types);
        TilePick2.push_back(TilePick);
    }

    WarnOfOddTileSet(read, numtiles, width, height, TilePick.type);

    // The hot spot comes from the template (unchanged when no entry was
    // built); the size is the file's own.
    ObjectCenterX = TilePick.width / 2;
    ObjectCenterY = TilePick.height / 2;
    ObjectWidth = width;
    ObjectHeight = height;
    return read;
}
