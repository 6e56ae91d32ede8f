// BitMapObject.cpp -- the drawing surface and the masked tile blit.
#include "drawing/bitmapobject.h"

#include "model/Main.h"

#include <utility>

BitMapObject::BitMapObject()
    : hdcMemory(nullptr), hdcMemory2(nullptr), hbmNewBitMap(nullptr), hbmOldBitMap(nullptr),
      hbmMask(nullptr), iWidth(0), iHeight(0)
{
}

BitMapObject::~BitMapObject()
{
    if (hdcMemory)
        Destroy();
}

bool BitMapObject::Load(HDC hdcCompatible, const char* lpszFilename, std::string* why)
{
    if (hdcMemory)
        Destroy();

    hdcMemory = CreateCompatibleDC(hdcCompatible);
    // A file that cannot be read gives a null bitmap: the surface then holds
    // a context with nothing selected into it beyond its own empty bitmap,
    // and measures 0 x 0.  The caller reports it.
    hbmNewBitMap = static_cast<HBITMAP>(LoadImageFromFileA(lpszFilename, IMAGE_BITMAP, 0, 0, why));
    hbmOldBitMap = static_cast<HBITMAP>(SelectObject(hdcMemory, hbmNewBitMap));

    BITMAP bmp = {};
    GetObjectA(hbmNewBitMap, sizeof(bmp), &bmp);
    iWidth = bmp.bmWidth;
    iHeight = bmp.bmHeight;
    return hbmNewBitMap != nullptr;
}

void BitMapObject::Create(HDC hdcCompatible, int width, int height)
{
    if (hdcMemory)
        Destroy();

    hdcMemory = CreateCompatibleDC(hdcCompatible);
    // Compatible with the context passed in, not with the new memory one.
    hbmNewBitMap = CreateCompatibleBitmap(hdcCompatible, width, height);
    hbmOldBitMap = static_cast<HBITMAP>(SelectObject(hdcMemory, hbmNewBitMap));
    iWidth = width;
    iHeight = height;
}

void BitMapObject::Swap(BitMapObject& other)
{
    std::swap(hdcMemory, other.hdcMemory);
    std::swap(hbmNewBitMap, other.hbmNewBitMap);
    std::swap(hbmOldBitMap, other.hbmOldBitMap);
    std::swap(iWidth, other.iWidth);
    std::swap(iHeight, other.iHeight);
}

void BitMapObject::Destroy()
{
    // On an empty surface every call below gets null handles and does
    // nothing, so Destroy needs no test.
    SelectObject(hdcMemory, hbmOldBitMap);
    DeleteObject(hbmNewBitMap);
    DeleteDC(hdcMemory);
    hdcMemory = nullptr;
    hbmNewBitMap = nullptr;
    hbmOldBitMap = nullptr;
    iWidth = 0;
    iHeight = 0;
}

void DrawTile(short x, short y, short tile, short width, short height, BitMapObject& bmoMask,
              BitMapObject& bmoSprite)
{
    // Frame n starts at (n - 1) * width; the product is taken in 32 bits.
    int sourceX = tile * width - width;

    // The mask pass (SRCAND from bmoMask) and then the image pass (SRCPAINT
    // from bmoSprite) over the same rectangle, made in one sweep where the
    // two strips cover it alike.  An empty surface skips its own pass.
    MaskedBitBlt(bmoMap, x, y, width, height, bmoMask, bmoSprite, sourceX, 0);
}
