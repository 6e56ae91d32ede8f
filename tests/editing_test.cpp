// Pointer editing: taking pieces, placing, dragging, erasing and stamping,
// driven through the window procedure as the user's mouse and keys drive it.
#include "model/Editing.h"
#include "model/Main.h"
#include "resources/resource.h"
#include "shell/WinMain.h"
#include "support/editor_state.h"
#include "support/sprites.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void Move(int x, int y) { TheWindowProc(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(x), WORD(y))); }
void Press() { TheWindowProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0); }
void Release() { TheWindowProc(nullptr, WM_LBUTTONUP, 0, 0); }
void RightPress() { TheWindowProc(nullptr, WM_RBUTTONDOWN, 0, 0); }
void Key(WPARAM key) { TheWindowProc(nullptr, WM_KEYDOWN, key, 0); }
void ClickAt(int x, int y) { Move(x, y); Press(); Release(); }

// The editor after start-up with a 32 x 32 tile set of three entries read:
// the palette column stands at x 20, one entry every 40 pixels from y 40.
class Editing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEditorState();
        CanvesArea = MakeSprite(100, 29, 455, 255, 1);
        EditTiles = { MakeSprite(560, 29, 51, 30, 1), MakeSprite(560, 58, 51, 30, 2) };
        TilePick2 = { MakeSprite(20, 40, 32, 32, 1), MakeSprite(20, 80, 32, 32, 2),
                      MakeSprite(20, 120, 32, 32, 3) };
        ObjectCenterX = ObjectCenterY = 16;
        ObjectWidth = ObjectHeight = 32;
        ObjSetSel = ID_TILESETS_NORMAL;
        resetValues();
    }

    void TearDown() override { ResetEditorState(); }

    // Takes palette entry k (0-based) with a click on its middle.
    void TakeTile(size_t k)
    {
        const Sprite& e = TilePick2.at(k);
        ClickAt(e.x + e.width / 2, e.y + e.height / 2);
    }
    void TakeEraser() { ClickAt(580, 40); }

    static void ExpectAtRest()
    {
        EXPECT_TRUE(OffCanves);
        EXPECT_FALSE(ObjSelToPlace);
        EXPECT_FALSE(LeftButtonDown);
        EXPECT_EQ(CursorObjtype, 0);
        EXPECT_EQ(ObjectIndex, -1);
        EXPECT_FALSE(PlacedObjSel);
        EXPECT_FALSE(EditObjSel);
    }
};

// --- Geometry ----------------------------------------------------------------

TEST_F(Editing, PointerInsideABlockIsStrictOnEveryEdge)
{
    struct Case { int x, y; bool inside; } cases[] = {
        { 200, 110, false }, { 201, 110, true }, { 231, 110, true }, { 232, 110, false },
        { 210, 100, false }, { 210, 101, true }, { 210, 131, true }, { 210, 132, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.x << "," << c.y);
        Tile2 = { MakeSprite(200, 100, 32, 32, 1) };
        Move(c.x, c.y);
        Press();
        EXPECT_EQ(PlacedObjSel, c.inside);
        EXPECT_EQ(ObjectIndex, c.inside ? 0 : -1);
        Release();
        ExpectAtRest();
    }
}

TEST_F(Editing, PointerInsidePaletteAndButtonsIsStrict)
{
    // The buttons share the row y = 58; strictly, it belongs to the first only.
    struct Case { int x, y; int taken; bool tool; } cases[] = {
        { 20, 50, 0, false },  { 21, 50, 1, false },  { 51, 50, 1, false }, { 52, 50, 0, false },
        { 36, 40, 0, false },  { 36, 41, 1, false },  { 36, 71, 1, false }, { 36, 72, 0, false },
        { 560, 40, 0, false }, { 561, 40, 1, true },  { 610, 40, 1, true }, { 611, 40, 0, false },
        { 580, 29, 0, false }, { 580, 58, 1, true },  { 580, 59, 2, true }, { 580, 87, 2, true },
        { 580, 88, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.x << "," << c.y);
        ClickAt(c.x, c.y);
        EXPECT_EQ(CursorObjtype, c.taken);
        EXPECT_EQ(ObjSelToPlace, c.taken != 0);
        EXPECT_EQ(EditObjSel, c.tool);
        RightPress();
    }
}

TEST_F(Editing, BlocksArePlacedOnlyInsideTheCanvasMargins)
{
    struct Case { int x, y; bool placed; } cases[] = {
        { 120, 49, true },   { 535, 264, true },  { 120, 264, true },  { 535, 49, true },
        { 119, 100, false }, { 536, 100, false }, { 300, 48, false },  { 300, 265, false },
    };
    TakeTile(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.x << "," << c.y);
        ClearMap();
        ClickAt(c.x, c.y);
        ASSERT_EQ(Tile2.size(), c.placed ? 1u : 0u);
        if (c.placed) {
            EXPECT_EQ(Tile2[0].x, c.x - 16);
            EXPECT_EQ(Tile2[0].y, c.y - 16);
            EXPECT_EQ(Tile2[0].width, 32);
            EXPECT_EQ(Tile2[0].height, 32);
            EXPECT_EQ(Tile2[0].type, 1);
        }
        EXPECT_TRUE(ObjSelToPlace) << "a release keeps the held tile";
    }
}

TEST_F(Editing, BlocksMayTouchButNotOverlap)
{
    struct Case { int x, y; bool placed; } cases[] = {
        { 248, 116, true }, { 247, 116, false },   // right of the block at x 200..232
        { 184, 116, true }, { 185, 116, false },   // left of it
        { 216, 148, true }, { 216, 147, false },   // below it (y 100..132)
        { 216, 84, true },  { 216, 85, false },    // above it
    };
    TakeTile(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.x << "," << c.y);
        Tile2 = { MakeSprite(200, 100, 32, 32, 2) };
        ClickAt(c.x, c.y);
        EXPECT_EQ(Tile2.size(), c.placed ? 2u : 1u);
    }
}

TEST_F(Editing, AnOddTileWidthLetsABlockReachOnePixelOverItsNeighbour)
{
    TilePick2 = { MakeSprite(20, 40, 33, 32, 1) };
    ObjectWidth = 33;   // centre 16: the held rectangle is 32 wide
    TakeTile(0);

    Tile2 = { MakeSprite(300, 100, 33, 32, 1) };
    ClickAt(285, 116);
    EXPECT_EQ(Tile2.size(), 1u);
    ClickAt(284, 116);
    ASSERT_EQ(Tile2.size(), 2u);
    EXPECT_EQ(Tile2[1].x, 268);
    EXPECT_EQ(Tile2[1].width, 33);   // covers columns 268 to 300
}

// --- Taking a piece ----------------------------------------------------------

TEST_F(Editing, TakingAPaletteEntryWritesTheTemplateByTileSet)
{
    struct Case { int set; int type, powerUp; } cases[] = {
        { ID_TILESETS_NORMAL, 2, 0 },   // the entry's frame, and a plain block
        { ID_TILESETS_POWERUPS, 0, 2 },   // a power-up: no frame of its own
        { ID_TILESETS_SPEACIL, 7, 9 },   // nothing written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        ObjSetSel = c.set;
        Tile.type = 7;
        Tile.PowerUpType = 9;
        TakeTile(1);
        EXPECT_EQ(Tile.type, c.type);
        EXPECT_EQ(Tile.PowerUpType, c.powerUp);
        EXPECT_EQ(CursorObjtype, 2);
        EXPECT_TRUE(ObjSelToPlace);
        Key(VK_ESCAPE);
    }
}

TEST_F(Editing, APressTakesAtMostOnePiece)
{
    // Entries 20 pixels apart and 32 tall overlap; the first in order wins.
    TilePick2 = { MakeSprite(20, 40, 32, 32, 1), MakeSprite(20, 60, 32, 32, 2) };
    ClickAt(36, 65);
    EXPECT_EQ(CursorObjtype, 1);
    EXPECT_EQ(Tile.type, 1);

    // While a piece is held, the palette and the buttons ignore presses.
    ClickAt(36, 90);
    ClickAt(580, 40);
    EXPECT_EQ(CursorObjtype, 1);
    EXPECT_EQ(Tile.type, 1);
    EXPECT_FALSE(EditObjSel);
    EXPECT_TRUE(Tile2.empty());
}

TEST_F(Editing, APaletteInsideTheCanvasTakesAndPlacesInOnePress)
{
    TilePick2 = { MakeSprite(200, 100, 32, 32, 5) };
    ClickAt(216, 116);
    ASSERT_EQ(Tile2.size(), 1u);
    EXPECT_EQ(Tile2[0].x, 200);
    EXPECT_EQ(Tile2[0].type, 5);
}

// --- Placing and dragging ----------------------------------------------------

TEST_F(Editing, DraggingWithATileHeldPaintsATrailOfNonOverlappingBlocks)
{
    TakeTile(2);
    Move(150, 100);
    Press();
    for (int x = 151; x <= 260; x++)
        Move(x, 100 + (x % 3));     // a slightly unsteady hand
    Release();
    Move(400, 100);                 // button up: nothing more is placed

    ASSERT_EQ(Tile2.size(), 4u);
    for (size_t i = 0; i < Tile2.size(); i++) {
        EXPECT_EQ(Tile2[i].type, 3);
        for (size_t j = i + 1; j < Tile2.size(); j++) {
            const Sprite &a = Tile2[i], &b = Tile2[j];
            bool overlap = a.x < b.x + b.width && b.x < a.x + a.width &&
                           a.y < b.y + b.height && b.y < a.y + a.height;
            EXPECT_FALSE(overlap) << "blocks " << i << " and " << j;
        }
    }
    EXPECT_EQ(Tile2[0].x, 134);
    EXPECT_EQ(Tile2[1].x, 166);     // touching the first
}

TEST_F(Editing, ThePressPicksUpTheTopmostBlockUnderThePointer)
{
    Tile2 = { MakeSprite(200, 100, 32, 32, 1), MakeSprite(210, 110, 32, 32, 2),
              MakeSprite(400, 100, 32, 32, 3) };
    Move(215, 115);
    Press();
    EXPECT_TRUE(PlacedObjSel);
    EXPECT_EQ(ObjectIndex, 1);
}

TEST_F(Editing, MovingOntoABlockWithTheButtonDownPicksItUp)
{
    Tile2 = { MakeSprite(200, 100, 32, 32, 1) };
    Move(150, 150);
    Press();
    EXPECT_FALSE(PlacedObjSel);
    Move(215, 115);
    EXPECT_TRUE(PlacedObjSel);
    EXPECT_EQ(ObjectIndex, 0);

    Move(300, 200);
    MoveBlock();
    EXPECT_EQ(Tile2[0].x, 284);
    EXPECT_EQ(Tile2[0].y, 184);
}

TEST_F(Editing, ADragEndsWhereverThePointerLeftTheBlock)
{
    // Over another block, off the canvas, and outside the window altogether
    // (65526 is 10 pixels left of or above it).
    struct Case { int x, y; int blockX, blockY; } cases[] = {
        { 315, 115, 299, 99 },
        { 50, 300, 34, 284 },
        { 65526, 65526, -26, -26 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.x << "," << c.y);
        Tile2 = { MakeSprite(200, 100, 32, 32, 1), MakeSprite(300, 100, 32, 32, 2) };
        Move(215, 115);
        Press();
        Move(c.x, c.y);
        MoveBlock();            // the next frame
        Release();
        ExpectAtRest();
        MoveBlock();            // the drag is over: the block stays put
        EXPECT_EQ(Tile2[0].x, c.blockX);
        EXPECT_EQ(Tile2[0].y, c.blockY);
        EXPECT_EQ(Tile2[1].x, 300);
    }
}

TEST_F(Editing, ADraggedBlockKeepsItsSizeFrameAndPowerUp)
{
    // The template holds another record, as after a level is read.
    Tile = MakeSprite(5, 6, 10, 12, 9, 7);
    Sprite block = MakeSprite(200, 100, 40, 24, 5, 2);
    block.timer = 11;
    Tile2 = { block };

    Move(210, 110);
    Press();
    Move(300, 150);
    MoveBlock();

    const Sprite& moved = Tile2[0];
    EXPECT_EQ(moved.x, 284);
    EXPECT_EQ(moved.y, 134);
    EXPECT_EQ(moved.width, 40);
    EXPECT_EQ(moved.height, 24);
    EXPECT_EQ(moved.type, 5);
    EXPECT_EQ(moved.PowerUpType, 2);
    EXPECT_EQ(moved.timer, 11);
    // The template follows the drag's position and frame, nothing else.
    EXPECT_EQ(Tile.x, 284);
    EXPECT_EQ(Tile.y, 134);
    EXPECT_EQ(Tile.type, 5);
    EXPECT_EQ(Tile.width, 10);
    EXPECT_EQ(Tile.PowerUpType, 7);
}

TEST_F(Editing, PositionsOutsideTheWindowNeverPlaceABlock)
{
    TakeTile(0);
    const int positions[][2] = { { 65526, 100 }, { 300, 65526 }, { 65526, 65526 }, { 65535, 0 } };
    for (const auto& p : positions) {
        ClickAt(p[0], p[1]);
        EXPECT_EQ(iMouseX, p[0]) << "the pointer is kept unsigned";
        Press();                    // and a drag from there, with the button down
        Move(p[1], p[0]);
        Release();
    }
    EXPECT_TRUE(Tile2.empty());
}

// --- Erasing and stamping ----------------------------------------------------

TEST_F(Editing, TheEraserRemovesEveryBlockUnderTheHeldRectangle)
{
    Tile2 = { MakeSprite(200, 100, 32, 32, 1), MakeSprite(240, 100, 32, 32, 2),
              MakeSprite(210, 140, 32, 32, 3), MakeSprite(300, 200, 32, 32, 4),
              MakeSprite(400, 200, 32, 32, 5), MakeSprite(480, 100, 32, 32, 6) };
    TakeEraser();
    ASSERT_TRUE(EditObjSel);
    ASSERT_EQ(CursorObjtype, 1);

    // The held rectangle 208..240 x 109..141 overlaps the blocks of types 1 and
    // 3 and only touches type 2.
    Move(224, 125);
    Press();
    std::vector<int> kept;
    for (const Sprite& b : Tile2)
        kept.push_back(b.type);
    EXPECT_EQ(kept, (std::vector<int>{ 2, 4, 5, 6 }));

    // Dragging sweeps away everything the rectangle passes over.
    for (int x = 224; x <= 420; x += 4)
        Move(x, 215);
    Release();
    kept.clear();
    for (const Sprite& b : Tile2)
        kept.push_back(b.type);
    EXPECT_EQ(kept, (std::vector<int>{ 2, 6 }));
    EXPECT_TRUE(EditObjSel) << "the eraser stays held";
}

TEST_F(Editing, TheSecondToolNeitherPlacesNorPicksUp)
{
    Tile2 = { MakeSprite(200, 100, 32, 32, 1) };
    ClickAt(580, 70);
    ASSERT_EQ(CursorObjtype, 2);
    ClickAt(216, 116);
    ClickAt(300, 200);
    EXPECT_EQ(Tile2.size(), 1u);
    EXPECT_FALSE(PlacedObjSel);
}

TEST_F(Editing, PowerUpsAreStampedOnEveryPressAndHeldMove)
{
    ObjSetSel = ID_TILESETS_POWERUPS;
    TakeTile(2);                    // power-up kind 3
    Key(VK_ESCAPE);
    ASSERT_EQ(Tile.PowerUpType, 3);

    // Block 1 lies under the held rectangle but not under the pointer.
    Tile2 = { MakeSprite(200, 100, 32, 32, 1), MakeSprite(225, 100, 32, 32, 2),
              MakeSprite(400, 200, 32, 32, 3) };
    Move(215, 115);
    Press();
    ASSERT_TRUE(PlacedObjSel);
    EXPECT_EQ(ObjectIndex, 0);
    EXPECT_EQ(Tile2[0].PowerUpType, 3) << "the block just picked up";
    EXPECT_EQ(Tile2[1].PowerUpType, 3);
    EXPECT_EQ(Tile2[2].PowerUpType, 0);

    Move(410, 210);                 // the drag passes over block 2
    EXPECT_EQ(Tile2[2].PowerUpType, 3);
    EXPECT_TRUE(PlacedObjSel);
    Release();

    // With a tool held, a press still stamps.
    Tile2[2].PowerUpType = 0;
    ClickAt(580, 70);
    ClickAt(410, 210);
    EXPECT_EQ(Tile2[2].PowerUpType, 3);
}

// --- Returning to rest -------------------------------------------------------

TEST_F(Editing, RightPressAndEscapeReturnToRest)
{
    struct Case { const char* name; void (*drop)(); } drops[] = {
        { "right press", [] { RightPress(); } },
        { "Escape", [] { Key(VK_ESCAPE); } },
    };
    for (const Case& d : drops) {
        SCOPED_TRACE(d.name);
        Tile2 = { MakeSprite(200, 100, 32, 32, 1), MakeSprite(300, 100, 32, 32, 2) };

        // During a drag, with the button still down.
        Move(215, 115);
        Press();
        ASSERT_TRUE(PlacedObjSel);
        d.drop();
        ExpectAtRest();
        Move(315, 115);             // no check runs until the next press
        EXPECT_FALSE(PlacedObjSel);
        Release();

        // Holding a tile, and holding a tool.
        TakeTile(0);
        d.drop();
        ExpectAtRest();
        TakeEraser();
        d.drop();
        ExpectAtRest();
        EXPECT_EQ(Tile2.size(), 2u);
    }
}

TEST_F(Editing, ClearingTheLevelEndsADragButKeepsAHeldPiece)
{
    Tile2 = { MakeSprite(200, 100, 32, 32, 1) };
    Move(215, 115);
    Press();
    ASSERT_TRUE(PlacedObjSel);
    Key('C');
    EXPECT_TRUE(Tile2.empty());
    EXPECT_FALSE(PlacedObjSel);
    EXPECT_EQ(ObjectIndex, -1);

    Move(300, 150);
    MoveBlock();
    EXPECT_TRUE(Tile2.empty());
    Release();

    TakeTile(1);
    Key('C');
    EXPECT_TRUE(ObjSelToPlace);
    EXPECT_EQ(CursorObjtype, 2);
    ClickAt(300, 150);
    EXPECT_EQ(Tile2.size(), 1u);
}

TEST_F(Editing, MoveBlockLeavesAMissingBlockAlone)
{
    Tile2 = { MakeSprite(200, 100, 32, 32, 1) };
    Tile = MakeSprite(1, 2, 3, 4, 5, 6);
    LeftButtonDown = PlacedObjSel = true;
    for (int index : { 1, 7, -1 }) {
        ObjectIndex = index;
        MoveBlock();
    }
    EXPECT_EQ(Tile2.size(), 1u);
    EXPECT_EQ(Tile2[0].x, 200);
    EXPECT_EQ(Tile.x, 1);
    EXPECT_EQ(Tile.type, 5);
}

// --- Before any tile set -----------------------------------------------------

TEST_F(Editing, WithNoTileSetTheHeldRectangleShrinksToThePointer)
{
    TilePick2.clear();
    ObjectCenterX = ObjectCenterY = ObjectWidth = ObjectHeight = 0;

    Tile2 = { MakeSprite(200, 100, 32, 32, 1) };
    Move(210, 110);
    Press();
    Move(300, 150);
    MoveBlock();
    Release();
    EXPECT_EQ(Tile2[0].x, 300);
    EXPECT_EQ(Tile2[0].y, 150);

    struct Case { int x, y; bool erased; } cases[] = {
        { 300, 160, false }, { 332, 160, false }, { 310, 150, false }, { 310, 182, false },
        { 301, 151, true },  { 331, 181, true },
    };
    TakeEraser();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.x << "," << c.y);
        Tile2 = { MakeSprite(300, 150, 32, 32, 1) };
        ClickAt(c.x, c.y);
        EXPECT_EQ(Tile2.empty(), c.erased);
    }
}

} // namespace
