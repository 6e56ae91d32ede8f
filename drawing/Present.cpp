// Present.cpp -- the presentation of a frame on WM_PAINT: the back buffer
// is copied to the window and then cleared to black for the next frame.
#include "drawing/Frame.h"

#include "model/Main.h"

void PresentFrame(HWND hWndMain)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hWndMain, &ps);
    // BitBlt copies no more than the back buffer holds.
    BitBlt(hdc, 0, 0, WindowX, WindowY, bmoMap, 0, 0, SRCCOPY);
    FillRect(bmoMap, &rcTemp, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(hWndMain, &ps);
}
