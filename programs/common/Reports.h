// Reports.h -- how a file that cannot be read or written reaches the user.
//
// Every text goes to stderr.  While ReportOwner (model/Main.h) names a
// window -- a command the user chose -- it is also shown in a message box
// owned by that window; while HoldReports is set (start-up) it waits in
// HeldReports until ShowHeldReports shows every held text in one box, once
// the window has shown its first frame.  The command-line programs set
// neither, so they write to stderr alone.
#pragma once

#include "model/Report.h"
#include "platform/win32.h"

#include <string>

// Shows one text ("Cannot open level \"x.lvl\": ..."); a warning with the
// warning icon.
void ShowReport(const std::string& text, bool warning = false);
// Shows a problem's reason under its file's name (ReportText).
void ShowProblem(const FileProblem& problem);
// Shows every text of a result (ReportLines) and hands the result back, so
// a caller can write `if (ShowReadResult(LoadLvlFile(name)).Ok())`.
const ReadResult& ShowReadResult(const ReadResult& result);
// One message box with every held text; clears the list.
void ShowHeldReports(HWND owner);
