// main.cpp -- the process entry on Linux: records the command line and calls
// the program's WinMain, as Windows' start-up code does.  Qt starts with the
// first call that needs it (EnsureQtApp), so a program that answers
// --help before it opens a window needs no display for it.
#include "platform/qt/qtapp.h"
#include "platform/win32.h"

#include <csignal>

int main(int argc, char** argv)
{
    SetProcessCommandLine(argc, argv);
#ifdef SIGXFSZ
    // A write past the file-size limit is then a failed write, reported and
    // survived like a full disk, not the end of the program and its work.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // This program's windows are meant to be seen: with no display it says
    // so, rather than drawing them off screen.
    RequireDisplay();
    return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
}
