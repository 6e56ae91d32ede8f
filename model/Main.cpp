// Main.cpp -- the one file that defines the editor's state (declared, with
// the meaning of each variable, in model/Main.h).
//
// The surfaces come first, then the lists, so they are destroyed in the
// reverse order at exit.  No definition carries a value of its own: every
// start value is set by SetStartValues, which runs once before main() and
// again whenever a test wants a fresh editor.  So a variable added here
// without a start value is plainly missing from SetStartValues, not hidden
// in an initialiser that a reset would forget.
#include "model/Main.h"

#include <cstring>

BitMapObject bmoBlock;
BitMapObject bmoMask;
BitMapObject bmoBlock2;
BitMapObject bmoMask2;
BitMapObject bmoArea;
BitMapObject bmoAreaMask;
BitMapObject bmoEdit;
BitMapObject bmoEditMask;
BitMapObject bmoObjSet;
BitMapObject bmoObjSetMask;
BitMapObject bmoSpBlock;
BitMapObject bmoSpBlockMask;
BitMapObject bmoAnim;
BitMapObject bmoAnimMask;
BitMapObject bmoMap;
BitMapObject* const Surfaces[15] = {
    &bmoBlock, &bmoMask, &bmoBlock2, &bmoMask2, &bmoArea, &bmoAreaMask,
    &bmoEdit, &bmoEditMask, &bmoObjSet, &bmoObjSetMask, &bmoSpBlock,
    &bmoSpBlockMask, &bmoAnim, &bmoAnimMask, &bmoMap,
};

std::vector<Sprite> Tile2;
std::vector<Sprite> TilePick2;
std::vector<Sprite> EditTiles;
std::vector<Sprite> Animation2;

Sprite Tile;
Sprite TilePick;
Sprite EditTilePick;
Sprite Animation;
Sprite CanvesArea;

int WindowX;
int WindowY;
RECT rcTemp;
HMENU menu;

bool mapfile;
bool loadAnim;
bool tileFile;

int loop;
bool repeat;
bool PlayAnim;

int iMouseX;
int iMouseY;
int ObjectIndex;
int ObjectCenterX;
int ObjectCenterY;
int ObjectWidth;
int ObjectHeight;
int CursorObjtype;
int ObjSetSel;
bool ObjSelToPlace;
bool LeftButtonDown;
bool PlacedObjSel;
bool OffCanves;
bool EditObjSel;

bool LevelChanged;

char tiles[255];
char mask[255];
char obj[255];
std::string tilesFrom;
std::string maskFrom;
std::string LevelFolder;

HWND ReportOwner;
bool HoldReports;
std::vector<std::string> HeldReports;

void SetStartValues()
{
    for (BitMapObject* surface : Surfaces)
        surface->Destroy();

    Tile2.clear();
    TilePick2.clear();
    EditTiles.clear();
    Animation2.clear();

    Tile = Sprite{};
    TilePick = Sprite{};
    EditTilePick = Sprite{};
    Animation = Sprite{};
    CanvesArea = Sprite{};

    WindowX = 800;
    WindowY = 600;
    rcTemp = RECT{};
    menu = nullptr;

    mapfile = false;
    loadAnim = false;
    tileFile = false;

    loop = 0;
    repeat = false;
    PlayAnim = false;

    iMouseX = 0;
    iMouseY = 0;
    ObjectIndex = 0;
    ObjectCenterX = 0;
    ObjectCenterY = 0;
    ObjectWidth = 0;
    ObjectHeight = 0;
    CursorObjtype = 0;
    ObjSetSel = 0;
    ObjSelToPlace = false;
    LeftButtonDown = false;
    PlacedObjSel = false;
    OffCanves = false;
    EditObjSel = false;

    LevelChanged = false;

    std::memset(tiles, 0, sizeof tiles);
    std::memset(mask, 0, sizeof mask);
    std::memset(obj, 0, sizeof obj);
    tilesFrom.clear();
    maskFrom.clear();
    LevelFolder.clear();

    ReportOwner = nullptr;
    HoldReports = false;
    HeldReports.clear();
}

// Runs after every definition above is constructed (one file initialises in
// order), before main().
[[maybe_unused]] static const bool started = (SetStartValues(), true);
