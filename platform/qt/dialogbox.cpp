// dialogbox.cpp -- dialog boxes built from the program's templates, over Qt
// Widgets: the template's controls laid out in dialog units, and the
// dialog procedure called as Windows calls it.
//
// Tests queue answers through testing.h (the queue is seam.cpp's).  Under
// the offscreen platform a dialog box with no queued answer never blocks:
// it is cancelled with Escape, and its caption goes to stderr.
#include "platform/qt/qtapp.h"
#include "platform/qt/qtwindow.h"
#include "platform/seam/seam.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <map>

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

// EndDialog ends the dialog's own loop.
void ShowDialogBoxEnded(HWND hDlg, void* shown)
{
    (void)hDlg;
    static_cast<TemplateDialog*>(shown)->done(0);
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
    SeamAnswer answer;
    if (!SeamDialogBoxAnswer(IsOffscreen(), caption, answer))
        return;   // the user answers
    QTimer::singleShot(0, &dialog, [&dialog, &layout, answer] {
        switch (answer.kind) {
        case SeamAnswer::Command:
            if (layout.buttons.count(answer.id))
                layout.buttons[answer.id]->click();
            else
                dialog.Command(answer.id);
            break;
        case SeamAnswer::Escape: {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &press);
            break;
        }
        case SeamAnswer::CloseBox:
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
    const DialogTemplate* tpl = FindDialogTemplate(lpTemplateName);
    if (!tpl || !lpDialogFunc)
        return -1;
    const std::string caption = tpl->caption ? tpl->caption : "";

    HWND hDlg = NewDialogHandle();
    TemplateDialog dialog(TopLevelOf(hWndParent), hDlg, lpDialogFunc);
    DialogLayout layout;
    LayOutDialog(dialog, *tpl, layout);

    OpenDialogBox(hDlg, &dialog);

    // WM_INITDIALOG returning TRUE gives the focus to the first control
    // that takes it.
    QWidget* focused = nullptr;
    if (lpDialogFunc(hDlg, WM_INITDIALOG, 0, dwInitParam) && layout.firstTabStop) {
        focused = layout.firstTabStop;
        focused->setFocus(Qt::OtherFocusReason);
    }

    CentreOn(dialog, TopLevelOf(hWndParent));
    ScheduleAnswer(dialog, layout, caption);
    RecordDialog(RecordOf(dialog, caption, hWndParent, layout, focused));

    if (!DialogBoxEnded(hDlg))
        dialog.exec();
    INT_PTR result = CloseDialogBox(hDlg);
    GiveKeysBack(hWndParent);
    return result;
}
