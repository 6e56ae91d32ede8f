// seam.h -- the part of the dialog test seam (testing.h) that both the
// Linux layer and the Windows build use: the queue of answers, the record
// of opened dialogs, and what a file dialog or message box does with an
// answer.  Each backend keeps only how the real dialog is shown and how it
// knows that no one is there to answer (platform/seam/seam.cpp).
#pragma once

#include "platform/testing.h"

#include <string>
#include <vector>

// An answer queued by a test, in the order queued.
struct SeamAnswer {
    enum Kind { Path, Cancel, Button, Command, Escape, CloseBox } kind = Escape;
    std::string path;
    int id = 0;
};

// Takes the oldest queued answer; false when none is queued.
bool TakeAnswer(SeamAnswer& out);
void RecordDialog(const DialogRecord& record);

// "desc\0pattern\0desc\0pattern\0\0" -> {desc, pattern, ...}
std::vector<std::string> SplitFilter(LPCSTR filter);

// A file dialog: records it, then gives the seam's answer.  Path: `path`
// holds the name the test "typed"; Cancel: a queued cancel, or no answer
// while `headless` (the dialog's title goes to stderr); anything else
// (Escape) means the real dialog runs.
SeamAnswer::Kind SeamFileDialog(const OPENFILENAMEA* ofn, bool save, bool headless, std::string& path);

// What is known about the file the user chose, made absolute.
struct ChosenFile {
    bool exists = false;        // a file or a folder of that name
    bool isFile = false;        // ... and it is a file
    bool folderExists = false;  // the folder it would be in
};
// Hands the chosen path back the way the common dialog does; a path that
// does not fit the caller's buffer is a cancel.  `separators` are the
// characters that end a folder.
BOOL ReturnPath(OPENFILENAMEA* ofn, const std::string& path, const char* separators);
// Does with a chosen name what the common dialog does: checks it against
// the flags (asking before replacing a file), then hands it back in the
// caller's buffer (ReturnPath).
BOOL FinishFileDialog(OPENFILENAMEA* ofn, bool save, const std::string& chosen,
                      const ChosenFile& found, const char* separators);

// A message box: records it; true with `answer` set when the seam answers
// (a queued answer, or, while `headless`, the first button, the text going
// to stderr).
bool SeamMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type, bool headless, int& answer);

// A dialog box's answer: the queued one, or, while `headless` with none
// queued, the Escape key (saying on stderr that `what` was cancelled).
// False when the user answers.
bool SeamDialogBoxAnswer(bool headless, const std::string& what, SeamAnswer& answer);
