// platform/win/seam.cpp -- the test seam of platform/testing.h in the native
// Windows build.
//
// The program's calls of the file dialogs, message boxes, dialog boxes,
// Sleep and SetCursor come here (platform/win/win32.h renames them).  An
// answer queued by a test is given to the real dialog as a user would give
// it; with no answer and LEVELEDIT_HEADLESS set in the environment a dialog
// never blocks; otherwise the real Windows function runs untouched.
#include "platform/testing.h"

// From here on the names are Windows' own.
#undef GetOpenFileNameA
#undef GetSaveFileNameA
#undef MessageBoxA
#undef DialogBoxParamA
#undef Sleep
#undef SetCursor

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

namespace {

// One queued reply. Only Path uses `path`, and only Button and Command use `id`; the other kinds
// carry an empty string and 0.
struct Answer {
    enum Kind { Path, Cancel, Button, Command, Escape, CloseBox } kind;
    std::string path;
    int id;
};

// One first-in, first-out queue serves file dialogs, message boxes and dialog boxes alike.
// Whichever opens next takes the front entry, even one of a kind meant for another, so tests must
// queue answers in the order the dialogs open.
std::deque<Answer> answers;
std::vector<DialogRecord> records;
SleepHook sleepHook = nullptr;
HCURSOR currentCursor = nullptr;

// Leaves `out` untouched when the queue is empty.
bool TakeAnswer(Answer& out)
{
    if (answers.empty())
        return false;
    out = answers.front();
    answers.pop_front();
    return true;
}

bool Headless()
{
    // Read afresh on each call, so a change in the environment takes effect at the next dialog.
    // Unset, empty and exactly "0" mean off; any other value, "false" included, means on.
    const char* v = std::getenv("LEVELEDIT_HEADLESS");
    return v && *v && std::strcmp(v, "0") != 0;
}

} // namespace

void QueueFileDialogPath(const std::string& path) { answers.push_back({ Answer::Path, path, 0 }); }
void QueueFileDialogCancel() { answers.push_back({ Answer::Cancel, "", 0 }); }
void QueueMessageBoxAnswer(int id) { answers.push_back({ Answer::Button, "", id }); }
void QueueDialogBoxCommand(int controlId) { answers.push_back({ Answer::Command, "", controlId }); }
void QueueDialogBoxEscape() { answers.push_back({ Answer::Escape, "", 0 }); }
void QueueDialogBoxCloseBox() { answers.push_back({ Answer::CloseBox, "", 0 }); }
// This is the live list, not a copy: a dialog opened later may move its elements, so references to
// single records should not be kept across one.
std::vector<DialogRecord>& OpenedDialogs() { return records; }
void ClearDialogSeam()
{
    // The sleep hook and the noted cursor are not reset here.
    answers.clear();
    records.clear();
}

void SetSleepHook(SleepHook hook) { sleepHook = hook; }
void SeamSleep(DWORD milliseconds)
{
    // A hook replaces the wait altogether, so no time passes unless the hook itself waits.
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

static std::vector<std::string> SplitFilter(LPCSTR filter)
{
    std::vector<std::string> parts;
    // The filter is a run of zero-terminated strings closed by an empty one: "Maps\0*.map\0\0"
    // gives "Maps" and "*.map". A null filter gives an empty list.
    for (const char* p = filter; p && *p; p += std::strlen(p) + 1)
        parts.push_back(p);
    return parts;
}

// What the common dialog does with a name typed in it: the default
// extension added, made absolute, checked against the flags.
static BOOL AnswerFileDialog(LPOPENFILENAMEA ofn, bool save, std::string chosen)
{
    // Index where the file name starts, so that a dot in a folder does not count as an extension:
    // in C:\a.b\level it is 7, no dot follows, and the default extension is added.
    const size_t name = chosen.find_last_of("\\/") == std::string::npos ? 0 : chosen.find_last_of("\\/") + 1;
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt && chosen.find('.', name) == std::string::npos)
        chosen += std::string(".") + ofn->lpstrDefExt;
    char full[MAX_PATH * 4];
    char* filePart = nullptr;
    DWORD n = GetFullPathNameA(chosen.c_str(), sizeof full, full, &filePart);
    // On success n is the length without the terminator; if the buffer is too small it is the size
    // needed, and on failure 0. In the last two cases the path stays as typed.
    if (n > 0 && n < sizeof full)
        chosen = full;

    const DWORD attributes = GetFileAttributesA(chosen.c_str());
    const bool isFile = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if ((ofn->Flags & OFN_FILEMUSTEXIST) && !isFile) {
        std::fprintf(stderr, "%s: file not found\n", chosen.c_str());
        return FALSE;
    }
    const std::string folder = chosen.substr(0, chosen.find_last_of("\\/"));
    const DWORD folderAttributes = GetFileAttributesA(folder.c_str());
    if ((ofn->Flags & OFN_PATHMUSTEXIST) &&
        (folderAttributes == INVALID_FILE_ATTRIBUTES || !(folderAttributes & FILE_ATTRIBUTE_DIRECTORY))) {
        std::fprintf(stderr, "%s: folder not found\n", chosen.c_str());
        return FALSE;
    }
    // The question goes through the seam too and takes the next queued answer, so a test that
    // saves over an existing file queues the path and then IDYES. Headless with nothing queued,
    // the reply is IDYES and the save goes on.
    if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && attributes != INVALID_FILE_ATTRIBUTES) {
        std::string question = chosen.substr(chosen.find_last_of("\\/") + 1);
        question += " already exists.\nDo you want to replace it?";
        if (SeamMessageBoxA(ofn->hwndOwner, question.c_str(), "Confirm Save As", MB_YESNO | MB_ICONWARNING) != IDYES)
            return FALSE;
    }
    // The extra 1 is the terminator: with nMaxFile at 260, 259 characters fit and 260 do not.
    if (!ofn->lpstrFile || chosen.size() + 1 > ofn->nMaxFile) {
        std::fprintf(stderr, "File dialog: the chosen path is too long (%zu characters, at most %u)\n",
                     chosen.size(), ofn->nMaxFile ? unsigned(ofn->nMaxFile - 1) : 0u);
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, chosen.c_str(), chosen.size() + 1);
    const size_t base = chosen.find_last_of("\\/") + 1;
    const size_t dot = chosen.find_last_of('.');
    // For C:\maps\one.lev the name starts at 8 and the extension at 12, just past the dot. With no
    // extension, or only a leading dot in the name, the extension offset points at the terminator.
    ofn->nFileOffset = WORD(base);
    ofn->nFileExtension = WORD(dot != std::string::npos && dot > base ? dot + 1 : chosen.size());
    return TRUE;
}

static BOOL FileDialog(LPOPENFILENAMEA ofn, bool save)
{
    if (!ofn)
        return FALSE;
    DialogRecord record;
    record.kind = save ? "save" : "open";
    record.filter = SplitFilter(ofn->lpstrFilter);
    record.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    record.flags = ofn->Flags;
    record.structSize = ofn->lStructSize;
    record.maxFile = ofn->nMaxFile;
    record.owner = ofn->hwndOwner;
    record.text = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
    // Recorded before any answer is looked at, so cancelled and refused dialogs are listed as
    // well.
    records.push_back(record);

    Answer answer;
    if (TakeAnswer(answer))
        return answer.kind == Answer::Path ? AnswerFileDialog(ofn, save, answer.path) : FALSE;
    if (Headless()) {
        std::fprintf(stderr, "%s dialog: no answer, cancelled\n", record.text.c_str());
        return FALSE;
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
    DialogRecord record;
    record.kind = "message";
    record.text = text ? text : "";
    record.caption = caption ? caption : "Error";
    record.type = type;
    record.owner = hWnd;
    records.push_back(record);

    Answer answer;
    // An answer of another kind is used up and counts as Cancel.
    if (TakeAnswer(answer))
        return answer.kind == Answer::Button ? answer.id : IDCANCEL;
    if (Headless()) {
        std::fprintf(stderr, "%s: %s\n", record.caption.c_str(), record.text.c_str());
        // The low four bits hold the button set; the mask drops the icon, so MB_YESNO |
        // MB_ICONWARNING (0x34) still compares as MB_YESNO (4).
        return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    }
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
    Answer answer{ Answer::Escape, "", 0 };
    bool answered = false;
} watched;

// WatchingProc keeps this message to itself, so a dialog procedure that used the same number would
// never receive it.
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
    // The rectangle comes in screen coordinates; mapped as two points, it becomes relative to the
    // dialog's client area.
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
    // Four horizontal and eight vertical dialog units make one base unit each way, so the mapped
    // right and bottom are the dialog font's base units in pixels.
    RECT units = { 0, 0, 4, 8 };
    MapDialogRect(hDlg, &units);
    watched.record.unitX = units.right;
    watched.record.unitY = units.bottom;
    // Stored before the answer is given, because the answer may close the dialog and destroy its
    // controls.
    records.push_back(watched.record);

    if (!watched.answered)
        return;
    switch (watched.answer.kind) {
    case Answer::Command:
        // A click lets the button notify the dialog itself; an id without a control is sent as a
        // bare WM_COMMAND.
        if (HWND button = GetDlgItem(hDlg, watched.answer.id))
            SendMessageA(button, BM_CLICK, 0, 0);
        else
            SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(WORD(watched.answer.id), 0), 0);
        break;
    case Answer::CloseBox:
        PostMessageA(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    // Escape lands here, as do kinds meant for other dialogs. The key is posted, not sent, because
    // the dialog's message loop turns Escape into IDCANCEL only for messages it takes from the
    // queue.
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
    // Posted so that the recording waits until initialisation has returned and focus is settled.
    // The procedure's own result is passed on, since for WM_INITDIALOG it decides whether Windows
    // sets the default focus.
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
    // Taken before the dialog opens, so answers for boxes it opens in turn must be queued after
    // its own.
    watched.answered = TakeAnswer(watched.answer);
    if (!watched.answered && Headless()) {
        std::fprintf(stderr, "dialog box: no answer, cancelled\n");
        // Even headless the real dialog opens, is recorded and is then closed by Escape.
        watched.answered = true;
        watched.answer = Answer{ Answer::Escape, "", 0 };
    }
    return DialogBoxParamA(hInstance, name, parent, WatchingProc, param);
}
