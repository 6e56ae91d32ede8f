// FindFile.cpp -- the one lookup behind every file the program reads by name.
#include "files/FindFile.h"

#include "files/PathNames.h"

#include "drawing/bitmapobject.h"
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
    if (name.empty() || IsFile(PathOf(name)))
        return name;
    const fs::path written = PathOf(name);
    if (written.is_absolute())
        return name;

    // A name written for another folder layout ("images/tiles.bmp" beside
    // a level kept with its tiles) is also tried by its last part alone.
    const fs::path last = written.filename();
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        const fs::path below = PathOf(folder) / written;
        if (IsFile(below))
            return NameOf(below);
        if (!last.empty() && last != written && IsFile(PathOf(folder) / last))
            return NameOf(PathOf(folder) / last);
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
    return PathOf(std::string(path, length)).parent_path();
}

const std::vector<std::string>& ProgramFolders()
{
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> list;
        const fs::path bin = ExecutableFolder();
        if (bin.empty())
            return list;
        list.push_back(NameOf(bin));
        list.push_back(NameOf(bin.parent_path() / "share" / "leveledit"));
#if defined(LEVELEDIT_BUILD_DIR) && defined(LEVELEDIT_SOURCE_DIR)
        // Run from its build folder, the program takes its files from the
        // source tree it was built from, never an installed one from it.
        std::error_code error;
        if (fs::equivalent(bin, PathOf(LEVELEDIT_BUILD_DIR), error))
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

// The folder beside the file that names an image, or "" for none.  A bare
// file name ("demo.lvl") lies in the working folder, as "./demo.lvl" does.
static std::string NamingFolder(const char* namingFile)
{
    if (!namingFile || !*namingFile)
        return "";
    const fs::path folder = PathOf(namingFile).parent_path();
    return folder.empty() ? "." : NameOf(folder);
}

std::string NamedFile(const char* name, const char* namingFile)
{
    std::vector<std::string> folders;
    const std::string folder = NamingFolder(namingFile);
    if (!folder.empty())
        folders.push_back(folder);
    return FindFile(name ? name : "", folders);
}

// `folder` made absolute; the working folder for "".
static std::string Absolute(const std::string& folder)
{
    std::error_code error;
    fs::path path = folder.empty() ? fs::current_path(error) : fs::absolute(PathOf(folder), error);
    path = path.lexically_normal();
    // "/work/." is "/work/" once normal: the same folder as "/work".
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return error ? folder : NameOf(path);
}

NamedFileLookup LookUpNamedFile(const char* name, const char* namingFile)
{
    NamedFileLookup lookup;
    const std::string written = name ? name : "";
    if (written.empty())
        return lookup;
    if (!PathOf(written).is_absolute()) {
        lookup.searched.push_back(Absolute(""));
        const std::string folder = NamingFolder(namingFile);
        // A file in the working folder names its images from there: one
        // folder, searched once.
        const std::string beside = Absolute(folder);
        if (beside != lookup.searched[0])
            lookup.searched.push_back(beside);
    }
    const std::string found = NamedFile(written.c_str(), namingFile);
    if (IsFile(PathOf(found)))
        lookup.path = found;
    return lookup;
}

std::string LoadNamedImage(BitMapObject& surface, const char* name, const char* namingFile, const char* kind,
                           std::vector<FileProblem>& failures)
{
    const NamedFileLookup lookup = LookUpNamedFile(name, namingFile);
    // The name may hold any bytes: messages show it escaped.
    const std::string written = name ? name : "";
    const std::string named = std::string("named in ") + kind + " \"" + (namingFile ? namingFile : "") + "\"";

    if (lookup.path.empty()) {
        // Loading from nothing empties the surface, as a failed read does.
        surface.Load(NULL, "");
        std::string why = named + ", ";
        if (lookup.searched.empty()) {
            why += "no such file";
        } else {
            why += "not found in ";
            why += "the working folder \"" + lookup.searched[0] + "\"";
            if (lookup.searched.size() > 1)
                why += std::string(" or beside the ") + kind + " in \"" + lookup.searched[1] + "\"";
#ifdef __EMSCRIPTEN__
            // In a web page the program sees only the files chosen in the
            // Open dialog: an image comes when it is chosen with its file.
            why += std::string("; choose the image together with the ") + kind + " in the Open dialog";
#endif
        }
        failures.push_back(ImageProblem(ShownName(written).c_str(), why));
        return "";
    }

    std::error_code error;
    const fs::path path = fs::absolute(PathOf(lookup.path), error);
    const std::string absolute = error ? lookup.path : NameOf(path);
    std::string reason;
    if (!surface.Load(NULL, absolute.c_str(), &reason)) {
        failures.push_back(
            ImageProblem(ShownName(written).c_str(), named + ", read from \"" + ShownName(absolute) + "\": " + reason));
        return "";
    }
    return absolute;
}
