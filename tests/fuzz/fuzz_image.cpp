// LoadImageA on arbitrary bytes, as a bitmap, an icon or a cursor: the kind
// is chosen at build time (FUZZ_IMAGE_KIND).
#include "platform/win32.h"

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* extension = FUZZ_IMAGE_KIND == IMAGE_BITMAP ? ".bmp" : FUZZ_IMAGE_KIND == IMAGE_ICON ? ".ico" : ".cur";
    HANDLE h = LoadImageA(nullptr, InputFile(data, size, extension), FUZZ_IMAGE_KIND, 0, 0, LR_LOADFROMFILE);
    if (!h)
        return 0;
    if (FUZZ_IMAGE_KIND == IMAGE_BITMAP) {
        // Draw from it, so that every pixel the loader claims is touched.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, h);
        BITMAP bm = {};
        GetObjectA(h, sizeof bm, &bm);
        HDC dst = CreateCompatibleDC(nullptr);
        HBITMAP target = CreateCompatibleBitmap(nullptr, 64, 64);
        HGDIOBJ oldDst = SelectObject(dst, target);
        BitBlt(dst, 0, 0, 64, 64, dc, bm.bmWidth / 2, bm.bmHeight / 2, SRCPAINT);
        SelectObject(dst, oldDst);
        DeleteObject(target);
        DeleteDC(dst);
        SelectObject(dc, old);
        DeleteObject(h);
        DeleteDC(dc);
    } else {
        IconShape info = {};
        GetIconShape(static_cast<HICON>(h), &info);
        DestroyIcon(static_cast<HICON>(h));
    }
    return 0;
}
