// dialogs.cpp -- the common open and save dialogs and message boxes, over Qt
// Widgets.  Dialog boxes built from the program's templates are in
// dialogbox.cpp.
//
// Tests queue answers through testing.h; the queue and the record of opened
// dialogs are seam.cpp's, shared with the Windows build.  Under the
// offscreen platform a dialog with no queued answer never blocks: file
// dialogs return as cancelled, message boxes as their first button, and the
// dialog's text goes to stderr.
#include "platform/qt/qtapp.h"
#include "platform/qt/qtwindow.h"
#include "platform/seam/seam.h"
#include "platform/qt/settings.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include <QMessageBox>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// After a modal dialog the owner's window has the keyboard again at once,
// as on Windows, whatever window the system activates when the dialog goes
// (after a file dialog's overwrite prompt, none at all).
void GiveKeysBack(HWND owner)
{
    if (!Alive(owner) || !owner->shown->frame || !owner->shown->client)
        return;
    QWidget* top = TopLevelOf(owner);
    top->activateWindow();
    owner->shown->client->setFocus(Qt::ActiveWindowFocusReason);
}

//
// Open and save dialogs
//

// The setting that holds the folder of the last file chosen in a file
// dialog.  With no folder given, Windows' common dialog starts where the
// user last chose a file, and remembers it across runs; so do these.
static const char LastFolderSetting[] = "file-dialog-folder";

// Where a dialog starts: the folder the caller gives, else the folder of
// the last file chosen (if it is still there), else the working folder.
static std::string StartFolder(const OPENFILENAMEA* ofn)
{
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
        return ofn->lpstrInitialDir;
    const std::string last = ReadSetting(LastFolderSetting);
    struct stat info;
    if (!last.empty() && stat(last.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return last;
    char here[4096];
    return getcwd(here, sizeof here) ? here : ".";
}

std::string DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents.toStdString();
    return QDir::homePath().toStdString();
}

// Keeps the folder of the file chosen (an absolute path) for the next dialog.
static void RememberFolder(const std::string& chosen)
{
    const std::string::size_type slash = chosen.rfind('/');
    if (slash != std::string::npos)
        WriteSetting(LastFolderSetting, slash == 0 ? "/" : chosen.substr(0, slash));
}

// The detail view's columns wide enough for the longest date and type the
// folder shows; the name takes the room that is left.
static void WidenColumns(QFileDialog& dialog)
{
    QTreeView* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Room for the name beside them.
    dialog.resize(std::max(dialog.width(), 820), std::max(dialog.height(), 480));
}

// Qt reads a filter's patterns from the parentheses that end its text.
static QStringList QtFilters(const std::vector<std::string>& parts)
{
    QStringList filters;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = QString::fromUtf8(parts[i].c_str());
        QString pattern = QString::fromUtf8(parts[i + 1].c_str()).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!desc.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')')))
            desc += QLatin1String(" (") + pattern + QLatin1Char(')');
        filters << desc;
    }
    return filters;
}

// A name typed without an extension gets the default one.
static std::string WithDefaultExtension(const std::string& path, LPCSTR defExt)
{
    if (!defExt || !*defExt)
        return path;
    QFileInfo info(QString::fromUtf8(path.c_str()));
    if (!info.suffix().isEmpty() || info.isDir())
        return path;
    return path + "." + defExt;
}

// What the dialog does with a name the test "typed": the default extension
// added, made absolute, checked against the flags.  The name stays bytes: a
// QString cannot hold every byte a file name may (a Latin-1 name from an
// old archive).
static BOOL AnswerFileDialog(OPENFILENAMEA* ofn, bool save, const std::string& typed)
{
    // A name typed without a folder is taken from the working folder, so
    // that a test's answer means the same wherever the dialog starts.
    std::string chosen = WithDefaultExtension(typed, ofn->lpstrDefExt);
    const BOOL chosenOk = CheckChosenFile(ofn, save, chosen);
    if (chosenOk)
        RememberFolder(chosen);
    return chosenOk;
}

static BOOL FileDialog(OPENFILENAMEA* ofn, bool save)
{
    if (!ofn)
        return FALSE;
    EnsureQtApp();
    std::string typed;
    const std::string start = StartFolder(ofn);
    const SeamAnswer::Kind seam = SeamFileDialog(ofn, save, IsOffscreen(), typed);
    OpenedDialogs().back().folder = start;
    switch (seam) {
    case SeamAnswer::Path: return AnswerFileDialog(ofn, save, typed);
    case SeamAnswer::Cancel: return FALSE;
    default: break;   // the user answers
    }

    const QString title = QString::fromUtf8(ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open"));
    QFileDialog dialog(TopLevelOf(ofn->hwndOwner), title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!save && (ofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!(ofn->Flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters = QtFilters(SplitFilter(ofn->lpstrFilter));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        int index = ofn->nFilterIndex > 0 ? int(ofn->nFilterIndex) - 1 : 0;
        if (index < filters.size())
            dialog.selectNameFilter(filters[index]);
    }
    if (ofn->lpstrDefExt)
        dialog.setDefaultSuffix(QString::fromUtf8(ofn->lpstrDefExt));
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(start)));
    WidenColumns(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    GiveKeysBack(ofn->hwndOwner);
    if (!accepted)
        return FALSE;
    // The file system's bytes for the name the dialog shows.
    QFileInfo info(dialog.selectedFiles().first());
    const std::string chosen = QFile::encodeName(info.absoluteFilePath()).toStdString();
    RememberFolder(chosen);
    return ReturnPath(ofn, chosen, "/");
}

BOOL GetOpenFileNameA(OPENFILENAMEA* lpofn) { return FileDialog(lpofn, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* lpofn) { return FileDialog(lpofn, true); }

//
// Message boxes
//

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    EnsureQtApp();
    int answer = IDCANCEL;
    if (SeamMessageBox(hWnd, lpText, lpCaption, uType, IsOffscreen(), answer))
        return answer;

    QMessageBox box(TopLevelOf(hWnd));
    box.setWindowTitle(QString::fromUtf8(lpCaption ? lpCaption : "Error"));
    box.setText(QString::fromUtf8(lpText ? lpText : ""));
    switch (uType & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    }
    switch (uType & 0xF) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    const int pressed = box.exec();
    GiveKeysBack(hWnd);
    switch (pressed) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}
