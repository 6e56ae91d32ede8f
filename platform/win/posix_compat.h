// platform/win/posix_compat.h -- the POSIX file calls of files/ on Windows,
// made with Windows' own means.  Given to files/ only (forced include in
// cmake/windows.cmake) for as long as files/ makes POSIX calls.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/win32.h"

// Windows has no symbolic links that stat cannot see through here.
#define lstat stat
#define S_ISLNK(mode) 0
// A folder cannot be opened as a file; the caller then skips flushing it.
#define O_DIRECTORY 0

inline char* realpath(const char* path, char* resolved)
{
    return _fullpath(resolved, path, resolved ? _MAX_PATH : 0);
}

// Permissions other than read-only do not exist; the temporary file is
// always writable, and a read-only target refuses the replace below.
inline int fchmod(int, mode_t) { return 0; }

// FlushFileBuffers under the C library's descriptor.
inline int fsync(int fd) { return _commit(fd); }

// rename() on Windows refuses an existing target: replace it the Windows
// way, and durably.
inline int LeReplaceFile(const char* from, const char* to)
{
    // A read-only level is the user's "do not change": Windows refuses to
    // replace it, Wine does not, so it is checked here.
    const DWORD attributes = GetFileAttributesA(to);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        errno = EACCES;
        return -1;
    }
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    default: errno = EIO; break;
    }
    return -1;
}
#define rename LeReplaceFile
