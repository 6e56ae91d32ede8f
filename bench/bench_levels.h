// bench_levels.h -- the levels the benchmarks draw, read and edit, made in
// one place so that the growth table measures the same levels as the
// benchmarks of each piece.
#pragma once

#include "model/Main.h"
#include "resources/resource.h"

#include <vector>

namespace bench_levels {

// Varied blocks: negative positions and fields of several digits, as a real
// level's records are.
inline std::vector<Sprite> VariedBlocks(int count)
{
    std::vector<Sprite> blocks;
    blocks.reserve(size_t(count));
    Sprite s = {};
    for (int i = 0; i < count; ++i) {
        s.x = short((i * 37) % 1200 - 100);
        s.y = short((i * 11) % 900 - 50);
        s.type = short(1 + i % 64);
        s.PowerUpType = short(i % 5);
        s.width = 32;
        s.height = short(16 + i % 48);
        blocks.push_back(s);
    }
    return blocks;
}

// 32 x 32 blocks of the demo tile set's 12 frames over the canvas, row
// after row, drawn over each other once the canvas is full.
inline std::vector<Sprite> CanvasBlocks(int count)
{
    std::vector<Sprite> blocks;
    blocks.reserve(size_t(count));
    Sprite block = {};
    block.width = block.height = 32;
    for (int i = 0; i < count; i++) {
        block.x = Low16(104 + (i * 32) % 416);
        block.y = Low16(33 + ((i / 13) * 32) % 224);
        block.type = Low16(1 + i % 12);
        blocks.push_back(block);
    }
    return blocks;
}

// Where the pointer stands in the editing scene.
constexpr int PointerX = 300, PointerY = 150;

inline Sprite Block32(int x, int y)
{
    Sprite s = {};
    s.x = short(x);
    s.y = short(y);
    s.width = s.height = 32;
    s.type = 1;
    return s;
}

// The editing scene: `count` blocks, a grid of 32 x 32 well away from the
// pointer plus one last in the list under the held rectangle but not under
// the pointer, so that no scan stops early and nothing changes; the canvas,
// the tool buttons and three palette entries; a 32 x 32 piece held.
inline void PointerScene(int count)
{
    Tile2.clear();
    Tile2.reserve(size_t(count));
    for (int i = 0; i < count - 1; i++)
        Tile2.push_back(Block32(1000 + (i % 500) * 32, (i / 500) * 32));
    Tile2.push_back(Block32(PointerX + 10, PointerY + 10));

    CanvesArea = {};
    CanvesArea.x = 100;
    CanvesArea.y = 29;
    CanvesArea.width = 455;
    CanvesArea.height = 255;
    CanvesArea.type = 1;
    EditTiles = { Block32(560, 29), Block32(560, 58) };
    TilePick2 = { Block32(20, 40), Block32(20, 80), Block32(20, 120) };
    ObjectCenterX = ObjectCenterY = 16;
    ObjectWidth = ObjectHeight = 32;
    resetValues();
    iMouseX = PointerX;
    iMouseY = PointerY;
}

} // namespace bench_levels
