// Console.h -- the command line and the console of the three programs, as
// each system's users expect them.
//
// On Windows a program gets its command line unexpanded and its console
// speaks a code page of its own, so there:
//   - the command-line tools expand wildcards ("*.lvl", "level?.lvl") in
//     their arguments, as Windows console programs do;
//   - "/?" asks for the help, as "--help" does;
//   - what the programs write reaches a console as UTF-8 (its output code
//     page is set to UTF-8 while the program runs), and a file or a pipe
//     gets the same UTF-8 bytes.
// On Linux the shell has done all this: nothing changes.
#pragma once

#include <string>

// The option an argument stands for: "--help" for "/?" on Windows, else the
// argument itself.
std::string ConsoleOption(const std::string& argument);

// Called first in a command-line tool's main: sets up the console, and
// replaces argc and argv by the arguments as UTF-8, each "/?" as "--help"
// and each argument that is not an option and holds a wildcard by the
// files it matches, sorted by name (left as written when none matches).
void StartConsole(int& argc, char**& argv);
