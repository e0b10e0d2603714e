#pragma once

#include <QObject>
#include <QString>

class QThread;

// SQLite's quick_check of a catalogue file: every page readable, every b-tree
// in order (indexes against their tables are not compared). It reads the
// whole file, so on a big catalogue the desktop program runs it in the
// background.
namespace CatalogueCheck {

// Runs quick_check through a read-only connection of its own, in the calling
// thread. Empty when the file is sound; otherwise SQLite's findings, one a line
// (or the reason the file could not be read).
QString quickCheck(const QString &path);

} // namespace CatalogueCheck

// quickCheck() on a worker thread with its own connection, so a start or a
// window is not held up by reading the whole file. finished() comes in the
// owner's thread. The destructor waits for a check still running.
class BackgroundCatalogueCheck : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundCatalogueCheck(const QString &path, QObject *parent = nullptr);
    ~BackgroundCatalogueCheck() override;

    void start();
    bool isRunning() const;

signals:
    // Empty when the catalogue is sound, SQLite's findings otherwise.
    void finished(const QString &problem);

private:
    QString m_path;
    QString m_problem;
    QThread *m_thread = nullptr;
};
