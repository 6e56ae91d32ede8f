// imagefile.h -- what the image readers of platform/ share: images.cpp
// reads bitmaps and holds these helpers, icons.cpp reads icons and cursors.
// Private to platform/.  Plain C++: the windowless programs read bitmaps too.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <cstdint>
#include <string>


// Put why a load failed into `reason`, the one the loader hands back with
// its result (LoadImageFromFileA).  Reject suits the checks, Fail the
// loaders, which hand back a null handle.
bool Reject(std::string& reason, const std::string& why);
std::nullptr_t Fail(std::string& reason, const std::string& why);

// Little-endian numbers of a file's headers, and the big-endian ones of PNG.
inline uint32_t Read16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t Read32(const unsigned char* p) { return Read16(p) | Read16(p + 2) << 16; }
inline uint32_t Read32BigEndian(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// An image file open for reading: the few calls the decoders need, each
// failing with the system's reason.
class ImageFile {
public:
    ImageFile() = default;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    ~ImageFile();

    // Opens a regular file, or says in `reason` why it cannot.
    bool Open(LPCSTR name, std::string& reason);
    long long Size() const { return size; }
    bool Seek(long long offset);
    // Reads up to `count` bytes; fewer only at the end of the file or on an
    // error (Error() then says which).
    long long Read(char* out, long long count);
    std::string Read(long long count);
    std::string Error() const;

private:
    int fd = -1;
    long long size = 0;
    int lastErrno = 0;
};
// "W x H", for messages.
std::string SizeText(long long w, long long h);

// icons.cpp: an icon or cursor file, the image nearest cx x cy (0 = any).
HICON LoadIconFile(LPCSTR name, int cx, int cy, std::string& reason);
