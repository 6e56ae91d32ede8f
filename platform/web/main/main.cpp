// main.cpp -- the program's entry in a web page: the files are ready (the
// program's own packed at /app, the user's kept ones loaded from the
// browser's storage), and the editor starts on the demo level, as
// ./run.sh starts it on the desktop.  When its loop has ended the page
// says so.
#include "platform/web/webwindow.h"

#include <sys/stat.h>
#include <unistd.h>

int main()
{
    // Emscripten starts with every permission masked, so a file given the
    // permissions its folder's umask allows (a replaced level) could not be
    // read again; a desktop session's usual mask instead.
    umask(022);
    MountStorage();
    // The program's files are looked for from the working folder.
    chdir("/app");
    MakeDialogFolders();
    static char program[] = "leveledit";
    static char level[] = "examples/demo.lvl";
    static char* argv[] = { program, level, nullptr };
    SetProcessCommandLine(2, argv);
    const int code = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
    le_page_ended();
    return code;
}
