// dialogs.h -- what the dialogs of both window backends share (platform/qt/,
// platform/web/): a file name chosen checked as the common dialog checks
// it, and the templates and handles of dialog boxes.  Private to platform/; plain C++.
#pragma once

#include "platform/raster/objects.h"

#include <string>

// A file name chosen (or a test's typed one), already with its default
// extension: made absolute from the working folder, looked at on disk and
// checked against the dialog's flags (seam.h's FinishFileDialog).
// `chosen` is left as the absolute name.
BOOL CheckChosenFile(OPENFILENAMEA* ofn, bool save, std::string& chosen);

// The program's dialog template of that resource id, or null.
const DialogTemplate* FindDialogTemplate(LPCSTR name);

// A handle for a dialog box: any unique address serves, since no window
// function but EndDialog is given one.
HWND NewDialogHandle();

// The dialog boxes open.  OpenDialogBox marks one open, shown by the
// backend's `shown` (Qt: its QDialog; the page keeps none); EndDialog sets
// its result and calls ShowDialogBoxEnded; CloseDialogBox gives the result
// and forgets the handle.
void OpenDialogBox(HWND hDlg, void* shown);
bool DialogBoxEnded(HWND hDlg);
INT_PTR CloseDialogBox(HWND hDlg);
void ShowDialogBoxEnded(HWND hDlg, void* shown);   // the backend's (each defines it)
