// menustyle.h -- the application style, with the menu bar's overflow icon
// drawn in code.  Private to platform/.
#pragma once

class QApplication;

// Gives `app` the platform's usual style, except for the icon of the
// button a toolbar or menu bar shows when its items do not fit.  Qt would
// read that icon from a PNG file, and read it in a way that first loads
// every image-format plugin installed (and the libraries behind them),
// which took most of the editor's start-up beyond an empty window's.
void UseMenuStyle(QApplication& app);
