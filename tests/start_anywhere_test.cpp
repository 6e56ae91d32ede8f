// Finding files from any folder: the one lookup, the readers that use it for
// the images their files name, and the two programs started elsewhere.
#include "files/Animation.h"
#include "files/File_Manager.h"
#include "files/FindFile.h"
#include "files_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using filetest::FilesTest;

#ifndef _WIN32
// Runs a shell command; its exit status and what it wrote on stdout and stderr.
struct Outcome {
    int status;
    std::string output;
};
Outcome RunCommand(const std::string& command)
{
    Outcome run{ -1, "" };
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
#endif

class FindFileTest : public FilesTest {};

TEST_F(FindFileTest, TheWorkingDirectoryFirstThenEachFolderAsWrittenThenByLastPart)
{
    fs::create_directories(Path("a/images"));
    fs::create_directories(Path("b/images"));
    fs::create_directories(Path("b/dir.bmp"));
    WriteFile("a/images/both.bmp", "x");
    WriteFile("b/images/both.bmp", "x");
    WriteFile("b/only_b.bmp", "x");
    WriteFile("b/images/deep.bmp", "x");
    const std::vector<std::string> folders = { Path("a"), Path("b") };

    struct Case {
        std::string name, expected;
    } cases[] = {
        { "examples/demo.lvl", "examples/demo.lvl" },          // found where the program runs
        { "images/both.bmp", Path("a") + "/images/both.bmp" },  // the first folder wins
        { "images/deep.bmp", Path("b") + "/images/deep.bmp" },
        { "elsewhere/only_b.bmp", Path("b") + "/only_b.bmp" },  // by its last part alone
        { "only_b.bmp", Path("b") + "/only_b.bmp" },
        { "dir.bmp", "dir.bmp" },                               // a folder is no file
        { "gone.bmp", "gone.bmp" },                             // not found: as written
        { Path("gone.bmp"), Path("gone.bmp") },                 // absolute: as written
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs::path(FindFile(c.name, folders)), fs::path(c.expected)) << c.name;
}

// A level kept in its own folder with its images shows them, whoever opens
// it from wherever.  A name that leads to its image from the saved level's
// folder is saved back as written; one found only by its last part is saved
// as it leads there.
TEST_F(FindFileTest, ImagesNamedInAFileAreFoundBesideItAndKeepTheirNames)
{
    WriteStrip("tiles.bmp", 4, 4, { 0xFF0000, 0x00FF00 });
    WriteStrip("mask.bmp", 4, 4, { 0x000000, 0x000000 });
    const std::string level = WriteFile("one.lvl", "art/tiles.bmp mask.bmp\r\n10 20 1 0 4 4\r\n");

    const ReadResult read = LoadLvlFile(level.c_str());
    EXPECT_TRUE(read.Ok()) << read.failure;
    EXPECT_TRUE(read.images.empty()) << read.images[0].reason;
    EXPECT_EQ(bmoBlock.GetWidth(), 8);
    EXPECT_EQ(bmoMask.GetWidth(), 8);
    EXPECT_STREQ(tiles, "art/tiles.bmp");
    EXPECT_STREQ(mask, "mask.bmp");

    SaveLvlFile(Path("saved.lvl").c_str());
    EXPECT_EQ(ReadFile(Path("saved.lvl")), "tiles.bmp mask.bmp\r\n10 20 1 0 4 4\r\n");
    EXPECT_STREQ(tiles, "art/tiles.bmp") << "saving changes no variable";

    bmoBlock.Destroy();
    bmoMask.Destroy();
    const std::string tileSet = WriteFile("set.til", "tiles.bmp mask.bmp obj.bmp 1 600 0 4 4 1\n");
    const ReadResult set = LoadTileFile(tileSet.c_str());
    EXPECT_TRUE(set.Ok()) << set.failure;
    EXPECT_TRUE(set.images.empty()) << set.images[0].reason;
    EXPECT_EQ(bmoBlock.GetWidth(), 8);
    EXPECT_STREQ(tiles, "tiles.bmp");

    const std::string animation = WriteFile("walk.anm", "tiles.bmp mask.bmp obj 4 4 1 1 0\n");
    const ReadResult anim = LoadAnim(animation.c_str());
    EXPECT_TRUE(anim.Ok()) << anim.failure;
    EXPECT_TRUE(anim.images.empty()) << anim.images[0].reason;
    EXPECT_EQ(bmoAnim.GetWidth(), 8);
    EXPECT_EQ(bmoAnimMask.GetWidth(), 8);
}

// A file named by its bare name lies in the working folder: its images are
// found beside it, by their last part, as they are for "./name".
TEST_F(FindFileTest, AFileNamedByItsBareNameFindsItsImagesBesideIt)
{
    WriteStrip("tiles.bmp", 4, 4, { 0xFF0000, 0x00FF00 });
    WriteStrip("mask.bmp", 4, 4, { 0x000000, 0x000000 });
    WriteFile("one.lvl", "art/tiles.bmp art/mask.bmp\r\n10 20 1 0 4 4\r\n");
    WriteFile("set.til", "art/tiles.bmp art/mask.bmp obj.bmp 1 600 0 4 4 1\n");
    WriteFile("walk.anm", "art/tiles.bmp art/mask.bmp obj 4 4 1 1 0\n");
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    struct Case {
        const char* name;
        ReadResult (*read)(const char*);
    } cases[] = {
        { "one.lvl", LoadLvlFile }, { "./one.lvl", LoadLvlFile }, { "set.til", LoadTileFile },
        { "walk.anm", LoadAnim },
    };
    for (const Case& c : cases) {
        const ReadResult read = c.read(c.name);
        EXPECT_TRUE(read.Ok()) << c.name << ": " << read.failure;
        EXPECT_EQ(Problems(read), "") << c.name;
    }
    fs::current_path(here);
}

// The tests below run the programs through a POSIX shell.
#ifndef _WIN32

// The same from the command line, for both tools: the demo named by its bare
// names from its own folder.
TEST_F(FindFileTest, TheToolsFindTheImagesOfALevelNamedByItsBareName)
{
    const std::string root = fs::current_path().string();
    fs::create_directories(Path("demo"));
    for (const char* name : { "demo.lvl", "demo.til", "demo_tiles.bmp", "demo_tiles_mask.bmp" })
        fs::copy_file(root + "/examples/" + name, Path("demo/") + name);
    const std::string convert = (fs::path(LE_RENDERER).parent_path() / "levelconvert").string();
    const std::string commands[] = {
        LE_RENDERER + std::string(" demo.lvl"),
        LE_RENDERER + std::string(" --tiles demo.til --output set.png demo.lvl"),
        convert + " demo.lvl --output demo.tmx",
        convert + " demo.lvl --tiles demo.til --output set.tmx",
    };
    for (const std::string& command : commands) {
        const Outcome run = RunCommand("cd " + Path("demo") + " && " + command);
        EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
        EXPECT_EQ(run.output.find("not found"), std::string::npos) << command << "\n" << run.output;
    }
}

// The renderer started in a folder without images/ or res/ draws the demo
// exactly as it does from the source tree: its own images come from the
// source tree it was built from, the level's from beside the level.
TEST_F(FindFileTest, TheRendererDrawsTheSameFromAnyFolder)
{
    const std::string root = fs::current_path().string();
    const std::string here = LE_RENDERER + std::string(" --tiles examples/demo.til --output ") + Path("here.png") +
                             " examples/demo.lvl";
    const std::string there = "cd " + dir + " && " + LE_RENDERER + " --tiles " + root + "/examples/demo.til" +
                              " --output " + Path("there.png") + " " + root + "/examples/demo.lvl";
    const Outcome a = RunCommand(here), b = RunCommand(there);
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    EXPECT_EQ(b.output.find("Cannot"), std::string::npos) << b.output;
    EXPECT_FALSE(ReadFile(Path("here.png")).empty());
    EXPECT_EQ(ReadFile(Path("here.png")), ReadFile(Path("there.png")));
}

// The editor started elsewhere finds its images too, and says nothing.
TEST_F(FindFileTest, TheEditorStartsCleanFromAnyFolder)
{
    const std::string root = fs::current_path().string();
    const Outcome run = RunCommand("cd " + dir + " && QT_QPA_PLATFORM=offscreen LEVELEDIT_QUIT_AFTER_FRAMES=2 timeout 60 " +
                               LE_EDITOR + " " + root + "/examples/demo.lvl");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.find("Cannot"), std::string::npos) << run.output;
}

// What cannot be read at start-up goes to stderr at once and, once the
// window has shown its first frame, to the user in one message box (which
// prints itself here, caption first).  That the box waits for the frame is
// seen in a real X session (tests/x11/start_elsewhere.sh).
TEST_F(FindFileTest, StartUpFailuresAreShownTogetherInOneBox)
{
    const std::string level = WriteFile("lost.lvl", "lost_tiles.bmp lost_mask.bmp\r\n10 20 1 0 4 4\r\n");
    const Outcome run = RunCommand("cd " + dir + " && QT_QPA_PLATFORM=offscreen LEVELEDIT_QUIT_AFTER_FRAMES=2 timeout 60 " +
                                   LE_EDITOR + " " + level);
    EXPECT_EQ(run.status, 0);
    const std::string where = "named in level \"" + level + "\", not found in the working folder \"" +
                              fs::path(dir).lexically_normal().string() + "\"";
    const std::string box = "Map/Level Editor: Cannot load image \"lost_tiles.bmp\": " + where + "\n" +
                            "Cannot load image \"lost_mask.bmp\": " + where;
    EXPECT_NE(run.output.find(box), std::string::npos) << run.output;
}

TEST(CommandLine, HelpAndVersionPrintAndEndWithStatusZero)
{
    struct Case {
        std::string program, argument, expected;
    } cases[] = {
        { LE_EDITOR, "--help", "Usage: leveledit [LEVEL.lvl]" },
        { LE_EDITOR, "--version", "leveledit " LE_VERSION "\n" },
        { LE_RENDERER, "--help", "Usage: levelrender" },
        { LE_RENDERER, "--version", "levelrender " LE_VERSION "\n" },
    };
    for (const Case& c : cases) {
        // No display is needed to ask.
        const Outcome run = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + c.program + " " + c.argument);
        EXPECT_EQ(run.status, 0) << c.program << " " << c.argument;
        EXPECT_EQ(run.output.rfind(c.expected, 0), 0u) << run.output;
    }
}

#endif  // _WIN32

}  // namespace
