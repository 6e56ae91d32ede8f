// File_Manager.h -- the level file and the tile-set file.
#pragma once

#include "model/Report.h"

#include "files/TextFields.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct Sprite;

// Writes Tile2 as a level file: the header "tiles mask", then one line
// "x y type PowerUpType width height" per block, every line ending CR LF.
// The file is replaced atomically; a failure ("Cannot save level: <why>")
// is handed back, not shown, and leaves any earlier file as it was.
ReadResult SaveLvlFile(const char* filename);

// Writes `blocks` as a level file under the header names `image` and
// `maskName` (each at most 254 bytes, no white space), as SaveLvlFile
// writes Tile2.  Returns "" on success, else the reason in words; a failed
// write leaves any earlier file as it was.
std::string WriteLevelBlocks(const char* filename, const std::string& image, const std::string& maskName,
                             const std::vector<Sprite>& blocks);
// The bytes WriteLevelBlocks writes, for a caller that writes them
// somewhere else (levelconvert to standard output).  Returns "" with the
// bytes, else the reason in words.
std::string LevelBlocksBytes(const std::string& image, const std::string& maskName, const std::vector<Sprite>& blocks,
                             std::string& bytes);
// The same for `count` blocks held some other way (a map's import holds a
// million as less than a tenth of a Sprite each): recordOf(i, record) puts
// block i's six numbers into record, in file order (x, y, type,
// PowerUpType, width, height).
using LevelRecordOf = std::function<void(std::size_t i, short* record)>;
std::string LevelRecordsBytes(const std::string& image, const std::string& maskName, std::size_t count,
                              const LevelRecordOf& recordOf, std::string& bytes);
// Writes the level as SaveLvlFile does (Tile2, the image names by the save
// rule of files/ImageNames.h), reporting nothing: "" on success, else the
// reason.  Changes no variable.
std::string WriteLevelFile(const char* filename);

// Opens a level file and reads it with parse(); shows nothing.
ReadResult LoadLvlFile(const char* filename);

// Reads a level from an open source, under the name `name`: appends its
// blocks to Tile2 (through the template Tile) and loads its two images into
// bmoBlock and bmoMask.  A file whose header names are too long is rejected
// as a whole and nothing changes.  A read that stops early for want of
// memory, or on a read error, fails too but keeps the blocks it read.
ReadResult parse(TextSource& inFile, const char* name);

// The two image names on a level's first line, as written; "" for a name
// the line leaves out.
struct LevelImageNames {
    char tiles[NameSize] = "";
    char mask[NameSize] = "";
};

// parse() without the images: appends the blocks to Tile2 and gives back
// the names, for a caller that loads the images itself (levelrender, which
// reads an image once however many levels name it).
ReadResult ReadLevelBlocks(TextSource& inFile, const char* name, LevelImageNames& images);

// Only the names of a level's first line, read as ReadLevelBlocks reads
// them: what a batch looks at ahead, to know which images later levels need.
ReadResult ReadLevelImageNames(TextSource& inFile, const char* name, LevelImageNames& images);

// Opens a tile-set file and reads it with ReadTileSet(); shows nothing.
ReadResult LoadTileFile(const char* filename);

// Reads a tile set from an open stream, under the name `name`: loads its
// strips, appends its palette entries and sets the held-piece geometry.  A
// malformed file changes nothing.
ReadResult ReadTileSet(TextSource& in, const char* name);

// Adds a warning about what a file holds, which changes nothing read:
// "Unexpected in <kind>: <what>", and "; <what>" after an earlier one.  For
// the level and the tile-set readers.
void AddWarning(ReadResult& result, const char* kind, const std::string& what);
