// RenderUsage.cpp -- levelrender's options and its --help text.
#include "programs/levelrender/RenderUsage.h"

#include <cstdio>

// Supplies the table that ReadArguments gives to ReadCommandLine, and the help text built around
// that same table. ReadArguments compares each option found with RenderOptionName, and the entries
// carry no number, so position is the link: "output-dir" stands third and OutputDirOption is 2. If
// "output" and "output-dir" changed places here but not in the enum, a folder would be taken for
// the picture's name. A switch such as "strict" has null in both value fields, and ReadArguments
// notes only that it was given.
const std::vector<ProgramOption> RenderOptions = {
    { 't', "tiles", "FILE", "a file name",
      "also read a tile set, as Objects > Load Object does,\n"
      "so that its palette shows beside the canvas" },
    { 'o', "output", "FILE", "a file name",
      "where to write the picture of a single level\n"
      "(default: LEVEL with .png); \"-\" writes it to\n"
      "standard output" },
    { 'd', "output-dir", "DIR", "a folder",
      "write the picture of each level into DIR, named\n"
      "after the level: DIR/NAME.png for NAME.lvl;\n"
      "DIR is made if need be (default: beside each\n"
      "level)" },
    { 's', "strict", nullptr, nullptr, "fail (exit status 1) on a level read only in part" },
    { 'h', "help", nullptr, nullptr, "show this help" },
    { 'V', "version", nullptr, nullptr, "show the version" },
};

// The help is also the manual page's text: its sections are the man page's.
void Usage(FILE* out)
{
    // ReadArguments also prints this on stderr, with exit status 1, when no level is named. The
    // string is a format without arguments, so a literal percent sign in it must be written twice.
    std::fprintf(out,
        "Usage: levelrender [--tiles TILESET.til] [--output PICTURE.png] LEVEL.lvl\n"
        "       levelrender [--tiles TILESET.til] --output-dir FOLDER LEVEL.lvl...\n"
        "\n"
        "NAME\n"
        "  levelrender - draw Map/Level Editor levels as PNG pictures\n"
        "\n"
        "DESCRIPTION\n"
        "  Draws the frame the Map/Level Editor shows after starting with LEVEL.lvl\n"
        "  and writes it as a PNG picture. Image names inside the files are read\n"
        "  as the editor reads them: from the current folder, or else from the\n"
        "  folder of the file that names them. No window is opened and no display\n"
        "  is needed.\n"
        "\n"
        "  Any file may be a pipe, such as the shell's <(command), and \"-\" reads\n"
        "  the level or the tile set from standard input; like cat, the program\n"
        "  waits for whatever writes to the pipe.\n"
        "\n"
        "  Given several levels, it draws each in turn as it would draw it alone,\n"
        "  reading the tile set and every image once. A level that cannot be read\n"
        "  is reported and the others are still drawn. With more than 20 levels,\n"
        "  or more than 2 seconds of work, a progress line shows on a terminal.\n"
        "  The name of every picture written is printed on standard output.\n"
        "\n"
        "  A level with a record that cannot be read is drawn with the blocks\n"
        "  before it, and a warning on stderr names the line and the field.\n"
        "\n"
        "OPTIONS\n"
        "  A value follows its option (--output FILE) or is joined to it\n"
        "  (--output=FILE, -oFILE). Options may come before or after the levels;\n"
        "  after \"--\" every argument is a level, so \"-- -x.lvl\" draws \"-x.lvl\".\n"
        "\n");
    // A new entry in the table is listed here without further work, but it has no effect until
    // ReadArguments gets a branch for it.
    PrintOptions(out, RenderOptions);
    // These numbers are the values of LevelStatus, and main keeps the highest one: a batch with
    // one level not read (1) and one picture not written (2) ends with 2. An output folder that
    // cannot be made also gives 2, before any level is drawn.
    std::fprintf(out,
        "\n"
        "EXIT STATUS\n"
        "  0  every picture was written\n"
        "  1  a bad command line, or a level, tile set or image that could not be\n"
        "     read, or with --strict a level read only in part (the other levels\n"
        "     are still drawn)\n"
        "  2  a picture that could not be written (this wins over 1)\n"
        "\n"
        "EXAMPLES\n"
        "  levelrender --tiles demo.til demo.lvl\n"
        "      writes demo.png\n"
        "  levelrender --tiles demo.til --output-dir thumbs *.lvl\n"
        "      draws every level of the folder into thumbs/\n"
        "  gunzip -c level.lvl.gz | levelrender --output - - > level.png\n"
        "      reads the level from a pipe and writes the picture to one\n");
}
