// Frame.h -- setting up the drawing state and composing one frame.
#pragma once

#include "drawing/bitmapobject.h"
#include "platform/win32.h"

// For a program that draws without a window: turns WindowX and WindowY, the
// editor window's outer size, into the client size that window would have,
// by the same frame rule that makes the window.
void WindowlessClientSize();
// Creates the back buffer (at the window's client size; with a null window
// at WindowX by WindowY) at the client size, fills it gray, loads the canvas
// and builds the tool buttons.
void Game_Init(HWND hWndMain);
// Loads the tool-button strip and builds the two buttons.
void tileBar();
// Composes one frame into bmoMap and invalidates the window.
void Game_Main(HWND hWndMain);
// Draws every palette entry with the given mask and image surfaces.
void ObjIteamSet(BitMapObject& bmoObjSetMask, BitMapObject& bmoObjSet);
// WM_PAINT: copies the back buffer to the window, then clears it to black.
void PresentFrame(HWND hWndMain);
