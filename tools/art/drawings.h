// drawings.h -- every picture make_art draws, one function each.
//
// Each is drawn as colour plus alpha; output.h splits it on the way out into
// an image and a mask, since the editor draws a frame by ANDing the mask and
// then ORing the image.
#pragma once

#include "tools/art/picture.h"

#include <vector>

namespace art {

// canvas.cpp
Picture drawCanvas();          // the canvas background, CanvasWidth x CanvasHeight
Picture drawEraserButton();    // edit tool 1, kButtonW x kButtonH
Picture drawSelectButton();    // edit tool 2

// tiles.cpp
std::vector<Picture> drawTiles();   // the demo tiles, in TileKind order

// sprites.cpp
std::vector<Picture> drawSlimeFrames();   // the demo animation, kAnimSize square
Picture drawArrowCursor();                // hot spot at the tip (0, 0)
Picture drawMoveCursor();                 // hot spot at the centre (15, 15)
Picture drawIcon(int size);               // the editor's icon, size x size

}  // namespace art
