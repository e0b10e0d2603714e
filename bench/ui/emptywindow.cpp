// The yardstick of the start-up benchmark: a minimal Qt Widgets program that
// shows one empty QMainWindow, says "painted" once it has painted, and ends.
#include <QApplication>
#include <QMainWindow>
#include <QTextStream>
#include <QTimer>

namespace {

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] {
                QTextStream(stdout) << "painted" << Qt::endl;
                QApplication::quit();
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    window.resize(890, 627);
    window.show();
    return app.exec();
}
