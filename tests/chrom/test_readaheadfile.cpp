// The read-ahead file the readers open: every read returns the file's own
// bytes, whatever the block size, the order of seeks and the length of reads;
// and a consumer is handed the whole file once, in order, whatever the reads
// were (sections jumped over, read again or never reached).
#include "readaheadfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each step: seek to a position, then read a number of bytes.
using Steps = QList<QPair<qint64, qint64>>;

class TestReadAheadFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reads_data();
    void reads();
    void consumerSeesTheWholeFile_data() { reads_data(); }
    void consumerSeesTheWholeFile();
    void refusesWriting();
    void missingFile();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_bytes;
};

void TestReadAheadFile::initTestCase()
{
    m_bytes.resize(1000);
    for (int i = 0; i < m_bytes.size(); ++i)
        m_bytes[i] = char((i * 7 + i / 13) & 0xFF);
    m_path = m_dir.filePath(QStringLiteral("data.bin"));
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m_bytes);
}

void TestReadAheadFile::reads_data()
{
    QTest::addColumn<qint64>("firstBlock");
    QTest::addColumn<qint64>("largestBlock");
    QTest::addColumn<Steps>("steps");
    QTest::newRow("small reads within one block")
        << qint64(256) << qint64(256) << Steps{{0, 10}, {10, 20}, {5, 3}};
    QTest::newRow("read across block ends") << qint64(7) << qint64(7) << Steps{{0, 100}, {3, 50}};
    QTest::newRow("backwards and forwards")
        << qint64(64) << qint64(64) << Steps{{900, 50}, {10, 5}, {500, 30}, {499, 2}};
    QTest::newRow("read as large as the block")
        << qint64(64) << qint64(64) << Steps{{100, 64}, {0, 1000}};
    QTest::newRow("read past the end")
        << qint64(64) << qint64(64) << Steps{{990, 50}, {1000, 10}, {2000, 4}};
    QTest::newRow("growing block, sequential reads")
        << qint64(4) << qint64(64) << Steps{{0, 3}, {3, 10}, {13, 40}, {53, 200}, {253, 1}};
    QTest::newRow("growing block restarts after a jump")
        << qint64(4) << qint64(64) << Steps{{0, 100}, {700, 5}, {705, 60}, {10, 20}};
    QTest::newRow("block larger than the file")
        << qint64(4096) << qint64(4096) << Steps{{0, 1000}, {999, 1}};
}

void TestReadAheadFile::reads()
{
    QFETCH(qint64, firstBlock);
    QFETCH(qint64, largestBlock);
    QFETCH(Steps, steps);
    ReadAheadFile file(m_path, firstBlock, largestBlock);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), qint64(m_bytes.size()));
    for (const auto &[position, length] : steps) {
        QVERIFY(file.seek(position));
        const QByteArray got = file.read(length);
        QCOMPARE(got, m_bytes.mid(position, length));
        QCOMPARE(file.pos(),
                 std::min<qint64>(position + length, std::max<qint64>(position, m_bytes.size())));
    }
}

void TestReadAheadFile::consumerSeesTheWholeFile()
{
    QFETCH(qint64, firstBlock);
    QFETCH(qint64, largestBlock);
    QFETCH(Steps, steps);
    QByteArray consumed;
    ReadAheadFile file(m_path, firstBlock, largestBlock);
    file.setConsumer([&](const char *data, qint64 size) { consumed.append(data, size); });
    QVERIFY(file.open(QIODevice::ReadOnly));
    for (const auto &[position, length] : steps) {
        QVERIFY(file.seek(position));
        QCOMPARE(file.read(length), m_bytes.mid(position, length));
        // Never ahead of what the reader has been served, never a byte twice.
        QVERIFY(m_bytes.startsWith(consumed));
    }
    QVERIFY(file.consumeRest());
    QCOMPARE(consumed, m_bytes);
    QVERIFY(file.consumeRest()); // nothing more to hand over
    QCOMPARE(consumed, m_bytes);
}

void TestReadAheadFile::refusesWriting()
{
    ReadAheadFile file(m_path);
    QVERIFY(!file.open(QIODevice::ReadWrite));
    QVERIFY(!file.isOpen());
}

void TestReadAheadFile::missingFile()
{
    ReadAheadFile file(m_dir.filePath(QStringLiteral("none.bin")));
    QVERIFY(!file.open(QIODevice::ReadOnly));
    QVERIFY(!file.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(TestReadAheadFile)
#include "test_readaheadfile.moc"
