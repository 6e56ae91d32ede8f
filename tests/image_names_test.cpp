// Image names in saved levels: a name that still leads to its image is
// written as it was; another is written relative to the saved level's
// folder, so that the level finds its images again.  And the lookup of an
// image named in a file is the same on every system: no search of the
// program's folder.
#include "files/File_Manager.h"
#include "files/FindFile.h"
#include "files/ImageNames.h"
#include "files_fixture.h"

#include <filesystem>

using namespace filetest;
namespace fs = std::filesystem;

namespace {

class ImageNames : public FilesTest {};

// `file` as a name written in `folder`: relative, or absolute where no
// relative path leads (another drive).
std::string RelativeOrAbsolute(const std::string& file, const std::string& folder)
{
    const fs::path absolute = fs::absolute(file);
    const fs::path relative = absolute.lexically_relative(fs::absolute(folder));
    return (relative.empty() ? absolute : relative).generic_string();
}

TEST_F(ImageNames, ANameIsKeptWhereItLeadsAndRewrittenWhereItWouldNot)
{
    fs::create_directories(Path("castle"));
    fs::create_directories(Path("mine"));
    fs::create_directories(Path("my castle"));
    const std::string castle = WriteStrip("castle/tiles.bmp", 4, 4, { 0xFF0000 });
    const std::string other = WriteStrip("mine/tiles.bmp", 4, 4, { 0x00FF00 });   // same name, another image
    const std::string spaced = WriteStrip("my castle/tiles.bmp", 4, 4, { 0x0000FF });
    const std::string demo = fs::absolute("examples/demo_tiles.bmp").string();

    const struct {
        const char* what;
        std::string name, drawn, saved, expected;
    } cases[] = {
        { "found beside the tile set, saved elsewhere", "tiles.bmp", castle, Path("elsewhere.lvl"),
          "castle/tiles.bmp" },
        { "saved one folder over", "tiles.bmp", castle, Path("mine/a.lvl"), "../castle/tiles.bmp" },
        { "saved beside the image", "tiles.bmp", castle, Path("castle/b.lvl"), "tiles.bmp" },
        { "the same name leads to another image", "tiles.bmp", castle, Path("mine/a.lvl"), "../castle/tiles.bmp" },
        { "the mine folder's own image", "tiles.bmp", other, Path("mine/a.lvl"), "tiles.bmp" },
        { "from the working folder, saved inside it: a game's root keeps its names", "examples/demo_tiles.bmp",
          demo, fs::absolute("levels/a.lvl").string(), "examples/demo_tiles.bmp" },
        { "from the working folder, saved in it", "examples/demo_tiles.bmp", demo, fs::absolute("a.lvl").string(),
          "examples/demo_tiles.bmp" },
        // Opened from elsewhere (a double-click), the name would lead nowhere.
        { "from the working folder, saved outside it", "examples/demo_tiles.bmp", demo, Path("mine/a.lvl"),
          RelativeOrAbsolute(demo, Path("mine")) },
        { "an absolute name", castle, castle, Path("mine/a.lvl"), castle },
        { "an image never read keeps its name", "lost.bmp", "", Path("mine/a.lvl"), "lost.bmp" },
        { "a rewritten name would hold a blank: kept", "tiles.bmp", spaced, Path("mine/a.lvl"), "tiles.bmp" },
        { "an empty name", "", castle, Path("mine/a.lvl"), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageNameToSave(c.name, c.drawn, c.saved), c.expected) << c.what;

#ifndef _WIN32
    // Names are bytes: a folder named in Latin-1 is written as it is.
    const std::string latin1 = "caf\xe9";
    fs::create_directories(Path(latin1));
    const std::string image = WriteStrip(latin1 + "/t.bmp", 4, 4, { 0xFF0000 });
    EXPECT_EQ(ImageNameToSave("t.bmp", image, Path("mine/a.lvl")), "../" + latin1 + "/t.bmp");
#endif
}

// A tile set kept with its images in its own folder; a level made with it
// and saved in another folder opens again, from any working folder, with
// its images.
TEST_F(ImageNames, ALevelSavedElsewhereFindsItsImagesAgain)
{
    fs::create_directories(Path("levels/castle"));
    fs::create_directories(Path("mine"));
    WriteStrip("levels/castle/tiles.bmp", 4, 4, { 0xFF0000, 0x00FF00 });
    WriteStrip("levels/castle/mask.bmp", 4, 4, { 0, 0 });
    const std::string set = WriteFile("levels/castle/castle.til", "tiles.bmp mask.bmp obj 1 600 0 4 4 1\n");
    ASSERT_TRUE(LoadTileFile(set.c_str()).Ok());
    Tile2 = { MakeSprite(120, 40, 4, 4, 1) };
    EXPECT_EQ(Problems(SaveLvlFile(Path("mine/level.lvl").c_str())), "");
    EXPECT_EQ(ReadFile(Path("mine/level.lvl")),
              "../levels/castle/tiles.bmp ../levels/castle/mask.bmp\r\n120 40 1 0 4 4\r\n");

    ResetEditorState();
    EXPECT_EQ(Problems(LoadLvlFile(Path("mine/level.lvl").c_str())), "") << "read, with both images";
    EXPECT_EQ(bmoBlock.GetWidth(), 8);
    EXPECT_EQ(bmoMask.GetWidth(), 8);
}

// An image the lookup does not find is not loaded from anywhere else, in
// particular not from the program's own folder, which Windows' image call
// would search; the message names the image, the file that named it and
// the folders looked in.
TEST_F(ImageNames, AnImageIsReadOnlyFromWhereTheLookupFoundIt)
{
    char exe[4096];
    const DWORD length = GetModuleFileNameA(nullptr, exe, sizeof exe);
    ASSERT_GT(length, 0u);
    const fs::path programFolder = fs::path(std::string(exe, length)).parent_path();
    const std::string probe = "probe_" + std::to_string(getpid()) + ".bmp";
    {
        const std::string made = WriteStrip(probe, 4, 4, { 0xFF0000 });
        fs::copy_file(made, programFolder / probe, fs::copy_options::overwrite_existing);
        fs::remove(made);
    }
    fs::create_directories(Path("work"));
    const fs::path here = fs::current_path();
    fs::current_path(Path("work"));
    const std::string level = WriteFile("level.lvl", probe + " " + probe + "\r\n");
    const ReadResult read = LoadLvlFile(level.c_str());
    fs::current_path(here);
    fs::remove(programFolder / probe);

    EXPECT_TRUE(read.Ok());
    EXPECT_EQ(bmoBlock.GetWidth(), 0) << "the image was read from the program's folder";
    ASSERT_EQ(read.images.size(), 2u) << "the image and the mask are both reported";
    EXPECT_EQ(ReportText(read.images[1].file, read.images[1].reason),
              "Cannot load image \"" + probe + "\": named in level \"" + level +
                  "\", not found in the working folder \"" + fs::absolute(Path("work")).lexically_normal().string() +
                  "\" or beside the level in \"" + fs::absolute(dir).lexically_normal().string() + "\"");
}

} // namespace
