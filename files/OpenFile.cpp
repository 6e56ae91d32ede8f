// OpenFile.cpp -- opening a file a reader reads by name, and the system's
// words for an error.
#include "files/OpenFile.h"

#include "platform/win32.h"

#include <cerrno>
#include <cstring>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

std::string LastErrorText()
{
    char text[256];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        GetLastError(), 0, text, sizeof text, nullptr);
    std::string why(text, length);
    // The system's sentences end in a full stop and a line end.
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.'))
        why.pop_back();
    return why.empty() ? "error " + std::to_string(GetLastError()) : why;
}

std::FILE* OpenFileBytes(const char* filename)
{
    return std::fopen(filename, "rb");
}

// The C file that reads the open `handle`, which it owns from then on; null
// with errno set when there is none (the handle is closed then).
static std::FILE* FileOfHandle(HANDLE handle)
{
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
#ifdef _WIN32
    std::FILE* file = _fdopen(fd, "rb");
    if (!file)
        _close(fd);
#else
    std::FILE* file = fdopen(fd, "rb");
    if (!file)
        close(fd);
#endif
    return file;
}

ReadResult OpenForReading(FileText& file, const char* filename, const char* kind)
{
    const std::string what = std::string("Cannot open ") + kind + ": ";
    if (!filename || !*filename)
        return ReadFailed("", what + "no file name given");
    // Open first and look at what was opened: opening a FIFO or a device
    // for reading may wait for ever, and a folder opens like a file on some
    // systems and only fails on reading.  This open never waits.  The file
    // looked at is the file read, so a name swapped for a FIFO after the
    // look cannot slip past it.
    const HANDLE handle = CreateFileA(filename, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // A name with no device behind it (a socket) cannot be opened at all.
    if (handle == INVALID_HANDLE_VALUE)
        return ReadFailed(filename,
                          what + (GetLastError() == ERROR_DEV_NOT_EXIST ? "not a regular file" : LastErrorText()));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return ReadFailed(filename, what + "not a regular file");
    }
    errno = 0;
    std::FILE* opened = FileOfHandle(handle);
    if (!opened)
        return ReadFailed(filename, what + (errno ? std::strerror(errno) : "the file could not be opened"));
    file.Attach(opened, true);
    return ReadOk(filename);
}

ReadResult ReadFileWith(const char* filename, const char* kind, ReadResult (*read)(TextSource&, const char*))
{
    FileText file;
    const ReadResult opened = OpenForReading(file, filename, kind);
    if (!opened.Ok())
        return opened;
    return read(file, filename);
}
