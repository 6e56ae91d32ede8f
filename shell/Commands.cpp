// Commands.cpp -- keys, mouse, the menu's commands and the dialogs they open.
#include "shell/Commands.h"

#include "files/Animation.h"
#include "files/File_Manager.h"
#include "files/PathNames.h"
#include "files/Recovery.h"
#include "model/Editing.h"
#include "model/Main.h"
#include "resources/resource.h"
#include "programs/common/Reports.h"
#include "shell/WinMain.h"

#include <cstring>
#include <filesystem>
#include <system_error>

//
// Keys and mouse
//

LRESULT OnKeyDown(HWND hWndMain, WPARAM wParam)
{
    // Shift, Ctrl and Alt are not examined: Shift+Q quits, Ctrl+C clears.
    switch (wParam) {
    case VK_ESCAPE:
        resetValues();
        break;
    case 'Q':
        QuitEditor(hWndMain);
        break;
    case 'C':
        // Cleared without asking; a changed level is kept first.
        KeepChangedLevel(hWndMain);
        ClearLevel();
        LevelChanged = false;
        break;
    }
    return 0;
}

LRESULT OnMouse(HWND hWndMain, UINT uMsg, LPARAM lParam)
{
    switch (uMsg) {
    case WM_LBUTTONDOWN:
        // The press works at the position of the last move; lParam is not read.
        SetCursor(MoveCursor());
        SetCapture(hWndMain);
        PressRule();
        break;
    case WM_MOUSEMOVE:
        // The position comes as two unsigned 16-bit halves, so a pointer
        // left of or above the window reads as a large number.
        MoveRule(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_LBUTTONUP:
        ReleaseCapture();
        ReleaseRule();
        break;
    case WM_RBUTTONDOWN:
        resetValues();
        break;
    }
    return 0;
}

//
// Quitting, and the copies of a changed level
//

static const char RecoveryCopySetting[] = "recovery-copy";

void KeepChangedLevel(HWND owner)
{
    std::string failure;
    const std::string copy = KeepRecoveryCopy(&failure);
    if (!copy.empty())
        KeepSetting(RecoveryCopySetting, copy);
    else if (!failure.empty())
        MessageBoxA(owner, failure.c_str(), "Map/Level Editor", MB_OK | MB_ICONERROR);
}

void QuitEditor(HWND hWndMain)
{
    // Without asking: a changed level is kept (or the failure shown) while
    // the window still shows, and the window then goes.
    KeepChangedLevel(hWndMain);
    LevelChanged = false;
    DestroyWindow(hWndMain);
}

std::string TakeRecoveryNotice()
{
    const std::string copy = KeptSetting(RecoveryCopySetting);
    if (copy.empty())
        return "";
    KeepSetting(RecoveryCopySetting, "");
    return "A changed level was kept when the editor last closed: " + copy + ". Open it with File > Open.";
}

//
// Dialogs
//

#ifdef _WIN32
static const char PathSeparators[] = "/\\";
#else
static const char PathSeparators[] = "/";
#endif

static const char LevelFilter[] = "Map Files (*.lvl)\0*.lvl\0All Files (*.*)\0*.*\0";
static const char AnimationFilter[] = "Animation Files (*.anm)\0*.anm\0All Files (*.*)\0*.*\0";
static const char TileSetFilter[] = "Tile set's (*.til)\0*.til\0All Files (*.*)\0*.*\0";

// The dialog record as both file dialogs start it: all zero but its size,
// its owner and the caller's 260-character buffer, emptied, so that every
// dialog starts without a file name.
static void StartDialogRecord(OPENFILENAMEA& ofn, HWND hwnd, char* pszFileName)
{
    std::memset(&ofn, 0, sizeof ofn);
    pszFileName[0] = 0;
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = hwnd;
    ofn.lpstrFile = pszFileName;
    ofn.nMaxFile = 260;
}

static const char LevelFolderSetting[] = "level-folder";

void RememberLevelFile(const char* path)
{
    const std::string name = path ? path : "";
    const std::string::size_type slash = name.find_last_of(PathSeparators);
    std::string folder = slash == std::string::npos ? "." : name.substr(0, slash == 0 ? 1 : slash);
    // Kept absolute: the next run may start in another folder.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(PathOf(folder), error).lexically_normal();
    if (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path();
    if (!error)
        folder = NameOf(absolute);
    LevelFolder = folder;
    KeepSetting(LevelFolderSetting, folder);
}

// True when a file can be made in `folder`: tried, as no attribute says it
// for a folder of another user's, or one in Program Files.
static bool Writable(const std::string& folder)
{
    const std::string probe = folder + "/.leveledit-write-probe";
    const HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    DeleteFileA(probe.c_str());
    return true;
}

// Where the level dialogs start: where a level was last opened or saved,
// else (or when that folder cannot be written) the user's documents, never
// a folder of the program's own such as the installed examples.
static const char* LevelDialogFolder()
{
    static std::string folder;
    if (LevelFolder.empty())
        LevelFolder = KeptSetting(LevelFolderSetting);
    folder = !LevelFolder.empty() && Writable(LevelFolder) ? LevelFolder : DocumentsFolder();
    return folder.empty() ? nullptr : folder.c_str();
}

// Opens a level in place of the current one.  The level is emptied and the
// interaction returned to rest only once the chosen file has been accepted:
// a file that cannot be read leaves the level as it was.
static void OpenLevel(const char* filename)
{
    // Replaced without asking; a changed level is kept first.
    KeepChangedLevel(ReportOwner);

    std::vector<Sprite> previous;
    previous.swap(Tile2);
    bool held[] = { OffCanves, ObjSelToPlace, LeftButtonDown, PlacedObjSel, EditObjSel };
    int cursor = CursorObjtype, index = ObjectIndex;

    resetValues();
    if (ShowReadResult(LoadLvlFile(filename)).Ok()) {
        LevelChanged = false;
        RememberLevelFile(filename);
        return;
    }

    Tile2.swap(previous);
    OffCanves = held[0];
    ObjSelToPlace = held[1];
    LeftButtonDown = held[2];
    PlacedObjSel = held[3];
    EditObjSel = held[4];
    CursorObjtype = cursor;
    ObjectIndex = index;
}

BOOL GetFileName(HWND hwnd, char* pszFileName)
{
    OPENFILENAMEA ofn;
    StartDialogRecord(ofn, hwnd, pszFileName);
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (mapfile) {
        ofn.lpstrFilter = LevelFilter;
        ofn.lpstrDefExt = "lvl";
        ofn.lpstrInitialDir = LevelDialogFolder();
    } else if (loadAnim) {
        ofn.lpstrFilter = AnimationFilter;
        ofn.lpstrDefExt = "anm";
    } else if (tileFile) {
        ofn.lpstrFilter = TileSetFilter;
        ofn.lpstrDefExt = "til";
    }

    if (!GetOpenFileNameA(&ofn))
        return TRUE;

    // Failures of a file the user chose are shown in a message box.
    ReportOwner = hwnd;
    if (mapfile)
        OpenLevel(pszFileName);
    else if (loadAnim)
        ShowReadResult(LoadAnim(pszFileName));
    else if (tileFile)
        ShowReadResult(LoadTileFile(pszFileName));
    ReportOwner = nullptr;
    return TRUE;
}

BOOL SaveFile(HWND hwnd, char* pszFileName)
{
    OPENFILENAMEA ofn;
    StartDialogRecord(ofn, hwnd, pszFileName);
    ofn.lpstrFilter = LevelFilter;
    ofn.lpstrDefExt = "lvl";
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    ofn.lpstrInitialDir = LevelDialogFolder();

    if (GetSaveFileNameA(&ofn)) {
        ReportOwner = hwnd;
        if (ShowReadResult(SaveLvlFile(pszFileName)).Ok())
            RememberLevelFile(pszFileName);
        ReportOwner = nullptr;
    }
    return TRUE;
}

INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

//
// Menu commands
//

static void SelectTileSet(int id)
{
    CheckMenuItem(menu, ID_TILESETS_NORMAL, id == ID_TILESETS_NORMAL ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(menu, ID_TILESETS_POWERUPS, id == ID_TILESETS_POWERUPS ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(menu, ID_TILESETS_SPEACIL, id == ID_TILESETS_SPEACIL ? MF_CHECKED : MF_UNCHECKED);
    ObjSetSel = id;
}

LRESULT OnCommand(HWND hWndMain, WPARAM wParam)
{
    char szFileName[260];

    switch (LOWORD(wParam)) {
    case ID_FILE_EXIT:
        QuitEditor(hWndMain);
        break;

    case ID_FILE_OPEN:
        // Emptying the level waits until a file has been chosen and accepted.
        mapfile = true;
        GetFileName(hWndMain, szFileName);
        break;

    case ID_FILE_SAVE:
        SaveFile(hWndMain, szFileName);
        break;

    case ID_HELP_ABOUT:
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), hWndMain, AboutDlgProc, 0);
        break;

    case ID_TILESETS_NORMAL:
    case ID_TILESETS_POWERUPS:
    case ID_TILESETS_SPEACIL:
        SelectTileSet(LOWORD(wParam));
        break;

    case ID_OBJECTS_LOADOBJECT:
        mapfile = false;
        loadAnim = false;
        tileFile = true;
        GetFileName(hWndMain, szFileName);
        break;

    case ID_ANIMATION_LOADANIMATION:
        mapfile = false;
        loadAnim = true;
        GetFileName(hWndMain, szFileName);
        break;

    case ID_ANIMATION_PLAYANIMATION:
        if (loadAnim)
            PlayAnim = true;
        break;
    }
    return 0;
}
