// Report.cpp -- the one path by which a file that cannot be read or written
// reaches the user.
//
// A reason is written as "<what failed>: <why>", for example
// "Cannot open level: No such file or directory".  The file's name is set in
// quotes after the first part, so every message reads the same way:
//
//     Cannot open level "maps/one.lvl": No such file or directory
//
// A reason without ": " gets the name at its end.
#include "model/Report.h"

#include "model/Main.h"

#include <cstdio>

// Sets the name in quotes into the reason and shows the result.
static void Report(const char* filename, const std::string& reason, UINT icon = MB_ICONERROR)
{
    std::string quoted = "\"";
    quoted += filename ? filename : "";
    quoted += "\"";

    std::string text;
    const std::string::size_type colon = reason.find(": ");
    if (colon == std::string::npos)
        text = reason + " " + quoted;
    else
        text = reason.substr(0, colon) + " " + quoted + reason.substr(colon);

    LastFailure = text;
    std::fprintf(stderr, "%s\n", text.c_str());
    if (HoldReports)
        HeldReports.push_back(text);
    else if (ReportOwner)
        MessageBoxA(ReportOwner, text.c_str(), "Map/Level Editor", MB_OK | icon);
}

void ShowHeldReports(HWND owner)
{
    if (HeldReports.empty())
        return;
    std::string text;
    for (const std::string& line : HeldReports)
        text += (text.empty() ? "" : "\n") + line;
    HeldReports.clear();
    MessageBoxA(owner, text.c_str(), "Map/Level Editor", MB_OK | MB_ICONERROR);
}

void ReportFailure(const char* filename, const std::string& reason)
{
    ++FailureCount;
    Report(filename, reason);
}

void ReportWarning(const char* filename, const std::string& reason)
{
    Report(filename, reason, MB_ICONWARNING);
}

ReadResult ReportResult(ReadResult result)
{
    if (!result.Ok())
        ReportFailure(result.file.c_str(), result.failure);
    else if (!result.warning.empty())
        ReportWarning(result.file.c_str(), result.warning);
    return result;
}

// An image is counted apart: the file that named it (a level, a tile set)
// was still read, so opening it did not fail.
void ReportImageFailure(const char* filename, const std::string& why)
{
    ++ImageFailureCount;
    Report(filename, "Cannot load image: " + why);
}
