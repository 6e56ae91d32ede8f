// qtapp.h -- starting Qt on first use.  Private to platform/.
#pragma once

class QApplication;

// Returns the application object, creating it on first use when none exists
// (the layer needs no initialisation call).  With no display and no platform
// chosen, Qt runs on the offscreen platform.
QApplication* EnsureQtApp();

// The program's windows must be seen (the editor's main()): with no display
// and no platform chosen, the first call that needs Qt says so on stderr
// and ends the process with status 1, instead of running offscreen.
void RequireDisplay();

// Settles what Qt reads from the environment before it starts: a private
// runtime folder when the session gives none (Qt would warn and pick the
// same one), and the offscreen platform when there is no display at all and
// `offscreenWithoutDisplay` is set.
void PrepareQtEnvironment(bool offscreenWithoutDisplay);
