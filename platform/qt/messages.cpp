// messages.cpp -- the message queue's Qt side (platform/windowing/
// messages.cpp keeps the queue).
//
// Messages that Qt delivers for input (mouse, keys, the close box) are
// posted to the queue, which PeekMessageA hands out once Qt has had its
// turn.
#include "platform/qt/qtapp.h"
#include "platform/qt/qtwindow.h"

#include <QCoreApplication>
#include <QCursor>

POINT PointerOnScreen()
{
    QPoint p = QCursor::pos();
    return { p.x(), p.y() };
}

// Nothing follows a message on the desktop.
void MessageDispatched(const MSG& msg)
{
    (void)msg;
}

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    EnsureQtApp();
    // Never blocks: handle what Qt has for us and look.
    QCoreApplication::processEvents(QEventLoop::AllEvents);

    return PeekQueued(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}
