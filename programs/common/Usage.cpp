// Usage.cpp -- the version every program prints, and the editor's --help
// (the renderer's and the converter's are in their own mains).
#include "programs/common/Usage.h"

#include <cstdio>
#include <cstring>

#ifndef LEVELEDIT_VERSION
// Used when the build defines no version. A build that does must give a quoted string literal,
// since it initializes a char array.
#define LEVELEDIT_VERSION "unknown"
#endif

const char ProgramVersion[] = LEVELEDIT_VERSION;

void PrintVersion(const char* program)
{
    std::printf("%s %s\n", program, ProgramVersion);
}

// Matches the whole argument exactly, so a shortened "--vers" gives "", unlike in the tools that
// use getopt_long. The text is returned, not printed, and ends in its own newline.
std::string EditorOptionText(const std::string& argument)
{
    if (argument == "--version")
        return std::string("leveledit ") + ProgramVersion + "\n";
    if (argument != "--help")
        return "";
    char text[2048];
    // The text is a format string: a literal percent sign in it must be doubled. Output past 2047
    // characters is cut off silently, so enlarge the buffer if the help outgrows it.
    std::snprintf(text, sizeof text,
        "Usage: leveledit [LEVEL.lvl]\n"
        "\n"
        "Map/Level Editor %s: builds 2-D game levels from rectangular tiles.\n"
        "LEVEL.lvl, if given, is opened at start-up; so is any first argument\n"
        "other than the two below (write ./--help for a level of that name).\n"
        "\n"
        "  --help       show this help and exit\n"
        "  --version    show the version and exit\n"
        "\n"
        "In the window: Q quits and C clears the level, both without asking;\n"
        "a level changed since it was saved is first kept in a recovery file.\n"
        "Escape or the right button drops the piece held at the pointer.\n"
        "Images named in a level, tile set or animation are read from the current\n"
        "folder, or else from the folder of the file that names them.\n"
        "To draw a level into a PNG picture without a window, use levelrender.\n",
        ProgramVersion);
    return text;
}
