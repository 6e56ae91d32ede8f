// platform/win/gdi.cpp -- our additions to GDI in the native Windows build:
// the masked copy, the reason a picture could not be loaded, and the size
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
// one at all; this is read straight after the failed call.
LPCSTR LastImageLoadError()
{
    static std::string reason;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        reason = "no such file";
    } else if (error == ERROR_SUCCESS) {
        reason = "not a picture Windows can read";
    } else {
        char text[256] = "";
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                       text, sizeof text, nullptr);
        reason = text;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
            reason.pop_back();
        if (reason.empty())
            reason = "Windows error " + std::to_string(error);
    }
    SetLastError(error);
    return reason.c_str();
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
