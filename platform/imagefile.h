// imagefile.h -- what the image readers of platform/ share: images.cpp
// reads bitmaps and holds these helpers, icons.cpp reads icons and cursors.
// Private to platform/; Qt classes are only named here.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <cstdint>
#include <string>

class QFile;

// Records why a load failed (LastImageLoadError).  Reject suits the checks,
// Fail the loaders, which hand back a null handle.
bool Reject(const std::string& why);
std::nullptr_t Fail(const std::string& why);

// Little-endian numbers of a file's headers, and the big-endian ones of PNG.
inline uint32_t Read16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t Read32(const unsigned char* p) { return Read16(p) | Read16(p + 2) << 16; }
inline uint32_t Read32BigEndian(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Opens a regular file for reading, or says why it cannot.
bool OpenImageFile(LPCSTR name, QFile& file);
// "W x H", for messages.
std::string SizeText(long long w, long long h);

// icons.cpp: an icon or cursor file, the image nearest cx x cy (0 = any).
HICON LoadIconFile(LPCSTR name, int cx, int cy);
