// resource.h -- ids of the menu, the About dialog and their commands.
#pragma once

// Templates
constexpr int IDR_MAINMENU = 40000;
// OnCommand opens the dialog by this number through MAKEINTRESOURCEA, which keeps 16 bits, so it
// must stay below 65536.
constexpr int IDD_ABOUT = 40011;

// File
constexpr int ID_FILE_NEW_LEVEL = 40030;
constexpr int ID_FILE_NEW_GAMEPROJECT = 40032;
constexpr int ID_FILE_OPEN = 40012;
constexpr int ID_FILE_OPENGAMEPROJECT = 40035;
constexpr int ID_FILE_REOPEN = 40036;
constexpr int ID_FILE_SAVE = 40014;
constexpr int ID_FILE_SAVEAS = 40015;
constexpr int ID_FILE_CLOSE = 40037;
constexpr int ID_FILE_CLOSEALL = 40038;
// Command ids reach OnCommand as LOWORD(wParam), so they too must fit 16 bits. Their order does
// not follow the menu's.
constexpr int ID_FILE_EXIT = 40001;

// Edit
constexpr int ID_EDIT_UNDO = 40002;
constexpr int ID_EDIT_REPEATE = 40003;
constexpr int ID_EDIT_CUT = 40004;
constexpr int ID_EDIT_COPY = 40005;
constexpr int ID_EDIT_PASTE = 40006;
constexpr int ID_EDIT_DELETEOBJ = 40007;
constexpr int ID_EDIT_SELECTALL = 40016;
constexpr int ID_EDIT_CLEARLEVEL = 40034;

// View
constexpr int ID_VIEW_GRID = 40033;

// Objects
constexpr int ID_OBJECTS_LOADOBJECT = 40025;
// SelectTileSet stores the chosen one of these three ids itself in ObjSetSel and checks only its
// menu item.
constexpr int ID_TILESETS_NORMAL = 40022;
constexpr int ID_TILESETS_POWERUPS = 40023;
constexpr int ID_TILESETS_SPEACIL = 40024;
constexpr int ID_ANIMATION_LOADANIMATION = 40027;
// Acts only while loadAnim is set.
constexpr int ID_ANIMATION_PLAYANIMATION = 40028;

// Help
constexpr int ID_HELP_HELP = 40010;
constexpr int ID_HELP_ABOUT = 40017;
