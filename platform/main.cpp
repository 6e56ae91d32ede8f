// main.cpp -- the process entry: starts Qt and calls the program's WinMain.
#include "platform/menustyle.h"
#include "platform/qtapp.h"
#include "platform/win32.h"
#include "shell/Usage.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // --help and --version need no display.
    if (AnswerEditorOption(argc, argv))
        return 0;

    SetProcessCommandLine(argc, argv);
#ifdef SIGXFSZ
    // A write past the file-size limit is then a failed write, reported and
    // survived like a full disk, not the end of the editor and its level.
    std::signal(SIGXFSZ, SIG_IGN);
#endif

    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "%s: no display to open the editor's window on (DISPLAY is not set).\n"
                             "Use levelrender to draw a level into a PNG file without a display.\n",
                     argv[0]);
        return 1;
    }

    PrepareQtEnvironment(false);
    QApplication app(argc, argv);
    UseMenuStyle(app);
    return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
}
