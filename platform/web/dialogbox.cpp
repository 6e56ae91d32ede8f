// dialogbox.cpp -- dialog boxes built from the program's templates, as
// HTML dialogs over the page: the template's controls placed in dialog
// units, and the dialog procedure called as Windows calls it.
//
// The page answers with the id of the button clicked, or IDCANCEL for the
// Escape key and the dialog's close box; only EndDialog closes it.  Tests
// queue answers through testing.h (seam.cpp's queue); a page opened
// unattended (dialogs.cpp) leaves a dialog box with Escape.
#include "platform/web/webwindow.h"
#include "platform/seam/seam.h"

#include <cstdio>

// The page's dialog is closed by the loop that waits for its answers.
void ShowDialogBoxEnded(HWND hDlg, void* shown)
{
    (void)hDlg; (void)shown;
}

// The dialog-unit bases of the templates' font, 8-point MS Sans Serif, as
// Windows measures it: 6 pixels across for four units, 13 down for eight.
constexpr int UNIT_X = 6;
constexpr int UNIT_Y = 13;
// Rounded, as MapDialogRect does (MulDiv).
static int X(int dx) { return (dx * UNIT_X + 2) / 4; }
static int Y(int dy) { return (dy * UNIT_Y + 4) / 8; }

static std::string JsonString(const char* text)
{
    std::string out = "\"";
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '"' || *c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(*c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(*c));
            out += escaped;
            continue;
        }
        out += *c;
    }
    return out + "\"";
}

static const char* KindName(DialogControl kind)
{
    switch (kind) {
    case DialogControl::DefPushButton:
    case DialogControl::PushButton: return "button";
    case DialogControl::GroupBox: return "group";
    case DialogControl::CenteredText:
    case DialogControl::LeftText: return "text";
    }
    return "text";
}

// The dialog as the page lays it out: its caption and size, and each
// control's kind, id, text and rectangle in pixels.
static std::string LayoutText(const DialogTemplate& tpl)
{
    std::string out = "{\"caption\":" + JsonString(tpl.caption) + ",\"width\":" + std::to_string(X(tpl.cx)) +
                      ",\"height\":" + std::to_string(Y(tpl.cy)) + ",\"controls\":[";
    for (int i = 0; i < tpl.controlCount; i++) {
        const ControlTemplate& c = tpl.controls[i];
        if (i)
            out += ',';
        out += "{\"kind\":\"" + std::string(KindName(c.kind)) + "\",\"id\":" + std::to_string(c.id) +
               ",\"text\":" + JsonString(c.text) + ",\"x\":" + std::to_string(X(c.x)) +
               ",\"y\":" + std::to_string(Y(c.y)) + ",\"w\":" + std::to_string(X(c.cx)) +
               ",\"h\":" + std::to_string(Y(c.cy));
        if (c.kind == DialogControl::DefPushButton)
            out += ",\"default\":1";
        if (c.kind == DialogControl::CenteredText)
            out += ",\"centred\":1";
        out += '}';
    }
    return out + "]}";
}

// What a dialog box shows, for the tests.
static DialogRecord RecordOf(const DialogTemplate& tpl, const std::string& caption, HWND owner)
{
    DialogRecord record;
    record.kind = "dialog";
    record.text = caption;
    record.owner = owner;
    for (int i = 0; i < tpl.controlCount; i++) {
        const ControlTemplate& c = tpl.controls[i];
        DialogRecord::Control rc;
        rc.className = KindName(c.kind);
        rc.text = c.text ? c.text : "";
        rc.x = X(c.x); rc.y = Y(c.y); rc.width = X(c.cx); rc.height = Y(c.cy);
        rc.isDefault = c.kind == DialogControl::DefPushButton;
        rc.centred = c.kind == DialogControl::CenteredText;
        record.controls.push_back(rc);
    }
    record.dialogWidth = X(tpl.cx);
    record.dialogHeight = Y(tpl.cy);
    record.unitX = UNIT_X;
    record.unitY = UNIT_Y;
    return record;
}

// The seam's answer, given as the user would give it.
static void GiveSeamAnswer(HWND hDlg, DLGPROC proc, const SeamAnswer& answer)
{
    const int id = answer.kind == SeamAnswer::Command ? answer.id : IDCANCEL;
    proc(hDlg, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
}

INT_PTR DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    (void)hInstance;
    const DialogTemplate* tpl = FindDialogTemplate(lpTemplateName);
    if (!tpl || !lpDialogFunc)
        return -1;
    const std::string caption = tpl->caption ? tpl->caption : "";

    HWND hDlg = NewDialogHandle();
    OpenDialogBox(hDlg, nullptr);
    lpDialogFunc(hDlg, WM_INITDIALOG, 0, dwInitParam);
    RecordDialog(RecordOf(*tpl, caption, hWndParent));

    SeamAnswer answer;
    if (SeamDialogBoxAnswer(NobodyAnswers(), caption, answer)) {
        GiveSeamAnswer(hDlg, lpDialogFunc, answer);
    } else if (!DialogBoxEnded(hDlg)) {
        le_page_template_dialog(LayoutText(*tpl).c_str());
        // Each button the user clicks goes to the dialog procedure, until
        // it ends the dialog.
        while (!DialogBoxEnded(hDlg))
            lpDialogFunc(hDlg, WM_COMMAND, MAKEWPARAM(WORD(AwaitAnswer()), 0), 0);
        le_page_close_dialog();
    }
    return CloseDialogBox(hDlg);
}
