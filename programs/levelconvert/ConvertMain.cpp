// ConvertMain.cpp -- levelconvert: a level to a map of the tile editor Tiled
// (TMX or JSON) and back, for the game engines that read Tiled's maps.
//
//   levelconvert LEVEL.lvl [--tiles SET.til] --output MAP.tmx|MAP.json
//   levelconvert MAP.tmx|MAP.json --output LEVEL.lvl
//   levelconvert --output-dir FOLDER MAP...                (each into FOLDER/NAME.lvl)
//   levelconvert --format tmx|json|lvl --output - INPUT   (INPUT may be "-" or a pipe)
//
// The level is read by the editor's own reader, and its pictures as the
// editor loads them, so the map shows what the editor shows.  Nothing here
// opens a window.
#include "drawing/bitmapobject.h"
#include "files/CommandLineFiles.h"
#include "files/File_Manager.h"
#include "files/FindFile.h"
#include "files/PathNames.h"
#include "files/SafeWrite.h"
#include "files/tiled/TiledExport.h"
#include "files/tiled/TiledImport.h"
#include "files/tiled/TiledMap.h"
#include "model/Main.h"
#include "programs/common/Console.h"
#include "programs/common/Options.h"
#include "programs/common/Progress.h"
#include "programs/common/Reports.h"
#include "programs/common/Usage.h"
#include "programs/levelconvert/ConvertUsage.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#ifdef __linux__
#include <unistd.h>
#endif


struct ConvertRequest {
    std::vector<std::string> inputs;
    std::string tileSet, output, outputDir, format;
    bool strict = false;
};

// Reads the command line into `request`.  Returns -1 to go on converting,
// or the exit status when there is nothing to convert (help, version, an
// error).
static int ReadArguments(int argc, char** argv, ConvertRequest& request)
{
    CommandLine line;
    const std::string wrong = ReadCommandLine(argc, argv, ConvertOptions, line);
    const int answered = AnswerAtOnce(line, wrong, "levelconvert", HelpOption, VersionOption, Usage);
    if (answered >= 0)
        return answered;
    // An option given twice takes its last value.
    for (const auto& given : line.options) {
        if (given.first == TilesOption)
            request.tileSet = given.second;
        else if (given.first == OutputOption)
            request.output = given.second;
        else if (given.first == FormatOption)
            request.format = given.second;
        else if (given.first == OutputDirOption)
            request.outputDir = given.second;
        else if (given.first == StrictOption)
            request.strict = true;
    }
    request.inputs = line.files;
    if (request.inputs.empty() || (request.output.empty() && request.outputDir.empty())) {
        Usage(stderr);
        return 1;
    }
    const char* complaint = nullptr;
    if (!request.output.empty() && !request.outputDir.empty())
        complaint = "give either --output or --output-dir";
    else if (request.inputs.size() > 1 && request.outputDir.empty())
        complaint = "only one file can be converted at a time; give many maps --output-dir";
    else if (!request.outputDir.empty() && (!request.tileSet.empty() || (!request.format.empty() && request.format != "lvl")))
        complaint = "--output-dir converts maps into levels: it takes no --tiles and no --format but lvl";
    else if (request.inputs[0] == StandardStream && request.tileSet == StandardStream)
        complaint = "standard input (-) can be read only once";
    if (complaint) {
        std::fprintf(stderr, "levelconvert: %s\n", complaint);
        return 1;
    }
    return -1;
}

// Whether a name is a map's: Tiled's .tmx, .json and .tmj (and .tsj, a
// tileset, which the reader then names for what it is).
static bool IsMapName(const std::string& path)
{
    return EndsWith(path, ".tmx") || EndsWith(path, ".json") || EndsWith(path, ".tmj") || EndsWith(path, ".tsj");
}

// Which way to convert: into a level (import), or into a map of `format`.
// Returns "" when the request says it, else the complaint.
static std::string ChooseConversion(const ConvertRequest& request, bool& import, TiledFormat& format)
{
    const std::string& input = request.inputs[0];
    const bool inputIsMap = IsMapName(input);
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
    if (IsStandardOrStream(input)) {
        import = true;
        return "";
    }
    // Into a level, the input is the one that must be a map.
    const std::string& notMap = EndsWith(request.output, ".lvl") ? input : request.output;
    return "\"" + notMap + "\" is neither a .tmx nor a .json (or .tmj) map; give the map as the input or the output";
}

// Writes the files of one conversion together, all or none (WriteFilesWhole):
// a file named "-" goes to standard output once every other is written.
// The exit status: 0, or 2 when a file could not be written.
static int WriteConversion(std::vector<FileToWrite> files)
{
    std::string standardOutput;
    bool toStandardOutput = false;
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].userNamed && files[i].path == StandardStream) {
            standardOutput = std::move(files[i].bytes);
            toStandardOutput = true;
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    const auto writeOut = [&]() {
        return toStandardOutput ? WriteCommandLineFile(StandardStream, standardOutput) : std::string();
    };
    std::string failed = StandardStream;
    const std::string why = WriteFilesWhole(files, failed, writeOut);
    if (why.empty())
        return 0;
    std::fprintf(stderr, "levelconvert: cannot write \"%s\": %s\n",
                 failed == StandardStream ? "standard output" : failed.c_str(), why.c_str());
    return 2;
}

// The files an output must not be: the conversion's inputs.  "" when none
// is, else the complaint.  Told by the file itself, not by its name, so
// that "./a.png", a link or a hard link to an input is caught as well.
static std::string OverwritesAnInput(const std::vector<FileToWrite>& outputs, const std::vector<std::string>& inputs)
{
    std::vector<std::pair<FileId, const std::string*>> read;
    for (const std::string& input : inputs) {
        FileId id;
        if (!IsStandardOrStream(input) && FileIdOf(input, id))
            read.emplace_back(id, &input);
    }
    for (const FileToWrite& output : outputs) {
        FileId id;
        if (output.path == StandardStream || !FileIdOf(output.path, id))
            continue;
        for (const auto& input : read)
            if (input.first == id)
                return "\"" + output.path + "\" would overwrite \"" + *input.second +
                       "\", which the conversion reads; give the output another name";
    }
    return "";
}

// The pixels of a loaded surface, or an empty picture when it holds none.
static RgbaImage PixelsOf(const BitMapObject& surface)
{
    HDC dc = surface;
    if (!dc || surface.GetWidth() <= 0 || surface.GetHeight() <= 0)
        return RgbaImage();
    return PixelsOfDc(dc, surface.GetWidth(), surface.GetHeight());
}

// The map to `output` and its pictures into `folder`, written together;
// the exit status.  None may be the level or the tile set read.
static int WriteExport(const TiledExportResult& result, const std::string& output, const std::string& folder,
                       const ConvertRequest& request)
{
    std::vector<FileToWrite> files;
    for (const TiledFile& file : result.files) {
        const bool map = &file == &result.files.front();
        files.push_back({ map ? output : folder + file.name, file.bytes, map });
    }
    const std::string clash = OverwritesAnInput(files, { request.inputs[0], request.tileSet });
    if (!clash.empty()) {
        std::fprintf(stderr, "levelconvert: %s\n", clash.c_str());
        return 1;
    }
    return WriteConversion(std::move(files));
}

static int ExportLevel(const ConvertRequest& request, TiledFormat format)
{
    // A map on standard output: its pictures go into the working folder,
    // named after the level.  Checked before anything is read, so that a
    // refusal never waits for a pipe.
    std::string folder, name;
    if (request.output != StandardStream) {
        folder = FolderOf(request.output);
        name = request.output.substr(folder.size());
    } else if (IsStandardOrStream(request.inputs[0])) {
        std::fprintf(stderr, "levelconvert: a map written to standard output names its pictures after the level, "
                             "and a level from standard input or a pipe has no name; give --output a file name\n");
        return 1;
    } else {
        name = BaseName(request.inputs[0]) + (format == TiledFormat::Tmx ? ".tmx" : ".json");
    }

    // The level, read as the editor reads it at start-up; its header names
    // are kept before a tile set replaces them.  A picture missing an image
    // the files name would be wrong, so such an image fails the export.
    const ReadResult read = ShowReadResult(ReadCommandLineFile(request.inputs[0].c_str(), "level", parse));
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
        level.blocks.push_back(BlockOf(s));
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
                     InputName(request.inputs[0]).c_str(), result.error.c_str());
        return 1;
    }
    return WriteExport(result, request.output, folder, request);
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

// What a run of imports shares: the tilesets and images read so far.
struct ImportRun {
    ImportOptions options;
    TilesetShelf tilesets;                                // each external tileset, read once
    TileImageCacheOwner images = NewTileImageCache();     // each tile image, decoded once
};

// Converts the map `input` into the level `output`; the exit status.
static int ImportLevel(const std::string& input, const std::string& output, ImportRun& run)
{
    // A map from standard input or a pipe has no folder of its own: what it
    // names is looked up from the working folder.  Read so, it is not a file
    // the tilesets' reader would refuse as "not a regular file".
    TiledMap map;
    std::string why;
    if (IsStandardOrStream(input)) {
        std::string bytes;
        const StreamReader read = [&bytes](TextSource& in, const char* name) {
            return ReadMapBytes(in, name, bytes);
        };
        if (!ShowReadResult(ReadCommandLineFile(input.c_str(), "map", read)).Ok())
            return 1;
        if (!ReadTiledText(bytes, InputName(input), "", map, why, &run.tilesets)) {
            std::fprintf(stderr, "levelconvert: %s\n", why.c_str());
            return 1;
        }
    } else if (!ReadTiledMap(input, map, why, &run.tilesets)) {
        std::fprintf(stderr, "levelconvert: %s\n", why.c_str());
        return 1;
    }
    // A level on standard output: the strip a map that is not ours needs
    // goes into the working folder, named after the map.
    std::string bakedPath = output;
    if (output == StandardStream)
        bakedPath = IsStandardOrStream(input) ? "" : BaseName(input) + ".lvl";
    ImportResult result = ImportReadMap(map, output, bakedPath, run.options);
    for (const std::string& warning : result.warnings)
        std::fprintf(stderr, "levelconvert: %s\n", warning.c_str());
    if (!result.ok) {
        std::fprintf(stderr, "levelconvert: %s\n", result.error.c_str());
        return 1;
    }
    // The level is the name the user gave; the baked files are named by
    // the import.
    std::vector<FileToWrite> files;
    for (TiledFile& file : result.files)
        files.push_back({ file.name, std::move(file.bytes), &file == &result.files.back() });
    const std::string clash = OverwritesAnInput(files, ImportInputs(map));
    if (!clash.empty()) {
        std::fprintf(stderr, "levelconvert: %s: %s\n", InputName(input).c_str(), clash.c_str());
        return 1;
    }
    return WriteConversion(std::move(files));
}

// Converts every map of the request into a level of the output folder,
// named after the map; the worst exit status of them all.
static int ImportBatch(const ConvertRequest& request, ImportRun& run)
{
    std::error_code error;
    std::filesystem::create_directories(PathOf(request.outputDir), error);
    if (error) {
        std::fprintf(stderr, "levelconvert: cannot make the folder \"%s\": %s\n", request.outputDir.c_str(),
                     error.message().c_str());
        return 2;
    }
    Progress progress("levelconvert", "maps", request.inputs.size());
    int status = 0;
    for (size_t i = 0; i < request.inputs.size(); ++i) {
        const std::string& input = request.inputs[i];
        progress.Clear();
        int converted = 1;
        if (!IsMapName(input) && !IsStandardOrStream(input))
            std::fprintf(stderr, "levelconvert: \"%s\" is neither a .tmx nor a .json (or .tmj) map\n", input.c_str());
        else
            converted = ImportLevel(input, request.outputDir + "/" + BaseName(input) + ".lvl", run);
        if (converted > status)
            status = converted;
        progress.Done(i + 1);
    }
    progress.Clear();
    return status;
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

    // One set of options for the whole run, so that every map of a batch
    // shares the tilesets and the images read before it.
    ImportRun run;
    run.options.strict = request.strict;
    run.options.images = run.images.get();
    if (!request.outputDir.empty())
        return ImportBatch(request, run);

    bool import = false;
    TiledFormat format = TiledFormat::Tmx;
    const std::string complaint = ChooseConversion(request, import, format);
    if (!complaint.empty()) {
        std::fprintf(stderr, "levelconvert: %s\n", complaint.c_str());
        return 1;
    }
    if (import && !request.tileSet.empty()) {
        std::fprintf(stderr, "levelconvert: --tiles is for exporting a level, not for reading a map\n");
        return 1;
    }
    return import ? ImportLevel(request.inputs[0], request.output, run) : ExportLevel(request, format);
}
