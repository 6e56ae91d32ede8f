// Main.h -- the editor's one set of process-wide state.
//
// Every drawable thing is a Sprite; every list is filled by writing fields of
// its template and appending a copy of the whole template.  Templates are
// never reset, so a field the current writer leaves alone keeps what the last
// writer put there.  The definitions, and every start value, live in
// model/Main.cpp; docs/architecture.md lists which function writes which
// group.
//
// A field marked "carried" is part of the record and goes wherever the
// record is copied (a template into its list), but the program never reads
// it to decide or draw anything: it keeps its start value, and is there so
// that every record keeps the same shape.
#pragma once

#include "drawing/bitmapobject.h"
#include "platform/win32.h"

#include <cstdint>
#include <string>
#include <vector>

//
// The record
//
struct Sprite {
    short x;              // left edge, client pixels
    short y;              // top edge, client pixels
    short xv;             // carried; always zero
    short yv;             // carried; always zero
    short width;          // width; also the frame width in the image strip
    short height;         // height
    short colwidth;       // carried
    short colheight;      // carried
    short col_x_offset;   // carried
    short col_y_offset;   // carried
    short color[68];      // carried
    short type;           // frame number from 1; tool number on a button
    bool alive;           // carried
    short PowerUpType;    // power-up kind of a placed block
    short timer;          // pause after an animation frame, milliseconds
    POINT p;              // carried
};

// The low 16 bits of a number as a signed value (two's complement): how
// every wider number enters a Sprite field or a DrawTile argument (-1 stays
// -1, 40000 becomes 40000 - 65536).
inline short Low16(int64_t v) { return static_cast<short>(static_cast<uint16_t>(v)); }

//
// Lists (insertion order, indexed from 0)
//
extern std::vector<Sprite> Tile2;        // the level: placed blocks, later drawn over earlier
extern std::vector<Sprite> TilePick2;    // the palette of every tile set read so far
extern std::vector<Sprite> EditTiles;    // the two edit-tool buttons
extern std::vector<Sprite> Animation2;   // the frames of every animation read so far

//
// Templates (start all zero, never reset while the editor runs)
//
extern Sprite Tile;           // template of a placed block; also the record buffer of the level reader
extern Sprite TilePick;       // template of a palette entry; y and type run on across tile sets
extern Sprite EditTilePick;   // template of the tool buttons
extern Sprite Animation;      // template of an animation frame; type runs on across files
extern Sprite CanvesArea;     // the canvas: drawn first, and the area blocks may be placed in

//
// Canvas geometry (CanvesArea is set from it at start-up)
//
const int CanvasX = 100;         // left edge, client pixels
const int CanvasY = 29;          // top edge, client pixels
const int CanvasWidth = 455;     // width of the canvas picture
const int CanvasHeight = 255;    // height of the canvas picture
const int CanvasMargin = 3;      // a block lies strictly more than this inside every canvas edge

//
// Surfaces, in declaration order (released in this order on WM_DESTROY)
//
extern BitMapObject bmoBlock;        // tile strip: blocks, and the palette in "Normal"
extern BitMapObject bmoMask;         // its mask
extern BitMapObject bmoBlock2;       // palette strip of "Power Up's" (never loaded)
extern BitMapObject bmoMask2;        // its mask (never loaded)
extern BitMapObject bmoArea;         // canvas background
extern BitMapObject bmoAreaMask;     // its mask
extern BitMapObject bmoEdit;         // tool-button strip
extern BitMapObject bmoEditMask;     // its mask
extern BitMapObject bmoObjSet;       // unused; only released
extern BitMapObject bmoObjSetMask;   // unused; only released
extern BitMapObject bmoSpBlock;      // palette strip of "Speacil" (never loaded)
extern BitMapObject bmoSpBlockMask;  // its mask (never loaded)
extern BitMapObject bmoAnim;         // animation strip
extern BitMapObject bmoAnimMask;     // its mask
extern BitMapObject bmoMap;          // the back buffer every frame is composed into
extern BitMapObject* const Surfaces[15];  // all fifteen, in declaration order

//
// Window
//
extern int WindowX;      // 800 at start; then the client width of the last WM_SIZE
extern int WindowY;      // 600 at start; then the client height of the last WM_SIZE
extern RECT rcTemp;      // client rectangle at start-up: the area filled gray, then black
extern HMENU menu;       // the main menu, resource 40000

//
// File dialog modes
//
extern bool mapfile;     // the open dialog reads a level
extern bool loadAnim;    // the open dialog reads an animation; Play Animation is allowed
extern bool tileFile;    // the open dialog reads a tile set

//
// Animation preview
//
extern int loop;         // index in Animation2 of the frame the preview shows next
extern bool repeat;      // the preview runs backwards
extern bool PlayAnim;    // the preview runs (never cleared)

//
// Pointer interaction
//
extern int iMouseX;          // pointer x from the last move, unsigned 16-bit
extern int iMouseY;          // pointer y from the last move, unsigned 16-bit
extern int ObjectIndex;      // index in Tile2 of the dragged block; -1 for none
extern int ObjectCenterX;    // half the tile width of the last tile set
extern int ObjectCenterY;    // half the tile height of the last tile set
extern int ObjectWidth;      // tile width of the last tile set
extern int ObjectHeight;     // tile height of the last tile set
extern int CursorObjtype;    // frame of the held palette entry or tool
extern int ObjSetSel;        // tile-set mode: ID_TILESETS_NORMAL, _POWERUPS or _SPEACIL (resources/resource.h)
extern bool ObjSelToPlace;   // a palette entry or tool is held at the pointer
extern bool LeftButtonDown;  // the left button is held
extern bool PlacedObjSel;    // a placed block is picked up and follows the pointer
extern bool OffCanves;       // the held piece may not be placed at the pointer
extern bool EditObjSel;      // the held piece is a tool, not a tile

//
// The level since it was last saved or opened
//
extern bool LevelChanged;    // blocks were placed, moved, erased or stamped: quitting,
                             // clearing or opening another first keeps a recovery copy

//
// Tile-set names (at most 254 characters each)
//
extern char tiles[255];      // image strip of the last tile set; first name of a saved level
extern char mask[255];       // mask strip of the last tile set; second name of a saved level
extern char obj[255];        // third name of the last tile set; unused
extern std::string tilesFrom;  // the file bmoBlock was read from, for the name saved; "" if none
extern std::string maskFrom;   // the file bmoMask was read from; "" if none
extern std::string LevelFolder;   // the folder of the level last opened or saved; "" if none

//
// Failure reporting.  Readers hand their failures back (model/Report.h);
// the programs show them (programs/common/Reports.h): always on stderr, and while
// ReportOwner names a window (a command the user chose) in a message box.
// While HoldReports is set (start-up) the texts wait in HeldReports until
// ShowHeldReports shows them together.
//
extern HWND ReportOwner;         // owner of the message box, or null for stderr only
extern bool HoldReports;         // keep the texts for ShowHeldReports instead of showing them
extern std::vector<std::string> HeldReports;   // texts kept while HoldReports was set

//
// Whole-state operations
//
void SetStartValues();  // every variable above to its start value, every surface released
void resetValues();     // return the pointer interaction to rest
void ClearMap();        // empty the level
