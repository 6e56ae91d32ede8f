// demo_level.cpp -- the demo level, and its check by the editor's own rules.
#include "tools/art/demo_level.h"

#include "model/Editing.h"
#include "model/Main.h"
#include "tools/art/layout.h"

#include <cstdio>

namespace art {

namespace {

// Grid cell (column, row) to a block's top-left corner: columns from the left
// edge of the placeable area, rows upwards from the ground row.
int cellX(int col) { return CanvasX + kBorder + col * kCell; }
int cellY(int row) { return CanvasY + CanvasHeight - kBorder - kCell - row * kCell; }

}  // namespace

std::vector<Block> demoLevel()
{
    std::vector<Block> b;
    auto put = [&](int col, int row, int type, int power = 0) { b.push_back({cellX(col), cellY(row), type, power}); };
    // ground with a pool; the hill on the right is grass over dirt
    for (int c = 0; c < 13; ++c) {
        if (c == 7 || c == 8)
            put(c, 0, kWater);
        else if (c >= 11)
            put(c, 0, kDirt);
        else
            put(c, 0, kGrass);
    }
    put(11, 1, kGrass);
    put(12, 1, kGrass);
    put(12, 2, kStone);
    put(12, 3, kStar, 3);
    // crates at the left, a heart on top
    put(0, 1, kCrate);
    put(1, 1, kCrate);
    put(0, 2, kCrate);
    put(0, 3, kHeart, 2);
    // a brick ledge with a power-up box
    put(2, 3, kBrick);
    put(3, 3, kBox, 1);
    put(4, 3, kBrick);
    put(5, 3, kBox, 1);
    put(6, 3, kBrick);
    put(3, 5, kCoin);
    put(4, 5, kCoin);
    put(5, 5, kCoin);
    // spikes before the pool, a stepping stone over it
    put(9, 1, kSpike);
    put(10, 1, kSpike);
    put(8, 4, kStone);
    put(9, 4, kStone);
    put(10, 4, kStone);
    put(8, 5, kCoin);
    put(10, 5, kCoin);
    put(9, 6, kGem, 4);
    return b;
}

bool checkLevel(const std::vector<Block>& level)
{
    // Hold a 32 x 32 tile, as after taking it from the palette, and offer
    // each block to the placement test with the pointer at its centre.
    CanvesArea.x = CanvasX;
    CanvesArea.y = CanvasY;
    CanvesArea.width = CanvasWidth;
    CanvesArea.height = CanvasHeight;
    ObjectWidth = ObjectHeight = kCell;
    ObjectCenterX = ObjectCenterY = kCell / 2;
    ObjSelToPlace = true;
    EditObjSel = false;
    Tile2.clear();

    bool ok = true;
    for (size_t i = 0; i < level.size(); ++i) {
        const Block& b = level[i];
        iMouseX = b.x + kCell / 2;
        iMouseY = b.y + kCell / 2;
        checkBlocks();
        if (OffCanves) {
            std::fprintf(stderr, "make_art: the editor has no room for demo block %zu at (%d, %d): "
                         "it leaves the canvas margins or overlaps a block before it\n", i, b.x, b.y);
            ok = false;
            continue;
        }
        PlaceBlock();
    }
    Tile2.clear();
    return ok;
}

std::string levelText(const std::vector<Block>& level)
{
    std::string lvl = "examples/demo_tiles.bmp examples/demo_tiles_mask.bmp\r\n";
    for (const Block& b : level)
        lvl += std::to_string(b.x) + " " + std::to_string(b.y) + " " + std::to_string(b.type) + " " +
               std::to_string(b.power) + " 32 32\r\n";
    return lvl;
}

}  // namespace art
