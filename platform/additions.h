// additions.h -- what platform/win32.h gives beyond the Windows API, the
// same on every system: the program's resources as data, and the few calls
// of our own that Windows has no counterpart for.  Reached through
// platform/win32.h only, after the API's types.
#pragma once

#include "platform/win32.h"

#include <string>

//
// Resources: menus and dialog templates, given as data by the program (the
// part a resource compiler would build from an .rc script).
//

// One line of a menu template, in the order an .rc script gives them.
enum class MenuLine { Popup, Item, Separator, End };
struct MenuTemplateLine {
    MenuLine kind;
    WORD id;            // command id of an item; 0 otherwise
    LPCSTR text;        // label, with "&" for the mnemonic and "\t" before a shortcut text
    UINT flags;         // MF_CHECKED, MF_GRAYED as given in the script
};

// One control of a dialog template; positions in dialog units.
enum class DialogControl { DefPushButton, PushButton, GroupBox, CenteredText, LeftText };
struct ControlTemplate {
    DialogControl kind;
    int id;
    LPCSTR text;
    short x, y, cx, cy;
    DWORD style;
};
struct DialogTemplate {
    DWORD style;
    short x, y, cx, cy;
    LPCSTR caption;
    LPCSTR fontName;
    WORD pointSize;
    const ControlTemplate* controls;
    int controlCount;
};

// One entry of the program's resource table.
struct ResourceEntry {
    WORD id;
    const MenuTemplateLine* menu;     // one of these two is set
    const DialogTemplate* dialog;
};
// The program hands its resource table to the layer at start-up, before it
// loads a menu or a dialog; LoadMenuA and DialogBoxParamA find templates in
// it by id.  (On Windows the resources are linked into the program, and this
// does nothing.)
void SetProgramResources(const ResourceEntry* table, int count);

//
// Calls of our own
//
// The bitmap selected into a device context, encoded as a PNG picture into
// *png (files/SafeWrite.h writes it).  FALSE when the context holds no
// picture or it cannot be encoded; LastPngError says why.
BOOL EncodePng(HDC hdc, std::string* png);
// Why the last EncodePng failed, in words ("there is no picture to write").
LPCSTR LastPngError();
// The size and hot spot of a cursor or icon.
struct IconShape { int width; int height; int xHotspot; int yHotspot; };
BOOL GetIconShape(HICON hIcon, IconShape* shape);
// A masked copy: the same as BitBlt from hdcMask with SRCAND followed by
// BitBlt from hdcImage with SRCPAINT, same rectangle, but made in one pass
// over the destination where both sources cover it alike.  A null or empty
// source skips its pass.
BOOL MaskedBitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcMask, HDC hdcImage, int x1, int y1);
// The vector unit the masked blit's loops run on: "avx512f", "avx2", or
// "default" for the 128-bit unit every x86-64 has (or another processor).
LPCSTR BlitVectorUnit();
// The user's documents folder, where a file dialog starts when nothing
// better is known: Windows' Documents, the XDG documents folder on Linux
// (the home folder when it does not exist).  "" when the system names none.
std::string DocumentsFolder();
// A value the program keeps across runs under `key` ("level-folder"): in
// the settings file on Linux, under HKEY_CURRENT_USER\Software\LevelEdit
// on Windows.  "" when none is kept; keeping "" forgets it.
std::string KeptSetting(const char* key);
void KeepSetting(const char* key, const std::string& value);
// LoadImageA(nullptr, name, type, cx, cy, LR_LOADFROMFILE), which also says
// why it gave null: *why (when not null) is set to the reason in words ("no
// such file", "truncated pixel data", ...), or "" when the image was read.
HANDLE LoadImageFromFileA(LPCSTR name, UINT type, int cx, int cy, std::string* why);
// The name a write to lpFileName reaches.  Symbolic
// links are followed to the name they give, whether or not a file stands
// there yet, as the shell's ">" does; a loop of links fails with
// ERROR_CANT_RESOLVE_FILENAME.  (On Windows: the name as given.)  Returns
// the length of the name copied into lpBuffer, the size needed (with its
// zero) when nBufferLength is too small, or 0 on failure.
DWORD GetWriteTargetA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer);
