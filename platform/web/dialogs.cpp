// dialogs.cpp -- the open and save dialogs and message boxes as HTML
// dialogs over the page.  Dialog boxes built from the program's templates
// are in dialogbox.cpp.
//
// A modal call shows its dialog and sleeps (emscripten_sleep, through
// Asyncify) until the page has the user's answer, so the program waits as
// it does for a modal dialog elsewhere while the page runs on.  Tests queue
// answers through testing.h (seam.cpp's queue); with none queued the user
// answers, unless the page was opened as "index.html?unattended": then, as
// under Qt's offscreen platform, no dialog waits (a file dialog is
// cancelled, a message box gives its first button, a dialog box is left
// with Escape) and the dialog's text goes to the console.
//
// Open uses the browser's file chooser: the chosen files are copied into the
// program's memory file system, in UploadFolder, and the reader is given the
// path of the one that fits the dialog's filter; the others lie beside it.
// Save asks for a name; the program writes the file under that name into
// the folder "saved" in the working folder (inside it, so that a level's
// image names are kept as they were read, as when a level is saved in the
// working folder on the desktop), and the page then offers it as a download.
#include "platform/web/webwindow.h"
#include "platform/seam/seam.h"

#include <emscripten.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

static const char UploadFolder[] = "/uploads";
static std::string saveFolder;

bool NobodyAnswers()
{
    static const bool unattended = le_page_unattended() != 0;
    return unattended;
}

void WaitForPage(int milliseconds)
{
    emscripten_sleep(unsigned(milliseconds));
}

// The page's answer to the dialog it shows: sleeps until there is one.
int AwaitAnswer()
{
    for (;;) {
        if (int answer = le_page_answer())
            return answer;
        WaitForPage(15);
    }
}

static std::string AnswerText()
{
    char path[4096];
    const int length = le_page_answer_text(path, int(sizeof path));
    return length > 0 && length < int(sizeof path) ? std::string(path, size_t(length)) : "";
}

// Where the user's files lie in the memory file system; the level dialogs
// start there when no level folder is known.
std::string DocumentsFolder()
{
    return UploadFolder;
}

//
// Open and save dialogs
//

static std::string LastPart(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name given without an extension gets the default one.
static std::string WithDefaultExtension(const std::string& name, LPCSTR defExt)
{
    if (!defExt || !*defExt || name.find('.') != std::string::npos)
        return name;
    return name + "." + defExt;
}

// What the dialog does with a name chosen (or a test's typed one): made
// absolute, checked against the flags as the common dialog checks it.
static BOOL AnswerFileDialog(OPENFILENAMEA* ofn, bool save, const std::string& given)
{
    std::string chosen = WithDefaultExtension(given, ofn->lpstrDefExt);
    return CheckChosenFile(ofn, save, chosen);
}

// The file a save wrote, to be offered as a download once the command
// that saved it has run (OfferDownloads).
static std::string pendingDownload;

void OfferDownloads()
{
    if (pendingDownload.empty())
        return;
    struct stat info;
    if (stat(pendingDownload.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        le_page_download(pendingDownload.c_str(), LastPart(pendingDownload).c_str());
    pendingDownload.clear();
}

// "desc\0pattern\0...\0\0" as lines, desc and pattern by turns, for the page.
static std::string FilterLines(LPCSTR filter)
{
    std::string lines;
    for (const std::string& part : SplitFilter(filter))
        lines += part + "\n";
    return lines;
}

static BOOL OpenDialog(OPENFILENAMEA* ofn)
{
    const char* title = ofn->lpstrTitle ? ofn->lpstrTitle : "Open";
    le_page_open_dialog(title, FilterLines(ofn->lpstrFilter).c_str(), int(ofn->nFilterIndex));
    if (AwaitAnswer() != IDOK)
        return FALSE;
    return AnswerFileDialog(ofn, false, AnswerText());
}

static BOOL SaveDialog(OPENFILENAMEA* ofn)
{
    le_page_save_dialog(ofn->lpstrTitle ? ofn->lpstrTitle : "Save As", ofn->lpstrDefExt ? ofn->lpstrDefExt : "");
    if (AwaitAnswer() != IDOK)
        return FALSE;
    // The name only: the file goes to the user as a download, and lies
    // meanwhile in the save folder.  A file of that name from an earlier
    // save was offered already, so it is replaced without a question: a
    // download has no file to replace.
    const std::string name = WithDefaultExtension(LastPart(AnswerText()), ofn->lpstrDefExt);
    if (name.empty() || name == "." || name == "..")
        return FALSE;
    const std::string chosen = saveFolder + "/" + name;
    unlink(chosen.c_str());
    const BOOL chosenOk = AnswerFileDialog(ofn, true, chosen);
    if (chosenOk)
        pendingDownload = chosen;
    return chosenOk;
}

static BOOL FileDialog(OPENFILENAMEA* ofn, bool save)
{
    if (!ofn)
        return FALSE;
    std::string typed;
    const SeamAnswer::Kind seam = SeamFileDialog(ofn, save, NobodyAnswers(), typed);
    OpenedDialogs().back().folder = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    switch (seam) {
    case SeamAnswer::Path: return AnswerFileDialog(ofn, save, typed);
    case SeamAnswer::Cancel: return FALSE;
    default: break;   // the user answers
    }
    return save ? SaveDialog(ofn) : OpenDialog(ofn);
}

BOOL GetOpenFileNameA(OPENFILENAMEA* lpofn) { return FileDialog(lpofn, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* lpofn) { return FileDialog(lpofn, true); }

//
// Message boxes
//

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    int answer = IDCANCEL;
    if (SeamMessageBox(hWnd, lpText, lpCaption, uType, NobodyAnswers(), answer))
        return answer;
    le_page_message_box(lpText ? lpText : "", lpCaption ? lpCaption : "Error", int(uType));
    return AwaitAnswer();
}

//
// The folders the dialogs use, made in the working folder the program
// starts in.
//

void MakeDialogFolders()
{
    char here[4096];
    saveFolder = std::string(getcwd(here, sizeof here) ? here : "") + "/saved";
    mkdir(UploadFolder, 0755);
    mkdir(saveFolder.c_str(), 0755);
}
