// OpenFile.cpp -- opening a file a reader reads by name, and the system's
// words for an error.
#include "files/OpenFile.h"

#include "platform/win32.h"

#include <cerrno>
#include <cstring>
#include <string>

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

ReadResult OpenForReading(FileText& file, const char* filename, const char* kind)
{
    const std::string what = std::string("Cannot open ") + kind + ": ";
    if (!filename || !*filename)
        return ReadFailed("", what + "no file name given");
    // Look at what the name is before the file is opened: opening a FIFO
    // or a device for reading may wait for ever, and a folder opens like a
    // file on some systems and only fails on reading.  This open never waits.
    const HANDLE probe = CreateFileA(filename, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    // A name with no device behind it (a socket) cannot be opened at all.
    if (probe == INVALID_HANDLE_VALUE)
        return ReadFailed(filename,
                          what + (GetLastError() == ERROR_DEV_NOT_EXIST ? "not a regular file" : LastErrorText()));
    if (GetFileType(probe) != FILE_TYPE_DISK) {
        CloseHandle(probe);
        return ReadFailed(filename, what + "not a regular file");
    }
    errno = 0;
    std::FILE* opened = OpenFileBytes(filename);
    CloseHandle(probe);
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
