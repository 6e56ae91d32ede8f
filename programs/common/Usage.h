// Usage.h -- what the programs say about themselves on the command line:
// the version all three print, and the editor's --help (levelrender's and
// levelconvert's --help are their mains' own).
#pragma once

#include <string>

// The version every program prints, "1.0".
extern const char ProgramVersion[];

// Prints "<program> <version>" on stdout.
void PrintVersion(const char* program);

// The editor's answer to `argument` when it is "--help" or "--version";
// "" for any other argument.
std::string EditorOptionText(const std::string& argument);
