// seam.cpp -- the dialog test seam of testing.h, the same in the Linux layer
// and the Windows build: tests queue answers, and every dialog the program
// opens is recorded and takes the oldest answer.  No Qt and no Windows
// header of its own: the dialogs themselves are the backends' (dialogs.cpp,
// dialogbox.cpp; win/seam_dialogs.cpp).
#include "platform/seam/seam.h"

#include <cstdio>
#include <cstring>
#include <deque>

// Keeps one queue of answers and one list of records, which the dialog functions share. A dialog
// is recorded first, then takes the front of the queue; with nothing queued it gets a default when
// headless, or the backend is told to show the real one. The next dialog uses up the front answer
// even if its kind does not fit, so answers must be queued in the order the dialogs open.
static std::deque<SeamAnswer> answers;
static std::vector<DialogRecord> records;

void QueueFileDialogPath(const std::string& path) { answers.push_back({ SeamAnswer::Path, path, 0 }); }
void QueueFileDialogCancel() { answers.push_back({ SeamAnswer::Cancel, "", 0 }); }
void QueueMessageBoxAnswer(int id) { answers.push_back({ SeamAnswer::Button, "", id }); }
void QueueDialogBoxCommand(int controlId) { answers.push_back({ SeamAnswer::Command, "", controlId }); }
void QueueDialogBoxEscape() { answers.push_back({ SeamAnswer::Escape, "", 0 }); }
void QueueDialogBoxCloseBox() { answers.push_back({ SeamAnswer::CloseBox, "", 0 }); }
// The live list, not a copy: the web backend fills in `folder` through back() right after
// SeamFileDialog. Recording another dialog may move the elements, so keep no reference to one.
std::vector<DialogRecord>& OpenedDialogs() { return records; }
void ClearDialogSeam()
{
    answers.clear();
    records.clear();
}

// `out` is left untouched when the queue is empty.
bool TakeAnswer(SeamAnswer& out)
{
    if (answers.empty())
        return false;
    out = answers.front();
    answers.pop_front();
    return true;
}

void RecordDialog(const DialogRecord& record) { records.push_back(record); }

std::vector<std::string> SplitFilter(LPCSTR filter)
{
    std::vector<std::string> parts;
    // Steps over each string and its NUL; the empty string at the end stops it, so the filter
    // needs its double NUL. Null gives an empty list.
    for (const char* p = filter; p && *p; p += std::strlen(p) + 1)
        parts.push_back(p);
    return parts;
}

//
// Open and save dialogs
//

SeamAnswer::Kind SeamFileDialog(const OPENFILENAMEA* ofn, bool save, bool headless, std::string& path)
{
    DialogRecord record;
    record.kind = save ? "save" : "open";
    record.filter = SplitFilter(ofn->lpstrFilter);
    record.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    record.flags = ofn->Flags;
    record.structSize = ofn->lStructSize;
    record.maxFile = ofn->nMaxFile;
    record.owner = ofn->hwndOwner;
    record.text = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
    records.push_back(record);

    SeamAnswer answer;
    if (TakeAnswer(answer)) {
        path = answer.path;
        // A queued Escape or button must become Cancel here, since returning Escape tells the
        // backend to run the real dialog.
        return answer.kind == SeamAnswer::Path ? SeamAnswer::Path : SeamAnswer::Cancel;
    }
    if (headless) {
        std::fprintf(stderr, "%s dialog: no answer, cancelled\n", record.text.c_str());
        return SeamAnswer::Cancel;
    }
    return SeamAnswer::Escape;
}

BOOL ReturnPath(OPENFILENAMEA* ofn, const std::string& path, const char* separators)
{
    // The NUL needs room too: a buffer of 260 takes a path of at most 259 characters.
    if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile) {
        std::fprintf(stderr, "File dialog: the chosen path is too long (%zu characters, at most %u)\n",
                     path.size(), ofn->nMaxFile ? unsigned(ofn->nMaxFile - 1) : 0u);
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    const size_t slash = path.find_last_of(separators);
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    ofn->nFileOffset = WORD(name);
    // The dot must lie after the name's first character. "/a/x.til" gives name 3 and extension 5;
    // "/a.b/file" has its dot in the folder, so the extension is 9, the index of the NUL.
    ofn->nFileExtension = WORD(dot != std::string::npos && dot > name ? dot + 1 : path.size());
    return TRUE;
}

BOOL FinishFileDialog(OPENFILENAMEA* ofn, bool save, const std::string& chosen,
                      const ChosenFile& found, const char* separators)
{
    if ((ofn->Flags & OFN_FILEMUSTEXIST) && !found.isFile) {
        std::fprintf(stderr, "%s: file not found\n", chosen.c_str());
        return FALSE;
    }
    if ((ofn->Flags & OFN_PATHMUSTEXIST) && !found.folderExists) {
        std::fprintf(stderr, "%s: folder not found\n", chosen.c_str());
        return FALSE;
    }
    // This question takes the next queued answer, so a test that saves over a file queues the
    // path, then IDYES. Headless with none queued, it is answered IDYES.
    if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && found.exists) {
        const size_t slash = chosen.find_last_of(separators);
        std::string question = chosen.substr(slash == std::string::npos ? 0 : slash + 1);
        question += " already exists.\nDo you want to replace it?";
        // The backend's message box, so that the seam answers this one too.
        if (MessageBoxA(ofn->hwndOwner, question.c_str(), "Confirm Save As", MB_YESNO | MB_ICONWARNING) != IDYES)
            return FALSE;
    }
    return ReturnPath(ofn, chosen, separators);
}

//
// Message boxes and dialog boxes
//

bool SeamMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type, bool headless, int& answer)
{
    DialogRecord record;
    record.kind = "message";
    record.text = text ? text : "";
    record.caption = caption ? caption : "Error";
    record.type = type;
    record.owner = owner;
    records.push_back(record);

    SeamAnswer queued;
    if (TakeAnswer(queued)) {
        answer = queued.kind == SeamAnswer::Button ? queued.id : IDCANCEL;
        return true;
    }
    if (headless) {
        std::fprintf(stderr, "%s: %s\n", record.caption.c_str(), record.text.c_str());
        // The low four bits hold the button set; the icon bits above must be masked off.
        answer = (type & 0xF) == MB_YESNO ? IDYES : IDOK;
        return true;
    }
    return false;
}

bool SeamDialogBoxAnswer(bool headless, const std::string& what, SeamAnswer& answer)
{
    // The kind is passed on unchecked; the web backend turns all but Command into IDCANCEL.
    if (TakeAnswer(answer))
        return true;
    if (!headless)
        return false;
    std::fprintf(stderr, "%s: no answer, cancelled\n", what.c_str());
    answer = SeamAnswer{ SeamAnswer::Escape, "", 0 };
    return true;
}
