// fileio.cpp -- the Windows file calls over POSIX: creating, writing,
// replacing and asking about files, and the last error with its words.
#include "platform/win32.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

//
// The last error
//

static thread_local DWORD lastError = ERROR_SUCCESS;

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

// An errno and the Windows code that means the same.  An errno without a
// counterpart travels as an application-defined code (bit 29 set), so that
// its own words are never lost.
struct ErrorPair {
    int error;
    DWORD code;
};
static const ErrorPair ErrorPairs[] = {
    { ENOENT, ERROR_FILE_NOT_FOUND },     { EMFILE, ERROR_TOO_MANY_OPEN_FILES },
    { EACCES, ERROR_ACCESS_DENIED },      { EBADF, ERROR_INVALID_HANDLE },
    { ENOMEM, ERROR_NOT_ENOUGH_MEMORY },  { EXDEV, ERROR_NOT_SAME_DEVICE },
    { EROFS, ERROR_WRITE_PROTECT },       { EEXIST, ERROR_FILE_EXISTS },
    { EINVAL, ERROR_INVALID_PARAMETER },  { ENOSPC, ERROR_DISK_FULL },
    { EBUSY, ERROR_BUSY },                { ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE },
    { EFBIG, ERROR_FILE_TOO_LARGE },      { ENOTDIR, ERROR_DIRECTORY },
    { EISDIR, ERROR_DIRECTORY_NOT_SUPPORTED }, { EIO, ERROR_IO_DEVICE },
    { EDQUOT, ERROR_DISK_QUOTA_EXCEEDED }, { ELOOP, ERROR_CANT_RESOLVE_FILENAME },
    { ENXIO, ERROR_DEV_NOT_EXIST },   // a socket, or a device without its driver
};
constexpr DWORD ApplicationCode = 0x20000000;

static DWORD CodeOf(int error)
{
    if (error == EPERM)
        error = EACCES;
    for (const ErrorPair& pair : ErrorPairs)
        if (pair.error == error)
            return pair.code;
    return ApplicationCode | DWORD(error);
}

static int ErrnoOf(DWORD code)
{
    if (code & ApplicationCode)
        return int(code & 0xFFFF);
    if (code == ERROR_PATH_NOT_FOUND)
        return ENOENT;
    if (code == ERROR_ALREADY_EXISTS)
        return EEXIST;
    for (const ErrorPair& pair : ErrorPairs)
        if (pair.code == code)
            return pair.error;
    return 0;
}

// Records errno as the last error; returns `result` for the caller to pass on.
template <class T>
static T Fail(T result)
{
    lastError = CodeOf(errno);
    return result;
}

DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, va_list* Arguments)
{
    (void)lpSource;
    (void)dwLanguageId;
    (void)Arguments;
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || !lpBuffer || nSize == 0) {
        lastError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    const int error = ErrnoOf(dwMessageId);
    const std::string text = error ? std::strerror(error) : "Unknown error " + std::to_string(dwMessageId);
    if (text.size() + 1 > nSize) {
        lastError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    std::memcpy(lpBuffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}

//
// Handles
//

// A file handle is the descriptor plus one: never null, never
// INVALID_HANDLE_VALUE.
static HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(intptr_t(fd) + 1); }
static int DescriptorOf(HANDLE h) { return int(reinterpret_cast<intptr_t>(h) - 1); }
static bool IsFileHandle(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    (void)lpSecurityAttributes;
    (void)hTemplateFile;
    if (!lpFileName || !*lpFileName) {
        lastError = ERROR_PATH_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }

    // Non-blocking, so that a FIFO without a writer (or a device that
    // waits) opens at once; for a regular file the flag changes nothing.
    // No access asked for is a handle to ask about the file with: it opens
    // nothing for reading or writing (a device is not woken, a socket opens).
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const bool reads = dwDesiredAccess & GENERIC_READ, writes = dwDesiredAccess & GENERIC_WRITE;
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : reads ? O_RDONLY : O_PATH;
    switch (dwCreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default:
        lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    const mode_t mode = dwShareMode == 0 ? 0600 : 0666;

    int fd;
    do
        fd = open(lpFileName, flags, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Fail(INVALID_HANDLE_VALUE);

    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && !(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
        close(fd);
        lastError = CodeOf(EISDIR);
        return INVALID_HANDLE_VALUE;
    }
    // Once open, reads and writes wait as Windows' do: a pipe that is full
    // for a moment is not a failed write.
    if (reads || writes)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return HandleOf(fd);
}

int _open_osfhandle(intptr_t osfhandle, int flags)
{
    (void)flags;
    const HANDLE handle = reinterpret_cast<HANDLE>(osfhandle);
    if (!IsFileHandle(handle)) {
        errno = EBADF;
        return -1;
    }
    return DescriptorOf(handle);
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    if (!IsFileHandle(hFile) || lpOverlapped) {
        lastError = IsFileHandle(hFile) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
        return FALSE;
    }
    const char* data = static_cast<const char*>(lpBuffer);
    DWORD left = nNumberOfBytesToWrite;
    while (left > 0) {
        const ssize_t wrote = write(DescriptorOf(hFile), data, left);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = EIO;
            return Fail(FALSE);
        }
        data += wrote;
        left -= DWORD(wrote);
        if (lpNumberOfBytesWritten)
            *lpNumberOfBytesWritten += DWORD(wrote);
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile)
{
    if (!IsFileHandle(hFile)) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    return fsync(DescriptorOf(hFile)) == 0 ? TRUE : Fail(FALSE);
}

BOOL CloseHandle(HANDLE hObject)
{
    if (!IsFileHandle(hObject)) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    // The descriptor is gone whatever close says; a failure here is a
    // write that did not reach the file.
    return close(DescriptorOf(hObject)) == 0 || errno == EINTR ? TRUE : Fail(FALSE);
}

DWORD GetFileType(HANDLE hFile)
{
    struct stat info;
    if (!IsFileHandle(hFile) || fstat(DescriptorOf(hFile), &info) != 0) {
        lastError = ERROR_INVALID_HANDLE;
        return FILE_TYPE_UNKNOWN;
    }
    lastError = ERROR_SUCCESS;
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(info.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;   // a block device
}

BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation)
{
    struct stat info;
    if (!lpFileInformation || !IsFileHandle(hFile) || fstat(DescriptorOf(hFile), &info) != 0) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    // A device number fits 32 bits for every file system Linux mounts
    // from a disk; the inode takes both halves of the index.
    const uint64_t device = uint64_t(info.st_dev), inode = uint64_t(info.st_ino);
    *lpFileInformation = BY_HANDLE_FILE_INFORMATION{};
    lpFileInformation->dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    lpFileInformation->dwVolumeSerialNumber = DWORD(device ^ (device >> 32));
    lpFileInformation->nFileSizeHigh = DWORD(uint64_t(info.st_size) >> 32);
    lpFileInformation->nFileSizeLow = DWORD(uint64_t(info.st_size));
    lpFileInformation->nNumberOfLinks = DWORD(info.st_nlink);
    lpFileInformation->nFileIndexHigh = DWORD(inode >> 32);
    lpFileInformation->nFileIndexLow = DWORD(inode);
    return TRUE;
}

//
// Names
//

// True when the caller, with its effective ids, may not write the file.
static bool WriteDenied(LPCSTR name)
{
    return faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    struct stat info;
    if (!lpFileName || stat(lpFileName, &info) != 0)
        return Fail(INVALID_FILE_ATTRIBUTES);
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (WriteDenied(lpFileName))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    return lpFileName && unlink(lpFileName) == 0 ? TRUE : Fail(FALSE);
}

// Reading the umask means setting it; the program has one thread, so no
// file is created while it is briefly 0.
static mode_t CurrentUmask()
{
    const mode_t current = umask(0);
    umask(current);
    return current;
}

// Flushes the folder that holds `name`, so that a rename in it is durable.
static void FlushFolderOf(const std::string& name)
{
    const std::string::size_type slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    if (!lpExistingFileName || !lpNewFileName) {
        lastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    struct stat info;
    const bool exists = stat(lpNewFileName, &info) == 0;
    if (exists && !(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
        lastError = ERROR_ALREADY_EXISTS;
        return FALSE;
    }
    if (dwFlags & MOVEFILE_REPLACE_EXISTING) {
        if (exists && !S_ISDIR(info.st_mode) && WriteDenied(lpNewFileName)) {
            lastError = ERROR_ACCESS_DENIED;
            return FALSE;
        }
        // The file takes the place of the one it replaces, with its permissions.
        if (exists && !S_ISDIR(info.st_mode))
            chmod(lpExistingFileName, info.st_mode & 07777);
        else if (!exists)
            chmod(lpExistingFileName, 0666 & ~CurrentUmask());
    }
    if (rename(lpExistingFileName, lpNewFileName) != 0)
        return Fail(FALSE);
    if (dwFlags & MOVEFILE_WRITE_THROUGH)
        FlushFolderOf(lpNewFileName);
    return TRUE;
}

DWORD GetWriteTargetA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer)
{
    if (!lpFileName || !*lpFileName) {
        lastError = ERROR_PATH_NOT_FOUND;
        return 0;
    }
    // The kernel's own limit on links followed in one name.
    constexpr int MaxLinks = 40;
    std::string name = lpFileName;
    for (int links = 0;; ++links) {
        char target[PATH_MAX];
        const ssize_t length = readlink(name.c_str(), target, sizeof target);
        if (length < 0) {
            if (errno == EINVAL || errno == ENOENT)
                break;   // not a link, or nothing there yet: this is the name
            return Fail(DWORD(0));
        }
        if (length == ssize_t(sizeof target)) {
            lastError = CodeOf(ENAMETOOLONG);
            return 0;
        }
        if (links == MaxLinks) {
            lastError = CodeOf(ELOOP);
            return 0;
        }
        // A relative link is read from the folder that holds it.
        const std::string::size_type slash = name.rfind('/');
        const std::string linked(target, size_t(length));
        name = linked[0] == '/' || slash == std::string::npos ? linked : name.substr(0, slash + 1) + linked;
    }
    if (name.size() + 1 > nBufferLength)
        return DWORD(name.size() + 1);
    std::memcpy(lpBuffer, name.c_str(), name.size() + 1);
    return DWORD(name.size());
}
