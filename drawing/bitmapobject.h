// bitmapobject.h -- the editor's one drawing surface, and the masked blit.
#pragma once

#include "platform/win32.h"

#include <string>

// An off-screen drawing context holding one bitmap, read from a file or
// created blank.  Surfaces are process-wide and never copied.
class BitMapObject {
public:
    BitMapObject();
    ~BitMapObject();
    BitMapObject(const BitMapObject&) = delete;
    BitMapObject& operator=(const BitMapObject&) = delete;

    // Replaces what the surface holds with the bitmap read from a file.
    // A file that cannot be read leaves a context without an image and
    // gives false, with the reason in *why when asked for; the caller, which
    // knows where the name came from, reports it.
    bool Load(HDC hdcCompatible, const char* lpszFilename, std::string* why = nullptr);
    // Replaces what the surface holds with a blank bitmap compatible with
    // hdcCompatible.
    void Create(HDC hdcCompatible, int width, int height);
    // Releases the bitmap and the context; harmless on an empty surface.
    void Destroy();
    // Exchanges what two surfaces hold, without copying a pixel: a program
    // that keeps images it has read apart (levelrender) lends one to a
    // process-wide surface and takes it back.
    void Swap(BitMapObject& other);

    operator HDC() const { return hdcMemory; }
    int GetWidth() const { return iWidth; }
    int GetHeight() const { return iHeight; }
    // True when the surface holds a bitmap of its own.
    bool Holds() const { return hbmNewBitMap != nullptr; }

private:
    HDC hdcMemory;          // the memory context; null while empty
    [[maybe_unused]] HDC hdcMemory2;      // never used
    HBITMAP hbmNewBitMap;   // the bitmap the surface owns
    HBITMAP hbmOldBitMap;   // the context's own bitmap, selected back before deletion
    [[maybe_unused]] HBITMAP hbmMask;     // never used
    int iWidth;             // width of the held bitmap; 0 when empty
    int iHeight;            // height of the held bitmap; 0 when empty
};

// Draws frame `tile` (frame size width x height, frame 1 at the left) of the
// strip in bmoSprite through the same frame of bmoMask onto the back buffer
// bmoMap, with its top-left corner at (x, y): AND with the mask, then OR
// with the image.  Every argument is 16-bit; wider values wrap.
void DrawTile(short x, short y, short tile, short width, short height,
              BitMapObject& bmoMask, BitMapObject& bmoSprite);
