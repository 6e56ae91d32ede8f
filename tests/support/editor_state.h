// editor_state.h -- the tests' one reset and one snapshot of the editor's
// whole state (every variable of model/Main.h), and the main window started
// the way the editor starts it.
#pragma once

#include "model/Main.h"
#include "platform/win32.h"

#include <array>
#include <string>
#include <vector>

// Closes a main window left open and drains the queue (in the tests that
// open one), and puts every variable back to its start value with the
// program's own SetStartValues: every list empty, every template zero,
// every surface released.
void ResetEditorState();
// Set by editor_window.cpp, linked only by the tests that open a window:
// what closes it.
extern void (*CloseEditorWindowHook)();

// Registers the class, creates the (hidden) main window and runs Game_Init,
// as start-up does.  The window is destroyed by ResetEditorState.
HWND StartEditorWindow();

// A surface as far as a test can tell it apart: its context and its size.
struct SurfaceLook {
    HDC dc = nullptr;
    int width = 0, height = 0;
    SurfaceLook() = default;
    explicit SurfaceLook(const BitMapObject& s) : dc(s), width(s.GetWidth()), height(s.GetHeight()) {}
    bool operator==(const SurfaceLook& o) const { return dc == o.dc && width == o.width && height == o.height; }
};

// The value of every variable of model/Main.h, taken when it is made.
class EditorSnapshot {
public:
    EditorSnapshot();

    // The name of the first variable that differs from `o`, or "" when none
    // does.  Unless asked for, the failure report (ReportOwner, HoldReports
    // and HeldReports) is left out: tests check what was reported on their
    // own.
    std::string DifferenceFrom(const EditorSnapshot& o, bool withReport = false) const;
    // The names of every variable that differs, in the order of Names().
    std::vector<std::string> DifferencesFrom(const EditorSnapshot& o, bool withReport = false) const;

    // Puts every value back.  A surface cannot be copied: one that was
    // empty when the snapshot was taken is released, any other is left.
    void Restore() const;

    // The names of the variables the snapshot holds.
    static std::vector<std::string> Names();

    // Gives every variable a value other than its start value (a surface
    // gets a small blank bitmap), to show what a reset leaves behind.
    static void ChangeEveryVariable();

private:
    // Calls visit(name, variable, member) for every variable, `member`
    // pointing at the member of a snapshot that holds its value.
    template <class Visit>
    static void Each(Visit visit);

    std::vector<Sprite> tile2, tilePick2, editTiles, animation2;
    Sprite tile{}, tilePick{}, editTilePick{}, animation{}, canvesArea{};
    SurfaceLook bmoBlock_, bmoMask_, bmoBlock2_, bmoMask2_, bmoArea_, bmoAreaMask_, bmoEdit_, bmoEditMask_,
        bmoObjSet_, bmoObjSetMask_, bmoSpBlock_, bmoSpBlockMask_, bmoAnim_, bmoAnimMask_, bmoMap_;
    int windowX = 0, windowY = 0;
    RECT rcTemp{};
    HMENU menu = nullptr;
    bool mapfile = false, loadAnim = false, tileFile = false;
    int loop = 0;
    bool repeat = false, playAnim = false;
    int iMouseX = 0, iMouseY = 0, objectIndex = 0, objectCenterX = 0, objectCenterY = 0;
    int objectWidth = 0, objectHeight = 0, cursorObjtype = 0, objSetSel = 0;
    bool objSelToPlace = false, leftButtonDown = false, placedObjSel = false, offCanves = false, editObjSel = false;
    bool levelChanged = false;
    std::string tilesFrom, maskFrom, LevelFolder;
    std::array<char, 255> tiles{}, mask{}, obj{};
    HWND reportOwner = nullptr;
    bool holdReports = false;
    std::vector<std::string> heldReports;
};

// Every field of two records, carried ones included.
bool SameSprite(const Sprite& a, const Sprite& b);
bool SameList(const std::vector<Sprite>& a, const std::vector<Sprite>& b);
