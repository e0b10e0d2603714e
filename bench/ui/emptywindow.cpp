// The yardsticks of the start-up benchmark: a minimal Qt Widgets program that
// shows one empty QMainWindow, says "painted" once it has painted, and ends.
// With the argument "table" the window holds one table of 20 x 8 short texts
// in Arial 12 px: the least a window that draws text pays (fonts found and
// loaded, text laid out and drawn).
#include <QApplication>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTableView>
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
    if (app.arguments().contains(QStringLiteral("table"))) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(12);
        window.setFont(font);
        auto *model = new QStandardItemModel(20, 8, &window);
        for (int row = 0; row < 20; ++row)
            for (int column = 0; column < 8; ++column)
                model->setItem(
                    row, column,
                    new QStandardItem(QStringLiteral("Сорт %1,%2").arg(row).arg(column)));
        auto *table = new QTableView;
        table->setModel(model);
        window.setCentralWidget(table);
    }
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    window.resize(890, 627);
    window.show();
    return app.exec();
}
