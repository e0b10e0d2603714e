// Saving files: a save that cannot be completed (full disk, missing folder)
// fails with the file's name and the system's reason and leaves the earlier
// file exactly as it was, whether the writer checks each write or not.
#include "checkedsavefile.h"
#include "filewriteerror.h"
#include "fullfilesystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeOld(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.flush())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class TestCheckedSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheFile();
    void fullDisk_data();
    void fullDisk();
    void uncommittedSaveKeepsTheFile();
    void missingFolder();
};

void TestCheckedSaveFile::replacesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    writeOld(path, QByteArray(10000, 'x'));
    CheckedSaveFile file(path);
    file.create();
    QTextStream(&file) << "новый текст\n";
    file.commit();
    QCOMPARE(readAll(path), QByteArray("новый текст\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.txt"});
}

void TestCheckedSaveFile::fullDisk_data()
{
    QTest::addColumn<bool>("throughStream");
    QTest::addColumn<int>("chunk");
    // Large writes fail at the write itself, small ones only when the buffer
    // is flushed at the end.
    QTest::newRow("checked writes, large") << false << 100000;
    QTest::newRow("checked writes, small") << false << 100;
    QTest::newRow("unchecked stream") << true << 100;
}

void TestCheckedSaveFile::fullDisk()
{
    QFETCH(bool, throughStream);
    QFETCH(int, chunk);
    FullFileSystem disk(64 * 1024);
    if (!disk.usable())
        QSKIP("neither a tmpfs nor a file size limit can be set up here");
    const QString path = disk.folder() + QStringLiteral("/types.xml");
    const QByteArray old = QByteArray("<USER>") + QByteArray(1000, 'o') + "</USER>";
    writeOld(path, old);
    disk.engage();

    const QByteArray data(chunk, 'n');
    CheckedSaveFile file(path);
    file.create();
    {
        QTextStream stream(&file);
        for (qint64 total = 0; total < 200 * 1024; total += chunk) {
            if (throughStream)
                stream << data;
            else if (file.write(data) != data.size())
                break;
        }
    }
    try {
        file.commit();
        QFAIL(qPrintable(QStringLiteral("the save on a full %1 reported success").arg(disk.how())));
    } catch (const FileWriteError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("\"%1\"").arg(path)), qPrintable(e.message()));
        // The system's reason: ENOSPC on the tmpfs, EFBIG under the size limit.
        QVERIFY2(e.message().contains(QLatin1String("No space left on device"))
                     || e.message().contains(QLatin1String("File too large")),
                 qPrintable(e.message()));
    }
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files), QStringList{"types.xml"});
}

void TestCheckedSaveFile::uncommittedSaveKeepsTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    writeOld(path, "old");
    {
        CheckedSaveFile file(path);
        file.create();
        file.write("half of a new");
    }
    QCOMPARE(readAll(path), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.txt"});
}

void TestCheckedSaveFile::missingFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/report.txt"));
    CheckedSaveFile file(path);
    try {
        file.create();
        QFAIL("created");
    } catch (const FileWriteError &e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestCheckedSaveFile)
#include "test_checkedsavefile.moc"
