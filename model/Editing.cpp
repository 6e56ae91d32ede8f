// Editing.cpp -- the pointer rules: take, place, drag, erase and stamp.
//
// Geometry is in client pixels.  Sprite fields are signed 16-bit and are
// widened before any sum, so x + width never wraps; the pointer is an
// unsigned 16-bit value, so a pointer left of or above the window reads as a
// large number and never passes the canvas test.
#include "model/Editing.h"
#include "model/Main.h"
#include "resources/resource.h"

#include <algorithm>
#include <cstdint>

namespace {

const int EraserTool = 1;        // type of the tool button that erases

// The held rectangle: centred on the pointer, ObjectCenterX by ObjectCenterY
// each way.  Kept in 64 bits so that no edge can overflow, whatever the
// pointer and tile-set sizes hold.
struct HeldRect {
    long long left, top, right, bottom;
};

HeldRect Held()
{
    return { static_cast<long long>(iMouseX) - ObjectCenterX,
             static_cast<long long>(iMouseY) - ObjectCenterY,
             static_cast<long long>(iMouseX) + ObjectCenterX,
             static_cast<long long>(iMouseY) + ObjectCenterY };
}

// Strictly inside: a pointer on an edge belongs to neither side.
bool PointerInside(const Sprite& s)
{
    return s.x < iMouseX && iMouseX < s.x + s.width &&
           s.y < iMouseY && iMouseY < s.y + s.height;
}

// Strict too, so blocks may touch the held rectangle without overlapping it.
bool Overlaps(const Sprite& b, const HeldRect& r)
{
    return b.x < r.right && r.left < b.x + b.width &&
           b.y < r.bottom && r.top < b.y + b.height;
}

bool InsideCanvas(const HeldRect& r)
{
    const Sprite& c = CanvesArea;
    return c.x + CanvasMargin < r.left && r.right < c.x + c.width - CanvasMargin &&
           c.y + CanvasMargin < r.top && r.bottom < c.y + c.height - CanvasMargin;
}

// The press and move rules place a block when a tile (not a tool) is held
// with the button down and the last placement test found room.
bool MayPlace()
{
    return LeftButtonDown && ObjSelToPlace && !OffCanves && !EditObjSel;
}

} // namespace

void tileBarsP()
{
    // While a piece is held the palette and the buttons ignore presses; it
    // must be dropped first.  So at most one piece is taken per press.
    if (!LeftButtonDown || ObjSelToPlace || EditObjSel)
        return;

    for (const Sprite& e : TilePick2) {
        if (!PointerInside(e))
            continue;
        // In "Normal" an entry is a block's frame, and a block placed from
        // it is a plain one: a power-up comes only by stamping, never from
        // whatever last wrote the template (a level's last record).  In
        // "Power Up's" an entry is a power-up kind.
        if (ObjSetSel == ID_TILESETS_NORMAL) {
            Tile.type = e.type;
            Tile.PowerUpType = 0;
        } else if (ObjSetSel == ID_TILESETS_POWERUPS) {
            Tile.PowerUpType = e.type;
            Tile.type = 0;
        }
        CursorObjtype = e.type;
        ObjSelToPlace = true;
        return;
    }

    for (const Sprite& b : EditTiles) {
        if (!PointerInside(b))
            continue;
        CursorObjtype = b.type;
        ObjSelToPlace = true;
        EditObjSel = true;
        return;
    }
}

void checkBlocks()
{
    const HeldRect held = Held();

    // Pick-up: with nothing held, the block under the pointer that is drawn
    // on top -- the last one in Tile2 -- starts a drag.
    if (!ObjSelToPlace && !PlacedObjSel) {
        for (size_t i = Tile2.size(); i-- > 0;) {
            if (PointerInside(Tile2[i])) {
                ObjectIndex = static_cast<int>(i);
                PlacedObjSel = true;
                break;
            }
        }
    }

    // Stamping runs on every press and held move in the power-up set,
    // whatever is held, so a block just picked up is stamped as well.
    if (ObjSetSel == ID_TILESETS_POWERUPS) {
        for (Sprite& b : Tile2) {
            if (Overlaps(b, held) && b.PowerUpType != Tile.PowerUpType) {
                b.PowerUpType = Tile.PowerUpType;
                LevelChanged = true;
            }
        }
    }

    // Erasing keeps the surviving blocks in their drawing order.
    if (EditObjSel && CursorObjtype == EraserTool) {
        const size_t before = Tile2.size();
        Tile2.erase(std::remove_if(Tile2.begin(), Tile2.end(),
                                   [&](const Sprite& b) { return Overlaps(b, held); }),
                    Tile2.end());
        if (Tile2.size() != before)
            LevelChanged = true;
    }

    // Placement test: room only inside the canvas margins and over no block.
    OffCanves = !InsideCanvas(held) ||
                std::any_of(Tile2.begin(), Tile2.end(),
                            [&](const Sprite& b) { return Overlaps(b, held); });
}

void PlaceBlock()
{
    const HeldRect held = Held();
    Tile.x = Low16(held.left);
    Tile.y = Low16(held.top);
    Tile.width = Low16(ObjectWidth);
    Tile.height = Low16(ObjectHeight);
    Tile2.push_back(Tile);    // last, so drawn over every earlier block
    LevelChanged = true;
}

void MoveBlock()
{
    if (!PlacedObjSel || !LeftButtonDown || ObjSelToPlace)
        return;
    // A level emptied under the drag leaves nothing to move.
    if (ObjectIndex < 0 || static_cast<size_t>(ObjectIndex) >= Tile2.size())
        return;

    Sprite& block = Tile2[ObjectIndex];
    const HeldRect held = Held();
    Tile.x = Low16(held.left);
    Tile.y = Low16(held.top);
    Tile.type = block.type;

    // Only the position follows the pointer: the block keeps its own size,
    // frame and power-up, whatever the template last held.
    if (block.x != Tile.x || block.y != Tile.y)
        LevelChanged = true;
    block.x = Tile.x;
    block.y = Tile.y;
}

void PressRule()
{
    // The press works where the last move left the pointer.
    LeftButtonDown = true;
    tileBarsP();
    checkBlocks();
    if (MayPlace())
        PlaceBlock();
}

void MoveRule(int x, int y)
{
    iMouseX = x;
    iMouseY = y;
    if (LeftButtonDown)
        checkBlocks();
    if (MayPlace())
        PlaceBlock();
}

void ReleaseRule()
{
    LeftButtonDown = false;
    // A drag ends where the last MoveBlock left the block; a held tile or
    // tool stays held for the next click.
    if (PlacedObjSel)
        resetValues();
}

void ClearLevel()
{
    ClearMap();
    // The dragged block is gone with the rest; a held piece stays held.
    PlacedObjSel = false;
    ObjectIndex = -1;
}
