// qtstart.cpp -- starting Qt on first use, and the layer's clock.
//
// The layer needs no initialisation call: the first call that needs the
// windowing system starts Qt.  What Qt reads from the environment is settled
// here, before it starts.
#include "platform/qt/menustyle.h"
#include "platform/qt/qtapp.h"
#include "platform/qt/qtwindow.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

bool IsOffscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen")
        || QGuiApplication::platformName() == QLatin1String("minimal");
}

static bool displayRequired = false;

void RequireDisplay()
{
    displayRequired = true;
}

static bool HasDisplay()
{
    return std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

QApplication* EnsureQtApp()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;

    PrepareQtEnvironment(!displayRequired);
    if (!HasDisplay()) {
        std::fprintf(stderr, "leveledit: no display to open the window on (DISPLAY is not set).\n"
                             "levelrender draws a level into a PNG file without a display.\n");
        std::exit(1);
    }
    static int argc = 1;
    static char name[] = "leveledit";
    static char* argv[] = { name, nullptr };
    QApplication* app = new QApplication(argc, argv);
    UseMenuStyle(*app);
    return app;
}

void PrepareQtEnvironment(bool offscreenWithoutDisplay)
{
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir = "/tmp/runtime-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        struct stat st;
        if (stat(dir.c_str(), &st) == 0 && st.st_uid == getuid() && (st.st_mode & 0077) == 0)
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    // With no display to talk to and no platform chosen, run offscreen
    // rather than abort.
    if (offscreenWithoutDisplay && !std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")
        && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void UseOffscreenWindows()
{
    // Qt reads its platform once, when it starts.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

long long NowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
