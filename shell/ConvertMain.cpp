// ConvertMain.cpp -- levelconvert: a level to a map of the tile editor Tiled
// (TMX or JSON) and back, for the game engines that read Tiled's maps.
//
//   levelconvert LEVEL.lvl [--tiles SET.til] --output MAP.tmx|MAP.json
//   levelconvert MAP.tmx|MAP.json --output LEVEL.lvl
//
// The level is read by the editor's own reader, and its pictures as the
// editor loads them, so the map shows what the editor shows.  Nothing here
// opens a window.
#include "drawing/bitmapobject.h"
#include "files/File_Manager.h"
#include "files/FindFile.h"
#include "files/SafeWrite.h"
#include "files/TiledExport.h"
#include "files/TiledImport.h"
#include "model/Main.h"
#include "shell/Reports.h"
#include "shell/Usage.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef __linux__
#include <unistd.h>
#endif

static void Usage(FILE* out)
{
    std::fprintf(out,
        "Usage: levelconvert LEVEL.lvl [--tiles TILESET.til] --output MAP.tmx|MAP.json\n"
        "       levelconvert MAP.tmx|MAP.json --output LEVEL.lvl\n"
        "\n"
        "Converts a level of the Map/Level Editor into a map of the tile editor\n"
        "Tiled (TMX or JSON, as Tiled 1.8 writes them) and a Tiled map back into a\n"
        "level. The format follows the extension of each file. The map's pictures\n"
        "are written beside it (MAP-canvas.png, MAP-tiles.png, MAP-blank.png).\n"
        "\n"
        "  -t, --tiles FILE    draw the blocks from this tile set's strip, as the\n"
        "                      editor does after Objects > Load Object (export only)\n"
        "  -o, --output FILE   the file to write\n"
        "  -h, --help          show this help\n"
        "      --version       show the version\n"
        "\n"
        "Exit status: 0 when the file was written, 1 for a bad command line or a\n"
        "file that could not be read or converted, 2 when a file could not be written.\n");
}

struct ConvertRequest {
    std::string input, tileSet, output;
};

// Reads the command line into `request`.  Returns -1 to go on converting,
// or the exit status when there is nothing to convert (help, version, an
// error).
static int ReadArguments(int argc, char** argv, ConvertRequest& request)
{
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--version") {
            PrintVersion("levelconvert");
            return 0;
        }
        if (arg == "-t" || arg == "--tiles" || arg == "-o" || arg == "--output") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "levelconvert: %s needs a file name\n", arg.c_str());
                return 1;
            }
            (arg == "-t" || arg == "--tiles" ? request.tileSet : request.output) = argv[++i];
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::fprintf(stderr, "levelconvert: unknown option %s (see --help)\n", arg.c_str());
            return 1;
        } else if (request.input.empty()) {
            request.input = arg;
        } else {
            std::fprintf(stderr, "levelconvert: only one file can be converted at a time\n");
            return 1;
        }
    }
    if (request.input.empty() || request.output.empty()) {
        Usage(stderr);
        return 1;
    }
    return -1;
}

// The pixels of a loaded surface, or an empty picture when it holds none.
static RgbaImage PixelsOf(const BitMapObject& surface)
{
    RgbaImage image;
    HDC dc = surface;
    if (!dc || surface.GetWidth() <= 0 || surface.GetHeight() <= 0)
        return image;
    image.width = surface.GetWidth();
    image.height = surface.GetHeight();
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            const COLORREF c = GetPixel(dc, x, y);
            image.pixels[size_t(y) * size_t(image.width) + size_t(x)] =
                0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        }
    return image;
}

// The folder part of a path ("" for none) and the name after it.
static void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.find_last_of("/\\");
    folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the map and its pictures; the exit status.
static int WriteExport(const TiledExportResult& result, const std::string& folder)
{
    for (const TiledFile& file : result.files) {
        const std::string path = folder + file.name;
        const std::string why = WriteFileWhole(path.c_str(), file.bytes, NonRegularTarget::WriteInPlace);
        if (!why.empty()) {
            std::fprintf(stderr, "levelconvert: cannot write \"%s\": %s\n", path.c_str(), why.c_str());
            return 2;
        }
    }
    return 0;
}

static int ExportLevel(const ConvertRequest& request, TiledFormat format)
{
    // The level, read as the editor reads it at start-up; its header names
    // are kept before a tile set replaces them.  A picture missing an image
    // the files name would be wrong, so such an image fails the export.
    const ReadResult read = ShowReadResult(LoadLvlFile(request.input.c_str()));
    if (!read.Ok())
        return 1;
    bool imageMissing = !read.images.empty();
    TiledExportInput level;
    level.imageName = tiles;
    level.maskName = mask;
    if (!request.tileSet.empty()) {
        const ReadResult tileSet = ShowReadResult(LoadTileFile(request.tileSet.c_str()));
        if (!tileSet.Ok())
            return 1;
        imageMissing = imageMissing || !tileSet.images.empty();
    }
    BitMapObject area, areaMask;
    area.Load(nullptr, ProgramFile("images/MapArea.bmp").c_str());
    areaMask.Load(nullptr, ProgramFile("images/MapAreaMask.bmp").c_str());
    if (imageMissing)
        return 1;

    level.blocks.reserve(Tile2.size());
    for (const Sprite& s : Tile2)
        level.blocks.push_back(LevelBlock{s.x, s.y, s.type, s.PowerUpType, s.width, s.height});
    level.strip = PixelsOf(bmoBlock);
    level.stripMask = PixelsOf(bmoMask);
    level.canvas = PixelsOf(area);
    level.canvasMask = PixelsOf(areaMask);
    level.canvasX = CanvasX;
    level.canvasY = CanvasY;
    level.canvasWidth = CanvasWidth;
    level.canvasHeight = CanvasHeight;

    std::string folder, name;
    SplitPath(request.output, folder, name);
    const TiledExportResult result = ExportTiledMap(level, name, format);
    if (!result.ok) {
        std::fprintf(stderr, "levelconvert: cannot export \"%s\" as a Tiled map: %s\n", request.input.c_str(),
                     result.error.c_str());
        return 1;
    }
    return WriteExport(result, folder);
}

static int ImportLevel(const ConvertRequest& request)
{
    if (!request.tileSet.empty()) {
        std::fprintf(stderr, "levelconvert: --tiles is for exporting a level, not for reading a map\n");
        return 1;
    }
    const ImportResult result = ImportMap(request.input, request.output);
    for (const std::string& warning : result.warnings)
        std::fprintf(stderr, "levelconvert: %s\n", warning.c_str());
    if (!result.ok) {
        std::fprintf(stderr, "levelconvert: %s\n", result.error.c_str());
        return 1;
    }
    return 0;
}

#ifdef __linux__
// A large map is read into a tree of many small blocks, and on a virtual
// machine a fresh page costs a fault of several microseconds: a map of
// 100,000 objects spent half its time faulting in 4 KB pages.  glibc's
// allocator asks for whole 2 MB pages when told so at start-up, through
// GLIBC_TUNABLES, so the program starts itself again once with it set
// (unless the caller set tunables of its own).  If that fails it goes on
// as it is.
static void UseHugePagesForTheHeap(char** argv)
{
    if (std::getenv("GLIBC_TUNABLES"))
        return;
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
    execv("/proc/self/exe", argv);
    unsetenv("GLIBC_TUNABLES");
}
#endif

int main(int argc, char** argv)
{
#ifdef __linux__
    UseHugePagesForTheHeap(argv);
#endif
#ifdef SIGXFSZ
    // A file past the file-size limit is a failed write (exit status 2),
    // not a killed process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    ConvertRequest request;
    const int done = ReadArguments(argc, argv, request);
    if (done >= 0)
        return done;

    TiledFormat inFormat, outFormat;
    if (TiledFormatOf(request.input, inFormat))
        return ImportLevel(request);
    if (!TiledFormatOf(request.output, outFormat)) {
        std::fprintf(stderr, "levelconvert: \"%s\" is neither a .tmx nor a .json map; give the map as the input "
                             "or the output\n", request.output.c_str());
        return 1;
    }
    return ExportLevel(request, outFormat);
}
