// File_Manager.h -- the level file and the tile-set file.
#pragma once

#include <fstream>

// Writes Tile2 as a level file: the header "tiles mask", then one line
// "x y type PowerUpType width height" per block, every line ending CR LF.
// The file is replaced atomically; a failure is reported and leaves any
// earlier file as it was.
void SaveLvlFile(const char* filename);

// Opens a level file and reads it with parse().
void LoadLvlFile(const char* filename);

// Reads a level from an open stream: appends its blocks to Tile2 (through
// the template Tile) and loads its two images into bmoBlock and bmoMask.
// A file whose header names are too long is rejected
// as a whole: reported, and nothing changes.
void parse(std::ifstream& inFile);

// Reads a tile-set file: loads its strips, appends its palette entries and
// sets the held-piece geometry.  A malformed file changes nothing.
void LoadTileFile(const char* filename);
