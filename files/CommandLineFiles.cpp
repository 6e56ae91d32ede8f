// CommandLineFiles.cpp -- standard input and output, pipes and devices for
// the command-line programs.
#include "files/CommandLineFiles.h"

#include "files/PathNames.h"

#include "files/SafeWrite.h"
#include "files/OpenFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

std::string InputName(const std::string& filename)
{
    return filename == StandardStream ? "standard input" : filename;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// True for a name that exists and is neither a regular file nor a folder:
// a FIFO, a device or a socket.  Looking does not open it, so never waits.
static bool IsStream(const char* filename)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(PathOf(filename), error);
    if (error || !std::filesystem::exists(status))
        return false;
    return !std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status);
}

bool IsStandardOrStream(const std::string& filename)
{
    return filename == StandardStream || IsStream(filename.c_str());
}

// Opens a FIFO or a device.  Opening a FIFO waits until a writer opens it;
// a socket cannot be opened and fails with the system's reason.
static ReadResult OpenStream(FileText& file, const char* filename, const char* kind)
{
    errno = 0;
    std::FILE* opened = OpenFileBytes(filename);
    if (!opened)
        return ReadFailed(filename, std::string("Cannot open ") + kind + ": " +
                                        (errno ? std::strerror(errno) : "the file could not be opened"));
    file.Attach(opened, true);
    return ReadOk(filename);
}

ReadResult ReadCommandLineFile(const char* filename, const char* kind, const StreamReader& read)
{
    if (filename && std::strcmp(filename, StandardStream) == 0) {
#ifdef _WIN32
        // A level holds CR LF: the reader must see the bytes as they are.
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        const std::string name = InputName(filename);
        FileText input;
        input.Attach(stdin, false);
        return read(input, name.c_str());
    }
    FileText file;
    const ReadResult opened = filename && IsStream(filename) ? OpenStream(file, filename, kind)
                                                             : OpenForReading(file, filename, kind);
    if (!opened.Ok())
        return opened;
    return read(file, filename);
}

std::string WriteCommandLineFile(const std::string& filename, const std::string& bytes)
{
    if (filename != StandardStream)
        return WriteFileWhole(filename.c_str(), bytes, NonRegularTarget::WriteInPlace, Durability::Cached);
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if (std::fflush(stdout) != 0 || !written || std::ferror(stdout))
        return errno ? std::strerror(errno) : "the standard output could not be written";
    return "";
}
