// ConvertMain.cpp -- levelconvert: a level to a map of the tile editor Tiled
// (TMX or JSON) and back, for the game engines that read Tiled's maps.
//
//   levelconvert LEVEL.lvl [--tiles SET.til] --output MAP.tmx|MAP.json
//   levelconvert MAP.tmx|MAP.json --output LEVEL.lvl
//   levelconvert --format tmx|json|lvl --output - INPUT   (INPUT may be "-" or a pipe)
//
// The level is read by the editor's own reader, and its pictures as the
// editor loads them, so the map shows what the editor shows.  Nothing here
// opens a window.
#include "drawing/bitmapobject.h"
#include "files/CommandLineFiles.h"
#include "files/File_Manager.h"
#include "files/FindFile.h"
#include "files/SafeWrite.h"
#include "files/TiledExport.h"
#include "files/TiledImport.h"
#include "files/TiledMap.h"
#include "model/Main.h"
#include "shell/Console.h"
#include "shell/Reports.h"
#include "shell/Usage.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#ifdef __linux__
#include <unistd.h>
#endif

static void Usage(FILE* out)
{
    std::fprintf(out,
        "Usage: levelconvert LEVEL.lvl [--tiles TILESET.til] --output MAP.tmx|MAP.json\n"
        "       levelconvert MAP.tmx|MAP.json --output LEVEL.lvl\n"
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
        "  -t, --tiles FILE    draw the blocks from this tile set's strip, as the\n"
        "                      editor does after Objects > Load Object (export only)\n"
        "  -o, --output FILE   the file to write; \"-\" for standard output\n"
        "  -f, --format FORMAT what to write, where the output's name does not say\n"
        "                      it: tmx or json (a map) or lvl (a level)\n"
        "  -h, --help          show this help\n"
        "      --version       show the version\n"
        "\n"
        "Exit status: 0 when the file was written, 1 for a bad command line or a\n"
        "file that could not be read or converted, 2 when a file could not be written.\n"
        "\n"
        "Examples:\n"
        "  levelconvert demo.lvl --tiles demo.til --output demo.tmx\n"
        "  levelconvert demo.lvl --format json --output - | jq .layers\n"
        "      the map on standard output, its pictures demo-*.png here\n"
        "  curl -s URL/map.tmx | levelconvert - --output map.lvl\n");
}

struct ConvertRequest {
    std::string input, tileSet, output, format;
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
        if (arg == "-t" || arg == "--tiles" || arg == "-o" || arg == "--output" || arg == "-f" ||
            arg == "--format") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "levelconvert: %s needs a %s\n", arg.c_str(),
                             arg == "-f" || arg == "--format" ? "format (tmx, json or lvl)" : "file name");
                return 1;
            }
            std::string& value = arg == "-t" || arg == "--tiles"    ? request.tileSet
                                 : arg == "-o" || arg == "--output" ? request.output
                                                                    : request.format;
            value = argv[++i];
        } else if (!arg.empty() && arg[0] == '-' && arg != StandardStream) {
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
    if (request.input == StandardStream && request.tileSet == StandardStream) {
        std::fprintf(stderr, "levelconvert: standard input (-) can be read only once\n");
        return 1;
    }
    return -1;
}

// Which way to convert: into a level (import), or into a map of `format`.
// Returns "" when the request says it, else the complaint.
static std::string ChooseConversion(const ConvertRequest& request, bool& import, TiledFormat& format)
{
    TiledFormat inFormat;
    const bool inputIsMap = TiledFormatOf(request.input, inFormat);
    if (!request.format.empty()) {
        import = request.format == "lvl";
        if (request.format == "tmx" || request.format == "json")
            format = request.format == "tmx" ? TiledFormat::Tmx : TiledFormat::Json;
        else if (!import)
            return "--format is tmx, json or lvl, not \"" + request.format + "\"";
        if (!import && inputIsMap)
            return "a map converts into a level: give --format lvl, or no --format";
        return "";
    }
    import = inputIsMap;
    if (import || TiledFormatOf(request.output, format))
        return "";
    if (request.output == StandardStream)
        return "give --format tmx, json or lvl to say what to write to standard output";
    // An input without a name that tells, into a level: a map from a pipe.
    if (IsStandardOrStream(request.input)) {
        import = true;
        return "";
    }
    return "\"" + request.output + "\" is neither a .tmx nor a .json map; give the map as the input or the output";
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

// Writes the map to `output` and its pictures into `folder`; the exit
// status.
static int WriteExport(const TiledExportResult& result, const std::string& output, const std::string& folder)
{
    for (const TiledFile& file : result.files) {
        const bool map = &file == &result.files.front();
        const std::string path = map ? output : folder + file.name;
        const std::string why = map ? WriteCommandLineFile(path, file.bytes)
                                    : WriteFileWhole(path.c_str(), file.bytes, NonRegularTarget::WriteInPlace);
        if (!why.empty()) {
            std::fprintf(stderr, "levelconvert: cannot write \"%s\": %s\n",
                         map && path == StandardStream ? "standard output" : path.c_str(), why.c_str());
            return 2;
        }
    }
    return 0;
}

static int ExportLevel(const ConvertRequest& request, TiledFormat format)
{
    // A map on standard output: its pictures go into the working folder,
    // named after the level.  Checked before anything is read, so that a
    // refusal never waits for a pipe.
    std::string folder, name;
    if (request.output != StandardStream) {
        SplitPath(request.output, folder, name);
    } else if (IsStandardOrStream(request.input)) {
        std::fprintf(stderr, "levelconvert: a map written to standard output names its pictures after the level, "
                             "and a level from standard input or a pipe has no name; give --output a file name\n");
        return 1;
    } else {
        name = BaseName(request.input) + (format == TiledFormat::Tmx ? ".tmx" : ".json");
    }

    // The level, read as the editor reads it at start-up; its header names
    // are kept before a tile set replaces them.  A picture missing an image
    // the files name would be wrong, so such an image fails the export.
    const ReadResult read = ShowReadResult(ReadCommandLineFile(request.input.c_str(), "level", parse));
    if (!read.Ok())
        return 1;
    bool imageMissing = !read.images.empty();
    TiledExportInput level;
    level.imageName = tiles;
    level.maskName = mask;
    if (!request.tileSet.empty()) {
        const ReadResult tileSet = ShowReadResult(ReadCommandLineFile(request.tileSet.c_str(), "tile set", ReadTileSet));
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

    const TiledExportResult result = ExportTiledMap(level, name, format);
    if (!result.ok) {
        std::fprintf(stderr, "levelconvert: cannot export \"%s\" as a Tiled map: %s\n",
                     InputName(request.input).c_str(), result.error.c_str());
        return 1;
    }
    return WriteExport(result, request.output, folder);
}

// Reads the whole of a map from an open source into `bytes`.
static ReadResult ReadMapBytes(TextSource& in, const char* name, std::string& bytes)
{
    try {
        char chunk[64 * 1024];
        long long got;
        while ((got = in.Read(chunk, sizeof chunk)) > 0)
            bytes.append(chunk, static_cast<std::size_t>(got));
        if (got < 0)
            return ReadFailed(name, "Cannot read map: read error");
    } catch (const std::bad_alloc&) {
        return ReadFailed(name, "Cannot read map: out of memory");
    }
    return ReadOk(name);
}

static int ImportLevel(const ConvertRequest& request)
{
    if (!request.tileSet.empty()) {
        std::fprintf(stderr, "levelconvert: --tiles is for exporting a level, not for reading a map\n");
        return 1;
    }
    // A map from standard input or a pipe has no folder of its own: what it
    // names is looked up from the working folder.  Read so, it is not a file
    // the tilesets' reader would refuse as "not a regular file".
    TiledMap map;
    std::string why;
    if (IsStandardOrStream(request.input)) {
        std::string bytes;
        const StreamReader read = [&bytes](TextSource& in, const char* name) {
            return ReadMapBytes(in, name, bytes);
        };
        if (!ShowReadResult(ReadCommandLineFile(request.input.c_str(), "map", read)).Ok())
            return 1;
        if (!ReadTiledText(bytes, InputName(request.input), "", map, why)) {
            std::fprintf(stderr, "levelconvert: %s\n", why.c_str());
            return 1;
        }
    } else if (!ReadTiledMap(request.input, map, why)) {
        std::fprintf(stderr, "levelconvert: %s\n", why.c_str());
        return 1;
    }
    // A level on standard output: the strip a map that is not ours needs
    // goes into the working folder, named after the map.
    std::string bakedPath = request.output;
    if (request.output == StandardStream)
        bakedPath = IsStandardOrStream(request.input) ? "" : BaseName(request.input) + ".lvl";
    const ImportResult result = ImportReadMap(map, request.output, bakedPath);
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
    StartConsole(argc, argv);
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

    bool import = false;
    TiledFormat format = TiledFormat::Tmx;
    const std::string complaint = ChooseConversion(request, import, format);
    if (!complaint.empty()) {
        std::fprintf(stderr, "levelconvert: %s\n", complaint.c_str());
        return 1;
    }
    return import ? ImportLevel(request) : ExportLevel(request, format);
}
