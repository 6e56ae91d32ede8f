// Usage.h -- what the editor and the renderer say about themselves on the
// command line (--help, --version).
#pragma once

#include <string>

// The version both programs carry, "1.0".
extern const char ProgramVersion[];

// Prints "<program> <version>" on stdout.
void PrintVersion(const char* program);

// The editor's command line: "--help" or "--version" as the first argument
// prints the usage or the version on stdout and returns true; the program
// then ends with status 0.  Any other first argument is a level to open.
bool AnswerEditorOption(int argc, char** argv);

// The editor's answer to `argument` when it is "--help" or "--version";
// "" for any other argument.
std::string EditorOptionText(const std::string& argument);
