// Frame.h -- setting up the drawing state and composing one frame.
#pragma once

#include "drawing/bitmapobject.h"
#include "model/Report.h"
#include "platform/win32.h"

// For a program that draws without a window: turns WindowX and WindowY, the
// editor window's outer size, into the client size that window would have,
// by the same frame rule that makes the window.
void WindowlessClientSize();
// Creates the back buffer (at the window's client size; with a null window
// at WindowX by WindowY) at the client size, fills it gray, loads the canvas
// and builds the tool buttons.  The program's images that could not be
// loaded come back in the result's `images`; nothing is shown.
ReadResult Game_Init(HWND hWndMain);
// Loads the tool-button strip and builds the two buttons; an image that
// could not be loaded is added to `failures`.
void tileBar(std::vector<FileProblem>& failures);
// Composes one frame into bmoMap and invalidates the window.
void Game_Main(HWND hWndMain);
// Draws every palette entry with the given mask and image surfaces.
void ObjIteamSet(BitMapObject& bmoObjSetMask, BitMapObject& bmoObjSet);
// WM_PAINT: copies the back buffer to the window, then clears it to black.
void PresentFrame(HWND hWndMain);
