// FindFile.h -- where the program finds the files it reads by name.
//
// Every name is first taken as it stands: relative to the working directory,
// as the program has always read it.  Only when nothing is there is it looked
// for elsewhere:
//   - the program's own images and cursors ("images/...", "res/...") in the
//     program's data folders, so that the editor starts from any folder;
//   - an image named inside a level, tile set or animation next to the file
//     that names it, so that a level opened from another folder shows its
//     tiles.
// The name a file holds is never changed: only the path read from is.
#pragma once

#include "model/Report.h"

#include <string>
#include <vector>

// The path to read `name` from: `name` itself when a file is there (or when
// it is absolute or empty), else the first folder of `folders` that holds
// it, as written below the folder or, failing that, by its last part alone.
// When no folder holds it, `name` unchanged, so that the failure names the
// file as the user wrote it.
std::string FindFile(const std::string& name, const std::vector<std::string>& folders);

// The folders the program's own files are looked for in, in order: the
// executable's folder, the data folder of an installed program
// (<prefix>/bin/../share/leveledit), and the source tree when the program
// runs from the folder it was built in.
const std::vector<std::string>& ProgramFolders();

// One of the program's own files ("images/Edit.bmp", "res/harrow.cur").
std::string ProgramFile(const char* name);

// A file named inside another file `namingFile` (a level, a tile set, an
// animation); `namingFile` may be null when the names come from no file.
std::string NamedFile(const char* name, const char* namingFile);

// The same lookup, saying where it looked: `path` is the file found, or ""
// when there is none; `searched` the folders looked in, made absolute (none
// for an absolute name).
struct NamedFileLookup {
    std::string path;
    std::vector<std::string> searched;
};
NamedFileLookup LookUpNamedFile(const char* name, const char* namingFile);

class BitMapObject;

// Loads `surface` from the image `name` that the file `namingFile` names,
// `kind` saying what that file is ("level", "tile set", "animation").  The
// image call is given the absolute path the lookup found, so no search of
// the system's takes part; an image that is not found, or cannot be read,
// is added to `failures` naming the image, the file that named it and the
// folders looked in, and leaves the surface without a picture.  Returns the
// path the image was read from, or "" when it was not.
std::string LoadNamedImage(BitMapObject& surface, const char* name, const char* namingFile, const char* kind,
                           std::vector<FileProblem>& failures);
