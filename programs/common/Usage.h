// Usage.h -- what the editor and the renderer say about themselves on the
// command line (--help, --version).
#pragma once

#include <string>

// The version both programs carry, "1.0".
extern const char ProgramVersion[];

// Prints "<program> <version>" on stdout.
void PrintVersion(const char* program);

// The editor's answer to `argument` when it is "--help" or "--version";
// "" for any other argument.
std::string EditorOptionText(const std::string& argument);
