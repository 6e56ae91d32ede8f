// RenderMain.cpp -- levelrender: draws the frame the editor shows after
// start-up with a level, without a window on screen, and writes it as a PNG.
// For thumbnails and build pipelines: it reads pipes and standard input, and
// draws many levels in one run.
#include "drawing/Frame.h"
#include "files/CommandLineFiles.h"
#include "files/File_Manager.h"
#include "files/FindFile.h"
#include "files/PathNames.h"
#include "files/SafeWrite.h"
#include "model/Main.h"
#include "resources/resource.h"
#include "programs/common/Progress.h"
#include "programs/common/Reports.h"
#include "programs/common/Console.h"
#include "programs/common/Options.h"
#include "programs/common/Usage.h"
#include "programs/levelrender/RenderUsage.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif


//
// The command line
//

// What the command line asks for.
struct RenderRequest {
    std::vector<std::string> levels;
    std::string tileSet, output, outputDir;
    bool strict = false;   // a level read only in part fails like one not read
};

// Where the picture of `level` goes.
static std::string OutputFor(const RenderRequest& request, const std::string& level)
{
    if (!request.output.empty())
        return request.output;
    const std::string name = level == StandardStream ? "stdin" : BaseName(level);
    if (!request.outputDir.empty())
        return request.outputDir + "/" + name + ".png";
    // Beside the level: its own name with .png for its extension.
    const size_t slash = level.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : level.substr(0, slash + 1)) + name + ".png";
}

// Checks what the options cannot say alone.  Returns "" when the request
// makes sense, else the complaint.
static std::string CheckRequest(const RenderRequest& request)
{
    if (request.levels.size() > 1 && !request.output.empty())
        return "--output names one picture; give several levels --output-dir";
    if (!request.output.empty() && !request.outputDir.empty())
        return "give either --output or --output-dir";
    int standardInputs = request.tileSet == StandardStream;
    for (const std::string& level : request.levels)
        standardInputs += level == StandardStream;
    if (standardInputs > 1)
        return "standard input (-) can be read only once";
    if (request.levels.size() == 1 && request.levels[0] == StandardStream && request.output.empty() &&
        request.outputDir.empty())
        return "a level read from standard input needs --output or --output-dir";
    return "";
}

// Where a file is, as one name for all its spellings ("b.bmp", "./b.bmp",
// "x/../b.bmp", a link to it): its canonical absolute path, which need not
// exist yet.  Windows takes a letter of either case for the same name.
static std::string FileKey(const std::string& name)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(PathOf(name), error);
    const fs::path canonical = error ? fs::path() : fs::weakly_canonical(absolute, error);
    std::string key = error ? name : NameOf(canonical);
#ifdef _WIN32
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
#endif
    return key;
}

// Two levels of a batch drawn to one picture would lose the first one's
// picture without a word: such a batch is refused before anything is drawn.
// A level named twice draws the same picture twice, and is let be.
static std::string CheckOutputsDiffer(const RenderRequest& request)
{
    std::map<std::string, size_t> drawnTo;   // a picture, and the level drawn to it first
    for (size_t i = 0; i < request.levels.size(); ++i) {
        const std::string& level = request.levels[i];
        const std::string output = OutputFor(request, level);
        if (output == StandardStream)
            continue;   // one level at most: CheckRequest sees to it
        const auto first = drawnTo.emplace(FileKey(output), i).first;
        const std::string& other = request.levels[first->second];
        std::error_code error;
        if (first->second == i || other == level || std::filesystem::equivalent(PathOf(other), PathOf(level), error))
            continue;
        return "levels \"" + ShownName(InputName(other)) + "\" and \"" + ShownName(InputName(level)) +
               "\" would both be drawn to \"" + ShownName(output) + "\"; draw them in runs of their own";
    }
    return "";
}

// Reads the command line into `request`.  Returns -1 to go on drawing, or
// the exit status when there is nothing to draw (help, version, an error).
static int ReadArguments(int argc, char** argv, RenderRequest& request)
{
    CommandLine line;
    const std::string wrong = ReadCommandLine(argc, argv, RenderOptions, line);
    const int answered = AnswerAtOnce(line, wrong, "levelrender", HelpOption, VersionOption, Usage);
    if (answered >= 0)
        return answered;
    // An option given twice takes its last value.
    for (const auto& given : line.options) {
        if (given.first == TilesOption)
            request.tileSet = given.second;
        else if (given.first == OutputOption)
            request.output = given.second;
        else if (given.first == OutputDirOption)
            request.outputDir = given.second;
        else if (given.first == StrictOption)
            request.strict = true;
    }
    request.levels = line.files;
    if (request.levels.empty()) {
        Usage(stderr);
        return 1;
    }
    std::string complaint = CheckRequest(request);
    if (complaint.empty())
        complaint = CheckOutputsDiffer(request);
    if (!complaint.empty()) {
        std::fprintf(stderr, "levelrender: %s\n", complaint.c_str());
        return 1;
    }
    return -1;
}

//
// Images read once
//

// Every image a level names, read the first time it is named and kept for
// the later levels that name it.  A kept image is lent to bmoBlock or
// bmoMask while a level is drawn.  An image is filed under its file, not
// its spelling, so "b.bmp" and "./b.bmp" are one image; and once no later
// level names it, it is let go, so that a batch holds no more images than
// the levels still to draw need.  Tiles and masks are filed apart: a level
// naming one file for both lends each surface a picture of its own, as
// reading it alone would have loaded two.
class ImageShelf {
public:
    // What a level names an image for.
    enum Use { Tiles, Mask };

    // The image `name` that the level `namedBy` names for `use`, read now
    // if it is not on the shelf (looked up as every named image is); null if
    // it could not be loaded (reported when it was read).  `path` is where
    // it was looked for.
    BitMapObject* Get(const char* name, Use use, const std::string& namedBy, std::string& path)
    {
        const std::string key = KeyOf(name, use, namedBy, path);
        auto found = images.find(key);
        if (found == images.end()) {
            auto image = std::make_unique<BitMapObject>();
            std::vector<FileProblem> failures;
            if (LoadNamedImage(*image, name, namedBy.c_str(), "level", failures).empty())
                image.reset();
            for (const FileProblem& failure : failures)
                ShowProblem(failure);
            found = images.emplace(key, std::move(image)).first;
        }
        return found->second.get();
    }

    // Looks at the first line of every level to come (those that can be
    // read twice), so that the shelf knows the last level naming each image.
    void PlanFor(const std::vector<std::string>& levels)
    {
        for (size_t i = 0; i < levels.size(); ++i) {
            if (IsStandardOrStream(levels[i]))
                continue;   // read once, when drawn: its images are read then if need be
            LevelImageNames names;
            auto readNames = [&](TextSource& in, const char* name) { return ReadLevelImageNames(in, name, names); };
            ReadCommandLineFile(levels[i].c_str(), "level", readNames);
            const std::string namedBy = InputName(levels[i]);
            std::string path;
            if (names.tiles[0])
                lastNamedBy[KeyOf(names.tiles, Tiles, namedBy, path)] = i;
            if (names.mask[0])
                lastNamedBy[KeyOf(names.mask, Mask, namedBy, path)] = i;
        }
    }

    // Files the tile set has read already, as its strip and its mask.  A
    // tile set replaces the images a level names, so these are only checked
    // (LevelImages): a level naming the same file needs no second reading.
    // Filed as found, with no pixels.
    void ReadByTileSet(const std::string& tiles, const std::string& mask)
    {
        if (!tiles.empty())
            images.emplace(Prefix(Tiles) + FileKey(tiles), std::make_unique<BitMapObject>());
        if (!mask.empty())
            images.emplace(Prefix(Mask) + FileKey(mask), std::make_unique<BitMapObject>());
    }

    // Lets go of the images no level after level `drawn` names.
    void DoneWith(size_t drawn)
    {
        for (auto it = images.begin(); it != images.end();) {
            const auto last = lastNamedBy.find(it->first);
            it = last == lastNamedBy.end() || last->second <= drawn ? images.erase(it) : std::next(it);
        }
    }

private:
    // What an image is filed under: its use and the file found, whatever
    // its spelling; or, for an image not found, its use, its name and the
    // folders it was looked for in, so that it is reported once for them.
    static std::string KeyOf(const char* name, Use use, const std::string& namedBy, std::string& path)
    {
        const NamedFileLookup lookup = LookUpNamedFile(name, namedBy.c_str());
        path = lookup.path.empty() ? std::string(name) : lookup.path;
        const std::string prefix = Prefix(use);
        if (!lookup.path.empty())
            return prefix + FileKey(lookup.path);
        std::string key = prefix + path;
        for (const std::string& folder : lookup.searched)
            key += "\n" + folder;
        return key;
    }

    static std::string Prefix(Use use) { return use == Tiles ? "tiles\n" : "mask\n"; }

    std::map<std::string, std::unique_ptr<BitMapObject>> images;
    std::map<std::string, size_t> lastNamedBy;   // an image's key, and the last level naming it
};

// Lends the images `level` names to bmoBlock and bmoMask for as long as it
// lives, as reading the level alone would have loaded them.
class LevelImages {
public:
    // With `lend` false the images are only checked: a tile set read after
    // the level would have replaced them.
    LevelImages(ImageShelf& shelf, const LevelImageNames& names, const std::string& level, bool lend)
    {
        const std::string namedBy = InputName(level);
        Take(shelf, names.tiles, ImageShelf::Tiles, namedBy, lend ? &bmoBlock : nullptr);
        Take(shelf, names.mask, ImageShelf::Mask, namedBy, lend ? &bmoMask : nullptr);
    }
    ~LevelImages()
    {
        for (int i = 0; i < 2; ++i)
            if (lent[i])
                lent[i]->Swap(*taken[i]);
    }
    LevelImages(const LevelImages&) = delete;
    LevelImages& operator=(const LevelImages&) = delete;

    // The name of an image that could not be loaded, or "".
    const std::string& Missing() const { return missing; }

private:
    void Take(ImageShelf& shelf, const char* name, ImageShelf::Use i, const std::string& namedBy,
              BitMapObject* surface)
    {
        if (!name[0])
            return;   // the surface stays as the level found it
        std::string path;
        BitMapObject* image = shelf.Get(name, i, namedBy, path);
        if (!image) {
            missing = path;
            return;
        }
        if (surface) {
            surface->Swap(*image);
            lent[i] = surface;
            taken[i] = image;
        }
    }

    BitMapObject* lent[2] = { nullptr, nullptr };    // the surface lent to
    BitMapObject* taken[2] = { nullptr, nullptr };   // the shelf's surface it came from
    std::string missing;
};

//
// Drawing
//

// What drawing one level came to; the worst of all levels is the exit status.
enum LevelStatus { Drawn = 0, NotRead = 1, NotWritten = 2 };

// Returns the level state to what a fresh start has before its level is
// read: no blocks, the template block zero, the back buffer filled gray.
// The tile set, the canvas and the tool buttons are the same for every
// level and stay.
static void ResetLevel()
{
    ClearMap();
    Tile = Sprite{};
    FillRect(bmoMap, &rcTemp, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
}

// Draws one level into `output`, exactly as a run for it alone would.
static LevelStatus RenderLevel(const std::string& level, const std::string& output, ImageShelf& shelf,
                               bool withTileSet, bool strict)
{
    // A level named x.png would be its own default picture: the file is
    // told by what it is, so "./x.png" or a link to it is caught too.
    FileId levelFile, pictureFile;
    if (!IsStandardOrStream(level) && output != StandardStream && FileIdOf(level, levelFile) &&
        FileIdOf(output, pictureFile) && levelFile == pictureFile) {
        std::fprintf(stderr, "levelrender: level \"%s\" not drawn: its picture \"%s\" would overwrite it; "
                             "give --output or --output-dir\n", level.c_str(), output.c_str());
        return NotWritten;
    }
    ResetLevel();
    LevelImageNames names;
    auto readBlocks = [&](TextSource& in, const char* name) { return ReadLevelBlocks(in, name, names); };
    const ReadResult read = ShowReadResult(ReadCommandLineFile(level.c_str(), "level", readBlocks));
    // A picture missing an image the level names would be wrong, so an
    // image that could not be loaded fails the level too.
    LevelImages images(shelf, names, level, !withTileSet);
    if (!images.Missing().empty())
        std::fprintf(stderr, "levelrender: level \"%s\" not drawn: its image \"%s\" could not be loaded\n",
                     InputName(level).c_str(), ShownName(images.Missing()).c_str());
    // A level read in part has given its warning on stderr; it fails only
    // with --strict.
    if (!read.Ok() || !images.Missing().empty() || (strict && !read.warning.empty()))
        return NotRead;

    Game_Main(nullptr);

    // An existing device or pipe as the output is written in place, as the
    // shell's ">" would (so /dev/full reports a full disk).
    std::string png, why;
    if (!EncodePng(bmoMap, &png))
        why = LastPngError();
    else
        why = WriteCommandLineFile(output, png);
    if (!why.empty()) {
        std::fprintf(stderr, "levelrender: cannot write the picture \"%s\": %s\n", output.c_str(), why.c_str());
        return NotWritten;
    }
    if (output != StandardStream)
        std::printf("%s\n", output.c_str());
    return Drawn;
}

int main(int argc, char** argv)
{
    StartConsole(argc, argv);
#ifdef SIGXFSZ
    // A picture past the file-size limit is a failed write (exit status 2),
    // not a killed process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef __GLIBC__
    // Every picture needs the same few large buffers (its rows, their
    // filtered and compressed forms).  Kept in the heap once freed, they
    // serve the next picture of a batch, where by default each would be
    // mapped afresh and every page of it faulted in and cleared again.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
    RenderRequest request;
    const int done = ReadArguments(argc, argv, request);
    if (done >= 0)
        return done;

    // No window: the frame is drawn at the client size the editor's window
    // would have, into the back buffer alone, in the tile-set mode its
    // creation marks.
    WindowlessClientSize();
    ObjSetSel = ID_TILESETS_NORMAL;
    const ReadResult program = ShowReadResult(Game_Init(nullptr));

    // The tile set is read once for all levels.  Nothing in it depends on a
    // level, and it replaces the level's images, just as when the editor
    // reads it after its level.
    bool imageMissing = !program.images.empty();
    if (!request.tileSet.empty()) {
        const ReadResult tileSet =
            ShowReadResult(ReadCommandLineFile(request.tileSet.c_str(), "tile set", ReadTileSet));
        if (!tileSet.Ok())
            return 1;
        imageMissing = imageMissing || !tileSet.images.empty();
    }
    // Without its canvas, its tool buttons or its tiles no level can be drawn.
    if (imageMissing)
        return 1;

    // The output folder is made if need be, as a build step expects.
    if (!request.outputDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(PathOf(request.outputDir), error);
        if (error) {
            std::fprintf(stderr, "levelrender: cannot make the folder \"%s\": %s\n", request.outputDir.c_str(),
                         error.message().c_str());
            return NotWritten;
        }
    }

    ImageShelf shelf;
    if (request.levels.size() > 1)
        shelf.PlanFor(request.levels);
    if (!request.tileSet.empty())
        shelf.ReadByTileSet(tilesFrom, maskFrom);
    Progress progress("levelrender", "levels", request.levels.size());
    int status = Drawn;
    for (size_t i = 0; i < request.levels.size(); ++i) {
        const std::string& level = request.levels[i];
        progress.Clear();
        const LevelStatus drawn =
            RenderLevel(level, OutputFor(request, level), shelf, !request.tileSet.empty(), request.strict);
        if (drawn > status)
            status = drawn;
        shelf.DoneWith(i);
        std::fflush(stdout);
        progress.Done(i + 1);
    }
    progress.Clear();
    return status;
}
