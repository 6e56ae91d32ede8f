// testing.h -- the seam through which tests drive modal dialogs and watch
// pauses.  The program never includes this header.
//
// Answers are queued before the code under test opens a dialog; each dialog
// takes the oldest answer.  With no answer queued under the offscreen
// platform a dialog does not block: a file dialog returns as cancelled, a
// message box as IDOK, a dialog box as IDCANCEL, and the dialog's text is
// printed on stderr.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

// What a dialog was opened with, recorded for every dialog the program opens.
struct DialogRecord {
    std::string kind;        // "open", "save", "message", "dialog"
    std::string text;        // message text, or the dialog's caption
    std::string caption;     // message box caption
    std::vector<std::string> filter;  // description and pattern by turns
    std::string defExt;
    std::string folder;      // a file dialog: the folder it starts in (Linux layer only)
    DWORD flags = 0;
    DWORD structSize = 0;
    DWORD maxFile = 0;
    UINT type = 0;           // message box type
    HWND owner = nullptr;

    // A dialog box: its size and the controls as laid out, in pixels, with
    // the dialog-unit bases used (a quarter and an eighth of these).
    struct Control {
        std::string className;   // QPushButton, QGroupBox, QLabel
        std::string text;
        int x = 0, y = 0, width = 0, height = 0;
        bool isDefault = false;
        bool hasFocus = false;
        bool centred = false;
        int frameTop = 0;        // a group box: its frame line, down from its top
    };
    std::vector<Control> controls;
    int dialogWidth = 0, dialogHeight = 0;
    int unitX = 0, unitY = 0;
    // Where it opens, and the owner's window; whether the user can resize,
    // minimise or maximise it.
    int dialogX = 0, dialogY = 0;
    int ownerX = 0, ownerY = 0, ownerWidth = 0, ownerHeight = 0;
    bool resizable = false, minimisable = false, maximisable = false;
};

// A file dialog answer: the path the user chose, or a cancel.
void QueueFileDialogPath(const std::string& path);
void QueueFileDialogCancel();
// A message box answer (IDOK, IDCANCEL, IDYES, ...).
void QueueMessageBoxAnswer(int id);
// A dialog box answer: the button the user clicks, by control id.
void QueueDialogBoxCommand(int controlId);
// The Escape key, and the close box, pressed in a dialog box.
void QueueDialogBoxEscape();
void QueueDialogBoxCloseBox();

std::vector<DialogRecord>& OpenedDialogs();
void ClearDialogSeam();   // drops queued answers and the record

// Pauses: with a hook set, Sleep calls it instead of sleeping.
typedef void (*SleepHook)(DWORD milliseconds);
void SetSleepHook(SleepHook hook);

// The cursor most recently set with SetCursor (null if none).
HCURSOR CurrentCursor();
