// pngfile.cpp -- the program's PNG writer: the bitmap of a device context,
// encoded by Qt, and written whole or not at all.
//
// A picture that cannot be written completely must not leave a truncated
// file that looks like a picture.  So it goes into a temporary file beside
// the target, every write and the close are checked, and only then is the
// temporary renamed over the target.  On any failure the temporary is
// removed and the old picture, if any, is untouched.
#include "platform/objects.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

static std::string lastError;

LPCSTR LastPngError() { return lastError.c_str(); }

static BOOL Fail(const std::string& why)
{
    lastError = why;
    return FALSE;
}

// Past the file-size limit (RLIMIT_FSIZE) a write fails with "File too
// large", like a full disk, instead of ending the process with SIGXFSZ.
struct FileSizeSignalIgnored {
    struct sigaction old = {};
    FileSizeSignalIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &old);
    }
    ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &old, nullptr); }
};

// Writes all of `bytes`, going on after short writes and interruptions.
static bool WriteAll(int fd, const QByteArray& bytes)
{
    FileSizeSignalIgnored ignored;
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        ssize_t n = write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        left -= size_t(n);
    }
    return true;
}

// An existing file that is not a regular one (a device such as /dev/null,
// or a pipe) cannot be replaced: it is written in place, as the shell's >
// would.
static BOOL WriteInPlace(const std::string& path, const QByteArray& bytes)
{
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(std::strerror(errno));
    bool ok = WriteAll(fd, bytes);
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    return ok ? TRUE : Fail(std::strerror(err));
}

// Writes a temporary beside the target, then renames it over the target.
static BOOL WriteReplacing(const std::string& path, const QByteArray& bytes)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string temp = folder + "/.leveledit-png-XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return Fail(std::strerror(errno));
    // mkstemp makes the file private: give it the mode of the picture it
    // replaces, or the mode a new file gets (reading the umask sets it; the
    // program has one thread).
    struct stat st;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask));

    // The data is on the disk before the rename, so that a full disk shows
    // here and not later, after the old picture is gone.
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        return Fail(std::strerror(err));
    }
    // Make the rename itself durable; the picture is whole either way.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return TRUE;
}

// Writes `bytes` as the file `path`, whole or not at all.
static BOOL WriteFileWhole(const std::string& path, const QByteArray& bytes)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return WriteReplacing(path, bytes);
    if (S_ISDIR(st.st_mode))
        return Fail(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
        return WriteInPlace(path, bytes);
    // A picture the user may not write is refused, not replaced.
    if (access(path.c_str(), W_OK) != 0)
        return Fail(std::strerror(errno));
    // Through a symbolic link the file it names is replaced, not the link.
    std::string target = path;
    if (char* real = realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    return WriteReplacing(target, bytes);
}

BOOL SavePng(HDC hdc, LPCSTR pngPath)
{
    lastError.clear();
    const HBITMAP__* bm = BitmapOf(hdc);
    if (!bm)
        return Fail("there is no picture to write");
    if (!pngPath || !*pngPath)
        return Fail("no file name");
    // The pixels already have QImage's RGB32 layout; wrap them without a copy.
    QImage image(reinterpret_cast<const uchar*>(bm->pixels.data()), bm->width, bm->height,
                 qsizetype(bm->width) * 4, QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return Fail("the picture could not be encoded as PNG");
    return WriteFileWhole(pngPath, bytes);
}
