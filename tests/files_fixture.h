// files_fixture.h -- what the level, tile-set and animation tests share: a
// fixture that starts each test from the editor's start values and puts them
// back afterwards, a scratch folder, and image strips made in code.
#pragma once

#include "files/OpenFile.h"
#include "files/TextFields.h"
#include "model/Main.h"
#include "platform/testing.h"
#include "support/bmp_writer.h"
#include "support/editor_state.h"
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

#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#endif

namespace filetest {

// The system's words for an error, as a failure report gives them: the C
// library's on Linux, which the tests spell out, and FormatMessageA's on
// Windows, which has words of its own ("File not found").
inline std::string SystemWords(DWORD error, const char* posixWords)
{
#ifdef _WIN32
    SetLastError(error);
    return LastErrorText();
#else
    (void)error;
    return posixWords;
#endif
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

// The editor's whole state, as the file tests compare it before and after.
using Snapshot = EditorSnapshot;

// Starts every test from the editor's start values, with a scratch folder;
// afterwards puts the start values back, surfaces released.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEditorState();
        char pattern[] = "/tmp/leveledit-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        SetSleepHook(nullptr);
        ResetEditorState();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // Writes `bytes` to a file in the scratch folder and returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return Path(name);
    }

    // A character device, which no reader takes for a file.
#ifdef _WIN32
    static constexpr const char* CharDevice = "NUL";
#else
    static constexpr const char* CharDevice = "/dev/null";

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
#endif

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

    // What every field reader's inner function promises: each case's text
    // (fields `text` and `reason`) is rejected with its reason, under the
    // name given, with the line and field the reason names handed back
    // apart (no line at the file's end), and nothing of the editor changes
    // or is shown.
    template <class Reader, class Cases>
    void ExpectTheReaderRejects(Reader read, const Cases& cases, const std::string& kind, const char* name)
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.reason);
            const Snapshot before;
            TextInMemory text(c.text);
            const ReadResult result = read(text, name);
            EXPECT_EQ(result.failure, "Cannot read " + kind + ": " + c.reason);
            EXPECT_EQ(result.file, name);
            const std::string reason = c.reason;
            int line = 0, field = 0;
            if (std::sscanf(reason.c_str(), "line %d: field %d", &line, &field) != 2)
                std::sscanf(reason.c_str(), "the file ends before field %d", &field);
            EXPECT_EQ(result.line, line);
            EXPECT_EQ(result.field, field);
            EXPECT_EQ(Snapshot().DifferenceFrom(before, true), "") << "nothing changed, nothing shown";
        }
    }

    // What every reader's wrapper promises: a name it cannot open (missing,
    // a folder, a FIFO, a device) is refused at once under that name, and a
    // file it cannot read (`bad`) is reported under its name with the line
    // and field, and told to the caller the same way.
    template <class Reader>
    void ExpectTheWrapperReports(Reader reader, const std::string& kind, const std::string& extension,
                                 const std::string& bad, const std::string& reason)
    {
        const std::string folder = Path("folder" + extension);
        std::filesystem::create_directory(folder);
        const std::string missing = Path("missing" + extension);
        auto cannotOpen = [&](const std::string& path) { return "Cannot open " + kind + " \"" + path + "\": "; };
        EXPECT_EQ(Failure(reader, missing), cannotOpen(missing) + SystemWords(ERROR_FILE_NOT_FOUND, "No such file or directory"));
        EXPECT_EQ(Failure(reader, folder), cannotOpen(folder) + SystemWords(ERROR_ACCESS_DENIED, "Is a directory"));
#ifndef _WIN32
        // Refused at once: reading a FIFO without a writer would wait for ever.
        const std::string fifo = Fifo("fifo" + extension);
        EXPECT_EQ(Failure(reader, fifo), cannotOpen(fifo) + "not a regular file");
#endif
        EXPECT_EQ(Failure(reader, CharDevice), cannotOpen(CharDevice) + "not a regular file");

        EXPECT_EQ(Failure(reader, bad), "Cannot read " + kind + " \"" + bad + "\": " + reason);
        const ReadResult result = reader(bad.c_str());
        EXPECT_EQ(result.file, bad);
        EXPECT_EQ(result.failure, "Cannot read " + kind + ": " + reason);
    }

    // Runs `action` (a reader or the writer) on `path` and expects it to
    // fail under that name, with nothing of the editor changed and nothing
    // shown.  Returns the failure's text, as the user would read it.
    template <class Action>
    static std::string Failure(Action action, const std::string& path)
    {
        const Snapshot before;
        const ReadResult result = action(path.c_str());
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.file, path);
        EXPECT_EQ(Snapshot().DifferenceFrom(before, true), "");
        return ReportText(result.file, result.failure);
    }

    // What a good read or write gives: no failure, no warning, no image
    // missing.  The texts there were, for a message.
    static std::string Problems(const ReadResult& result)
    {
        std::string text;
        for (const ReportLine& line : ReportLines(result))
            text += line.text + "\n";
        return text;
    }

    std::string dir;
};

}  // namespace filetest
