// Reports.cpp -- stderr, the texts held at start-up, and the message box.
#include "programs/common/Reports.h"

#include "model/Main.h"

#include <cstdio>

static const char* const ReportCaption = "Map/Level Editor";

void ShowReport(const std::string& text, bool warning)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    // Holding comes before the owner window: while HoldReports is set, the text is only queued and
    // no box opens, even if ReportOwner names a window.
    if (HoldReports)
        HeldReports.push_back(text);
    else if (ReportOwner)
        MessageBoxA(ReportOwner, text.c_str(), ReportCaption, MB_OK | (warning ? MB_ICONWARNING : MB_ICONERROR));
}

void ShowProblem(const FileProblem& problem)
{
    ShowReport(ReportText(problem.file, problem.reason));
}

const ReadResult& ShowReadResult(const ReadResult& result)
{
    for (const ReportLine& line : ReportLines(result))
        ShowReport(line.text, line.warning);
    // This is the caller's own object, so a temporary passed in lives only to the end of that full
    // expression.
    return result;
}

void ShowHeldReports(HWND owner)
{
    if (HeldReports.empty())
        return;
    std::string text;
    for (const std::string& line : HeldReports)
        text += (text.empty() ? "" : "\n") + line;
    // Emptied before the box opens, because MessageBoxA dispatches messages while it waits and a
    // nested call must not show these texts again.
    HeldReports.clear();
    MessageBoxA(owner, text.c_str(), ReportCaption, MB_OK | MB_ICONERROR);
}
