// settings.cpp -- the Linux layer's settings file (settings.h).
#include "platform/qt/settings.h"

#include "platform/win32.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

static std::string SettingsFolder()
{
    // An XDG variable that is empty or not absolute is ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/leveledit";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config/leveledit";
    return "";
}

std::string SettingsFile()
{
    const std::string folder = SettingsFolder();
    return folder.empty() ? "" : folder + "/settings";
}

// The settings are a few lines: a file past this is not ours to read.
static const std::size_t SettingsLimit = 64 * 1024;

// Reads the settings file into `text`.  Only a regular file is read (a FIFO
// would hold the editor, a link to a device fill its memory), and only up
// to SettingsLimit; anything else is ignored, said on stderr, and rewritten
// by the next setting written.  Plain C calls: the C++ streams' start-up
// costs the editor more memory than all its settings.
static bool ReadBounded(const std::string& path, std::string& text)
{
    // O_NONBLOCK: opening a FIFO with no writer does not wait.
    const int in = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat info;
    const char* why = nullptr;
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode))
        why = "not a regular file";
    else if (info.st_size > static_cast<off_t>(SettingsLimit))
        why = "larger than 64 KB";
    char chunk[4096];
    while (!why) {
        const ssize_t got = read(in, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(chunk, static_cast<std::size_t>(got));
        if (text.size() > SettingsLimit)
            why = "larger than 64 KB";
    }
    close(in);
    if (why) {
        std::fprintf(stderr, "Ignoring the settings \"%s\": %s\n", path.c_str(), why);
        text.clear();
        return false;
    }
    return true;
}

static std::map<std::string, std::string> ReadAll()
{
    std::map<std::string, std::string> values;
    const std::string path = SettingsFile();
    if (path.empty())
        return values;
    std::string text;
    if (!ReadBounded(path, text))
        return values;
    for (std::string::size_type at = 0; at < text.size();) {
        std::string::size_type end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        const std::string::size_type equals = line.find('=');
        if (equals != std::string::npos && equals > 0)
            values[line.substr(0, equals)] = line.substr(equals + 1);
        at = end + 1;
    }
    return values;
}

std::string ReadSetting(const std::string& key)
{
    const std::map<std::string, std::string> values = ReadAll();
    const auto it = values.find(key);
    return it == values.end() ? "" : it->second;
}

// Makes `folder` and the folders above it that are missing.
static bool MakeFolders(const std::string& folder)
{
    for (std::string::size_type slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool WriteSetting(const std::string& key, const std::string& value)
{
    if (key.empty() || key.find_first_of("=\n\r") != std::string::npos || value.find_first_of("\n\r") != std::string::npos)
        return false;
    std::map<std::string, std::string> values = ReadAll();
    if (values[key] == value)
        return true;
    values[key] = value;

    const std::string folder = SettingsFolder();
    const std::string path = SettingsFile();
    if (path.empty())
        return false;
    // Written beside the file and renamed over it, so that a failure never
    // leaves half a file.
    const std::string temporary = path + ".new";
    bool ok = MakeFolders(folder);
    if (ok) {
        std::string text;
        for (const auto& entry : values)
            text += entry.first + '=' + entry.second + '\n';
        std::FILE* out = std::fopen(temporary.c_str(), "wb");
        ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
        if (out && std::fclose(out) != 0)
            ok = false;
        ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        std::fprintf(stderr, "Cannot write the settings \"%s\": %s\n", path.c_str(), std::strerror(errno));
        unlink(temporary.c_str());
    }
    return ok;
}

std::string KeptSetting(const char* key)
{
    return ReadSetting(key);
}

void KeepSetting(const char* key, const std::string& value)
{
    WriteSetting(key, value);
}
