// platform/win/win32.h -- what platform/win32.h is in the native Windows
// build: the real Windows API, plus the few things of ours that Windows
// does not have.  The program includes platform/win32.h only; this file is
// reached through it when _WIN32 is defined.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX            // std::min and std::max, not the macros
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdlib>
#include <string>

//
// Resources as data.  The program describes its menu and About dialog in
// resources/ in this form; on Windows a resource script generated from the
// same data at build time (tools/make_rc.cpp) puts them into the .exe, so
// LoadMenuA and DialogBoxParamA find them as in any Windows program.
//
enum class MenuLine { Popup, Item, Separator, End };
struct MenuTemplateLine {
    MenuLine kind;
    WORD id;            // command id of an item; 0 otherwise
    LPCSTR text;        // label, with "&" for the mnemonic and "\t" before a shortcut text
    UINT flags;         // MF_CHECKED, MF_GRAYED as given in the script
};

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

struct ResourceEntry {
    WORD id;
    const MenuTemplateLine* menu;     // one of these two is set
    const DialogTemplate* dialog;
};
extern const ResourceEntry ProgramResources[];
extern const int ProgramResourceCount;

//
// Additions of this layer (no Windows counterpart); the same as on Linux.
//
// The bitmap selected into a device context, encoded as a PNG picture into
// *png.  FALSE when the context holds no picture; LastPngError says why.
BOOL EncodePng(HDC hdc, std::string* png);
// Why the last EncodePng failed, in words.
LPCSTR LastPngError();
// The size and hot spot of a cursor or icon.
struct IconShape { int width; int height; int xHotspot; int yHotspot; };
BOOL GetIconShape(HICON hIcon, IconShape* shape);
// BitBlt from hdcMask with SRCAND, then BitBlt from hdcImage with SRCPAINT,
// same rectangle.  A null source, or one holding no bitmap of its own,
// skips its pass.
BOOL MaskedBitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcMask, HDC hdcImage, int x1, int y1);
// Why the last LoadImageA (or LoadCursorFromFileA) gave null, in words.
LPCSTR LastImageLoadError();
// Windows keeps the command line itself; nothing to record.
inline void SetProcessCommandLine(int, char**) {}
// A window that is never shown needs no display on Windows either.
inline void UseOffscreenWindows() {}
// The name a write to lpFileName reaches: on Windows the name as given.
// Returns its length, or the size needed (with its zero) when nBufferLength
// is too small, or 0 on failure.
DWORD GetWriteTargetA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer);
// True when the device context holds a bitmap of its own, not the 1 x 1
// monochrome one every new memory context starts with.
bool HoldsPicture(HDC hdc);

//
// The dialog test seam (platform/testing.h).  The program's calls of the
// modal dialogs, of Sleep and of SetCursor go through it: with nothing
// queued and no test running they are the real functions.
//
BOOL SeamGetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL SeamGetSaveFileNameA(LPOPENFILENAMEA ofn);
int SeamMessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type);
INT_PTR SeamDialogBoxParamA(HINSTANCE hInstance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);
void SeamSleep(DWORD milliseconds);
HCURSOR SeamSetCursor(HCURSOR cursor);
#undef GetOpenFileName
#undef GetSaveFileName
#undef MessageBox
#undef DialogBoxParam
#define GetOpenFileNameA SeamGetOpenFileNameA
#define GetSaveFileNameA SeamGetSaveFileNameA
#define MessageBoxA SeamMessageBoxA
#define DialogBoxParamA SeamDialogBoxParamA
#define Sleep SeamSleep
#define SetCursor SeamSetCursor

//
// POSIX calls the program makes that MinGW's C library lacks.
//
inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name))
        return 0;
    return _putenv_s(name, value);
}
