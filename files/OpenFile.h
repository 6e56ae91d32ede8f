// OpenFile.h -- how the readers open the file they are named, and the
// system's words for what went wrong.
#pragma once

#include "model/Report.h"

#include <fstream>
#include <istream>
#include <string>

// Opens `filename` for reading.  A file that cannot be opened, or that is
// not a regular file (a folder, a FIFO, a device, a socket), fails with
// "Cannot open <kind>: <why>"; it never waits.  Nothing is shown here.
ReadResult OpenForReading(std::ifstream& file, const char* filename, const char* kind);

// What a reader's named wrapper does: opens `filename`, hands the stream to
// `read` (the reader's inner function) and gives back the result of either,
// under the file's name.  Nothing is shown: the caller does that.
ReadResult ReadFileWith(const char* filename, const char* kind, ReadResult (*read)(std::istream&, const char*));

// The system's words for the last error (GetLastError), without the
// trailing full stop: "Permission denied".
std::string LastErrorText();
