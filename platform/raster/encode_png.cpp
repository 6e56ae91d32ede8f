// encode_png.cpp -- the picture of a device context, encoded as PNG into
// memory by the program's own codec (imagecodec.h), the same bytes as the
// Windows build writes.  Writing it to a file is files/SafeWrite's business.
#include "platform/codecs/imagecodec.h"
#include "platform/raster/objects.h"

static std::string lastError;

LPCSTR LastPngError() { return lastError.c_str(); }

BOOL EncodePng(HDC hdc, std::string* png)
{
    lastError.clear();
    const HBITMAP__* bm = BitmapOf(hdc);
    if (!bm || !png || bm->width <= 0 || bm->height <= 0) {
        lastError = "there is no picture to write";
        return FALSE;
    }
    // The pixels are 0xFFRRGGBB words, rows top-down: the codec's layout.
    return EncodePngPixels(bm->pixels.data(), bm->width, bm->height, false, *png, lastError) ? TRUE : FALSE;
}
