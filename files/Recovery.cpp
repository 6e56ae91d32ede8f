// Recovery.cpp -- the recovery copy of a changed level.
#include "files/Recovery.h"

#include "files/File_Manager.h"
#include "files/PathNames.h"
#include "files/OpenFile.h"
#include "model/Main.h"
#include "platform/win32.h"

#include <algorithm>
#include <cstring>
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

// Creates the copy's file in `folder` exclusively (CREATE_NEW: a file, or
// a link, already at a name is never written through) and hands back its
// name: "level-2026-12-16_14-35-12.lvl", local time, or "-2", "-3" ...
// after the seconds when that name is taken.
static HANDLE CreateCopy(const fs::path& folder, std::string& name)
{
    char stamp[64] = "level";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now))
        std::strftime(stamp, sizeof stamp, "level-%Y-%m-%d_%H-%M-%S", local);
    for (int n = 1; n < 1000; ++n) {
        name = NameOf(folder / (std::string(stamp) + (n == 1 ? "" : "-" + std::to_string(n)) + ".lvl"));
        const HANDLE file =
            CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || (GetLastError() != ERROR_FILE_EXISTS &&
                                             GetLastError() != ERROR_ALREADY_EXISTS))
            return file;
    }
    return INVALID_HANDLE_VALUE;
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
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = NameOf(it->path().filename());   // never throws, whatever the name
        if (name.rfind("level-", 0) != 0 || it->path().extension() != ".lvl" || !it->is_regular_file(error))
            continue;
        copies.push_back({ it->last_write_time(error), it->path() });
    }
    if (copies.size() <= RecoveryKept)
        return;
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.written != b.written ? a.written < b.written : a.path.filename() < b.path.filename();
    });
    for (size_t i = 0; i + RecoveryKept < copies.size(); ++i)
        if (!fs::remove(copies[i].path, error))
            std::fprintf(stderr, "Cannot remove the old recovery copy \"%s\": %s\n", NameOf(copies[i].path).c_str(),
                         error.message().c_str());
}

// The name a copy gives an image: the absolute path it was read from, so
// that the copy opens from any folder, or the name as written when the image
// was not read.
static std::string ImageNameOfCopy(const char* written, std::size_t size, const std::string& from)
{
    const std::string name(written, strnlen(written, size));
    return from.empty() || from.size() > NameMaxLength || from.find_first_of(" \t\n\v\f\r") != std::string::npos
               ? name
               : from;
}

// Writes the level into a new copy in `folder`.  Returns the copy's path,
// or "" with `why`.
static std::string WriteCopyIn(const std::string& folder, std::string& why)
{
    std::error_code error;
    fs::create_directories(PathOf(folder), error);
    if (error) {
        why = "cannot make the folder \"" + folder + "\": " + error.message();
        return "";
    }
    std::string bytes;
    why = LevelBlocksBytes(ImageNameOfCopy(tiles, sizeof tiles, tilesFrom), ImageNameOfCopy(mask, sizeof mask, maskFrom),
                           Tile2, bytes);
    if (!why.empty())
        return "";
    std::string copy;
    const HANDLE file = CreateCopy(PathOf(folder), copy);
    if (file == INVALID_HANDLE_VALUE) {
        why = "cannot create \"" + copy + "\": " + LastErrorText();
        return "";
    }
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size() &&
              FlushFileBuffers(file);
    if (!ok)
        why = "cannot write \"" + copy + "\": " + LastErrorText();
    if (!CloseHandle(file) && ok) {
        ok = false;
        why = "cannot write \"" + copy + "\": " + LastErrorText();
    }
    if (!ok) {
        DeleteFileA(copy.c_str());
        return "";
    }
    RemoveOldCopies(folder);
    return copy;
}

// The folder copies go to when the state folder cannot be written.
static std::string TemporaryFolder()
{
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    return error || temporary.empty() ? "" : NameOf(temporary / "leveledit");
}

std::string KeepRecoveryCopy(std::string* failure)
{
    if (!LevelChanged)
        return "";
    std::string why = "no folder for it (neither XDG_STATE_HOME nor HOME, or LOCALAPPDATA, is set)";
    for (const std::string& folder : { RecoveryFolder(), TemporaryFolder() }) {
        if (folder.empty())
            continue;
        const std::string copy = WriteCopyIn(folder, why);
        if (!copy.empty()) {
            std::fprintf(stderr, "The changed level was kept in \"%s\"\n", copy.c_str());
            return copy;
        }
        std::fprintf(stderr, "Cannot keep a recovery copy of the changed level: %s\n", why.c_str());
    }
    if (failure)
        *failure = "The changed level could not be kept: " + why;
    return "";
}
