// SafeWrite.h -- writing a file whole or not at all.
#pragma once

#include "platform/win32.h"

#include <functional>
#include <string>

// What a write does with a target that exists and is not a regular file (a
// FIFO, a device such as /dev/null, a socket).
enum class NonRegularTarget {
    Refuse,         // "not a regular file": a level is never written into one
    WriteInPlace,   // written as the shell's ">" would, e.g. a picture to /dev/null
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
std::string WriteFileWhole(const char* filename, const FileFiller& fill, NonRegularTarget nonRegular);

// The same for bytes already in memory.
std::string WriteFileWhole(const char* filename, const std::string& bytes, NonRegularTarget nonRegular);
