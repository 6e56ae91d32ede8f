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

    // From the working folder (or as an absolute name), then from the
    // saved file's folder.
    if (Leads(written, drawn) || (!written.is_absolute() && Leads(savedFolder / written, drawn)))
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
