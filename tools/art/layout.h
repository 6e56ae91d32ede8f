// layout.h -- where things stand, shared by the pictures and the demo files.
//
// The canvas is the editor's own (model/Main.h); everything else here is the
// art's choice: the tool buttons' frame, the demo tile set and animation.
#pragma once

#include "model/Main.h"

namespace art {

constexpr int kCell = 32;
// The band along the canvas edge that no block can cover: the editor places
// a block only strictly more than CanvasMargin pixels inside every edge.
constexpr int kBorder = CanvasMargin + 1;
// The grid lines run along the left and bottom edges of the area in which a
// 32 x 32 block can be placed, so a ground row at the bottom and columns from
// the left edge sit exactly on it.
constexpr int kGridX = kBorder;                         // canvas-local x of a grid line (4)
constexpr int kGridY = (CanvasHeight - kBorder) % kCell;  // canvas-local y of a grid line (27)

constexpr int kButtonW = 51, kButtonH = 30;
constexpr int kTile = 32;
constexpr int kPaletteX = 624, kPaletteStep = 36;
constexpr int kAnimSize = 48;

enum TileKind {
    kGrass = 1,
    kDirt,
    kBrick,
    kStone,
    kCrate,
    kWater,
    kSpike,
    kBox,
    kCoin,
    kGem,
    kHeart,
    kStar,
    kTileCount = kStar
};

}  // namespace art
