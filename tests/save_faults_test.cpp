// Saving a level when something fails underneath it: the program killed
// part way through the write, a file system that fills up, a folder that
// cannot be written.  Whatever happens, the level already on disk survives
// byte for byte; only a complete new level may ever take its place.
//
// Covered in level_test.cpp: a folder that does not exist, a parent that is
// a file, a target that is a folder, a write cut short by the file-size
// limit, a folder without write permission (as a user other than root), a
// read-only level in a folder that may be written, and symbolic links that
// dangle, chain or loop.  window_test.cpp runs both programs under a
// file-size limit.
#include "files/File_Manager.h"
#include "files_fixture.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace filetest;

namespace {

const std::string OldLevel = "old.bmp oldmask.bmp\r\n1 2 3 4 5 6\r\n";

// The longest record there is: six "-32768", 43 bytes with its line end.
const Sprite Longest = Block(-32768, -32768, -32768, -32768, -32768, -32768);
constexpr std::uintmax_t LongestLine = 6 * 6 + 5 + 2;

// Size of a file, or -1 when there is none.
long long SizeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// A small tmpfs over a folder for the length of a test.  Mounting needs
// root, and a container may refuse it even then; Mounted() tells.
class ScratchMount {
public:
    ScratchMount(const std::string& folder, const std::string& options) : where(folder), options(options)
    {
        std::filesystem::create_directory(where);
        if (geteuid() != 0) {
            why = "mounting needs root";
            return;
        }
        mounted = mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted)
            why = std::string("mount refused: ") + std::strerror(errno);
    }
    ~ScratchMount()
    {
        if (mounted)
            umount2(where.c_str(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool Mounted() const { return mounted; }
    const std::string& WhyNot() const { return why; }
    bool MakeReadOnly() { return mount("tmpfs", where.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options.c_str()) == 0; }

private:
    std::string where, options, why;
    bool mounted = false;
};

class SaveFaults : public FilesTest {};

// A child process saves a level of 2,000,000 blocks (86 MB) over a small
// one and is killed as soon as the folder shows the write under way.  The
// child runs at the lowest priority so that the watcher sees it on a busy
// machine; if the save still finishes first, it is tried again.
TEST_F(SaveFaults, AKilledSaveNeverReplacesTheLevel)
{
    constexpr std::size_t Blocks = 2000000;
    const std::string path = WriteFile("level.lvl", OldLevel);
    const std::uintmax_t fullSize = std::string("i m\r\n").size() + Blocks * LongestLine;

    int caught = 0;
    for (int attempt = 1; attempt <= 3 && !caught; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const pid_t child = fork();
        ASSERT_NE(child, -1) << std::strerror(errno);
        if (child == 0) {
            // Only formatting and writing happen here: no test macros and
            // nothing of Qt, which the parent has started.  The save hands
            // its failure back and shows nothing.
            setpriority(PRIO_PROCESS, 0, 19);
            SetNames("i", "m");
            Tile2.assign(Blocks, Longest);
            SaveLvlFile(path.c_str());
            _exit(0);
        }

        // Watch until something in the folder has grown: a temporary with
        // bytes in it or, from a writer that is not atomic, the level itself.
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::minutes(2);
        bool exited = false, underWay = false;
        int status = 0;
        while (!underWay && Clock::now() < deadline) {
            if (waitpid(child, &status, WNOHANG) == child) {
                exited = true;
                break;
            }
            underWay = SizeOf(path) != static_cast<long long>(OldLevel.size());
            for (const std::string& temporary : Temporaries(dir))
                underWay = underWay || SizeOf(temporary) > 0;
            if (!underWay)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!exited) {
            kill(child, SIGKILL);
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        ASSERT_TRUE(underWay || exited) << "the save showed no sign of starting within two minutes";

        const std::string now = ReadFile(path);
        if (now == OldLevel) {
            EXPECT_TRUE(WIFSIGNALED(status)) << "the level is unchanged, so the save cannot have finished";
            caught = attempt;
        } else {
            // The save got to its end before the kill landed: only the
            // complete new level may stand there, never a part of one.
            EXPECT_EQ(now.size(), fullSize) << "the level was replaced by an incomplete file";
            EXPECT_EQ(now.compare(0, 5, "i m\r\n"), 0);
            WriteFile("level.lvl", OldLevel);
        }

        // What the killed process left: at most its one temporary, holding
        // a beginning of the new level and never more than all of it.
        const std::vector<std::string> left = Temporaries(dir);
        EXPECT_LE(left.size(), 1u);
        for (const std::string& temporary : left) {
            EXPECT_LE(static_cast<std::uintmax_t>(SizeOf(temporary)), fullSize);
            std::ifstream in(temporary, std::ios::binary);
            char head[5] = {};
            in.read(head, 5);
            if (in.gcount() == 5) {
                EXPECT_EQ(std::string(head, 5), "i m\r\n");
            }
            std::filesystem::remove(temporary);
        }
    }
    EXPECT_NE(caught, 0) << "three saves in a row finished before they could be interrupted";
}

// A tmpfs of 64 KiB stands in for a full disk, and the same tmpfs mounted
// read-only for a folder nobody may write to, root included.  Not root, or
// a system that refuses the mount: skipped (level_test.cpp has the
// file-size limit and the permission case for that).
TEST_F(SaveFaults, AFullOrReadOnlyFileSystemKeepsTheOldLevel)
{
    struct Case {
        const char* what;
        bool readOnly;
        const char* reason;
    } cases[] = {
        { "the file system fills up during the write", false, "No space left on device" },
        { "the file system is read-only", true, "Read-only file system" },
    };

    SetNames("i", "m");
    Tile2.assign(10000, Longest);   // 430 KB, well past the room there is
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchMount small(Path("small"), "size=64k,mode=0755");
        if (!small.Mounted())
            GTEST_SKIP() << small.WhyNot();
        const std::string path = WriteFile("small/level.lvl", OldLevel);
        if (c.readOnly) {
            ASSERT_TRUE(small.MakeReadOnly()) << std::strerror(errno);
        }

        EXPECT_EQ(Failure(SaveLvlFile, path), "Cannot save level \"" + path + "\": " + c.reason);
        EXPECT_TRUE(ReadFile(path) == OldLevel) << "the old level was changed";
        EXPECT_TRUE(Temporaries(Path("small")).empty());
    }
}

}  // namespace
