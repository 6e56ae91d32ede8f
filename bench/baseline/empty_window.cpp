// empty_window -- the start-up baseline: an empty Qt main window that quits
// as soon as it has painted its first frame.
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <QWidget>

class FirstPaint : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::black);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new FirstPaint);
    window.resize(784, 561);
    window.show();
    return app.exec();
}
