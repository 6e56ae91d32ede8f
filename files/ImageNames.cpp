// ImageNames.cpp -- the names of images written into a saved file.
#include "files/ImageNames.h"

#include "files/PathNames.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// True when `path` and `file` are the same existing file.
static bool Leads(const fs::path& path, const fs::path& file)
{
    std::error_code error;
    return fs::equivalent(path, file, error) && !error;
}

// True when `folder` (absolute) is the working folder or lies below it.
static bool InsideTheWorkingFolder(const fs::path& folder)
{
    std::error_code error;
    const fs::path here = fs::current_path(error);
    if (error)
        return false;
    const fs::path below = folder.lexically_normal().lexically_relative(here.lexically_normal());
    return !below.empty() && *below.begin() != "..";
}

std::string ImageNameToSave(const std::string& name, const std::string& drawnFrom, const std::string& savedFile)
{
    if (name.empty() || drawnFrom.empty())
        return name;
    const fs::path written = PathOf(name);
    const fs::path drawn = PathOf(drawnFrom);
    std::error_code error;
    const fs::path savedFolder = fs::absolute(PathOf(savedFile), error).parent_path();
    if (error)
        return name;

    // As an absolute name; from the working folder only when the file is
    // saved inside it (a game project's root, with levels/ and gfx/ below
    // it), since the file is opened from there again; then from the saved
    // file's folder.
    const bool fromHere = written.is_absolute() || InsideTheWorkingFolder(savedFolder);
    if ((fromHere && Leads(written, drawn)) || (!written.is_absolute() && Leads(savedFolder / written, drawn)))
        return name;

    const fs::path target = fs::absolute(drawn, error);
    if (error)
        return name;
    fs::path relative = target.lexically_relative(savedFolder);
    if (relative.empty())
        relative = target;
    const std::string result = GenericNameOf(relative);

    if (result.size() > 254)
        return name;
    for (const char c : result)
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            return name;
    return result;
}
