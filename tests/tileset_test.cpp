// Tile-set files: the palette column they build, the held-piece geometry,
// a second set continuing the first, and files rejected as a whole.
#include "files/File_Manager.h"
#include "files_fixture.h"

#include <sstream>

using namespace filetest;

namespace {

// Writes a four-cell image strip and a mask strip of the same size, so that the sets under test
// name bitmaps that exist.
class TileSetFile : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        image = WriteStrip("tiles.bmp", 32, 32, { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00 });
        maskPath = WriteStrip("tmask.bmp", 32, 32, { 0, 0, 0, 0 });
    }

    // A tile-set file naming the test's strips, followed by `numbers`.
    std::string TileSet(const std::string& name, const std::string& numbers) const
    {
        return WriteFile(name, image + " " + maskPath + " thing\r\n" + numbers + "\r\n");
    }

    std::string image, maskPath;
};

struct CountCase {
    const char* numbers;
    std::vector<Sprite> entries;
    int centerX, centerY, width, height;
    // A set whose entries show nothing is read all the same, with a warning
    // that says why ("" for none).
    std::string unexpected = "";
};

TEST_F(TileSetFile, BuildsCountPlusOneEntriesInOneColumn)
{
    const CountCase cases[] = {
        { "0 20 40 32 32 1", { MakeSprite(20, 40, 32, 32, 1) }, 16, 16, 32, 32 },
        { "3 20 40 32 32 1",
          { MakeSprite(20, 40, 32, 32, 1), MakeSprite(20, 80, 32, 32, 2), MakeSprite(20, 120, 32, 32, 3), MakeSprite(20, 160, 32, 32, 4) },
          16, 16, 32, 32 },
        // No entry: the hot spot comes from the untouched (zero) template,
        // the size from the file.
        { "-1 20 40 32 32 1", {}, 0, 0, 32, 32, "the count -1 is negative, so no palette entry is made" },
        { "0 0 0 33 31 1", { MakeSprite(0, 0, 33, 31, 1) }, 16, 15, 33, 31 },
        { "0 0 0 -33 -31 1", { MakeSprite(0, 0, -33, -31, 1) }, -16, -15, -33, -31,
          "the tile size -33 x -31 is below 1 pixel, so its blocks are invisible" },
        // Entries keep the low 16 bits; the size is the number as read.
        { "1 70000 30000 65537 -1 40000", { MakeSprite(4464, 30000, 1, -1, -25536), MakeSprite(4464, -5536, 1, -1, 14464) },
          0, 0, 65537, -1, "the tile size 65537 x -1 is below 1 pixel" },
        { "0 2147483647 -2147483648 0 0 -2147483648", { MakeSprite(-1, 0, 0, 0, 0) }, 0, 0, 0, 0,
          "the tile size 0 x 0 is below 1 pixel" },
        // The strip holds 4 frames of 32 pixels: count 3 fills it, count 4 and
        // a frame step of 2 run past it.
        { "4 20 40 32 32 1",
          { MakeSprite(20, 40, 32, 32, 1), MakeSprite(20, 80, 32, 32, 2), MakeSprite(20, 120, 32, 32, 3),
            MakeSprite(20, 160, 32, 32, 4), MakeSprite(20, 200, 32, 32, 5) },
          16, 16, 32, 32, "the count 4 names frames up to 5, but the strip \"" },
        { "1 20 40 32 32 3", { MakeSprite(20, 40, 32, 32, 3), MakeSprite(20, 80, 32, 32, 6) }, 16, 16, 32, 32,
          "names frames up to 6, but the strip" },
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.numbers);
        TilePick2.clear();
        TilePick = Sprite{};
        const std::string problems = Problems(LoadTileFile(TileSet("set.til", c.numbers).c_str()));
        if (c.unexpected.empty())
            EXPECT_EQ(problems, "");
        else
            EXPECT_TRUE(problems.rfind("Unexpected in tile set \"", 0) == 0 &&
                        problems.find(c.unexpected) != std::string::npos)
                << problems;
        EXPECT_TRUE(SameList(TilePick2, c.entries)) << TilePick2.size() << " entries";
        EXPECT_EQ(ObjectCenterX, c.centerX);
        EXPECT_EQ(ObjectCenterY, c.centerY);
        EXPECT_EQ(ObjectWidth, c.width);
        EXPECT_EQ(ObjectHeight, c.height);
    }
    EXPECT_EQ(std::string(tiles), image);
    EXPECT_EQ(std::string(mask), maskPath);
    EXPECT_STREQ(obj, "thing");
    EXPECT_EQ(bmoBlock.GetWidth(), 128);
    EXPECT_EQ(bmoMask.GetWidth(), 128);
}

TEST_F(TileSetFile, TakesTheFieldsSpreadOverLinesInAnyWay)
{
    const std::string names = image + " " + maskPath + " thing";
    // All four forms hold the same nine fields, so they must build the same two entries. The last
    // one also shows that text after the ninth field is ignored.
    const std::string forms[] = {
        names + " 1 20 40 32 32 1",
        names + " 1 20 40 32 32 1\r\n",
        image + "\n" + maskPath + "\nthing\n1\n20\n40\n32\n32\n1\n",
        "\t" + image + "\r\n\r\n" + maskPath + " thing 1\t20\n40 32\r\n32 1 and anything after the ninth field",
    };
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        TilePick2.clear();
        TilePick = Sprite{};
        EXPECT_EQ(Problems(LoadTileFile(WriteFile("set.til", form).c_str())), "");
        EXPECT_TRUE(SameList(TilePick2, { MakeSprite(20, 40, 32, 32, 1), MakeSprite(20, 80, 32, 32, 2) }));
        EXPECT_STREQ(obj, "thing");
    }
}

TEST_F(TileSetFile, ASecondSetContinuesTheColumnAndTheFrameNumbers)
{
    EXPECT_EQ(Problems(LoadTileFile(TileSet("one.til", "2 20 40 32 32 1").c_str())), "");
    const std::string small = WriteStrip("small.bmp", 16, 16, { 0xFFFFFF, 0x808080, 0x404040 });
    // Its frames run on from the first set's, past its own strip: said.
    EXPECT_EQ(Problems(LoadTileFile(WriteFile("two.til", small + " " + small + " other 1 30 10 16 16 2").c_str())),
              "Unexpected in tile set \"" + Path("two.til") + "\": the count 1 names frames up to 7, but the strip \"" +
                  small + "\" holds 3 of 16 pixels, so the entries past it are blank\n");

    EXPECT_TRUE(SameList(TilePick2, { MakeSprite(20, 40, 32, 32, 1), MakeSprite(20, 80, 32, 32, 2), MakeSprite(20, 120, 32, 32, 3),
                                      MakeSprite(30, 130, 16, 16, 5), MakeSprite(30, 140, 16, 16, 7) }));
    EXPECT_EQ(ObjectCenterX, 8);
    EXPECT_EQ(ObjectWidth, 16);
    EXPECT_EQ(std::string(tiles), small);
    EXPECT_EQ(bmoBlock.GetWidth(), 48) << "the strip loaded last";

    // A set with no entries keeps the previous hot spot.
    EXPECT_EQ(Problems(LoadTileFile(TileSet("three.til", "-1 0 0 99 99 1").c_str())),
              "Unexpected in tile set \"" + Path("three.til") + "\": the count -1 is negative, so no palette entry is made\n");
    EXPECT_EQ(TilePick2.size(), 5u);
    EXPECT_EQ(ObjectCenterX, 8);
    EXPECT_EQ(ObjectWidth, 99);
}

TEST_F(TileSetFile, TakesTheLargestCount)
{
    EXPECT_EQ(Problems(LoadTileFile(TileSet("big.til", "65535 0 1 32 32 1").c_str())), "");
    // Must stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(TilePick2.size(), 65536u);
    EXPECT_EQ(TilePick2.back().type, 0) << "65536 wraps to 0 as a 16-bit sum";
}

TEST_F(TileSetFile, RejectsABadFileAndChangesNothing)
{
    // A first set, so that "nothing changed" has something to keep.
    EXPECT_EQ(Problems(LoadTileFile(TileSet("good.til", "1 20 40 32 32 1").c_str())), "");

    const std::string names = image + " " + maskPath + " thing ";
    struct Case {
        std::string text;
        std::string reason;   // after "Cannot read tile set: "
    } cases[] = {
        { "", "the file ends before field 1 (image)" },
        { names + "0 20 40 32 32", "the file ends before field 9 (framestep)" },
        { names + "0 20 abc 32 32 1", "line 1: field 6 (step) is not a number" },
        { names + "0 20 4x 32 32 1", "line 1: field 7 (width) is not a number" },
        { names + "0 20 - 4 32 32 1", "line 1: field 6 (step) is not a number" },
        { names + "0 2147483648 40 32 32 1", "line 1: field 5 (x) is outside the 32-bit range" },
        { names + "0 -2147483649 40 32 32 1", "line 1: field 5 (x) is outside the 32-bit range" },
        { names + "0 20 40 " + std::string(500, '7') + " 32 1", "line 1: field 7 (width) is outside the 32-bit range" },
        { image + " " + std::string(255, 'n') + " thing 0 20 40 32 32 1",
          "line 1: field 2 (mask) is longer than 254 characters" },
        { image + " " + maskPath + Bytes(" th\0ing 0 20 40 32 32 1"), "line 1: field 3 (name) holds a NUL byte" },
        { names + "65536 20 40 32 32 1", "line 1: field 4 (count) is 65536, more than 65535" },
        { names + "2147483647 20 40 32 32 1", "line 1: field 4 (count) is 2147483647, more than 65535" },
        // The line is where the bad field stands; a line ends at CR LF, LF or a lone CR.
        { names + "\r\n0 20\r\n40 32\r\n32 one", "line 4: field 9 (framestep) is not a number" },
        { names + "\n\n0 20 40\n32 x 1", "line 4: field 8 (height) is not a number" },
        { names + "\r0 20\r\r40 -\n", "line 4: field 7 (width) is not a number" },
        { image + "\n\n\n\n\n\n" + std::string(300, 'n'), "line 7: field 2 (mask) is longer than 254 characters" },
        { "\n" + names + "\n" + std::string(70000, '\n') + "0 20 40 32 32 z",
          "line 70003: field 9 (framestep) is not a number" },
    };
    ExpectTheReaderRejects(ReadTileSet, cases, "tile set", "bad.til");

    ExpectTheWrapperReports(LoadTileFile, "tile set", ".til", WriteFile("letters.til", names + "\r\n0 20 abc 32 32 1"),
                            "line 2: field 6 (step) is not a number");
}

}  // namespace
