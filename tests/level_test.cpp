// Level files: the exact bytes written, reading them back, the forms a
// hand-edited file may take, and what a bad file or a failed save leaves.
#include "files/File_Manager.h"
#include "files_fixture.h"
#include "programs/common/Reports.h"
#include "support/ordinary_user.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace filetest;

namespace {

// The tests work on the editor's global state: the block list Tile2, the working record Tile, the
// names in tiles and mask, and the surfaces bmoBlock and bmoMask. Several of them count Tile2
// after a single read without clearing it first, so a test needs to start with an empty list.
class LevelFile : public FilesTest {};

//
// Writing
//

struct WriteCase {
    const char* what;
    const char* image;
    const char* maskName;
    std::vector<Sprite> blocks;
    // The complete expected file, compared byte for byte, so a changed separator or a missing
    // final CR LF fails the case.
    std::string bytes;
};

TEST_F(LevelFile, WritesHeaderThenOneCrLfLinePerBlock)
{
    // Block takes its arguments in the order the file stores them: x, y, type, PowerUpType, width,
    // height. The values here include both 16-bit extremes and negative numbers, so a field
    // written as unsigned or in the wrong place shows up in the text.
    Sprite noisy = Block(-5, -32768, 32767, -1, 0, 7);
    noisy.timer = 99;   // neither the timer nor the carried fields are stored
    noisy.xv = 4;
    noisy.p.x = 3;

    const WriteCase cases[] = {
        { "blocks in list order, fields x y type PowerUpType width height", "img.bmp", "msk.bmp",
          { Block(120, 40, 3, 0, 32, 32), noisy },
          "img.bmp msk.bmp\r\n120 40 3 0 32 32\r\n-5 -32768 32767 -1 0 7\r\n" },
        { "an empty map is the header alone", "img.bmp", "msk.bmp", {}, "img.bmp msk.bmp\r\n" },
        { "empty names give a header of one space", "", "", { Block(1, 2, 3, 4, 5, 6) }, " \r\n1 2 3 4 5 6\r\n" },
    };
    // The cases share one output path on purpose. The first leaves 59 bytes and the second expects
    // only the 17 of its header, so a save that did not fully replace the old contents would leave
    // a tail behind.
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetNames(c.image, c.maskName);
        Tile2 = c.blocks;
        // The snapshot has to come after the names and blocks are set and before the save, so that
        // the only difference it could show is one made by SaveLvlFile.
        const Snapshot before;
        EXPECT_EQ(Problems(SaveLvlFile(Path("out.lvl").c_str())), "");
        EXPECT_EQ(ReadFile(Path("out.lvl")), c.bytes);
        EXPECT_EQ(Snapshot().DifferenceFrom(before), "") << "saving changed the editor";
    }
    EXPECT_TRUE(Temporaries(dir).empty());
}

TEST_F(LevelFile, ReadsBackWhatItWrote)
{
    const std::string image = WriteStrip("strip.bmp", 8, 8, { 0xFF0000, 0x00FF00 });
    const std::string maskPath = WriteStrip("mask.bmp", 8, 8, { 0x000000, 0x000000 });
    SetNames(image, maskPath);

    // Enough blocks that numbers straddle the reader's chunks.
    for (int i = 0; i < 6000; ++i)
        Tile2.push_back(Block(i * 7 - 20000, -i, i % 40, i % 3, 32 + i % 5, -(i % 1000)));
    Tile2.push_back(Block(-32768, 32767, -32768, 32767, -1, 0));
    const std::vector<Sprite> written = Tile2;
    EXPECT_EQ(Problems(SaveLvlFile(Path("level.lvl").c_str())), "");

    Tile2.clear();
    tiles[0] = mask[0] = 0;
    const ReadResult read = LoadLvlFile(Path("level.lvl").c_str());

    // Most of these blocks lie outside the window: said, and read all the same.
    EXPECT_EQ(Problems(read), "Unexpected in level \"" + Path("level.lvl") +
                                  "\": 6001 blocks lie wholly outside the window (800 x 600), the first at x -20000, y 0\n")
        << "no failure, no other warning, no image missing";
    EXPECT_TRUE(SameList(Tile2, written));
    EXPECT_TRUE(SameSprite(Tile, written.back())) << "Tile holds the last record read";
    EXPECT_EQ(std::string(tiles), image) << "the level's names are kept for saving again";
    EXPECT_EQ(std::string(mask), maskPath);
    EXPECT_EQ(bmoBlock.GetWidth(), 16);
    EXPECT_EQ(bmoMask.GetWidth(), 16);
}

TEST_F(LevelFile, AppendsAfterTheBlocksAlreadyThere)
{
    Tile2 = { Block(9, 9, 9, 9, 9, 9) };
    // The result is dropped because only the block list matters here: a load adds to Tile2 and
    // does not clear it, so a caller that wants a fresh level must empty the list first.
    LoadLvlFile(WriteFile("a.lvl", "i m\r\n1 2 3 4 5 6\r\n").c_str());
    EXPECT_TRUE(SameList(Tile2, { Block(9, 9, 9, 9, 9, 9), Block(1, 2, 3, 4, 5, 6) }));
}

//
// Reading the forms a file may take
//

struct ReadCase {
    const char* what;
    std::string text;
    std::vector<Sprite> blocks;   // appended, in order
    // Numbers go into Tile one field at a time, and a record is appended only once all six are
    // there. A record that stops early therefore leaves a mixture: after 1 2 3 4 5 6, the short
    // record 7 8 9 gives 7 8 9 4 5 6.
    Sprite tile;                  // Tile afterwards
    // A name absent from the header leaves the earlier one in place, so a header with one name
    // gives "i" here and keeps "old-m" for the mask.
    const char* image;            // tiles afterwards
    const char* maskName;         // mask afterwards
};

TEST_F(LevelFile, ReadsEveryFormAndStopsAtTheFirstBadNumber)
{
    // Values found in no input, so a field that was never written can be recognised. With "1 2 3 4
    // 5 -" the height stays 96, which shows that a lone sign stores nothing.
    const Sprite before = Block(91, 92, 93, 94, 95, 96);
    const Sprite b1 = Block(1, 2, 3, 4, 5, 6), b7 = Block(7, 8, 9, 10, 11, 12);
    // Inputs of 100000 characters are longer than the 64 KB chunk, so a number, a gap or an
    // ignored word has to carry on into the next one. In the last case "i m " and 65531 letters
    // fill 65535 bytes, which makes CR the final byte of the first chunk and LF the first of the
    // second; the pair must still count as one line end.
    const ReadCase cases[] = {
        { "one record per line", "i m\r\n1 2 3 4 5 6\r\n7 8 9 10 11 12\r\n", { b1, b7 }, b7, "i", "m" },
        { "one number per line", "i m\n1\n2\r\n3\n\n4\t5\n6\n", { b1 }, b1, "i", "m" },
        { "several records on one line", "i m\n1 2 3 4 5 6 7 8 9 10 11 12\n", { b1, b7 }, b7, "i", "m" },
        { "no final line end", "i m\r\n1 2 3 4 5 6", { b1 }, b1, "i", "m" },
        { "a short last record is not appended", "i m\n1 2 3 4 5 6\n7 8 9\n", { b1 }, Block(7, 8, 9, 4, 5, 6), "i", "m" },
        { "above 32767 ends the file", "i m\n1 2 3 4 5 6\n7 8 32768 1 1 1\n9 9 9 9 9 9\n", { b1 },
          Block(7, 8, 3, 4, 5, 6), "i", "m" },
        { "the range ends at -32768", "i m\n-32768 32767 0 0 0 0\n-32769 1 1 1 1 1\n",
          { Block(-32768, 32767, 0, 0, 0, 0) }, Block(-32768, 32767, 0, 0, 0, 0), "i", "m" },
        { "a number of 500 digits", "i m\n1 2 3 4 5 6\n7 " + std::string(500, '9') + " 1 1 1 1\n", { b1 },
          Block(7, 2, 3, 4, 5, 6), "i", "m" },
        { "a letter", "i m\n1 2 3 4 5 6\n7 x 1 1 1 1\n", { b1 }, Block(7, 2, 3, 4, 5, 6), "i", "m" },
        { "a number runs into a letter", "i m\n1 2 3 4 5 6x\n7 8 9 10 11 12\n", { b1 }, b1, "i", "m" },
        { "signs and leading zeros", "i m\n+1 -0 007 -00012 +0 0\n", { Block(1, 0, 7, -12, 0, 0) },
          Block(1, 0, 7, -12, 0, 0), "i", "m" },
        { "a lone sign", "i m\n1 2 3 4 5 -\n", {}, Block(1, 2, 3, 4, 5, 96), "i", "m" },
        { "a NUL byte", Bytes("i m\n1 2 3\0 4 5 6\n"), {}, Block(1, 2, 3, 94, 95, 96), "i", "m" },
        { "a header of one space names nothing", " \r\n1 2 3 4 5 6\r\n", { b1 }, b1, "old-i", "old-m" },
        { "a header of one name", "i\r\n1 2 3 4 5 6\r\n", { b1 }, b1, "i", "old-m" },
        { "an empty first line", "\n1 2 3 4 5 6\n", { b1 }, b1, "old-i", "old-m" },
        { "further words on line 1 are ignored", "i\tm extra 5 6\n1 2 3 4 5 6\n", { b1 }, b1, "i", "m" },
        { "the header alone", "i m\r\n", {}, before, "i", "m" },
        { "an empty file", "", {}, before, "old-i", "old-m" },
        { "zeros running across the read chunk", "i m\n" + std::string(100000, '0') + "7 2 3 4 5 6\n",
          { Block(7, 2, 3, 4, 5, 6) }, Block(7, 2, 3, 4, 5, 6), "i", "m" },
        { "white space running across the read chunk", "i m\n" + std::string(100000, ' ') + "1 2 3 4 5 6", { b1 },
          b1, "i", "m" },
        { "a long ignored word on line 1", "i m " + std::string(100000, 'w') + "\n1 2 3 4 5 6", { b1 }, b1, "i", "m" },
        // The same forms with records after them, so that they are met
        // inside the buffered bytes and not at their end.
        { "signs, zeros and six digits, followed", "i m\n+1 -0 000007 -00012 +32767 -32768\n7 8 9 10 11 12\n",
          { Block(1, 0, 7, -12, 32767, -32768), b7 }, b7, "i", "m" },
        { "32768, followed", "i m\n1 2 3 4 5 6\n7 8 9 32768 1 1\n1 2 3 4 5 6\n", { b1 }, Block(7, 8, 9, 4, 5, 6), "i", "m" },
        { "99999, followed", "i m\n1 2 3 4 5 6\n7 99999 9 1 1 1\n1 2 3 4 5 6\n", { b1 }, Block(7, 2, 3, 4, 5, 6), "i", "m" },
        { "a lone sign, followed", "i m\n1 2 3 4 5 6\n7 8 + 1 1 1\n1 2 3 4 5 6\n", { b1 }, Block(7, 8, 3, 4, 5, 6), "i", "m" },
        { "a NUL byte, followed", Bytes("i m\n1 2 3 4 5 6\n7 8\0 1 1 1 1\n1 2 3 4 5 6\n"), { b1 },
          Block(7, 8, 3, 4, 5, 6), "i", "m" },
        { "lines ending in a lone CR", "i m\r1 2 3 4 5 6\r7 8 9 10 11 12\r", { b1, b7 }, b7, "i", "m" },
        { "a header of one name ending in a lone CR", "i\r1 2 3 4 5 6\r", { b1 }, b1, "i", "old-m" },
        { "an empty first line ending in a lone CR", "\r1 2 3 4 5 6\r", { b1 }, b1, "old-i", "old-m" },
        { "a header's CR LF split by the read chunk", "i m " + std::string(65536 - 5, 'w') + "\r\n1 2 3 4 5 6", { b1 },
          b1, "i", "m" },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // parse appends to Tile2 and leaves Tile and the names as the input set them, so all of
        // these are reset for each case; otherwise one case's leftovers would pass for the next
        // one's result.
        Tile2.clear();
        Tile = before;
        SetNames("old-i", "old-m");
        TextInMemory text(c.text);
        const ReadResult read = parse(text, "case.lvl");
        // A bad number is not a failure: the result stays Ok and the blocks read so far are kept.
        // A caller that must know whether the whole file was read has to look at the warning as
        // well.
        EXPECT_TRUE(read.Ok()) << read.failure;
        EXPECT_EQ(read.file, "case.lvl");
        EXPECT_TRUE(SameList(Tile2, c.blocks)) << Tile2.size() << " blocks";
        EXPECT_TRUE(SameSprite(Tile, c.tile));
        EXPECT_STREQ(tiles, c.image);
        EXPECT_STREQ(mask, c.maskName);
    }
}

// A record that cannot be read keeps the blocks before it and says where
// the reading stopped; the ends the format means (the end of the file
// between records, with or without a last line end) say nothing.
TEST_F(LevelFile, ARecordThatCannotBeReadIsReportedAsAWarning)
{
    const std::string many = [] {
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text += "1 2 3 4 5 6\r\n";
        return text;
    }();
    const struct {
        const char* what;
        std::string text;
        size_t blocks;
        // A text given here only has to occur somewhere in the warning, so most cases quote just
        // the place and the word found. The empty string is compared exactly, since searching for
        // it would succeed in any warning.
        std::string warning;   // "" for none
    } cases[] = {
        { "an empty file", "", 0, "" },
        { "the header alone, no line end", "i m", 0, "" },
        { "no final line end", "i m\r\n1 2 3 4 5 6", 1, "" },
        { "trailing white space", "i m\r\n1 2 3 4 5 6\r\n\r\n  \t\n", 1, "" },
        { "a letter", "i m\r\n1 2 3 4 5 6\r\n7 8 x 1 1 1\r\n1 2 3 4 5 6\r\n", 1,
          "line 3, field 3 (type): found \"x\" where a number from -32768 to 32767 belongs; the blocks before it "
          "were kept and the rest of the file was not read" },
        { "out of range", "i m\n1 2 3 4 5 6\n7 8 9 10 11 40000\n", 1, "line 3, field 6 (height): found \"40000\"" },
        { "a short last record", "i m\r\n1 2 3 4 5 6\r\n7 8 9\r\n", 1,
          "line 3, field 4 (PowerUpType): the file ends inside the record" },
        { "a plain text file", "Dear diary,\ntoday I wrote no level.\n", 0,
          "line 2, field 1 (x): found \"today\"" },
        { "a long word is cut", "i m\n" + std::string(100, 'z') + "\n", 0, "found \"zzzzzzzzzzzzzzzzzzzzzzzz...\"" },
        { "far down, past the read chunk", "i m\r\n" + many + "1 2 3 4 5 six\r\n", 20000,
          "line 20002, field 6 (height): found \"six\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tile2.clear();
        TextInMemory text(c.text);
        const ReadResult read = parse(text, "case.lvl");
        EXPECT_TRUE(read.Ok()) << read.failure;
        EXPECT_EQ(Tile2.size(), c.blocks);
        if (c.warning.empty())
            EXPECT_EQ(read.warning, "");
        else
            EXPECT_NE(read.warning.find(c.warning), std::string::npos) << read.warning;
    }

    // The wrapper gives the warning back and shows nothing, even while a
    // command owns the report: no box opens in the middle of a read.  Shown,
    // it names the file, as a message box, and is no failure.
    ReportOwner = reinterpret_cast<HWND>(1);
    ClearDialogSeam();
    // The header of one space names no images, so the result carries the warning alone and exactly
    // one box is expected below. The last record has five numbers, which puts the stop at field 6.
    const std::string path = WriteFile("bad.lvl", " \r\n1 2 3 4 5 6\r\n1 2 3 4 5\r\n");
    const ReadResult read = LoadLvlFile(path.c_str());
    EXPECT_TRUE(read.Ok());
    // The place is also given as numbers, apart from the text. It is the line of the unfinished
    // record, although the CR LF after it has been passed by the time the end of the file is met.
    EXPECT_EQ(read.line, 3);
    EXPECT_EQ(read.field, 6);
    EXPECT_TRUE(OpenedDialogs().empty());
    ShowReadResult(read);
    // The owner is a global and is cleared before the ASSERT, which leaves the test at once when
    // it fails and would otherwise leave the owner set for later tests.
    ReportOwner = nullptr;
    ASSERT_EQ(OpenedDialogs().size(), 1u);
    EXPECT_EQ(OpenedDialogs()[0].text, "Stopped reading level \"" + path +
                                          "\": line 3, field 6 (height): the file ends inside the record; the "
                                          "blocks before it were kept and the rest of the file was not read");
}

// Most records are read whole from the buffered chunk; one that the
// chunk's edge cuts is read number by number.  Every place of the edge
// within a record gives the same blocks.
TEST_F(LevelFile, ARecordCutByTheChunkEdgeReadsTheSame)
{
    // This has to equal the reader's own chunk size. If the two differ, the cuts below no longer
    // fall on the edge and the test passes without trying anything.
    constexpr int Chunk = 64 * 1024;
    const std::string header = "i m\r\n";
    const std::string record = "-12345 +678 -32768 32767 007 -0\r\n";
    const Sprite expected = Block(-12345, 678, -32768, 32767, 7, 0);
    // The record is 33 bytes long, so cut takes 34 values: at 0 the record starts exactly on the
    // edge, at 33 it ends there, and between them the edge falls inside a number, a gap or the CR
    // LF.
    for (int cut = 0; cut <= int(record.size()); ++cut) {
        SCOPED_TRACE(cut);
        Tile2.clear();
        // Header and padding together fill all but cut bytes of the first chunk, so exactly cut
        // bytes of the first record land in it. The spaces are skipped like any white space before
        // a number.
        const std::string padding(size_t(Chunk) - header.size() - size_t(cut), ' ');
        // The second copy shows that after a cut record the reader goes on from the right byte:
        // one lost or read twice would spoil this record or the count.
        TextInMemory text(header + padding + record + record);
        EXPECT_TRUE(parse(text, "cut.lvl").Ok());
        EXPECT_TRUE(SameList(Tile2, { expected, expected })) << Tile2.size() << " blocks";
    }
}

// A stream that cannot say its size (a pipe) reads the same: the room the
// reader makes for the blocks to come is only an estimate.
TEST_F(LevelFile, ReadsAStreamThatCannotSeek)
{
    std::string text = "i m\r\n";
    std::vector<Sprite> blocks;
    for (int i = 0; i < 10000; ++i) {
        // The block and its line of text are built from the same expressions, so the expected list
        // does not depend on SaveLvlFile.
        blocks.push_back(Block(i % 300, i / 300, 1 + i % 7, i % 2, 32, 32));
        text += std::to_string(i % 300) + " " + std::to_string(i / 300) + " " + std::to_string(1 + i % 7) + " " +
                std::to_string(i % 2) + " 32 32\r\n";
    }
    TextInMemory in(text, false);   // a pipe: it cannot seek
    EXPECT_TRUE(parse(in, "pipe").Ok());
    EXPECT_TRUE(SameList(Tile2, blocks));

    // A record that stops the reading is told without its line, which only
    // reading the text again could count.
    Tile2.clear();
    TextInMemory stopped(text + "7 8 x 1 1 1\r\n", false);
    const ReadResult read = parse(stopped, "pipe");
    EXPECT_TRUE(read.Ok());
    EXPECT_EQ(Tile2.size(), blocks.size());
    // rfind with position 0 can match only at the start, so this is a prefix test. The message
    // names the field but no line.
    EXPECT_EQ(read.warning.rfind("Stopped reading level: field 3 (type) of a record cannot be read;", 0), 0u) << read.warning;
    // Zero stands for a line that is not known; real lines count from 1.
    EXPECT_EQ(read.line, 0);
}

// A file that does not look like a level is read as one all the same, with
// a warning that says why: a tile set, a map or a picture opened by
// mistake, or blocks nobody can see.
TEST_F(LevelFile, WhatDoesNotLookLikeALevelIsReadWithAWarning)
{
    struct Case {
        const char* what;
        std::string text;
        std::size_t blocks;
        std::string unexpected;   // "" for none
    } cases[] = {
        { "a level", "i m\r\n10 20 1 0 32 32\r\n", 1, "" },
        { "a tile set", "i m set 11 624 36 32 32 1\r\n", 0,
          "line 1 holds more than the two image names, so this may not be a level" },
        { "a map", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\">\n", 0,
          "line 1 holds more than the two image names and no block was read although text follows, so this may "
          "not be a level" },
#ifndef _WIN32
        // (Its first word is no UTF-8, which the Windows build cannot take
        // as a file name yet.)
        { "a picture", Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"), 0,
          "no block was read although text follows, so this may not be a level" },
#endif
        { "blocks outside the window", "i m\r\n10 20 1 0 32 32\r\n800 0 1 0 32 32\r\n-32 -32 1 0 32 32\r\n", 3,
          "2 blocks lie wholly outside the window (800 x 600), the first at x 800, y 0" },
        { "blocks touching its edges", "i m\r\n799 0 1 0 32 32\r\n-31 -31 1 0 32 32\r\n", 2, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tile2.clear();
        const ReadResult read = LoadLvlFile(WriteFile("x.lvl", c.text).c_str());
        EXPECT_TRUE(read.Ok()) << read.failure;
        EXPECT_EQ(Tile2.size(), c.blocks);
        EXPECT_EQ(read.unexpected, c.unexpected.empty() ? "" : "Unexpected in level: " + c.unexpected);
    }
}

// A source whose bytes end in a read error after `good` bytes.
class FailingText : public TextSource {
public:
    FailingText(std::string text, std::size_t good) : text(std::move(text)), good(good) {}
    long long Read(char* out, std::size_t size) override
    {
        if (at >= good)
            return -1;
        const std::size_t n = std::min(size, good - at);
        std::memcpy(out, text.data() + at, n);
        at += n;
        return static_cast<long long>(n);
    }

private:
    std::string text;
    std::size_t good, at = 0;
};

// A level that fails after its header named images changes neither the
// images nor their names: the caller puts the old blocks back, and they
// must show as they did.
TEST_F(LevelFile, AFailedReadKeepsTheImagesAndTheirNames)
{
    WriteStrip("new.bmp", 4, 4, { 0x00FF00, 0x0000FF });
    const std::string level = "new.bmp new.bmp\r\n1 2 3 4 5 6\r\n7 8 9 10 11 12\r\n";
    struct Case {
        const char* what;
        std::size_t good;   // bytes read before the error
    } cases[] = {
        { "right after the header", 17 },
        { "after a record", 31 },
        { "inside a record", 36 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bmoBlock.Load(NULL, WriteStrip("old.bmp", 4, 4, { 0xFF0000 }).c_str());
        bmoMask.Destroy();
        SetNames("old.bmp", "old-mask.bmp");
        tilesFrom = Path("old.bmp");
        maskFrom.clear();
        const SurfaceLook block(bmoBlock), blockMask(bmoMask);
        FailingText in(level, c.good);
        const ReadResult read = parse(in, Path("x.lvl").c_str());
        EXPECT_FALSE(read.Ok());
        EXPECT_NE(read.failure.find("read error"), std::string::npos) << read.failure;
        EXPECT_TRUE(SurfaceLook(bmoBlock) == block);
        EXPECT_TRUE(SurfaceLook(bmoMask) == blockMask);
        EXPECT_STREQ(tiles, "old.bmp");
        EXPECT_STREQ(mask, "old-mask.bmp");
        EXPECT_EQ(tilesFrom, Path("old.bmp"));
        EXPECT_EQ(maskFrom, "");
    }
}

TEST_F(LevelFile, EmptyNamesLeaveTheSurfacesAsTheyWere)
{
    // Both surfaces are given images first, because leaving them alone could not be told from
    // clearing them if they were empty to begin with.
    bmoBlock.Load(NULL, WriteStrip("strip.bmp", 4, 4, { 0xFF0000 }).c_str());
    bmoMask.Load(NULL, WriteStrip("mask.bmp", 4, 4, { 0x000000 }).c_str());
    const SurfaceLook block(bmoBlock), blockMask(bmoMask);
    LoadLvlFile(WriteFile("a.lvl", " \r\n1 2 3 4 5 6\r\n").c_str());
    EXPECT_TRUE(SurfaceLook(bmoBlock) == block);
    EXPECT_TRUE(SurfaceLook(bmoMask) == blockMask);
    EXPECT_EQ(Tile2.size(), 1u);
}

TEST_F(LevelFile, TakesANameOf254Characters)
{
    // 254 is the longest name accepted; the rejection test below tries 255 for both the image and
    // the mask.
    const std::string name(254, 'n');
    const ReadResult read = LoadLvlFile(WriteFile("a.lvl", name + " " + name + "\r\n1 2 3 4 5 6\r\n").c_str());
    EXPECT_TRUE(read.Ok()) << read.failure;
    // An image that cannot be loaded is listed in images and does not make the read fail: the
    // names are kept and the block is still read.
    EXPECT_EQ(read.images.size(), 2u) << "neither image is there to load";
    EXPECT_EQ(std::string(tiles), name);
    EXPECT_EQ(std::string(mask), name);
    EXPECT_EQ(Tile2.size(), 1u);
}

//
// Files that are rejected as a whole
//

TEST_F(LevelFile, RejectsAFileItCannotTakeAndChangesNothing)
{
    std::filesystem::create_directory(Path("folder.lvl"));
    struct Case {
        const char* what;
        std::string path;
        // The beginning of this text also picks the expected wording: a reason that starts with
        // "line" comes from the contents of a file that was opened, any other from the attempt to
        // open it.
        std::string reason;   // after "Cannot read level" or "Cannot open level" and the quoted name
    } cases[] = {
        { "image name of 255 characters", WriteFile("a.lvl", std::string(255, 'n') + " m\r\n1 2 3 4 5 6\r\n"),
          "line 1: field 1 (image) is longer than 254 characters" },
        { "mask name of 255 characters", WriteFile("b.lvl", "i " + std::string(255, 'n') + "\r\n1 2 3 4 5 6\r\n"),
          "line 1: field 2 (mask) is longer than 254 characters" },
        { "name of 10,000 characters", WriteFile("c.lvl", std::string(10000, 'n') + "\r\n1 2 3 4 5 6\r\n"),
          "line 1: field 1 (image) is longer than 254 characters" },
        { "NUL byte in a name", WriteFile("d.lvl", Bytes("i\0x m\r\n1 2 3 4 5 6\r\n")),
          "line 1: field 1 (image) holds a NUL byte" },
        { "missing file", Path("missing.lvl"), SystemWords(ERROR_FILE_NOT_FOUND, "No such file or directory") },
        // Windows answers a folder opened as a file with "access denied".
        { "a folder", Path("folder.lvl"), SystemWords(ERROR_ACCESS_DENIED, "Is a directory") },
        // Refused at once: reading a FIFO without a writer would wait for ever.
        { "a character device", CharDevice, "not a regular file" },
#ifndef _WIN32
        { "a FIFO", Fifo("fifo.lvl"), "not a regular file" },
        { "a socket", Socket("socket.lvl"), "not a regular file" },
#endif
    };

    // The editor is filled with recognisable values before the rejected loads, so that a cleared
    // list, an overwritten name or a replaced image would differ from the snapshot.
    Tile2 = { Block(9, 9, 9, 9, 9, 9) };
    Tile = Block(91, 92, 93, 94, 95, 96);
    SetNames("old-i", "old-m");
    bmoBlock.Load(NULL, WriteStrip("strip.bmp", 4, 4, { 0xFF0000 }).c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool opened = c.reason.rfind("line", 0) == 0;
        const std::string what = opened ? "Cannot read level" : "Cannot open level";
        // Failure gives the text with the quoted path in it, while the failure member checked
        // further down holds the same words without the path, which is set in before the first
        // colon when the text is shown.
        EXPECT_EQ(Failure(LoadLvlFile, c.path), what + " \"" + c.path + "\": " + c.reason);

        // The caller is told the same.
        const Snapshot before;
        const ReadResult result = LoadLvlFile(c.path.c_str());
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.file, c.path);
        EXPECT_EQ(result.failure, what + ": " + c.reason);
        EXPECT_EQ(Snapshot().DifferenceFrom(before), "");
    }
}

//
// Saving safely
//

TEST_F(LevelFile, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
    // A plain file used as a folder in "plain/x.lvl" gives a different system error from a folder
    // that is missing, so both reasons are tried.
    WriteFile("plain", "not a folder");
    std::filesystem::create_directory(Path("folder.lvl"));
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        { "folder does not exist", Path("no/such/x.lvl"), "No such file or directory" },
        { "parent is a file", Path("plain/x.lvl"), "Not a directory" },
        { "target is a folder", Path("folder.lvl"), "Is a directory" },
#ifndef _WIN32
        { "target is a FIFO", Fifo("fifo.lvl"), "not a regular file" },
#endif
    };

    SetNames("i", "m");
    Tile2 = { Block(1, 2, 3, 4, 5, 6) };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Failure(SaveLvlFile, c.path), "Cannot save level \"" + c.path + "\": " + c.reason);
    }
    // The things that stood in the way must survive the refused saves: the file keeps its text and
    // the folder is still a folder.
    EXPECT_EQ(ReadFile(Path("plain")), "not a folder");
    EXPECT_TRUE(std::filesystem::is_directory(Path("folder.lvl")));
    EXPECT_TRUE(std::filesystem::is_fifo(Path("fifo.lvl")));
    EXPECT_TRUE(Temporaries(dir).empty());
}

// A write that fails part way (the file-size limit stands in for a full
// disk) leaves the earlier level intact.
TEST_F(LevelFile, AWriteErrorKeepsTheOldFile)
{
    const std::string path = WriteFile("old.lvl", "i m\r\n1 2 3 4 5 6\r\n");
    SetNames("i", "m");
    // Each block takes 19 bytes as text, so the level needs 95005 bytes and runs far past the
    // limit of 4096 set below.
    Tile2.assign(5000, Block(100, 100, 1, 0, 32, 32));

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered. A process without privileges cannot raise a hard limit
    // again, so lowering that one would make the restore fail.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
    // the write fails with EFBIG instead, which is the error the save has to handle and report.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ReadResult result = SaveLvlFile(path.c_str());
    // The limit holds for every file the process writes, so it is lifted straight after the save,
    // before the checks can produce output of their own.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(Problems(result), "Cannot save level \"" + path + "\": File too large\n");
    EXPECT_EQ(ReadFile(path), "i m\r\n1 2 3 4 5 6\r\n");
    EXPECT_TRUE(Temporaries(dir).empty());
}

TEST_F(LevelFile, AFolderThatCannotBeWrittenKeepsTheOldFile)
{
    const std::string path = WriteFile("old.lvl", "i m\r\n");
    // Without write permission on the folder no file can be created or renamed in it. Permission
    // bits do not hold back root, which is why the save runs through AsAnOrdinaryUser.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    AsAnOrdinaryUser([&] {
        EXPECT_EQ(Problems(SaveLvlFile(path.c_str())), "Cannot save level \"" + path + "\": Permission denied\n");
    });
    // Write permission has to come back, because files cannot be deleted from a folder that lacks
    // it.
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(ReadFile(path), "i m\r\n");
}

TEST_F(LevelFile, KeepsPermissionsAndSymbolicLinks)
{
    SetNames("i", "m");
    const std::string old = WriteFile("old.lvl", "x");
    // 0640 differs from the 0644 a new file gets under the umask used below, so a save that simply
    // created a fresh file would not pass for one that kept the old mode.
    ASSERT_EQ(chmod(old.c_str(), 0640), 0);
    EXPECT_EQ(Problems(SaveLvlFile(old.c_str())), "");

    // The umask is fixed so the result does not depend on the environment: 0666 without the bits
    // of 022 gives the 0644 expected for a new file.
    const mode_t previous = umask(022);
    EXPECT_EQ(Problems(SaveLvlFile(Path("new.lvl").c_str())), "");
    umask(previous);

    const std::string real = WriteFile("real.lvl", "x");
    ASSERT_EQ(symlink(real.c_str(), Path("link.lvl").c_str()), 0);
    EXPECT_EQ(Problems(SaveLvlFile(Path("link.lvl").c_str())), "");

    struct stat info;
    ASSERT_EQ(stat(old.c_str(), &info), 0);
    // The mask 07777 removes the file type from st_mode and keeps the permission bits along with
    // setuid, setgid and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(Path("new.lvl").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.lvl")));
    // The text arrived in the file behind the link, and it is the header alone because no blocks
    // were added in this test.
    EXPECT_EQ(ReadFile(real), "i m\r\n");
}

// A file its owner may not write, in a folder that may be written, is not
// replaced: the save is refused as "echo x > file" would be.
TEST_F(LevelFile, AReadOnlyLevelIsNotReplaced)
{
    const std::string old = "i m\r\n1 2 3 4 5 6\r\n";
    const std::string path = WriteFile("read-only.lvl", old);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Replacing a file by renaming another over it needs write permission on the folder only, not
    // on the file. With the folder open to all, the refusal has to come from a check of the
    // level's own permissions.
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    SetNames("new", "new");
    Tile2.assign(3, Block(7, 7, 7, 7, 7, 7));
    AsAnOrdinaryUser([&] {
        EXPECT_EQ(Problems(SaveLvlFile(path.c_str())), "Cannot save level \"" + path + "\": Permission denied\n");
    });
    chmod(dir.c_str(), 0700);
    EXPECT_EQ(ReadFile(path), old);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_TRUE(Temporaries(dir).empty());
}

// A save through a symbolic link writes the file the link names, even one
// that does not exist yet, as the shell's ">" does; the link stays a link.
// Links that go round in a loop are refused.
TEST_F(LevelFile, ASaveFollowsSymbolicLinksAndNeverReplacesThem)
{
    std::filesystem::create_directory(Path("sub"));
    ASSERT_EQ(symlink("new.lvl", Path("dangling.lvl").c_str()), 0);
    ASSERT_EQ(symlink("sub/middle.lvl", Path("chain.lvl").c_str()), 0);
    // A relative target counts from the folder that holds the link. Read from sub, "../end.lvl" is
    // end.lvl in the test folder; read from the test folder itself it would land one level too
    // high.
    ASSERT_EQ(symlink("../end.lvl", Path("sub/middle.lvl").c_str()), 0);
    ASSERT_EQ(symlink("loop-b.lvl", Path("loop-a.lvl").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.lvl", Path("loop-b.lvl").c_str()), 0);
    ASSERT_EQ(symlink("self.lvl", Path("self.lvl").c_str()), 0);
    SetNames("i", "m");
    Tile2 = { Block(1, 2, 3, 4, 5, 6) };
    const std::string level = "i m\r\n1 2 3 4 5 6\r\n";

    struct Written {
        const char* what;
        const char* link;
        const char* file;
    } written[] = {
        { "a link to a file not there yet", "dangling.lvl", "new.lvl" },
        { "links in a chain, each read from its own folder", "chain.lvl", "end.lvl" },
    };
    for (const Written& c : written) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Problems(SaveLvlFile(Path(c.link).c_str())), "");
        EXPECT_TRUE(std::filesystem::is_symlink(Path(c.link)));
        EXPECT_EQ(ReadFile(Path(c.file)), level);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Path("sub/middle.lvl")));

    for (const char* loop : { "loop-a.lvl", "self.lvl" }) {
        SCOPED_TRACE(loop);
        // The loops must end in an error and not in endless following. Both the pair that point at
        // each other and the link to itself give the system's ELOOP text.
        EXPECT_EQ(Failure(SaveLvlFile, Path(loop)),
                  "Cannot save level \"" + Path(loop) + "\": Too many levels of symbolic links");
        EXPECT_TRUE(std::filesystem::is_symlink(Path(loop)));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Path("loop-b.lvl")));
    EXPECT_TRUE(Temporaries(dir).empty());
    // sub is searched too, because the chain passes through it and a temporary could have been
    // left beside the middle link.
    EXPECT_TRUE(Temporaries(Path("sub")).empty());
}

//
// The failure message
//

TEST_F(LevelFile, AFailureNamesTheFileAndTheReasonAndShowsABoxWhenOwned)
{
    // The quoted name goes in before the first colon, or at the end when the text has none, as the
    // next check shows.
    EXPECT_EQ(ReportText("x.lvl", "Cannot open level: No such file or directory"),
              "Cannot open level \"x.lvl\": No such file or directory");
    EXPECT_EQ(ReportText("x.lvl", "Not a level"), "Not a level \"x.lvl\"");

    // Without an owner a failure goes to stderr alone.
    ClearDialogSeam();
    ShowReadResult(ReadFailed("x.lvl", "Cannot open level: No such file or directory"));
    EXPECT_TRUE(OpenedDialogs().empty());

    // The answer is queued before the failure is shown, so the message box has a reply waiting and
    // needs no user.
    QueueMessageBoxAnswer(IDOK);
    ReportOwner = reinterpret_cast<HWND>(uintptr_t(0x10));
    ShowReadResult(ReadFailed("x.lvl", "Cannot save level: Disk full"));
    ReportOwner = nullptr;
    ASSERT_EQ(OpenedDialogs().size(), 1u);
    // The record is copied because ClearDialogSeam empties the list, and a reference into it would
    // not outlive that call.
    const DialogRecord box = OpenedDialogs()[0];
    ClearDialogSeam();
    EXPECT_EQ(box.kind, "message");
    EXPECT_EQ(box.text, "Cannot save level \"x.lvl\": Disk full");
    EXPECT_EQ(box.caption, "Map/Level Editor");
    EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
}

// At start-up every text of a result waits, in the order met (the images,
// then the file's own failure or warning), until the first frame shows them
// together in one box.
TEST_F(LevelFile, HeldTextsWaitForTheFirstFrameAndShowInOneBox)
{
    // The result is put together by hand with both an image problem and a warning, so that the
    // order of the two texts can be checked without any files.
    ReadResult read = ReadOk("y.lvl");
    read.images.push_back(ImageProblem("a.bmp", "no such file"));
    read.warning = "Stopped reading level: line 2, field 1 (x): the file ends inside the record";
    const std::vector<std::string> held = { "Cannot load image \"a.bmp\": no such file",
                                            "Stopped reading level \"y.lvl\": line 2, field 1 (x): the file ends "
                                            "inside the record" };
    ClearDialogSeam();
    HoldReports = true;
    // An owner is set as well, to show that HoldReports takes precedence: with an owner alone
    // these texts would have opened boxes at once.
    ReportOwner = reinterpret_cast<HWND>(uintptr_t(0x10));
    ShowReadResult(read);
    ReportOwner = nullptr;
    HoldReports = false;
    EXPECT_TRUE(OpenedDialogs().empty());
    EXPECT_EQ(HeldReports, held);

    QueueMessageBoxAnswer(IDOK);
    // The owner is passed in here, since ReportOwner is already null again. The held texts are
    // joined by a line feed into one box, so a single queued answer is enough.
    ShowHeldReports(reinterpret_cast<HWND>(uintptr_t(0x10)));
    ASSERT_EQ(OpenedDialogs().size(), 1u);
    EXPECT_EQ(OpenedDialogs()[0].text, held[0] + "\n" + held[1]);
    EXPECT_EQ(OpenedDialogs()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(HeldReports.empty());
    ClearDialogSeam();
    // The first call emptied the list, so showing again must open nothing. No answer is queued for
    // this call.
    ShowHeldReports(reinterpret_cast<HWND>(uintptr_t(0x10)));
    EXPECT_TRUE(OpenedDialogs().empty()) << "nothing held, no box";
}

}  // namespace
