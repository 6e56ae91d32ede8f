// OpenFile.h -- how the readers open the file they are named, and the
// system's words for what went wrong.
#pragma once

#include "files/TextSource.h"
#include "model/Report.h"

#include <string>

// Opens `filename` for reading.  A file that cannot be opened, or that is
// not a regular file (a folder, a FIFO, a device, a socket), fails with
// "Cannot open <kind>: <why>"; it never waits.  Nothing is shown here.
ReadResult OpenForReading(FileText& file, const char* filename, const char* kind);

// What a reader's named wrapper does: opens `filename`, hands the file to
// `read` (the reader's inner function) and gives back the result of either,
// under the file's name.  Nothing is shown: the caller does that.
ReadResult ReadFileWith(const char* filename, const char* kind, ReadResult (*read)(TextSource&, const char*));

// Opens `filename` for reading as bytes, as a C file: null with errno set
// when it cannot.  Names are the program's bytes on every system.
std::FILE* OpenFileBytes(const char* filename);

// The system's words for the last error (GetLastError), without the
// trailing full stop: "Permission denied".
std::string LastErrorText();
