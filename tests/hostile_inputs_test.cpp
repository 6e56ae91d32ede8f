// Hostile files: what each reader does with a file made to hurt it.  Every
// row ends in a clean rejection or a defined partial read, within a bounded
// amount of memory.  A file the user chose (level, tile set, animation) that
// is rejected is reported and changes nothing; an image that cannot be
// decoded is reported too, and leaves its surface empty.
//
// Rows of the same kind kept elsewhere:
//   level_test.cpp     a header name of 255 and of 10,000 characters, a NUL
//                      byte in a name and in the records, a number of 500
//                      digits (the records before it are kept), a folder,
//                      a FIFO, a character device, a socket
//   tileset_test.cpp   a name of 255 characters, a NUL byte in a name, a
//                      number of 500 digits, a folder, a FIFO, a device
//   animation_test.cpp a name of 255 characters, a folder, a FIFO, a device
//   window_test.cpp    a FIFO given to the renderer and on the editor's
//                      command line, names that are not UTF-8
//   commands_test.cpp  a FIFO and a name that is not UTF-8 in the dialogs
//   gdi_test.cpp       bitmaps claiming 100,000 x 100,000 pixels, cut inside
//                      their headers, pixels or run-length data, with a
//                      run-length stream that never ends, and a folder,
//                      each with its reason; icons and cursors cut short or
//                      claiming a huge image; a cursor hot spot past the
//                      right edge
#include "files/Animation.h"
#include "files/File_Manager.h"
#include "files_fixture.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define LE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LE_ADDRESS_SANITIZER 1
#endif
#endif

using namespace filetest;

namespace {

//
// Memory, as the kernel counts it for this process
//

// Resident and peak resident size in KiB from /proc/self/status; -1 when
// the system does not say.
struct Memory {
    long long size = -1, resident = -1, peak = -1;
};

Memory ReadMemory()
{
    Memory m;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        const std::string::size_type colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        long long* field = key == "VmSize" ? &m.size : key == "VmRSS" ? &m.resident : key == "VmHWM" ? &m.peak : nullptr;
        if (field)
            *field = std::atoll(line.c_str() + colon + 1);
    }
    return m;
}

// Starts the peak count again from what is resident now.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

//
// Bitmaps made to be wrong
//

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A bitmap with its pixel data replaced by `data`, sizes fixed to match.
std::vector<uint8_t> WithPixelData(std::vector<uint8_t> bmp, const std::vector<uint8_t>& data)
{
    bmp.resize(Get32(bmp, 10));
    bmp.insert(bmp.end(), data.begin(), data.end());
    bmpw::Set32(bmp, 2, uint32_t(bmp.size()));
    bmpw::Set32(bmp, 34, uint32_t(data.size()));
    return bmp;
}

// A bitmap of `bits` per pixel, 4 x 1, whose palette holds red and green
// (red alone at 1 bit) and whose one row of pixel data is `packedRow`.
std::vector<uint8_t> PaletteBitmap(int bits, const std::vector<uint8_t>& packedRow)
{
    const std::vector<uint32_t> px =
        bits == 1 ? std::vector<uint32_t>(4, 0xFF0000) : std::vector<uint32_t>{ 0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00 };
    std::vector<uint8_t> row = packedRow;
    row.resize(4, 0);
    return WithPixelData(bmpw::EncodeBmp(4, 1, px, bits), row);
}

// A run-length bitmap, 4 x 2 at 8 (RLE8) or 4 (RLE4) bits, red and green,
// with the stream `data`.
std::vector<uint8_t> RunLengthBitmap(int bits, const std::vector<uint8_t>& data)
{
    const std::vector<uint32_t> px = { 0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00 };
    return WithPixelData(bmpw::EncodeBmp(4, 2, px, bits, { false, true }), data);
}

// Makes the file `size` bytes long without writing them: the rest is a hole
// that takes no disk, and reads as zeros (end-of-line codes to a run-length
// stream).
bool Extend(const std::string& path, long long size)
{
    const int fd = open(path.c_str(), O_WRONLY);
    const bool done = fd >= 0 && ftruncate(fd, off_t(size)) == 0;
    if (fd >= 0)
        close(fd);
    return done;
}

//
// The table
//

enum class Reader { Level, TileSet, Animation };

ReadResult Read(Reader reader, const std::string& path)
{
    switch (reader) {
    case Reader::Level: return LoadLvlFile(path.c_str());
    case Reader::TileSet: return LoadTileFile(path.c_str());
    case Reader::Animation: return LoadAnim(path.c_str());
    }
    return ReadFailed(path.c_str(), "no such reader");
}

// The list a reader appends to, and the surface its first name fills.
const std::vector<Sprite>& ListOf(Reader reader)
{
    return reader == Reader::Level ? Tile2 : reader == Reader::TileSet ? TilePick2 : Animation2;
}
const BitMapObject& SurfaceOf(Reader reader)
{
    return reader == Reader::Animation ? bmoAnim : bmoBlock;
}

constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Black = 0x000000;

struct Row {
    std::string what;
    Reader reader;
    std::string path;             // the file handed to the reader
    const char* reason;           // what is reported after the quoted name; null: nothing is
    std::size_t entries;          // a file read: the entries appended to the reader's list
    int width, height;            // a file read: the surface of its first name afterwards
    std::vector<uint32_t> top;    // the surface's top row afterwards, 0xRRGGBB (empty: not checked)
    std::string kept;             // `tiles` afterwards, byte for byte (empty: not checked)
};

class HostileInputs : public FilesTest {
protected:
    // A level of one block drawn from the image `name` holding `bmp`.
    std::string LevelNaming(const std::string& name, const std::vector<uint8_t>& bmp) const
    {
        bmpw::WriteBytes(Path(name), bmp);
        return WriteFile(name + ".lvl", Path(name) + " " + Path(name) + "\r\n1 2 3 4 5 6\r\n");
    }

    // A level of `records` blocks under a header of no names.
    std::string BigLevel(int records) const
    {
        std::ofstream out(Path("big.lvl"), std::ios::binary);
        out << " \r\n";
        for (int i = 0; i < records; ++i)
            out << i % 1000 << ' ' << i / 1000 << ' ' << i % 40 + 1 << ' ' << i % 3 << " 32 32\r\n";
        return Path("big.lvl");
    }
};

TEST_F(HostileInputs, EachEndsInARejectionOrADefinedRead)
{
    // Image strips whose names are not UTF-8: a Latin-1 "e acute" and a
    // byte that never begins a character.  A name is bytes to the readers.
    const std::string latin1 = Path("caf\xe9.bmp"), stray = Path("\xff\xfe");
    bmpw::WriteBytes(latin1, bmpw::EncodeBmp(3, 1, { Red, Green, Red }, 24));
    bmpw::WriteBytes(stray, bmpw::EncodeBmp(2, 1, { Green, Green }, 24));
    const std::string numbers = " 16 8 1 0 40";
    const std::string longName(10000, 'n');
    const std::string animNames = latin1 + " " + latin1 + " object";

    std::vector<uint8_t> huge = bmpw::EncodeBmp(4, 1, { Red, Red, Red, Red }, 24);
    bmpw::Set32(huge, 18, 100000);
    bmpw::Set32(huge, 22, 100000);
    std::vector<uint8_t> rle8 = RunLengthBitmap(8, { 4, 0, 0, 0, 4, 1, 0, 1 });
    std::vector<uint8_t> rle4 = RunLengthBitmap(4, { 4, 0x00, 0, 0, 4, 0x11, 0, 1 });
    // An 8 x 8 run-length picture at the front of 3 GiB: it reads what the
    // picture can use, not the file.
    std::vector<uint32_t> stripes(64, Green);
    for (int x = 0; x < 8; x += 2)
        stripes[size_t(x)] = Red;
    const std::string sparse = LevelNaming("sparse.bmp", bmpw::EncodeBmp(8, 8, stripes, 8, { false, true }));
    ASSERT_TRUE(Extend(Path("sparse.bmp"), 3ll << 30)) << std::strerror(errno);

    const Row rows[] = {
        // Text files the user chose.
        { "level: names that are not UTF-8", Reader::Level,
          WriteFile("a.lvl", latin1 + " " + stray + "\r\n1 2 3 4 5 6\r\n"), nullptr, 1, 3, 1, { Red, Green, Red }, latin1 },
        { "tile set: a name of 10,000 characters", Reader::TileSet,
          WriteFile("a.til", longName + " m o 0 20 40 32 32 1"), "line 1: field 1 (image) is longer than 254 characters", 0, 0, 0, {}, "" },
        { "tile set: names that are not UTF-8", Reader::TileSet,
          WriteFile("b.til", latin1 + " " + stray + " \x80\xbf 0 20 40 32 32 1"), nullptr, 1, 3, 1, { Red, Green, Red }, latin1 },
        { "animation: a name of 10,000 characters", Reader::Animation,
          WriteFile("a.anm", longName + " m o" + numbers), "line 1: field 1 (image) is longer than 254 characters", 0, 0, 0, {}, "" },
        { "animation: a number of 500 digits", Reader::Animation,
          WriteFile("b.anm", animNames + " " + std::string(500, '9') + " 8 1 0 40"), "line 1: field 4 (width) is outside the 32-bit range",
          0, 0, 0, {}, "" },
        { "animation: a NUL byte in a name", Reader::Animation,
          WriteFile("c.anm", latin1 + " " + latin1 + Bytes(" obj\0ect") + numbers), "line 1: field 3 (name) holds a NUL byte",
          0, 0, 0, {}, "" },
        { "animation: names that are not UTF-8", Reader::Animation,
          WriteFile("d.anm", latin1 + " " + stray + " \xc3\x28" + numbers), nullptr, 1, 3, 1, { Red, Green, Red }, "" },

        // Images those files name: the file still reads; the surface holds
        // what could be decoded, or nothing, and an image that gave nothing
        // is reported.
        { "a bitmap claiming 100,000 x 100,000 pixels", Reader::Level, LevelNaming("huge.bmp", huge), nullptr, 1, 0, 0, {}, "" },
        { "8 bits, a palette of 2 and index 200: black", Reader::Level,
          LevelNaming("index8.bmp", PaletteBitmap(8, { 0, 1, 200, 1 })), nullptr, 1, 4, 1, { Red, Green, Black, Green }, "" },
        { "4 bits, a palette of 2 and index 15: black", Reader::Level,
          LevelNaming("index4.bmp", PaletteBitmap(4, { 0x01, 0xF1 })), nullptr, 1, 4, 1, { Red, Green, Black, Green }, "" },
        { "1 bit, a palette of 1 and index 1: black", Reader::Level,
          LevelNaming("index1.bmp", PaletteBitmap(1, { 0x50 })), nullptr, 1, 4, 1, { Red, Black, Red, Black }, "" },
        { "run-length 8 cut before its end", Reader::Level,
          LevelNaming("cut8.bmp", std::vector<uint8_t>(rle8.begin(), rle8.end() - 4)), nullptr, 1, 0, 0, {}, "" },
        { "run-length 4 cut before its end", Reader::Level,
          LevelNaming("cut4.bmp", std::vector<uint8_t>(rle4.begin(), rle4.end() - 4)), nullptr, 1, 0, 0, {}, "" },
        { "run-length 8 with a run past the row's end", Reader::Level,
          LevelNaming("wide8.bmp", RunLengthBitmap(8, { 9, 1, 0, 0, 4, 0, 0, 1 })), nullptr, 1, 4, 2, { Red, Red, Red, Red }, "" },
        { "run-length 8 moving past the last row", Reader::Level,
          LevelNaming("delta8.bmp", RunLengthBitmap(8, { 4, 1, 0, 2, 200, 200, 4, 1, 0, 1 })), nullptr, 1, 4, 2, {}, "" },
        { "run-length 8 x 8 in a sparse file of 3 GiB", Reader::Level, sparse, nullptr, 1, 8, 8,
          { Red, Green, Red, Green, Red, Green, Red, Green }, "" },
    };

    const bool measured = ResetPeak() && ReadMemory().peak >= 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Tile2.clear();
        TilePick2.clear();
        Animation2.clear();
        const Snapshot before;
        const Memory start = ReadMemory();
        if (measured)
            ResetPeak();

        const ReadResult read = Read(row.reader, row.path);

        if (row.reason) {
            EXPECT_EQ(ReportText(read.file, read.failure),
                      std::string("Cannot read ") + (row.reader == Reader::TileSet ? "tile set" : "animation") +
                          " \"" + row.path + "\": " + row.reason);
            EXPECT_TRUE(read.images.empty());
            EXPECT_EQ(Snapshot().DifferenceFrom(before), "");
        } else {
            EXPECT_TRUE(read.Ok()) << read.failure;
            const bool imageFailed = row.width == 0;
            EXPECT_EQ(!read.images.empty(), imageFailed) << Problems(read);
            if (imageFailed) {
                const FileProblem& image = read.images.back();
                EXPECT_EQ(ReportText(image.file, image.reason).rfind("Cannot load image \"" + Path(""), 0), 0u)
                    << Problems(read);
            }
            EXPECT_EQ(ListOf(row.reader).size(), row.entries);
            const BitMapObject& surface = SurfaceOf(row.reader);
            EXPECT_EQ(surface.GetWidth(), row.width);
            EXPECT_EQ(surface.GetHeight(), row.height);
            for (std::size_t x = 0; x < row.top.size(); ++x) {
                const uint32_t c = row.top[x];
                EXPECT_EQ(GetPixel(surface, int(x), 0), RGB(BYTE(c >> 16), BYTE(c >> 8), BYTE(c))) << "x " << x;
            }
            if (!row.kept.empty()) {
                EXPECT_EQ(std::string(tiles), row.kept);
            }
        }
        if (measured) {
            EXPECT_LT(ReadMemory().peak - start.resident, 64 * 1024) << "KiB more at the peak";
        }
    }
}

// The format has no limit on the number of records, and none is set: all
// of them are read.  The memory it takes is the list itself, with room for
// the list's growth.  (Its speed is measured in bench/levelio_bench.cpp.)
TEST_F(HostileInputs, ALevelOfAMillionRecordsReadsCompletely)
{
    constexpr int Records = 1000000;
    const std::string path = BigLevel(Records);
    ResetPeak();
    const Memory before = ReadMemory();
    const ReadResult read = LoadLvlFile(path.c_str());
    const Memory after = ReadMemory();

    // Blocks past the window are only said to be there.
    EXPECT_TRUE(read.Ok() && read.warning.empty() && read.images.empty()) << Problems(read);
    EXPECT_NE(read.unexpected.find("blocks lie wholly outside the window"), std::string::npos) << read.unexpected;
    ASSERT_EQ(Tile2.size(), std::size_t(Records));
    int wrong = 0;
    for (int i = 0; i < Records; ++i)
        wrong += !SameSprite(Tile2[size_t(i)], Block(i % 1000, i / 1000, i % 40 + 1, i % 3, 32, 32));
    EXPECT_EQ(wrong, 0) << "records read wrongly";

    const long long listKiB = Records * static_cast<long long>(sizeof(Sprite)) / 1024;
    if (before.resident >= 0 && after.peak >= 0) {
        std::printf("[ memory   ] a level of %d records: resident %lld KiB before, %lld KiB after, peak %lld KiB "
                    "(the list is %lld KiB)\n",
                    Records, before.resident, after.resident, after.peak, listKiB);
        RecordProperty("resident_before_kib", std::to_string(before.resident));
        RecordProperty("resident_after_kib", std::to_string(after.resident));
        RecordProperty("peak_kib", std::to_string(after.peak));
        EXPECT_LT(after.peak - before.resident, 3 * listKiB + 64 * 1024) << "KiB more at the peak";
    }
    std::vector<Sprite>().swap(Tile2);   // give the memory back, not just the blocks
}

// A level larger than the memory left stops where the memory ran out:
// reported, with the blocks read so far kept.  The child process that reads
// it has its address space capped just above what it already uses.  Its
// header names no image, so nothing of Qt is touched after the fork.
TEST_F(HostileInputs, ALevelLargerThanTheMemoryLeftStopsAndIsReported)
{
#ifdef LE_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation instead";
#else
    constexpr int Records = 1000000;
    const std::string path = BigLevel(Records);
    const pid_t child = fork();
    ASSERT_NE(child, -1) << std::strerror(errno);
    if (child == 0) {
        const long long room = 96ll * 1024 * 1024;
        struct rlimit cap;
        cap.rlim_cur = cap.rlim_max = rlim_t(ReadMemory().size * 1024 + room);
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(10);
        std::vector<Sprite>().swap(Tile2);   // no room left from an earlier test
        const ReadResult read = LoadLvlFile(path.c_str());
        if (Tile2.empty())
            _exit(11);
        if (Tile2.size() == std::size_t(Records))
            _exit(12);
        if (read.Ok())
            _exit(13);
        if (ReportText(read.file, read.failure) !=
            "Cannot read level \"" + path + "\": out of memory after " + std::to_string(Tile2.size()) + " blocks")
            _exit(14);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reader died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no cap; 11: nothing kept; 12: all read; 13: not reported; 14: wrong text";
#endif
}

// A cursor's hot spot lies on its image, however far outside the file puts it.
TEST_F(HostileInputs, ACursorHotSpotOutsideTheImageIsClampedOntoIt)
{
    struct Case {
        int xHot, yHot, x, y;
    } cases[] = {
        { 65535, 65535, 15, 15 },
        { 16, 16, 15, 15 },
        { 0, 40000, 0, 15 },
    };
    for (const Case& c : cases) {
        bmpw::IconImage image;
        image.w = image.h = 16;
        image.xHot = c.xHot;
        image.yHot = c.yHot;
        image.argb.assign(16 * 16, 0xFF808080);
        const std::string path = Path("far.cur");
        bmpw::WriteBytes(path, bmpw::EncodeIcon({ image }, true));
        std::string why;
        HCURSOR cursor = static_cast<HCURSOR>(LoadImageFromFileA(path.c_str(), IMAGE_CURSOR, 0, 0, &why));
        ASSERT_NE(cursor, nullptr) << why;
        IconShape info = {};
        GetIconShape(cursor, &info);
        EXPECT_EQ(info.xHotspot, c.x) << c.xHot;
        EXPECT_EQ(info.yHotspot, c.y) << c.yHot;
        DestroyCursor(cursor);
    }
}

}  // namespace
