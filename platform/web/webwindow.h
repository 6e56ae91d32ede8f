// webwindow.h -- windows, menus and the message queue in a web page.
// Private to platform/web/.
//
// The page (shell.html) holds one canvas for the client area, an HTML menu
// bar and the dialogs; the calls between it and the program are the
// le_page_* functions of page.js (JavaScript, given to the linker with
// --js-library) and the exported le_* functions the page calls back.
#pragma once

#include "platform/raster/objects.h"
#include "platform/windowing/dialogs.h"
#include "platform/windowing/windows.h"

#include <string>
#include <vector>

// What shows a window (platform/windowing/windows.h keeps the rest of
// it): what the page has been given.  The page shows the surface on its
// canvas.
struct WindowShown {
    bool changed = false;           // the surface was drawn on since the page last showed it
    double lastSetCursor = -1000;   // when the program last chose a cursor, ms
    std::string title;
};

// window.cpp
HWND PageWindow();                  // the window the page shows, or null

// paint.cpp
void ShowSurface(HWND hWnd);        // puts the surface on the canvas if it changed

// cursors.cpp
void ShowCursorOnPage(HCURSOR cursor);
void ShowIconOnPage(HICON icon);

// menu.cpp
std::string MenuBarText(HMENU menu);   // the menu bar as the page builds it

// dialogs.cpp
void WaitForPage(int milliseconds); // lets the page run: the program sleeps meanwhile
void OfferDownloads();              // a saved file is offered to the user
void MakeDialogFolders();           // where chosen files are put and saved ones written
int AwaitAnswer();                  // sleeps until the page has the user's answer
bool NobodyAnswers();               // dialogs do not wait: the page was opened unattended

// storage.cpp
void MountStorage();                // the browser's storage at the home folder, loaded

// The page's side (page.js).
extern "C" {
void le_page_window(int width, int height, const char* title, const char* menu);
void le_page_present(const void* rgba, int width, int height);
void le_page_destroyed();
void le_page_check_item(int id, int checked);
void le_page_capture(int on);
void le_page_cursor(const void* rgba, int width, int height, int xHotspot, int yHotspot);
void le_page_icon(const void* rgba, int width, int height);
void le_page_mount_storage(const char* folder);
int le_page_storage_ready();
void le_page_sync();
void le_page_ended();
void le_page_open_dialog(const char* title, const char* filter, int filterIndex);
void le_page_save_dialog(const char* title, const char* defExt);
void le_page_message_box(const char* text, const char* caption, int type);
void le_page_template_dialog(const char* layout);
void le_page_close_dialog();
int le_page_unattended();           // the page says nobody answers its dialogs
int le_page_answer();               // 0 while the user has not answered
int le_page_answer_text(char* out, int size);
void le_page_download(const char* path, const char* name);
}
