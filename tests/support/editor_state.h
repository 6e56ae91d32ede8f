// editor_state.h -- puts the editor's process-wide state back to its start
// values, and starts the main window the way the editor does.
#pragma once

#include "platform/win32.h"

// Every list empty, every template zero, every surface released, every
// scalar at its start value.  Closes a main window left open.
void ResetEditorState();

// Registers the class, creates the (hidden) main window and runs Game_Init,
// as start-up does.  The window is destroyed by ResetEditorState.
HWND StartEditorWindow();
