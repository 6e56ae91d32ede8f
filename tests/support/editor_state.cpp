#include "support/editor_state.h"

#include "drawing/Frame.h"
#include "model/Main.h"
#include "shell/WinMain.h"

#include <cstring>

static HWND openWindow = nullptr;

void ResetEditorState()
{
    if (openWindow && IsWindow(openWindow))
        DestroyWindow(openWindow);
    openWindow = nullptr;
    UnregisterClassA("Map Editor", nullptr);

    // Drain what the closed window left: its paint and the quit message.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}

    for (BitMapObject* s : Surfaces)
        s->Destroy();

    Tile2.clear();
    TilePick2.clear();
    EditTiles.clear();
    Animation2.clear();
    Tile = TilePick = EditTilePick = Animation = CanvesArea = Sprite{};

    WindowX = 800;
    WindowY = 600;
    rcTemp = RECT{};
    menu = nullptr;
    mapfile = loadAnim = tileFile = false;
    loop = 0;
    repeat = PlayAnim = false;
    iMouseX = iMouseY = 0;
    ObjectIndex = 0;
    ObjectCenterX = ObjectCenterY = ObjectWidth = ObjectHeight = 0;
    CursorObjtype = 0;
    ObjSetSel = 0;
    ObjSelToPlace = LeftButtonDown = PlacedObjSel = OffCanves = EditObjSel = false;
    std::memset(tiles, 0, sizeof tiles);
    std::memset(mask, 0, sizeof mask);
    std::memset(obj, 0, sizeof obj);
    ReportOwner = nullptr;
}

HWND StartEditorWindow()
{
    ResetEditorState();
    openWindow = CreateMainWindow(GetModuleHandleA(nullptr), false);
    if (openWindow)
        Game_Init(openWindow);
    return openWindow;
}
