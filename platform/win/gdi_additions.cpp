// platform/win/gdi_additions.cpp -- our additions to GDI in the native Windows build:
// the masked copy, an image load that says why it failed, and the size
// and hot spot of a cursor.
#include "platform/win32.h"

#include <string>

// The bitmap every new memory context holds (1 x 1, monochrome): a context
// still holding it has no picture of its own, and drawing from it draws
// nothing, as a null source does.
static HGDIOBJ DefaultBitmap()
{
    static HGDIOBJ stock = [] {
        HDC probe = CreateCompatibleDC(nullptr);
        HGDIOBJ bitmap = GetCurrentObject(probe, OBJ_BITMAP);
        DeleteDC(probe);
        return bitmap;
    }();
    return stock;
}

bool HoldsPicture(HDC hdc)
{
    return hdc && GetCurrentObject(hdc, OBJ_BITMAP) != DefaultBitmap();
}

BOOL MaskedBitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcMask, HDC hdcImage, int x1, int y1)
{
    // Windows takes a negative width or height as a mirrored copy; a
    // block of negative size draws nothing here, as in our own layer.
    if (cx <= 0 || cy <= 0)
        return FALSE;
    BOOL ok = TRUE;
    if (HoldsPicture(hdcMask))
        ok &= BitBlt(hdc, x, y, cx, cy, hdcMask, x1, y1, SRCAND);
    if (HoldsPicture(hdcImage))
        ok &= BitBlt(hdc, x, y, cx, cy, hdcImage, x1, y1, SRCPAINT);
    return ok;
}

// LoadImageA leaves its reason in the thread's last error, when it gives
// one at all; it is read straight after the failed call.
static std::string ImageLoadError(DWORD error)
{
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return "no such file";
    if (error == ERROR_SUCCESS)
        return "not a picture Windows can read";
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                   sizeof text, nullptr);
    std::string reason = text;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? "Windows error " + std::to_string(error) : reason;
}

HANDLE LoadImageFromFileA(LPCSTR name, UINT type, int cx, int cy, std::string* why)
{
    SetLastError(ERROR_SUCCESS);
    HANDLE image = LoadImageA(nullptr, name, type, cx, cy, LR_LOADFROMFILE);
    const DWORD error = GetLastError();
    if (why)
        *why = image ? "" : ImageLoadError(error);
    SetLastError(error);
    return image;
}

BOOL GetIconShape(HICON hIcon, IconShape* info)
{
    ICONINFO ii = {};
    if (!hIcon || !info || !GetIconInfo(hIcon, &ii))
        return FALSE;
    BITMAP bm = {};
    GetObjectA(ii.hbmMask, sizeof bm, &bm);
    info->width = bm.bmWidth;
    // Without a colour bitmap the mask holds the AND and XOR halves one
    // above the other.
    info->height = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    info->xHotspot = int(ii.xHotspot);
    info->yHotspot = int(ii.yHotspot);
    if (ii.hbmMask)
        DeleteObject(ii.hbmMask);
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    return TRUE;
}
