// dialogs.cpp -- the file name a dialog chose, checked, and the templates
// and handles of dialog boxes, for both window backends.
#include "platform/windowing/dialogs.h"
#include "platform/windowing/menus.h"
#include "platform/seam/seam.h"

#include <map>
#include <sys/stat.h>
#include <unistd.h>

// Turns a chosen file name into an absolute one with facts from disk for FinishFileDialog, finds
// dialog templates, and tracks open dialog boxes by handle. A box's state lives in openDialogs
// from OpenDialogBox to CloseDialogBox; in between, EndDialog stores the result and DialogBoxEnded
// tells whether that has happened. CloseDialogBox comes last, since it erases the entry.
BOOL CheckChosenFile(OPENFILENAMEA* ofn, bool save, std::string& chosen)
{
    char here[4096];
    if ((chosen.empty() || chosen[0] != '/') && getcwd(here, sizeof here))
        chosen = std::string(here) + "/" + chosen;
    // The trailing slash is kept: in "/a/b.txt" the last slash is at 2, so the first 3 characters,
    // "/a/", are taken.
    const std::string folder = chosen.substr(0, chosen.rfind('/') + 1);
    struct stat file, dir;
    ChosenFile found;
    found.exists = stat(chosen.c_str(), &file) == 0;
    found.isFile = found.exists && !S_ISDIR(file.st_mode);
    found.folderExists = stat(folder.c_str(), &dir) == 0 && S_ISDIR(dir.st_mode);
    return FinishFileDialog(ofn, save, chosen, found, "/");
}

const DialogTemplate* FindDialogTemplate(LPCSTR name)
{
    const ResourceEntry* resource = FindProgramResource(name);
    return resource ? resource->dialog : nullptr;
}

HWND NewDialogHandle()
{
    struct DialogHandle { char unused; };
    static DialogHandle handles[64];
    static int next = 0;
    // The addresses go round: the 65th call gives the first handle again.
    return reinterpret_cast<HWND>(&handles[next++ % 64]);
}

struct DialogState {
    void* shown = nullptr;
    INT_PTR result = 0;
    bool ended = false;
};
static std::map<HWND, DialogState> openDialogs;

void OpenDialogBox(HWND hDlg, void* shown)
{
    openDialogs[hDlg] = DialogState{ shown, 0, false };
}

bool DialogBoxEnded(HWND hDlg)
{
    return openDialogs[hDlg].ended;
}

INT_PTR CloseDialogBox(HWND hDlg)
{
    INT_PTR result = openDialogs[hDlg].result;
    openDialogs.erase(hDlg);
    return result;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    auto it = openDialogs.find(hDlg);
    if (it == openDialogs.end())
        return FALSE;
    it->second.result = nResult;
    it->second.ended = true;
    // The state is set first, so a DialogBoxEnded call made from the backend here already gives
    // true.
    ShowDialogBoxEnded(hDlg, it->second.shown);
    return TRUE;
}
