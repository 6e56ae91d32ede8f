// storage.cpp -- what the program keeps across runs, in the browser's
// storage.  The home folder is emscripten's IDBFS, loaded from the
// browser's IndexedDB before the program starts and written back after
// each command (messages.cpp) and when the program ends: the recovery
// copies (~/.local/state/leveledit) and the settings
// (~/.config/leveledit/settings) keep the names they have on Linux.
#include "platform/web/webwindow.h"

#include <cstdlib>

void MountStorage()
{
    const char* home = std::getenv("HOME");
    le_page_mount_storage(home && *home ? home : "/home/web_user");
    while (!le_page_storage_ready())
        WaitForPage(5);
}
