// The files' SHA-256 of a batch: the digest of one file against Qt's own
// SHA-256, paths that are no regular file, and the digests of many files
// taken in order while both threads hash.
#include "filedigest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestFileDigest : public QObject
{
    Q_OBJECT
private slots:
    void oneFile_data();
    void oneFile();
    void noRegularFile();
    void batchInOrder();
    void batchLeftEarly();
};

namespace {

QByteArray qtSha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Bytes of a given length that differ from file to file.
QByteArray content(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7 + i / 251) & 0xff);
    return bytes;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

void TestFileDigest::oneFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("empty") << QByteArray()
                           << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b"
                                         "7852b855");
    QTest::newRow("abc") << QByteArray("abc")
                         << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f"
                                       "20015ad");
    // Around the block the file is read in.
    for (const qsizetype size : {128 * 1024 - 1, 128 * 1024, 128 * 1024 + 1, 700 * 1024 + 3}) {
        const QByteArray bytes = content(size, 1);
        QTest::addRow("%lld bytes", qlonglong(size)) << bytes << qtSha256(bytes);
    }
}

void TestFileDigest::oneFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, digest);
    QTemporaryDir dir;
    QCOMPARE(FileDigest::sha256(writeFile(dir, QStringLiteral("файл.chr"), bytes)), digest);
}

void TestFileDigest::noRegularFile()
{
    QTemporaryDir dir;
    QVERIFY(FileDigest::sha256(dir.filePath(QStringLiteral("missing.chr"))).isEmpty());
    QVERIFY(FileDigest::sha256(dir.path()).isEmpty());
    // A pipe without a writer is never read: it would not end.
    const QString fifo = dir.filePath(QStringLiteral("pipe.chr"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(FileDigest::sha256(fifo).isEmpty());
}

void TestFileDigest::batchInOrder()
{
    // Many files of different sizes, a missing one among them: whichever
    // thread hashed a file, its digest comes out at its own place.
    QTemporaryDir dir;
    QStringList paths;
    QList<QByteArray> expected;
    for (int i = 0; i < 60; ++i) {
        if (i == 17) {
            paths << dir.filePath(QStringLiteral("gone.chr"));
            expected << QByteArray();
            continue;
        }
        const QByteArray bytes = content(qsizetype(i % 7) * 50000 + i, i);
        paths << writeFile(dir, QStringLiteral("probe %1.chr").arg(i), bytes);
        expected << qtSha256(bytes);
    }
    DigestAhead digests(paths);
    for (qsizetype i = 0; i < paths.size(); ++i)
        QCOMPARE(digests.take(i), expected.at(i));
}

void TestFileDigest::batchLeftEarly()
{
    // A batch that stops after its first file ends without waiting for the rest.
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 20; ++i)
        paths << writeFile(dir, QStringLiteral("%1.chr").arg(i), content(300000, i));
    {
        DigestAhead digests(paths);
        QCOMPARE(digests.take(0), qtSha256(content(300000, 0)));
    }
    DigestAhead untouched(paths);
}

QTEST_GUILESS_MAIN(TestFileDigest)
#include "test_filedigest.moc"
