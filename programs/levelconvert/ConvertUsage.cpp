// ConvertUsage.cpp -- levelconvert's options and its --help text.
#include "programs/levelconvert/ConvertUsage.h"

#include <cstdio>

// Keeps the program's command-line options as data and prints the help text around them. The table
// is shared through the header, and Usage hands the same table to PrintOptions, so the option list
// in the help follows it. No entry carries a number, so its position is its link to
// ConvertOptionName: "format" stands third and FormatOption is 2. An entry added, removed or moved
// therefore needs the same change in the enum. An option without a value, such as "strict", has
// null in both value fields.
const std::vector<ProgramOption> ConvertOptions = {
    { 't', "tiles", "FILE", "a file name",
      "draw the blocks from this tile set's strip, as the\n"
      "editor does after Objects > Load Object (export only)" },
    { 'o', "output", "FILE", "a file name", "the file to write; \"-\" for standard output" },
    { 'f', "format", "FORMAT", "a format (tmx, json or lvl)",
      "what to write, where the output's name does not say\n"
      "it: tmx or json (a map) or lvl (a level)" },
    { 'd', "output-dir", "DIR", "a folder",
      "convert each map into DIR/NAME.lvl, with its baked\n"
      "images and tile set; DIR is made if need be. A map\n"
      "that fails is reported and the others are still\n"
      "converted; each tileset and image is read once.\n"
      "With more than 20 maps, or more than 2 seconds of\n"
      "work, a progress line shows on a terminal" },
    { 's', "strict", nullptr, nullptr,
      "refuse a map holding anything a level cannot hold,\n"
      "rather than leave it out with a warning (import only)" },
    { 'h', "help", nullptr, nullptr, "show this help" },
    { 'V', "version", nullptr, nullptr, "show the version" },
};

// The text goes out in three steps on one stream, prose, option list, prose, and their order is
// the order on the page. The stream stays the caller's: it is not closed here.
void Usage(FILE* out)
{
    // The adjacent literals join into one format string with no arguments after it, so each line
    // needs its own \n and a percent sign would have to be doubled: "50% done" would make fprintf
    // look for an integer that was never passed.
    std::fprintf(out,
        "Usage: levelconvert LEVEL.lvl [--tiles TILESET.til] --output MAP.tmx|MAP.json\n"
        "       levelconvert MAP.tmx|MAP.json --output LEVEL.lvl\n"
        "       levelconvert [--strict] --output-dir FOLDER MAP...\n"
        "       levelconvert [--tiles TILESET.til] --format tmx|json|lvl --output - INPUT\n"
        "\n"
        "Converts a level of the Map/Level Editor into a map of the tile editor\n"
        "Tiled (TMX or JSON, as Tiled 1.8 writes them) and a Tiled map back into a\n"
        "level. The format follows the extension of each file, or --format. The\n"
        "map's pictures are written beside it (MAP-canvas.png, MAP-tiles.png,\n"
        "MAP-blank.png).\n"
        "\n"
        "Any input may be a pipe, such as the shell's <(command), and \"-\" reads\n"
        "it from standard input; like cat, the program waits for whatever writes\n"
        "to the pipe. Such an input has no folder of its own: the images, tile\n"
        "sets and tilesets it names are looked up from the current folder. A map\n"
        "read so is told TMX or JSON by its first character, and an output named\n"
        ".lvl (or --format lvl) says that the input is a map.\n"
        "\n"
        "\"--output -\" writes the map or the level to standard output. Its other\n"
        "files have no folder to go beside it either: they are written into the\n"
        "current folder, named after the input file (NAME-canvas.png,\n"
        "NAME-tiles.png and NAME-blank.png for NAME.lvl; NAME_tiles.bmp,\n"
        "NAME_tiles_mask.bmp and NAME.til for a map NAME.tmx that is not one\n"
        "levelconvert wrote). An input from standard input or a pipe has no name\n"
        "for them, so a conversion that needs them is then refused: give --output\n"
        "a file name.\n"
        "\n"
        "A value follows its option (--output FILE) or is joined to it\n"
        "(--output=FILE, -oFILE). Options may come before or after the inputs;\n"
        "after \"--\" every argument is an input, so \"-- -x.lvl\" reads \"-x.lvl\".\n"
        "\n");
    // The empty line that ends the text above sets this list apart. A new table entry needs no
    // edit here, but the usage lines and the paragraphs around the list name options by hand.
    PrintOptions(out, ConvertOptions);
    // Also a format string without arguments. The statuses and the option names in the examples
    // are plain text, so a change to either in the program or the table has to be repeated here.
    std::fprintf(out,
        "\n"
        "Every file of one conversion is written whole, or none of them is. A\n"
        "file that is one of the conversion's inputs is never written over.\n"
        "\n"
        "Exit status: 0 when the files were written, 1 for a bad command line or a\n"
        "file that could not be read or converted, 2 when a file could not be written\n"
        "(over many maps: 1 if any was refused, 2 if any file could not be written).\n"
        "\n"
        "Examples:\n"
        "  levelconvert demo.lvl --tiles demo.til --output demo.tmx\n"
        "  levelconvert demo.lvl --format json --output - | jq .layers\n"
        "      the map on standard output, its pictures demo-*.png here\n"
        "  curl -s URL/map.tmx | levelconvert - --output map.lvl\n"
        "  levelconvert --output-dir levels maps/*.tmx\n");
}
