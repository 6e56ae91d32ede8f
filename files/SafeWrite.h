// SafeWrite.h -- writing a file whole or not at all.
#pragma once

#include "platform/win32.h"

#include <functional>
#include <string>
#include <vector>

// What a write does with a target that exists and is not a regular file (a
// FIFO, a device such as /dev/null, a socket).
enum class NonRegularTarget {
    Refuse,         // "not a regular file": a level is never written into one
    WriteInPlace,   // written as the shell's ">" would, e.g. a picture to /dev/null
};

// Whether a write waits until its data is on the disk before it replaces
// the target.  Either way the target is replaced whole or not at all, by a
// failed write or a killed program; only a crash of the whole system may
// lose a write that did not wait.
enum class Durability {
    OnDisk,    // a level: the user's work, and a full disk shows before the old file is gone
    Cached,    // a picture from levelrender: cheap to make again, and a batch writes thousands
};

// Fills an open file; false, with the last error set, on a failed write.
using FileFiller = std::function<bool(HANDLE file)>;

// Writes `filename` whole or not at all: `fill` writes into a new file
// beside the target, which is flushed to the disk and then moved over the
// target.  A symbolic link is followed to the file it names (even one that
// does not exist yet), a target the user may not write is refused, and on
// any failure the temporary is removed and the target is as it was.
// Returns "" on success, else the reason in words ("No space left on
// device", "not a regular file", ...).
std::string WriteFileWhole(const char* filename, const FileFiller& fill, NonRegularTarget nonRegular,
                           Durability durability = Durability::OnDisk);

// The same for bytes already in memory.
std::string WriteFileWhole(const char* filename, const std::string& bytes, NonRegularTarget nonRegular,
                           Durability durability = Durability::OnDisk);

// One file of a set written together.
struct FileToWrite {
    std::string path;
    std::string bytes;
    // The name the user gave: a link there is followed, and an existing
    // device or pipe is written in place.  Any other name is one the
    // program chose: a link standing there is replaced, not written
    // through, and a device or pipe there is refused.
    bool userNamed = false;
};

// Writes every file of `files` (the files of one conversion) whole, or
// none: each goes to a temporary beside it, and only when all are written
// are they moved into place.  `beforeMoves`, when given, writes what no
// temporary can hold (standard output) at that moment; its failure stops
// the moves too.  On failure no temporary is left, `failedPath` names the
// file and the reason is returned; "" on success.
std::string WriteFilesWhole(const std::vector<FileToWrite>& files, std::string& failedPath,
                            const std::function<std::string()>& beforeMoves = {});

// The file a name reaches, whatever name reached it (links followed): the
// volume and the file's index on it, on Linux the device and the inode.
struct FileId {
    DWORD volume = 0, indexHigh = 0, indexLow = 0;
    bool operator==(const FileId& other) const
    {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
};
// False when no file is there.
bool FileIdOf(const std::string& path, FileId& id);
