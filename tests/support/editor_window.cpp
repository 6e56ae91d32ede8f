// editor_window.cpp -- the main window of the tests that open one, started
// and closed the way the editor does it (editor_state.h).  Only the tests
// linked with the windowed backend have it.
#include "support/editor_state.h"

#include "drawing/Frame.h"
#include "shell/WinMain.h"

static HWND openWindow = nullptr;

// ResetEditorState's first step once a window has been opened.
static void CloseEditorWindow()
{
    if (openWindow && IsWindow(openWindow))
        DestroyWindow(openWindow);
    openWindow = nullptr;
    UnregisterClassA("Map Editor", nullptr);

    // Drain what the closed window left: its paint and the quit message.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

// In the tests that link this file every reset closes the window, from the
// first one on, as one made by a test itself may still be open.
static const bool closesOnReset = (CloseEditorWindowHook = CloseEditorWindow, true);

HWND StartEditorWindow()
{
    ResetEditorState();
    openWindow = CreateMainWindow(GetModuleHandleA(nullptr), false);
    if (openWindow)
        Game_Init(openWindow);
    return openWindow;
}
