// platform/win/seam_dialogs.cpp -- the test seam of platform/testing.h in the native
// Windows build.
//
// The program's calls of the file dialogs, message boxes, dialog boxes,
// Sleep and SetCursor come here (platform/win/win32.h renames them).  The
// queue of answers and the record of dialogs are platform/seam/seam.cpp's, the
// same as on Linux.  An answer queued by a test is given to the real dialog
// as a user would give it; with no answer and LEVELEDIT_HEADLESS set in the
// environment a dialog never blocks; otherwise the real Windows function
// runs untouched.
#include "platform/seam/seam.h"

// From here on the names are Windows' own.
#undef GetOpenFileNameA
#undef GetSaveFileNameA
#undef MessageBoxA
#undef DialogBoxParamA
#undef Sleep
#undef SetCursor

#include <cstdio>
#include <cstring>
#include <string>

namespace {

SleepHook sleepHook = nullptr;
HCURSOR currentCursor = nullptr;

bool Headless()
{
    const char* v = std::getenv("LEVELEDIT_HEADLESS");
    return v && *v && std::strcmp(v, "0") != 0;
}

} // namespace

void SetSleepHook(SleepHook hook) { sleepHook = hook; }
void SeamSleep(DWORD milliseconds)
{
    if (sleepHook)
        sleepHook(milliseconds);
    else
        Sleep(milliseconds);
}

HCURSOR CurrentCursor() { return currentCursor; }
HCURSOR SeamSetCursor(HCURSOR cursor)
{
    currentCursor = cursor;
    return SetCursor(cursor);
}

//
// Open and save dialogs
//

// What the common dialog does with a name typed in it: the default
// extension added, made absolute, checked against the flags.
static BOOL AnswerFileDialog(LPOPENFILENAMEA ofn, bool save, std::string chosen)
{
    const size_t name = chosen.find_last_of("\\/") == std::string::npos ? 0 : chosen.find_last_of("\\/") + 1;
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt && chosen.find('.', name) == std::string::npos)
        chosen += std::string(".") + ofn->lpstrDefExt;
    char full[MAX_PATH * 4];
    char* filePart = nullptr;
    DWORD n = GetFullPathNameA(chosen.c_str(), sizeof full, full, &filePart);
    if (n > 0 && n < sizeof full)
        chosen = full;

    const DWORD attributes = GetFileAttributesA(chosen.c_str());
    const std::string folder = chosen.substr(0, chosen.find_last_of("\\/"));
    const DWORD folderAttributes = GetFileAttributesA(folder.c_str());
    ChosenFile found;
    found.exists = attributes != INVALID_FILE_ATTRIBUTES;
    found.isFile = found.exists && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    found.folderExists = folderAttributes != INVALID_FILE_ATTRIBUTES && (folderAttributes & FILE_ATTRIBUTE_DIRECTORY);
    return FinishFileDialog(ofn, save, chosen, found, "\\/");
}

static BOOL FileDialog(LPOPENFILENAMEA ofn, bool save)
{
    if (!ofn)
        return FALSE;
    std::string typed;
    switch (SeamFileDialog(ofn, save, Headless(), typed)) {
    case SeamAnswer::Path: return AnswerFileDialog(ofn, save, typed);
    case SeamAnswer::Cancel: return FALSE;
    default: break;   // the user answers
    }
    // The working directory stays as it was, whatever folder the user
    // went through.
    ofn->Flags |= OFN_NOCHANGEDIR;
    return save ? GetSaveFileNameA(ofn) : GetOpenFileNameA(ofn);
}

BOOL SeamGetOpenFileNameA(LPOPENFILENAMEA ofn) { return FileDialog(ofn, false); }
BOOL SeamGetSaveFileNameA(LPOPENFILENAMEA ofn) { return FileDialog(ofn, true); }

//
// Message boxes
//

int SeamMessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type)
{
    int answer = IDCANCEL;
    if (SeamMessageBox(hWnd, text, caption, type, Headless(), answer))
        return answer;
    return MessageBoxA(hWnd, text, caption, type);
}

//
// Dialog boxes from templates
//

namespace {

// The one modal dialog box the seam is watching (they do not nest).
struct Watched {
    DLGPROC proc = nullptr;
    DialogRecord record;
    SeamAnswer answer;
    bool answered = false;
} watched;

constexpr UINT WM_SEAM_READY = WM_APP + 0x5E;

const char* ControlKind(HWND control, DialogRecord::Control& rc)
{
    char name[64] = "";
    GetClassNameA(control, name, sizeof name);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    if (lstrcmpiA(name, "Button") == 0) {
        if ((style & 0xF) == BS_GROUPBOX)
            return "QGroupBox";
        rc.isDefault = (style & 0xF) == BS_DEFPUSHBUTTON;
        return "QPushButton";
    }
    if (lstrcmpiA(name, "Static") == 0) {
        rc.centred = (style & 0xF) == SS_CENTER;
        return "QLabel";
    }
    return "";
}

BOOL CALLBACK RecordControl(HWND control, LPARAM dialog)
{
    DialogRecord::Control rc;
    rc.className = ControlKind(control, rc);
    char text[256] = "";
    GetWindowTextA(control, text, sizeof text);
    rc.text = text;
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, reinterpret_cast<HWND>(dialog), reinterpret_cast<POINT*>(&r), 2);
    rc.x = r.left;
    rc.y = r.top;
    rc.width = r.right - r.left;
    rc.height = r.bottom - r.top;
    rc.hasFocus = GetFocus() == control;
    watched.record.controls.push_back(rc);
    return TRUE;
}

// Records the dialog as the user sees it once it runs, then gives the
// queued answer as a user would: a click, the Escape key, the close box.
void ReadyAndAnswer(HWND hDlg)
{
    char caption[256] = "";
    GetWindowTextA(hDlg, caption, sizeof caption);
    watched.record.text = caption;
    EnumChildWindows(hDlg, RecordControl, reinterpret_cast<LPARAM>(hDlg));
    RECT client;
    GetClientRect(hDlg, &client);
    watched.record.dialogWidth = client.right;
    watched.record.dialogHeight = client.bottom;
    RECT units = { 0, 0, 4, 8 };
    MapDialogRect(hDlg, &units);
    watched.record.unitX = units.right;
    watched.record.unitY = units.bottom;
    RecordDialog(watched.record);

    if (!watched.answered)
        return;
    switch (watched.answer.kind) {
    case SeamAnswer::Command:
        if (HWND button = GetDlgItem(hDlg, watched.answer.id))
            SendMessageA(button, BM_CLICK, 0, 0);
        else
            SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(WORD(watched.answer.id), 0), 0);
        break;
    case SeamAnswer::CloseBox:
        PostMessageA(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    default: {
        HWND focus = GetFocus();
        PostMessageA(focus ? focus : hDlg, WM_KEYDOWN, VK_ESCAPE, 0);
        break;
    }
    }
}

INT_PTR CALLBACK WatchingProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SEAM_READY) {
        ReadyAndAnswer(hDlg);
        return TRUE;
    }
    INT_PTR result = watched.proc(hDlg, msg, wParam, lParam);
    if (msg == WM_INITDIALOG)
        PostMessageA(hDlg, WM_SEAM_READY, 0, 0);
    return result;
}

} // namespace

INT_PTR SeamDialogBoxParamA(HINSTANCE hInstance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param)
{
    watched = Watched{};
    watched.proc = proc;
    watched.record.kind = "dialog";
    watched.record.owner = parent;
    watched.answered = SeamDialogBoxAnswer(Headless(), "dialog box", watched.answer);
    return DialogBoxParamA(hInstance, name, parent, WatchingProc, param);
}
