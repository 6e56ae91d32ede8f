// Resources.cpp -- the main menu and the About dialog, as data.
#include "platform/win32.h"
#include "resources/Resources.h"
#include "resources/resource.h"

// Menu 40000.  "&" marks the mnemonic; a tab separates the label from the
// shortcut text, which is shown only: no key is bound to it.
static const MenuTemplateLine MainMenu[] = {
    { MenuLine::Popup, 0, "&File", 0 },
        { MenuLine::Popup, 0, "New\tCtrl+N", 0 },
            { MenuLine::Item, ID_FILE_NEW_LEVEL, "Level", 0 },
            { MenuLine::Item, ID_FILE_NEW_GAMEPROJECT, "Game Project", 0 },
        { MenuLine::End, 0, nullptr, 0 },
        { MenuLine::Separator, 0, nullptr, 0 },
        { MenuLine::Item, ID_FILE_OPEN, "&Open Map\\Level\tCtrl+O", 0 },
        { MenuLine::Item, ID_FILE_OPENGAMEPROJECT, "Open Game Project", 0 },
        { MenuLine::Item, ID_FILE_REOPEN, "ReOpen", 0 },
        { MenuLine::Separator, 0, nullptr, 0 },
        { MenuLine::Item, ID_FILE_SAVE, "Save\tCtrl+S", 0 },
        { MenuLine::Item, ID_FILE_SAVEAS, "Save As...", 0 },
        { MenuLine::Separator, 0, nullptr, 0 },
        { MenuLine::Item, ID_FILE_CLOSE, "Close", 0 },
        { MenuLine::Item, ID_FILE_CLOSEALL, "Close All", 0 },
        { MenuLine::Separator, 0, nullptr, 0 },
        { MenuLine::Item, ID_FILE_EXIT, "E&xit\tCtrl+X", 0 },
    { MenuLine::End, 0, nullptr, 0 },
    { MenuLine::Popup, 0, "&Edit", 0 },
        { MenuLine::Item, ID_EDIT_UNDO, "Undo\tCtrl+Z", 0 },
        { MenuLine::Item, ID_EDIT_REPEATE, "Repeate\tCtrl+Y", 0 },
        { MenuLine::Separator, 0, nullptr, 0 },
        { MenuLine::Item, ID_EDIT_CUT, "Cut\tCtrl+X", 0 },
        { MenuLine::Item, ID_EDIT_COPY, "Copy\tCtrl+C", 0 },
        { MenuLine::Item, ID_EDIT_PASTE, "Paste\tCtrl+V", 0 },
        { MenuLine::Item, ID_EDIT_DELETEOBJ, "Delete Obj\tDel", 0 },
        { MenuLine::Item, ID_EDIT_SELECTALL, "Select All\tCtrl+A", 0 },
        { MenuLine::Item, ID_EDIT_CLEARLEVEL, "Clear Level", 0 },
        { MenuLine::Separator, 0, nullptr, 0 },
    { MenuLine::End, 0, nullptr, 0 },
    { MenuLine::Popup, 0, "View", 0 },
        { MenuLine::Item, ID_VIEW_GRID, "Grid", 0 },
    { MenuLine::End, 0, nullptr, 0 },
    { MenuLine::Popup, 0, "&Objects", 0 },
        { MenuLine::Item, ID_OBJECTS_LOADOBJECT, "Load Object", 0 },
        { MenuLine::Separator, 0, nullptr, 0 },
        { MenuLine::Popup, 0, "Tile Sets", 0 },
            { MenuLine::Item, ID_TILESETS_NORMAL, "Normal", 0 },
            { MenuLine::Item, ID_TILESETS_POWERUPS, "Power Up's", 0 },
            { MenuLine::Item, ID_TILESETS_SPEACIL, "Speacil", 0 },
        { MenuLine::End, 0, nullptr, 0 },
        { MenuLine::Separator, 0, nullptr, 0 },
        { MenuLine::Popup, 0, "Animation", 0 },
            { MenuLine::Item, ID_ANIMATION_LOADANIMATION, "Load Animation", 0 },
            { MenuLine::Item, ID_ANIMATION_PLAYANIMATION, "Play Animation", 0 },
        { MenuLine::End, 0, nullptr, 0 },
    { MenuLine::End, 0, nullptr, 0 },
    { MenuLine::Popup, 0, "Game", 0 },
        { MenuLine::Separator, 0, nullptr, 0 },
    { MenuLine::End, 0, nullptr, 0 },
    { MenuLine::Popup, 0, "Level", 0 },
        { MenuLine::Separator, 0, nullptr, 0 },
    { MenuLine::End, 0, nullptr, 0 },
    { MenuLine::Popup, 0, "Help", 0 },
        { MenuLine::Item, ID_HELP_HELP, "&Help", 0 },
        { MenuLine::Separator, 0, nullptr, 0 },
        { MenuLine::Item, ID_HELP_ABOUT, "&About", 0 },
    { MenuLine::End, 0, nullptr, 0 },
    { MenuLine::End, 0, nullptr, 0 },
};

// Dialog 40011, in dialog units.
static const ControlTemplate AboutControls[] = {
    { DialogControl::DefPushButton, IDOK, "OK", 174, 18, 50, 14, WS_TABSTOP },
    { DialogControl::PushButton, IDCANCEL, "Cancel", 174, 35, 50, 14, WS_TABSTOP },
    { DialogControl::GroupBox, -1, "About this program...", 7, 7, 225, 52, 0 },
    { DialogControl::CenteredText, -1, "This is for creating 2D game levels", 16, 18, 144, 33, WS_GROUP },
};

// The style comes first, then position and size, the caption, the font with its point size, and
// the controls with their count. DS_SETFONT has to stay while a font is named: without it Windows
// does not look for one in a template. Dialog units scale with that font, so changing it resizes
// the whole box. The group box ends at 7 + 225 = 232 across and 7 + 52 = 59 down, which leaves the
// same margin of 7 inside 239 by 66. Closing by the system menu or Esc arrives as IDCANCEL, which
// AboutDlgProc handles like the Cancel button.
static const DialogTemplate AboutDialog = {
    DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0, 0, 239, 66,
    "ABOUT LEVEL EDIT",
    "MS Sans Serif", 8,
    AboutControls, int(sizeof AboutControls / sizeof AboutControls[0]),
};

// Each entry pairs an id with either a menu or a dialog and leaves the other pointer null. The
// menu needs no length here because its End lines give its extent: one closes each Popup, and the
// last closes the menu itself, so a dropped End would shift the nesting of what follows. The
// entries hold addresses, not copies, and the tables behind them are static, so they stay valid
// for the whole run. The extern declaration in Resources.h gives this const array external
// linkage.
const ResourceEntry ProgramResources[] = {
    { IDR_MAINMENU, MainMenu, nullptr },
    { IDD_ABOUT, nullptr, &AboutDialog },
};
// Counted here because Resources.h declares the array without a bound, so sizeof cannot be applied
// to it in other sources. It gives 2 now, and a new entry is counted without an edit.
const int ProgramResourceCount = int(sizeof ProgramResources / sizeof ProgramResources[0]);
