// nopng.cpp -- the PNG codec's calls in the web build, which has no zlib
// (the web build uses no library but emscripten's own).  The editor reads
// BMP, ICO and CUR files only; an icon entry stored as PNG, or a picture
// asked for as PNG, is refused with this reason.
#include "platform/codecs/imagecodec.h"

static const char NoPng[] = "PNG pictures are not read or written in the web build";

bool EncodePngPixels(const uint32_t*, int, int, bool, std::string&, std::string& why)
{
    why = NoPng;
    return false;
}

bool DecodePng(const unsigned char*, size_t, RgbaImage&, std::string& why, size_t)
{
    why = NoPng;
    return false;
}
