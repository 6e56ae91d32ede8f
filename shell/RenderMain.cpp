// RenderMain.cpp -- levelrender: draws the frame the editor shows after
// start-up with a level, without a window on screen, and writes it as a PNG.
// For thumbnails and build pipelines.
#include "drawing/Frame.h"
#include "files/File_Manager.h"
#include "files/SafeWrite.h"
#include "model/Main.h"
#include "resources/resource.h"
#include "shell/Usage.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static void Usage(FILE* out)
{
    std::fprintf(out,
        "Usage: levelrender [--tiles TILESET.til] [--output PICTURE.png] LEVEL.lvl\n"
        "\n"
        "Draws the frame the Map/Level Editor shows after starting with LEVEL.lvl\n"
        "and writes it as a PNG picture. Image names inside the files are read\n"
        "as the editor reads them: from the current folder, or else from the\n"
        "folder of the file that names them.\n"
        "\n"
        "  -t, --tiles FILE    also read a tile set, as Objects > Load Object does,\n"
        "                      so that its palette shows beside the canvas\n"
        "  -o, --output FILE   where to write the picture (default: LEVEL with .png)\n"
        "      --strict        fail (exit status 1) on a level read only in part\n"
        "  -h, --help          show this help\n"
        "      --version       show the version\n"
        "\n"
        "A level with a record that cannot be read is drawn with the blocks before\n"
        "it, and a warning on stderr names the line and the field.\n"
        "\n"
        "Exit status: 0 when the picture was written, 1 for a bad command line\n"
        "or a file that could not be read (or, with --strict, read in part),\n"
        "2 when the picture could not be written.\n");
}

static std::string DefaultOutput(const std::string& level)
{
    size_t slash = level.find_last_of('/');
    size_t dot = level.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return level.substr(0, dot) + ".png";
    return level + ".png";
}

// What the command line asks for.
struct RenderRequest {
    std::string level, tileSet, output;
    bool strict = false;   // a level read in part fails the render
};

// Reads the command line into `request`.  Returns -1 to go on drawing, or
// the exit status when there is nothing to draw (help, version, an error).
static int ReadArguments(int argc, char** argv, RenderRequest& request)
{
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--version") {
            PrintVersion("levelrender");
            return 0;
        }
        if (arg == "--strict") {
            request.strict = true;
            continue;
        }
        if (arg == "-t" || arg == "--tiles" || arg == "-o" || arg == "--output") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "levelrender: %s needs a file name\n", arg.c_str());
                return 1;
            }
            (arg == "-t" || arg == "--tiles" ? request.tileSet : request.output) = argv[++i];
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::fprintf(stderr, "levelrender: unknown option %s (see --help)\n", arg.c_str());
            return 1;
        } else if (request.level.empty()) {
            request.level = arg;
        } else {
            std::fprintf(stderr, "levelrender: only one level can be drawn at a time\n");
            return 1;
        }
    }
    if (request.level.empty()) {
        Usage(stderr);
        return 1;
    }
    if (request.output.empty())
        request.output = DefaultOutput(request.level);
    return -1;
}

int main(int argc, char** argv)
{
#ifdef SIGXFSZ
    // A picture past the file-size limit is a failed write (exit status 2),
    // not a killed process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    RenderRequest request;
    const int done = ReadArguments(argc, argv, request);
    if (done >= 0)
        return done;
    const std::string& level = request.level;
    const std::string& tileSet = request.tileSet;
    const std::string& output = request.output;

    // No window: the frame is drawn at the client size the editor's window
    // would have, into the back buffer alone, in the tile-set mode its
    // creation marks.
    WindowlessClientSize();
    ObjSetSel = ID_TILESETS_NORMAL;
    Game_Init(nullptr);

    // As in the editor: the level is read at start-up, a tile set after it.
    // A picture missing an image the files name would be wrong, so an image
    // that could not be loaded fails the render too.
    // A level read in part has given its warning on stderr; it fails only
    // with --strict.
    const ReadResult levelRead = LoadLvlFile(level.c_str());
    bool read = levelRead.Ok() && !(request.strict && !levelRead.warning.empty());
    if (!tileSet.empty())
        read = LoadTileFile(tileSet.c_str()).Ok() && read;
    if (!read || ImageFailureCount > 0)
        return 1;

    Game_Main(nullptr);

    // An existing device or pipe as the output is written in place, as the
    // shell's ">" would (so /dev/full reports a full disk).
    int status = 0;
    std::string png, why;
    if (!EncodePng(bmoMap, &png))
        why = LastPngError();
    else
        why = WriteFileWhole(output.c_str(), png, NonRegularTarget::WriteInPlace);
    if (!why.empty()) {
        std::fprintf(stderr, "levelrender: cannot write the picture \"%s\": %s\n", output.c_str(), why.c_str());
        status = 2;
    } else {
        std::printf("%s\n", output.c_str());
    }
    return status;
}
