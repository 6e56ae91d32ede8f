// FindFile.cpp -- the one lookup behind every file the program reads by name.
#include "files/FindFile.h"

#include "platform/win32.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

static bool IsFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::string FindFile(const std::string& name, const std::vector<std::string>& folders)
{
    if (name.empty() || IsFile(name))
        return name;
    const fs::path written(name);
    if (written.is_absolute())
        return name;

    // A name written for another folder layout ("images/tiles.bmp" beside
    // a level kept with its tiles) is also tried by its last part alone.
    const fs::path last = written.filename();
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        const fs::path below = fs::path(folder) / written;
        if (IsFile(below))
            return below.string();
        if (!last.empty() && last != written && IsFile(fs::path(folder) / last))
            return (fs::path(folder) / last).string();
    }
    return name;
}

// The folder of the running executable; empty if the system cannot say.
static fs::path ExecutableFolder()
{
    char path[4096];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return {};
    return fs::path(std::string(path, length)).parent_path();
}

const std::vector<std::string>& ProgramFolders()
{
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> list;
        const fs::path bin = ExecutableFolder();
        if (bin.empty())
            return list;
        list.push_back(bin.string());
        list.push_back((bin.parent_path() / "share" / "leveledit").string());
#if defined(LEVELEDIT_BUILD_DIR) && defined(LEVELEDIT_SOURCE_DIR)
        // Run from its build folder, the program takes its files from the
        // source tree it was built from, never an installed one from it.
        std::error_code error;
        if (fs::equivalent(bin, LEVELEDIT_BUILD_DIR, error))
            list.push_back(LEVELEDIT_SOURCE_DIR);
#endif
        return list;
    }();
    return folders;
}

std::string ProgramFile(const char* name)
{
    return FindFile(name ? name : "", ProgramFolders());
}

std::string NamedFile(const char* name, const char* namingFile)
{
    std::vector<std::string> folders;
    if (namingFile && *namingFile) {
        const fs::path folder = fs::path(namingFile).parent_path();
        if (!folder.empty())
            folders.push_back(folder.string());
    }
    return FindFile(name ? name : "", folders);
}
