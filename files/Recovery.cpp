// Recovery.cpp -- the recovery copy of a changed level.
#include "files/Recovery.h"

#include "files/File_Manager.h"
#include "files/PathNames.h"
#include "model/Main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

// Keeps a copy of a changed level in a per-user folder and limits how many stay there.
// KeepRecoveryCopy drives the rest: it asks RecoveryFolder for the place, makes the folder, takes
// a name from NewCopyName, hands it to WriteLevelFile and last calls RemoveOldCopies. A failure
// before the copy is written ends the work with a message on stderr and an empty result, while a
// failed clean-up still returns the copy's path. LevelChanged decides whether anything happens and
// is not reset here.
std::string RecoveryFolder()
{
#ifdef _WIN32
    const char* local = std::getenv("LOCALAPPDATA");
    if (local && *local)
        return NameOf(PathOf(local) / "leveledit");
    return "";
#else
    // An XDG variable that is empty or not absolute is ignored.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return NameOf(PathOf(state) / "leveledit");
    const char* home = std::getenv("HOME");
    if (home && *home)
        return NameOf(PathOf(home) / ".local" / "state" / "leveledit");
    return "";
#endif
}

// "level-2026-12-16_14-35-12.lvl", local time; "-2", "-3" ... after the
// seconds when a copy of that second is already there.
static fs::path NewCopyName(const fs::path& folder)
{
    // Stays "level" when localtime gives null, so the file is then named "level.lvl".
    char stamp[64] = "level";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now))
        std::strftime(stamp, sizeof stamp, "level-%Y-%m-%d_%H-%M-%S", local);
    fs::path name = folder / (std::string(stamp) + ".lvl");
    std::error_code error;
    // A second copy within the same second gets "-2", the next "-3". When exists fails it returns
    // false, which ends the search with the name at hand.
    for (int n = 2; fs::exists(name, error) && n < 1000; ++n)
        name = folder / (std::string(stamp) + "-" + std::to_string(n) + ".lvl");
    return name;
}

// Removes the oldest copies beyond RecoveryKept: oldest by the time they
// were written, then by name.  Other files in the folder are left alone.
static void RemoveOldCopies(const fs::path& folder)
{
    struct Copy {
        fs::file_time_type written;
        fs::path path;
    };
    std::vector<Copy> copies;
    std::error_code error;
    // Each increment sets or clears error anew, so a failed query on one entry does not end the
    // walk; a folder that cannot be listed does.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("level-", 0) != 0 || it->path().extension() != ".lvl" || !it->is_regular_file(error))
            continue;
        // A time that cannot be read comes back as the smallest one, so such a copy sorts as the
        // oldest.
        copies.push_back({ it->last_write_time(error), it->path() });
    }
    if (copies.size() <= RecoveryKept)
        return;
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.written != b.written ? a.written < b.written : a.path.filename() < b.path.filename();
    });
    // With 23 copies, i takes 0, 1 and 2: the three oldest go and 20 stay.
    for (size_t i = 0; i + RecoveryKept < copies.size(); ++i)
        if (!fs::remove(copies[i].path, error))
            std::fprintf(stderr, "Cannot remove the old recovery copy \"%s\": %s\n", NameOf(copies[i].path).c_str(),
                         error.message().c_str());
}

std::string KeepRecoveryCopy()
{
    if (!LevelChanged)
        return "";
    const std::string folder = RecoveryFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "Cannot keep a recovery copy of the changed level: no folder for it "
                             "(neither XDG_STATE_HOME nor HOME, or LOCALAPPDATA, is set)\n");
        return "";
    }
    std::error_code error;
    fs::create_directories(PathOf(folder), error);
    if (error) {
        std::fprintf(stderr, "Cannot keep a recovery copy of the changed level: cannot make the folder \"%s\": %s\n",
                     folder.c_str(), error.message().c_str());
        return "";
    }
    const std::string copy = NameOf(NewCopyName(PathOf(folder)));
    const std::string why = WriteLevelFile(copy.c_str());
    if (!why.empty()) {
        std::fprintf(stderr, "Cannot keep a recovery copy of the changed level in \"%s\": %s\n", copy.c_str(),
                     why.c_str());
        return "";
    }
    std::fprintf(stderr, "The changed level was kept in \"%s\"\n", copy.c_str());
    // Comes after the successful write, so a failed one costs no older copy. The new copy counts
    // among those kept.
    RemoveOldCopies(folder);
    return copy;
}
