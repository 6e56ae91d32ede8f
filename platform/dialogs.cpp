// dialogs.cpp -- the common open and save dialogs, message boxes and dialog
// boxes built from the program's templates, over Qt Widgets.
//
// Tests queue answers through testing.h.  Under the offscreen platform a
// dialog with no queued answer never blocks: file dialogs return as
// cancelled, message boxes as their first button, dialog boxes as Cancel,
// and the dialog's text goes to stderr.
#include "platform/qtapp.h"
#include "platform/qtwindow.h"
#include "platform/testing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

// After a modal dialog the owner's window has the keyboard again at once,
// as on Windows, whatever window the system activates when the dialog goes
// (after a file dialog's overwrite prompt, none at all).
static void GiveKeysBack(HWND owner)
{
    if (!Alive(owner) || !owner->frame || !owner->client)
        return;
    QWidget* top = TopLevelOf(owner);
    top->activateWindow();
    owner->client->setFocus(Qt::ActiveWindowFocusReason);
}

// Opens `dialog` centred on `owner`'s window, as a modal frame does on
// Windows (Qt would place it by its own rules).
static void CentreOn(QWidget& dialog, const QWidget* owner)
{
    if (!owner)
        return;
    const QRect around = owner->frameGeometry();
    dialog.move(around.x() + (around.width() - dialog.width()) / 2,
                around.y() + (around.height() - dialog.height()) / 2);
}

//
// The test seam
//

struct Answer {
    enum Kind { Path, Cancel, Button, Command, Escape, CloseBox } kind;
    std::string path;
    int id = 0;
};

static std::deque<Answer> answers;
static std::vector<DialogRecord> records;

void QueueFileDialogPath(const std::string& path) { answers.push_back({ Answer::Path, path, 0 }); }
void QueueFileDialogCancel() { answers.push_back({ Answer::Cancel, "", 0 }); }
void QueueMessageBoxAnswer(int id) { answers.push_back({ Answer::Button, "", id }); }
void QueueDialogBoxCommand(int controlId) { answers.push_back({ Answer::Command, "", controlId }); }
void QueueDialogBoxEscape() { answers.push_back({ Answer::Escape, "", 0 }); }
void QueueDialogBoxCloseBox() { answers.push_back({ Answer::CloseBox, "", 0 }); }
std::vector<DialogRecord>& OpenedDialogs() { return records; }
void ClearDialogSeam()
{
    answers.clear();
    records.clear();
}

static bool TakeAnswer(Answer& out)
{
    if (answers.empty())
        return false;
    out = answers.front();
    answers.pop_front();
    return true;
}

//
// Open and save dialogs
//

// "desc\0pattern\0desc\0pattern\0\0" -> {desc, pattern, ...}
static std::vector<std::string> SplitFilter(LPCSTR filter)
{
    std::vector<std::string> parts;
    if (!filter)
        return parts;
    while (*filter) {
        parts.emplace_back(filter);
        filter += parts.back().size() + 1;
    }
    return parts;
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

static int DefaultMessageBoxAnswer(UINT type)
{
    return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

// Hands the chosen path back the way the common dialog does; a path that
// does not fit the caller's buffer is a cancel.
static BOOL ReturnPath(OPENFILENAMEA* ofn, const std::string& path)
{
    if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile) {
        std::fprintf(stderr, "File dialog: the chosen path is too long (%zu characters, at most %u)\n",
                     path.size(), ofn->nMaxFile ? unsigned(ofn->nMaxFile - 1) : 0u);
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    size_t slash = path.find_last_of('/');
    size_t name = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    ofn->nFileOffset = WORD(name);
    ofn->nFileExtension = WORD(dot != std::string::npos && dot > name ? dot + 1 : path.size());
    return TRUE;
}

static BOOL FileDialog(OPENFILENAMEA* ofn, bool save)
{
    if (!ofn)
        return FALSE;
    EnsureQtApp();

    DialogRecord record;
    record.kind = save ? "save" : "open";
    record.filter = SplitFilter(ofn->lpstrFilter);
    record.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    record.flags = ofn->Flags;
    record.structSize = ofn->lStructSize;
    record.maxFile = ofn->nMaxFile;
    record.owner = ofn->hwndOwner;
    record.text = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
    records.push_back(record);

    Answer answer;
    std::string chosen;
    if (TakeAnswer(answer)) {
        if (answer.kind != Answer::Path)
            return FALSE;
        // As the dialog does with what the user typed.
        // The name stays bytes: a QString cannot hold every byte a file
        // name may (a Latin-1 name from an old archive).
        chosen = WithDefaultExtension(answer.path, ofn->lpstrDefExt);
        char here[4096];
        if ((chosen.empty() || chosen[0] != '/') && getcwd(here, sizeof here))
            chosen = std::string(here) + "/" + chosen;
        const std::string folder = chosen.substr(0, chosen.rfind('/') + 1);
        struct stat file, dir;
        const bool exists = stat(chosen.c_str(), &file) == 0;
        if ((ofn->Flags & OFN_FILEMUSTEXIST) && !(exists && !S_ISDIR(file.st_mode))) {
            std::fprintf(stderr, "%s: file not found\n", chosen.c_str());
            return FALSE;
        }
        if ((ofn->Flags & OFN_PATHMUSTEXIST) && !(stat(folder.c_str(), &dir) == 0 && S_ISDIR(dir.st_mode))) {
            std::fprintf(stderr, "%s: folder not found\n", chosen.c_str());
            return FALSE;
        }
        if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && exists) {
            std::string question = chosen.substr(folder.size());
            question += " already exists.\nDo you want to replace it?";
            if (MessageBoxA(ofn->hwndOwner, question.c_str(), "Confirm Save As", MB_YESNO | MB_ICONWARNING) != IDYES)
                return FALSE;
        }
        return ReturnPath(ofn, chosen);
    }
    if (IsOffscreen()) {
        std::fprintf(stderr, "%s dialog: no answer, cancelled\n", record.text.c_str());
        return FALSE;
    }

    QFileDialog dialog(TopLevelOf(ofn->hwndOwner), QString::fromUtf8(record.text.c_str()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!save && (ofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!(ofn->Flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters = QtFilters(record.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        int index = ofn->nFilterIndex > 0 ? int(ofn->nFilterIndex) - 1 : 0;
        if (index < filters.size())
            dialog.selectNameFilter(filters[index]);
    }
    if (ofn->lpstrDefExt)
        dialog.setDefaultSuffix(QString::fromUtf8(ofn->lpstrDefExt));
    dialog.setDirectory(ofn->lpstrInitialDir ? QString::fromUtf8(ofn->lpstrInitialDir) : QDir::currentPath());
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    GiveKeysBack(ofn->hwndOwner);
    if (!accepted)
        return FALSE;
    // The file system's bytes for the name the dialog shows.
    QFileInfo info(dialog.selectedFiles().first());
    return ReturnPath(ofn, QFile::encodeName(info.absoluteFilePath()).toStdString());
}

BOOL GetOpenFileNameA(OPENFILENAMEA* lpofn) { return FileDialog(lpofn, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* lpofn) { return FileDialog(lpofn, true); }

//
// Message boxes
//

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    EnsureQtApp();
    DialogRecord record;
    record.kind = "message";
    record.text = lpText ? lpText : "";
    record.caption = lpCaption ? lpCaption : "Error";
    record.type = uType;
    record.owner = hWnd;
    records.push_back(record);

    Answer answer;
    if (TakeAnswer(answer))
        return answer.kind == Answer::Button ? answer.id : IDCANCEL;
    if (IsOffscreen()) {
        std::fprintf(stderr, "%s: %s\n", record.caption.c_str(), record.text.c_str());
        return DefaultMessageBoxAnswer(uType);
    }

    QMessageBox box(TopLevelOf(hWnd));
    box.setWindowTitle(QString::fromUtf8(record.caption.c_str()));
    box.setText(QString::fromUtf8(record.text.c_str()));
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

//
// Dialog boxes from templates
//

// A dialog whose Escape key and close box reach the dialog procedure as
// IDCANCEL; only EndDialog closes it.
class TemplateDialog : public QDialog {
public:
    TemplateDialog(QWidget* parent, HWND hDlg, DLGPROC proc) : QDialog(parent), hdlg(hDlg), dlgproc(proc) {}
    void Command(int id) { dlgproc(hdlg, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0); }
    void reject() override { Command(IDCANCEL); }
    HWND hdlg;
    DLGPROC dlgproc;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        Command(IDCANCEL);
    }
};

struct DialogState {
    TemplateDialog* dialog = nullptr;
    INT_PTR result = 0;
    bool ended = false;
};
static std::map<HWND, DialogState> openDialogs;

// A handle for a dialog: any unique address serves, since no window
// function but EndDialog is given one.
static HWND NewDialogHandle()
{
    struct DialogHandle { char unused; };
    static DialogHandle handles[64];
    static int next = 0;
    return reinterpret_cast<HWND>(&handles[next++ % 64]);
}

// A dialog box as laid out from its template.
struct DialogLayout {
    std::map<int, QPushButton*> buttons;   // by control id
    QWidget* firstTabStop = nullptr;
    int unitX = 1, unitY = 1;              // the dialog-unit bases, in pixels
    // Rounded, as MapDialogRect does (MulDiv).
    int X(int dx) const { return (dx * unitX + 2) / 4; }
    int Y(int dy) const { return (dy * unitY + 4) / 8; }
};

// A group box drawn as Windows draws one: the frame fills the control's
// rectangle but for half a line of text at the top, and the title sits on
// the frame's top line, so that the template's positions of the controls
// inside it keep them clear of the frame.
class GroupFrame : public QGroupBox {
public:
    GroupFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}
    // The frame's top line, down from the control's top.
    int FrameTop() const { return fontMetrics().height() / 2; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // An etched line: dark, with a light one inside it.  (The style's
        // own group frame would leave a line of text above the frame.)
        QPainter painter(this);
        const QRect frame = rect().adjusted(0, FrameTop(), -2, -2);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(frame);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.translated(1, 1));
        const QFontMetrics metrics = fontMetrics();
        const QRect label(metrics.averageCharWidth(), 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        painter.fillRect(label, palette().window());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(label, Qt::AlignCenter, title());
    }
};

static QWidget* MakeControl(TemplateDialog& dialog, const ControlTemplate& c, DialogLayout& layout)
{
    QString text = QString::fromUtf8(c.text ? c.text : "");
    switch (c.kind) {
    case DialogControl::DefPushButton:
    case DialogControl::PushButton: {
        auto* b = new QPushButton(text, &dialog);
        b->setDefault(c.kind == DialogControl::DefPushButton);
        b->setAutoDefault(false);
        int id = c.id;
        TemplateDialog* d = &dialog;
        QObject::connect(b, &QPushButton::clicked, [d, id] { d->Command(id); });
        layout.buttons[c.id] = b;
        return b;
    }
    case DialogControl::GroupBox: {
        auto* g = new GroupFrame(text, &dialog);
        // A group box only frames; clicks go through to what lies in it.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        return g;
    }
    case DialogControl::CenteredText:
    case DialogControl::LeftText: {
        auto* l = new QLabel(text, &dialog);
        l->setWordWrap(true);
        l->setAlignment((c.kind == DialogControl::CenteredText ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        return l;
    }
    }
    return new QWidget(&dialog);
}

// Gives the dialog its caption, font and size, and makes its controls.
static void LayOutDialog(TemplateDialog& dialog, const DialogTemplate& tpl, DialogLayout& layout)
{
    dialog.setWindowTitle(QString::fromUtf8(tpl.caption ? tpl.caption : ""));
    if (tpl.fontName)
        dialog.setFont(QFont(QString::fromUtf8(tpl.fontName), tpl.pointSize));
    // Dialog units: a quarter of the average character width across, an
    // eighth of the character height down, the average taken as Windows
    // takes it, over the 52 letters (GetDialogBaseUnits, rounded).
    QFontMetrics metrics(dialog.font());
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    layout.unitX = std::max(1, (letters / 26 + 1) / 2);
    layout.unitY = std::max(1, metrics.height());
    // A modal frame: a fixed size, a close box and no minimise or maximise.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog.setFixedSize(layout.X(tpl.cx), layout.Y(tpl.cy));

    for (int i = 0; i < tpl.controlCount; i++) {
        const ControlTemplate& c = tpl.controls[i];
        QWidget* w = MakeControl(dialog, c, layout);
        w->setGeometry(layout.X(c.x), layout.Y(c.y), layout.X(c.cx), layout.Y(c.cy));
        if (c.kind == DialogControl::GroupBox)
            w->lower();
        if ((c.style & WS_TABSTOP) && !layout.firstTabStop)
            layout.firstTabStop = w;
        w->setFocusPolicy(c.style & WS_TABSTOP ? Qt::StrongFocus : Qt::NoFocus);
    }
}

// The test seam's answer is given once the dialog runs, as a user would.
// Offscreen with no answer queued, the dialog is cancelled with Escape.
static void ScheduleAnswer(TemplateDialog& dialog, DialogLayout& layout, const std::string& caption)
{
    Answer answer;
    if (!TakeAnswer(answer)) {
        if (!IsOffscreen())
            return;   // the user answers
        std::fprintf(stderr, "%s: no answer, cancelled\n", caption.c_str());
        answer.kind = Answer::Escape;
    }
    QTimer::singleShot(0, &dialog, [&dialog, &layout, answer] {
        switch (answer.kind) {
        case Answer::Command:
            if (layout.buttons.count(answer.id))
                layout.buttons[answer.id]->click();
            else
                dialog.Command(answer.id);
            break;
        case Answer::Escape: {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &press);
            break;
        }
        case Answer::CloseBox:
            dialog.close();
            break;
        default:
            dialog.Command(IDCANCEL);
            break;
        }
    });
}

// What a dialog box shows, as laid out, for the tests.
static DialogRecord RecordOf(const QDialog& dialog, const std::string& caption, HWND owner,
                             const DialogLayout& layout, const QWidget* focused)
{
    DialogRecord record;
    record.kind = "dialog";
    record.text = caption;
    record.owner = owner;
    for (QObject* child : dialog.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        DialogRecord::Control rc;
        rc.className = w->metaObject()->className();
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            rc.text = b->text().toUtf8().constData();
            rc.isDefault = b->isDefault();
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            rc.text = g->title().toUtf8().constData();
            rc.frameTop = static_cast<const GroupFrame*>(g)->FrameTop();
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            rc.text = l->text().toUtf8().constData();
            rc.centred = (l->alignment() & Qt::AlignHCenter) != 0;
        }
        rc.x = w->x(); rc.y = w->y(); rc.width = w->width(); rc.height = w->height();
        rc.hasFocus = (w == focused);
        record.controls.push_back(rc);
    }
    record.dialogWidth = dialog.width();
    record.dialogHeight = dialog.height();
    record.unitX = layout.unitX;
    record.unitY = layout.unitY;
    record.dialogX = dialog.x();
    record.dialogY = dialog.y();
    if (const QWidget* top = TopLevelOf(owner)) {
        record.ownerX = top->x();
        record.ownerY = top->y();
        record.ownerWidth = top->width();
        record.ownerHeight = top->height();
    }
    const Qt::WindowFlags flags = dialog.windowFlags();
    record.resizable = dialog.minimumSize() != dialog.maximumSize();
    record.minimisable = flags & Qt::WindowMinimizeButtonHint;
    record.maximisable = flags & Qt::WindowMaximizeButtonHint;
    return record;
}

INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    (void)hInstance;
    EnsureQtApp();
    const ResourceEntry* resource = FindProgramResource(lpTemplateName);
    const DialogTemplate* tpl = resource ? resource->dialog : nullptr;
    if (!tpl || !lpDialogFunc)
        return -1;
    const std::string caption = tpl->caption ? tpl->caption : "";

    HWND hDlg = NewDialogHandle();
    TemplateDialog dialog(TopLevelOf(hWndParent), hDlg, lpDialogFunc);
    DialogLayout layout;
    LayOutDialog(dialog, *tpl, layout);

    DialogState& state = openDialogs[hDlg];
    state = DialogState{ &dialog, 0, false };

    // WM_INITDIALOG returning TRUE gives the focus to the first control
    // that takes it.
    QWidget* focused = nullptr;
    if (lpDialogFunc(hDlg, WM_INITDIALOG, 0, dwInitParam) && layout.firstTabStop) {
        focused = layout.firstTabStop;
        focused->setFocus(Qt::OtherFocusReason);
    }

    CentreOn(dialog, TopLevelOf(hWndParent));
    ScheduleAnswer(dialog, layout, caption);
    records.push_back(RecordOf(dialog, caption, hWndParent, layout, focused));

    if (!state.ended)
        dialog.exec();
    INT_PTR result = openDialogs[hDlg].result;
    openDialogs.erase(hDlg);
    GiveKeysBack(hWndParent);
    return result;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    auto it = openDialogs.find(hDlg);
    if (it == openDialogs.end())
        return FALSE;
    it->second.result = nResult;
    it->second.ended = true;
    it->second.dialog->done(0);
    return TRUE;
}
