// Options.h -- the command line of levelrender and levelconvert, read by
// getopt_long (glibc on Linux, mingw-w64's on Windows) from one table of
// options per program; the same table prints the options part of --help.
//
// Both programs take the spellings GNU tools take:
//   --output FILE, --output=FILE, -o FILE, -oFILE, a long name cut short
//   while it names one option (--out-d), short flags together (-sh);
//   options before, between and after the files; "-" as a file (standard
//   input); and "--", after which every argument is a file, so that
//   "-- -x.lvl" names a level called "-x.lvl".
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// One option of a program.
struct ProgramOption {
    char letter;          // its short form, 't' for -t; 0 for none
    const char* name;     // its long form, "tiles" for --tiles
    const char* value;    // its value as --help shows it ("FILE"); nullptr for an option without one
    const char* what;     // what its value is, for "--tiles needs a file name"; nullptr with no value
    const char* help;     // its help: lines of at most 54 characters, '\n' between
};

// What a command line said.
struct CommandLine {
    std::vector<std::pair<size_t, std::string>> options;   // each option given (its place in the
                                                             // table) and its value, in order
    std::vector<std::string> files;                          // every other argument, in order
};

// Reads argv[1..argc) against `table` into `line`.  Returns "" when every
// argument was understood, else the complaint ("unknown option --x (see
// --help)"), with `line` holding what came before the argument at fault.
std::string ReadCommandLine(int argc, char** argv, const std::vector<ProgramOption>& table, CommandLine& line);

// Prints the options of `table` as --help lists them: "  -t, --tiles FILE",
// and the help beside it from the 25th column.
void PrintOptions(FILE* out, const std::vector<ProgramOption>& table);

// What both programs do first with what `line` said: --help (the option at
// `help` in the table) prints `usage` and --version (at `version`) the
// version, at once, whatever comes after them; else a command line that was
// not understood (`wrong`) is refused on stderr.  The exit status then, or
// -1 to go on.
int AnswerAtOnce(const CommandLine& line, const std::string& wrong, const char* program, size_t help,
                 size_t version, void (*usage)(FILE* out));
