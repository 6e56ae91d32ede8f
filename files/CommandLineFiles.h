// CommandLineFiles.h -- how the command-line programs (levelrender,
// levelconvert) name the files they read and write.
//
// A pipeline hands a program a pipe as often as a file: "-" for standard
// input or output, or a name that is a FIFO (the shell's process
// substitution, "levelrender <(cat level.lvl)").  The editor refuses such
// names because its window would freeze while it waits (files/OpenFile.h); a
// command-line program waits for the writer, as cat does.
#pragma once

#include "files/TextSource.h"
#include "model/Report.h"

#include <functional>
#include <string>

// A reader's inner function: reads an open source under the name it is given.
using StreamReader = std::function<ReadResult(TextSource& in, const char* name)>;

// What stands for standard input or output on a command line.
constexpr const char* StandardStream = "-";

// The name a command-line file goes by in messages: "standard input" for
// "-", else the name itself.
std::string InputName(const std::string& filename);
// The file name with its folder and its last extension taken away, to name
// what a tool writes after what it read ("maps/demo.lvl" gives "demo").
std::string BaseName(const std::string& path);

// True for "-" and for a name that is a FIFO, a device or a socket: an
// input with no folder of its own, whose name says nothing of what it holds.
bool IsStandardOrStream(const std::string& filename);

// Opens `filename` for a command-line program and hands the file to
// `read`, as ReadFileWith does for the editor, and gives back the result of
// either under the file's name; nothing is shown.  Unlike the editor's open it takes "-" (standard
// input, read as bytes) and a FIFO or a device, and waits for a writer as
// cat would.  A regular file or a folder opens exactly as in the editor.
ReadResult ReadCommandLineFile(const char* filename, const char* kind, const StreamReader& read);

// Writes `bytes` to `filename` for a command-line program: "-" is standard
// output, a name is written whole or not at all (WriteFileWhole) but left to
// the system to put on the disk, as any build step's output is, and an
// existing device or pipe is written in place as the shell's ">" would.
// Returns "" on success, else the reason in words.
std::string WriteCommandLineFile(const std::string& filename, const std::string& bytes);
