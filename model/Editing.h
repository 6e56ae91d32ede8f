// Editing.h -- the pointer rules: take, place, drag, erase and stamp.
#pragma once

#include "platform/win32.h"

// Hit test of the palette and the tool buttons on a press; takes a piece.
void tileBarsP();
// Pick-up, power-up stamping, erasing and the placement test, in that order.
void checkBlocks();
// Appends a block built from Tile at the pointer.
void PlaceBlock();
// Moves the dragged block to the pointer (once per frame while dragging).
void MoveBlock();

// The event rules the window procedure feeds.
void PressRule();                // left button down
void MoveRule(int x, int y);     // pointer moved to (x, y), each an unsigned 16-bit value
void ReleaseRule();              // left button up
// Empties the level, ending a drag in progress (a held piece stays held).
void ClearLevel();
