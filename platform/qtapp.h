// qtapp.h -- starting Qt on first use.  Private to platform/.
#pragma once

class QApplication;

// Returns the application object, creating it on first use when none exists
// (the layer needs no initialisation call).  With no display and no platform
// chosen, Qt runs on the offscreen platform.
QApplication* EnsureQtApp();
