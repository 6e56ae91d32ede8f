// files_fixture.h -- what the level, tile-set and animation tests share: a
// snapshot of every variable the readers may touch, a fixture that starts
// each test from the start values and puts the editor back afterwards, a
// scratch folder, and image strips made in code.
#pragma once

#include "model/Main.h"
#include "platform/testing.h"
#include "support/bmp_writer.h"
#include "support/sprites.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace filetest {

// Every field of two records, carried ones included.
inline bool SameSprite(const Sprite& a, const Sprite& b)
{
    return a.x == b.x && a.y == b.y && a.xv == b.xv && a.yv == b.yv && a.width == b.width &&
           a.height == b.height && a.colwidth == b.colwidth && a.colheight == b.colheight &&
           a.col_x_offset == b.col_x_offset && a.col_y_offset == b.col_y_offset &&
           std::memcmp(a.color, b.color, sizeof a.color) == 0 && a.type == b.type && a.alive == b.alive &&
           a.PowerUpType == b.PowerUpType && a.timer == b.timer && a.p.x == b.p.x && a.p.y == b.p.y;
}

inline bool SameList(const std::vector<Sprite>& a, const std::vector<Sprite>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameSprite(a[i], b[i]))
            return false;
    return true;
}

// A string literal with its NUL bytes kept.
template <size_t N>
std::string Bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

// A record with the six fields a level file holds, in the file's order.
inline Sprite Block(int x, int y, int type, int powerUp, int width, int height)
{
    return MakeSprite(x, y, width, height, type, powerUp);
}

// Sets the tile-set names a saved level's header holds.
inline void SetNames(const std::string& image, const std::string& maskName)
{
    std::memset(tiles, 0, sizeof tiles);
    std::memset(mask, 0, sizeof mask);
    std::memcpy(tiles, image.data(), image.size());
    std::memcpy(mask, maskName.data(), maskName.size());
}

// The temporary files a level save left in a folder.
inline std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".leveledit-save-", 0) == 0)
            found.push_back(entry.path().string());
    return found;
}

// A surface as far as a test can tell it apart: its context and its size.
struct SurfaceLook {
    HDC dc;
    int width, height;
    explicit SurfaceLook(const BitMapObject& s) : dc(s), width(s.GetWidth()), height(s.GetHeight()) {}
    bool operator==(const SurfaceLook& o) const { return dc == o.dc && width == o.width && height == o.height; }
};

// Every variable a file reader or the preview may change.
struct Snapshot {
    std::vector<Sprite> tile2 = Tile2, tilePick2 = TilePick2, animation2 = Animation2;
    Sprite tile = Tile, tilePick = TilePick, animation = Animation;
    std::string tilesName = std::string(tiles, strnlen(tiles, sizeof tiles));
    std::string maskName = std::string(mask, strnlen(mask, sizeof mask));
    std::string objName = std::string(obj, strnlen(obj, sizeof obj));
    int centerX = ObjectCenterX, centerY = ObjectCenterY, width = ObjectWidth, height = ObjectHeight;
    int loopAt = loop;
    bool backwards = repeat, playing = PlayAnim;
    SurfaceLook block{ bmoBlock }, blockMask{ bmoMask }, anim{ bmoAnim }, animMask{ bmoAnimMask };

    // The first difference from `o`, or "" when there is none.
    std::string DifferenceFrom(const Snapshot& o) const
    {
        if (!SameList(tile2, o.tile2)) return "Tile2";
        if (!SameList(tilePick2, o.tilePick2)) return "TilePick2";
        if (!SameList(animation2, o.animation2)) return "Animation2";
        if (!SameSprite(tile, o.tile)) return "Tile";
        if (!SameSprite(tilePick, o.tilePick)) return "TilePick";
        if (!SameSprite(animation, o.animation)) return "Animation";
        if (tilesName != o.tilesName) return "tiles";
        if (maskName != o.maskName) return "mask";
        if (objName != o.objName) return "obj";
        if (centerX != o.centerX || centerY != o.centerY) return "ObjectCenterX/Y";
        if (width != o.width || height != o.height) return "ObjectWidth/Height";
        if (loopAt != o.loopAt || backwards != o.backwards || playing != o.playing) return "loop/repeat/PlayAnim";
        if (!(block == o.block) || !(blockMask == o.blockMask)) return "bmoBlock/bmoMask";
        if (!(anim == o.anim) || !(animMask == o.animMask)) return "bmoAnim/bmoAnimMask";
        return "";
    }

    void Restore() const
    {
        Tile2 = tile2;
        TilePick2 = tilePick2;
        Animation2 = animation2;
        Tile = tile;
        TilePick = tilePick;
        Animation = animation;
        std::memset(tiles, 0, sizeof tiles);
        std::memset(mask, 0, sizeof mask);
        std::memset(obj, 0, sizeof obj);
        std::memcpy(tiles, tilesName.data(), tilesName.size());
        std::memcpy(mask, maskName.data(), maskName.size());
        std::memcpy(obj, objName.data(), objName.size());
        ObjectCenterX = centerX;
        ObjectCenterY = centerY;
        ObjectWidth = width;
        ObjectHeight = height;
        loop = loopAt;
        repeat = backwards;
        PlayAnim = playing;
    }
};

// Starts every test from the program's start values in the variables the
// readers use, with a scratch folder; afterwards puts everything back and
// releases the surfaces the test filled.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        failures = FailureCount;
        lastFailure = LastFailure;
        owner = ReportOwner;
        ReportOwner = nullptr;
        for (BitMapObject* s : ReaderSurfaces())
            wasEmpty.push_back(HDC(*s) == nullptr);

        Tile2.clear();
        TilePick2.clear();
        Animation2.clear();
        Tile = TilePick = Animation = Sprite{};
        tiles[0] = mask[0] = obj[0] = 0;
        ObjectCenterX = ObjectCenterY = ObjectWidth = ObjectHeight = 0;
        loop = 0;
        repeat = PlayAnim = false;

        char pattern[] = "/tmp/leveledit-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        SetSleepHook(nullptr);
        saved.Restore();
        std::vector<BitMapObject*> surfaces = ReaderSurfaces();
        for (size_t i = 0; i < surfaces.size(); ++i)
            if (wasEmpty[i])
                surfaces[i]->Destroy();
        FailureCount = failures;
        LastFailure = lastFailure;
        ReportOwner = owner;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // The surfaces the readers fill.
    // The surfaces the readers (and the tests of them) fill.
    static std::vector<BitMapObject*> ReaderSurfaces()
    {
        return { &bmoBlock, &bmoMask, &bmoAnim, &bmoAnimMask, &bmoMap };
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // Writes `bytes` to a file in the scratch folder and returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return Path(name);
    }

    // A FIFO in the scratch folder that nobody writes to; returns its path.
    std::string Fifo(const std::string& name) const
    {
        EXPECT_EQ(mkfifo(Path(name).c_str(), 0600), 0) << std::strerror(errno);
        return Path(name);
    }

    // A Unix socket bound to a name in the scratch folder; returns its path.
    std::string Socket(const std::string& name) const
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Path(name).c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
        close(fd);
        return Path(name);
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A strip of frames side by side, frame k filled with colours[k]
    // (0xRRGGBB); returns its path.
    std::string WriteStrip(const std::string& name, int frameWidth, int frameHeight,
                           const std::vector<uint32_t>& colours) const
    {
        const int w = frameWidth * int(colours.size());
        std::vector<uint32_t> px(size_t(w) * frameHeight);
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < w; ++x)
                px[size_t(y) * w + x] = colours[size_t(x / frameWidth)];
        bmpw::WriteBytes(Path(name), bmpw::EncodeBmp(w, frameHeight, px, 24));
        return Path(name);
    }

    int NewFailures() const { return FailureCount - failures; }

    // Runs `action` (a reader or the writer) on `path` and expects it to
    // fail: one failure reported and nothing of the editor changed.
    // Returns what was reported.
    template <class Action>
    static std::string Failure(Action action, const std::string& path)
    {
        const Snapshot before;
        const int failuresBefore = FailureCount;
        action(path.c_str());
        EXPECT_EQ(FailureCount, failuresBefore + 1);
        EXPECT_EQ(Snapshot().DifferenceFrom(before), "");
        return LastFailure;
    }

    std::string dir;
    Snapshot saved;   // taken when the fixture is made, just before SetUp
    int failures = 0;
    std::string lastFailure;
    HWND owner = nullptr;
    std::vector<bool> wasEmpty;
};

}  // namespace filetest
