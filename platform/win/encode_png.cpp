// platform/win/encode_png.cpp -- the picture of a device context, encoded as PNG
// into memory (files/SafeWrite writes it) by the program's own codec
// (platform/codecs/imagecodec.h), so that the Windows build writes the same
// compressed bytes as the Linux build.
#include "platform/codecs/imagecodec.h"
#include "platform/win32.h"

#include <string>

static std::string lastPngError;

LPCSTR LastPngError() { return lastPngError.c_str(); }

static BOOL Fail(const std::string& why)
{
    lastPngError = why;
    return FALSE;
}

BOOL EncodePng(HDC hdc, std::string* png)
{
    lastPngError.clear();
    BITMAP bm = {};
    HGDIOBJ held = HoldsPicture(hdc) ? GetCurrentObject(hdc, OBJ_BITMAP) : nullptr;
    if (!held || !png || !GetObjectA(held, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return Fail("there is no picture to write");
    const int width = bm.bmWidth, height = bm.bmHeight;

    // Copy the picture into a 32-bit top-down section to read its pixels:
    // a bitmap selected into a context cannot be read with GetDIBits.  Its
    // BGRX bytes are the codec's 0xXXRRGGBB words.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return Fail("not enough memory for the picture");
    HDC copy = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(copy, section);
    BitBlt(copy, 0, 0, width, height, hdc, 0, 0, SRCCOPY);
    GdiFlush();

    const bool encoded = EncodePngPixels(static_cast<const uint32_t*>(bits), width, height, false, *png,
                                         lastPngError);
    SelectObject(copy, old);
    DeleteDC(copy);
    DeleteObject(section);
    return encoded ? TRUE : FALSE;
}
