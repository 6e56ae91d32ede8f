// Frame.cpp -- the drawing state and the composition of one frame.  Its
// presentation on WM_PAINT is in Present.cpp, apart, because a program
// without a window (levelrender) composes frames but never paints one.
//
// Every item reaches the back buffer through DrawTile, mask first and image
// second; only the gray fill at start-up and the black fill after each
// present are not.
#include "drawing/Frame.h"

#include "drawing/AnimPlay.h"
#include "files/FindFile.h"
#include "model/Editing.h"
#include "model/Main.h"
#include "resources/resource.h"

void WindowlessClientSize()
{
    RECT frame = { 0, 0, 0, 0 };
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, TRUE, 0);
    WindowX -= frame.right - frame.left;
    WindowY -= frame.bottom - frame.top;
}

// One of the program's own images; one that cannot be read is added to
// `failures`, naming the file tried.
static void LoadProgramImage(BitMapObject& surface, const char* name, std::vector<FileProblem>& failures)
{
    const std::string path = ProgramFile(name);
    std::string why;
    if (!surface.Load(nullptr, path.c_str(), &why))
        failures.push_back(ImageProblem(path.c_str(), why));
}

ReadResult Game_Init(HWND hWndMain)
{
    // Without a window (levelrender) the picture has the client size that
    // WindowlessClientSize worked out.
    if (!hWndMain || !GetClientRect(hWndMain, &rcTemp))
        rcTemp = { 0, 0, WindowX, WindowY };

    HDC hdc = GetDC(hWndMain);
    bmoMap.Create(hdc, WindowX, WindowY);
    FillRect(bmoMap, &rcTemp, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    ReleaseDC(hWndMain, hdc);

    ReadResult result = ReadOk("");
    LoadProgramImage(bmoArea, "images/MapArea.bmp", result.images);
    LoadProgramImage(bmoAreaMask, "images/MapAreaMask.bmp", result.images);

    CanvesArea.x = CanvasX;
    CanvesArea.y = CanvasY;
    CanvesArea.width = CanvasWidth;
    CanvesArea.height = CanvasHeight;
    CanvesArea.type = 1;

    tileBar(result.images);
    return result;
}

void tileBar(std::vector<FileProblem>& failures)
{
    LoadProgramImage(bmoEdit, "images/Edit.bmp", failures);
    LoadProgramImage(bmoEditMask, "images/EditMask.bmp", failures);

    // The position and the tool number run on in the template: (560, 29)
    // with tool 1, then (560, 58) with tool 2.
    for (int i = 0; i < 2; i++) {
        EditTilePick.x = 560;
        EditTilePick.y += 29;
        EditTilePick.width = 51;
        EditTilePick.height = 30;
        EditTilePick.type += 1;
        EditTiles.push_back(EditTilePick);
    }
}

// Draws one sprite at its own place, frame and size.
static void DrawSprite(const Sprite& s, BitMapObject& bmoMaskSurface, BitMapObject& bmoImage)
{
    DrawTile(s.x, s.y, s.type, s.width, s.height, bmoMaskSurface, bmoImage);
}

void ObjIteamSet(BitMapObject& bmoObjSetMask, BitMapObject& bmoObjSet)
{
    for (const Sprite& entry : TilePick2)
        DrawSprite(entry, bmoObjSetMask, bmoObjSet);
}

// The palette entry or tool held at the pointer.
static void DrawHeldPiece()
{
    // Every argument wraps to 16 bits on its way into DrawTile.
    short x = Low16(iMouseX - ObjectCenterX);
    short y = Low16(iMouseY - ObjectCenterY);
    short frame = Low16(CursorObjtype);

    if (ObjSetSel == ID_TILESETS_NORMAL && !EditObjSel) {
        // No mask surface: the tile is laid over the picture by OR alone.
        DrawTile(x, y, frame, Low16(ObjectWidth),
                 Low16(ObjectHeight), bmoSpBlockMask, bmoBlock);
    } else if (ObjSetSel == ID_TILESETS_POWERUPS) {
        DrawTile(x, y, frame, 50, 29, bmoSpBlockMask, bmoBlock2);
    } else {
        DrawTile(x, y, frame, 50, 29, bmoEditMask, bmoEdit);
    }
}

void Game_Main(HWND hWndMain)
{
    DrawSprite(CanvesArea, bmoAreaMask, bmoArea);

    for (const Sprite& block : Tile2)
        DrawSprite(block, bmoMask, bmoBlock);

    // After the blocks are drawn: a dragged block shows at its new place
    // from the next frame on.
    if (PlacedObjSel)
        MoveBlock();

    for (const Sprite& button : EditTiles)
        DrawSprite(button, bmoEditMask, bmoEdit);

    switch (ObjSetSel) {
    case ID_TILESETS_NORMAL: ObjIteamSet(bmoMask, bmoBlock); break;
    case ID_TILESETS_POWERUPS: ObjIteamSet(bmoMask2, bmoBlock2); break;
    case ID_TILESETS_SPEACIL: ObjIteamSet(bmoSpBlockMask, bmoSpBlock); break;
    }

    // The shell's frame loop shows the move cursor while a piece is held.
    if (ObjSelToPlace)
        DrawHeldPiece();

    if (PlayAnim)
        AnimPlay();

    // A null window would mean every window on Windows.
    if (hWndMain)
        InvalidateRect(hWndMain, nullptr, FALSE);
}
