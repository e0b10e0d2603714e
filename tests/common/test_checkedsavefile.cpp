// Saving files: a save that cannot be completed (full disk, missing folder)
// fails with the file's name and the system's reason and leaves the earlier
// file exactly as it was, whether the writer checks each write or not.
#include "checkedsavefile.h"
#include "filewriteerror.h"
#include "fullfilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Everything in a folder, devices, FIFOs and sockets included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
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
    void notRegularTargetsRefused_data();
    void notRegularTargetsRefused();
    void targetSwappedWhileWriting();
    void rights();
    void ownInputsRefused();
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

void TestCheckedSaveFile::notRegularTargetsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo"
                          << "Это именованный канал (FIFO), а не файл.";
    QTest::newRow("character device") << "device"
                                      << "Это устройство, а не файл.";
    QTest::newRow("folder") << "folder"
                            << "Это папка, а не файл.";
    QTest::newRow("socket") << "socket"
                            << "Это сокет, а не файл.";
    QTest::newRow("link to a FIFO") << "link"
                                    << "Это именованный канал (FIFO), а не файл.";
}

// Only a regular file is replaced: renaming the temporary file over a device
// would put a file in the system's place of /dev/null.
void TestCheckedSaveFile::notRegularTargetsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    const QByteArray native = QFile::encodeName(path);
    int listening = -1;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(native.constData(), 0666), 0);
    } else if (kind == QLatin1String("device")) {
        // A stand-in for /dev/null: the same device numbers, in a folder of the test's own.
        if (::geteuid() != 0)
            QSKIP("only root can make a device node");
        QCOMPARE(::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("socket")) {
        listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else {
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QFile::link(fifo, path));
    }
    struct stat before {
    };
    QCOMPARE(::stat(native.constData(), &before), 0);
    const QStringList listed = entries(dir.path());

    CheckedSaveFile file(path);
    try {
        file.create();
        QTextStream(&file) << "report";
        file.commit();
        QFAIL("saved");
    } catch (const FileWriteError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Невозможно записать файл \"%1\": %2").arg(path, reason));
        QCOMPARE(e.kind(), VelmarError::Kind::Write);
    }
    if (listening >= 0)
        ::close(listening);
    struct stat after {
    };
    QCOMPARE(::stat(native.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(entries(dir.path()), listed); // no temporary file left behind
}

void TestCheckedSaveFile::targetSwappedWhileWriting()
{
    // A regular file when the save began, a FIFO by the time it is put in
    // place: the FIFO stays.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("types.xml"));
    writeOld(path, "old");
    CheckedSaveFile file(path);
    file.create();
    file.write("new");
    QVERIFY(QFile::remove(path));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QVERIFY_THROWS_EXCEPTION(FileWriteError, file.commit());
    QVERIFY(QFileInfo(path).isFile() == false);
    QCOMPARE(entries(dir.path()), QStringList{"types.xml"});
}

void TestCheckedSaveFile::rights()
{
    // A new file gets what the umask leaves of rw-rw-rw-; a replaced file
    // keeps its own rights.
    QTemporaryDir dir;
    const mode_t oldMask = ::umask(027);
    const QString created = dir.filePath(QStringLiteral("new.pdf"));
    {
        CheckedSaveFile file(created);
        file.create();
        file.write("new");
        file.commit();
    }
    const QString replaced = dir.filePath(QStringLiteral("old.pdf"));
    writeOld(replaced, "old");
    QVERIFY(::chmod(QFile::encodeName(replaced).constData(), 0604) == 0);
    {
        CheckedSaveFile file(replaced);
        file.create();
        file.write("new");
        file.commit();
    }
    ::umask(oldMask);
    struct stat info {
    };
    QCOMPARE(::stat(QFile::encodeName(created).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QCOMPARE(::stat(QFile::encodeName(replaced).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0604));
    QCOMPARE(readAll(replaced), QByteArray("new"));
}

void TestCheckedSaveFile::ownInputsRefused()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("base.db"));
    writeOld(input, "catalogue");
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    QVERIFY(QFile::link(input, link));
    const QString hard = dir.filePath(QStringLiteral("hard.pdf"));
    QCOMPARE(::link(QFile::encodeName(input).constData(), QFile::encodeName(hard).constData()), 0);
    const QString other = dir.filePath(QStringLiteral("other.pdf"));
    writeOld(other, "other");
    const QList<CheckedSaveFile::Input> inputs{
        {dir.filePath(QStringLiteral("base.db-wal")), QStringLiteral("каталог")},
        {input, QStringLiteral("каталог")}};

    for (const QString &target : {input, link, hard, dir.path() + QStringLiteral("/./base.db")}) {
        try {
            CheckedSaveFile::checkTarget(target, inputs);
            QFAIL(qPrintable(target));
        } catch (const FileWriteError &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Невозможно записать файл \"%1\": это входной файл команды "
                                    "(каталог \"%2\"), выходной файл не может его заменить.")
                         .arg(target, input));
        }
    }
    // Another file, or one not there yet, may be written.
    CheckedSaveFile::checkTarget(other, inputs);
    CheckedSaveFile::checkTarget(dir.filePath(QStringLiteral("new.pdf")), inputs);
    QCOMPARE(readAll(input), QByteArray("catalogue"));
}

QTEST_GUILESS_MAIN(TestCheckedSaveFile)
#include "test_checkedsavefile.moc"
