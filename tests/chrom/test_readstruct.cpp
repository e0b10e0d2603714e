// The record reader and the conversions of record fields.

#include "samples.h"

#include "recordarray.h"
#include "recordfields.h"
#include "tchrommodule.h"

#include <QBuffer>
#include <QTest>

#include <climits>
#include <cmath>
#include <vector>

class TestReadStruct : public QObject
{
    Q_OBJECT

private slots:
    void readStruct_data();
    void readStruct();
    void readStructKeepsGoingAfterTheEnd();
    void decodesWindows1251_data();
    void decodesWindows1251();
    void codePageRoundTrip();
    void setRecordTextCutsAndEnds();
    void dateTime_data();
    void dateTime();
    void recordArrayIsChecked();
};

namespace {
// Bytes 1 … 251 repeating: never zero, so a byte taken from the stream shows.
QByteArray streamBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251 + 1);
    return bytes;
}
} // namespace

void TestReadStruct::readStruct_data()
{
    QTest::addColumn<int>("streamSize");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("fullSize");
    QTest::addColumn<int>("actualSize");
    QTest::addColumn<int>("bytesRead");
    QTest::addColumn<int>("endPos");

    QTest::newRow("stored longer: cut, extra skipped") << 1000 << 0 << 191 << 200 << 191 << 200;
    QTest::newRow("stored shorter: rest zero") << 1000 << 0 << 191 << 150 << 150 << 150;
    QTest::newRow("same size mid-stream") << 1000 << 300 << 57 << 57 << 57 << 357;
    QTest::newRow("10 bytes before the end") << 100 << 90 << 57 << 57 << 10 << 99;
    QTest::newRow("ends exactly at the end") << 191 << 0 << 191 << 191 << 191 << 190;
    QTest::newRow("zero stored size") << 100 << 10 << 57 << 0 << 0 << 10;
    QTest::newRow("zero stored size at the end") << 100 << 100 << 57 << 0 << 0 << 99;
    QTest::newRow("negative stored size") << 100 << 10 << 57 << -40 << 0 << 10;
    QTest::newRow("stored size beyond the stream") << 100 << 0 << 57 << INT_MAX << 57 << 99;
    QTest::newRow("empty stream") << 0 << 0 << 57 << 57 << 0 << 0;
    QTest::newRow("zero defined size") << 100 << 0 << 0 << 20 << 0 << 20;
}

void TestReadStruct::readStruct()
{
    QFETCH(int, streamSize);
    QFETCH(int, start);
    QFETCH(int, fullSize);
    QFETCH(int, actualSize);
    QFETCH(int, bytesRead);
    QFETCH(int, endPos);

    QByteArray bytes = streamBytes(streamSize);
    QBuffer stream(&bytes);
    QVERIFY(stream.open(QIODevice::ReadOnly));
    QVERIFY(stream.seek(start));
    // Guard bytes after the record must stay untouched.
    std::vector<char> buffer(size_t(fullSize) + 16, char(0x7F));
    QVERIFY(TChromModule::ReadStruct(stream, buffer.data(), fullSize, actualSize));

    for (int i = 0; i < fullSize; ++i) {
        const char expected = i < bytesRead ? bytes[start + i] : '\0';
        QVERIFY2(buffer[size_t(i)] == expected, qPrintable(QStringLiteral("byte %1").arg(i)));
    }
    for (size_t i = size_t(fullSize); i < buffer.size(); ++i)
        QCOMPARE(buffer[i], char(0x7F));
    QCOMPARE(stream.pos(), qint64(endPos));
}

void TestReadStruct::readStructKeepsGoingAfterTheEnd()
{
    // Once at the last byte, further records see only that byte and the
    // position stays there: a reader of a short file neither fails nor runs off.
    QByteArray bytes = streamBytes(20);
    QBuffer stream(&bytes);
    QVERIFY(stream.open(QIODevice::ReadOnly));
    INFORM_IDENT ident;
    TChromModule::ReadStruct(stream, ident, 57);
    QCOMPARE(stream.pos(), qint64(19));
    TChromModule::ReadStruct(stream, ident, 57);
    QCOMPARE(stream.pos(), qint64(19));
    const auto *raw = reinterpret_cast<const char *>(&ident);
    QCOMPARE(raw[0], bytes[19]);
    for (size_t i = 1; i < sizeof ident; ++i)
        QCOMPARE(raw[i], '\0');
}

void TestReadStruct::decodesWindows1251_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("russian") << QByteArray("\xCF\xF0\xEE\xEF\xE0\xED\0\xC0\xC0", 9)
                             << QStringLiteral("Пропан");
    QTest::newRow("no zero byte: whole field")
        << QByteArray("abc\xB9", 4) << QStringLiteral("abc№");
    QTest::newRow("yo and quotes")
        << QByteArray("\xA8\xB8\xAB\xBB\x96", 5) << QStringLiteral("Ёё«»–");
    QTest::newRow("empty") << QByteArray("\0abc", 4) << QString();
}

void TestReadStruct::decodesWindows1251()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    QCOMPARE(DecodeCp1251(field.constData(), field.size()), text);
}

void TestReadStruct::codePageRoundTrip()
{
    // Every byte decodes to one character that encodes back to the same byte.
    for (int b = 1; b < 256; ++b) {
        const char byte = char(b);
        const QString text = DecodeCp1251(&byte, 1);
        QCOMPARE(text.size(), qsizetype(1));
        QCOMPARE(EncodeCp1251(text), QByteArray(1, byte));
    }
    QCOMPARE(EncodeCp1251(QStringLiteral("日")), QByteArray("?"));
}

void TestReadStruct::setRecordTextCutsAndEnds()
{
    char field[6];
    std::memset(field, 'x', sizeof field);
    SetRecordText(field, QStringLiteral("Азот и ещё"));
    QCOMPARE(QByteArray(field, 6), QByteArray("\xC0\xE7\xEE\xF2 \0", 6));
    QCOMPARE(RecordText(field), QStringLiteral("Азот "));
    QCOMPARE(RecordTextTrimmed(field), QStringLiteral("Азот"));
}

void TestReadStruct::dateTime_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("day zero") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("analysis") << 46037.4375 << QDateTime(QDate(2026, 1, 15), QTime(10, 30));
    QTest::newRow("before day zero") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
    QTest::newRow("rounds up to the next day")
        << 46037.9999999999 << QDateTime(QDate(2026, 1, 16), QTime(0, 0));
    QTest::newRow("not a number") << std::nan("") << QDateTime();
    QTest::newRow("far future") << 1e300 << QDateTime();
    QTest::newRow("infinite") << -HUGE_VAL << QDateTime();
}

void TestReadStruct::dateTime()
{
    QFETCH(double, value);
    QFETCH(QDateTime, expected);
    const QDateTime got = RecordDateTime(value);
    QCOMPARE(got.isValid(), expected.isValid());
    if (!expected.isValid())
        return;
    QCOMPARE(got.date(), expected.date());
    QCOMPARE(got.time(), expected.time());
    QCOMPARE(RecordDateTime(ToRecordDateTime(got)).time(), got.time());
    QCOMPARE(RecordDateTime(ToRecordDateTime(got)).date(), got.date());
}

void TestReadStruct::recordArrayIsChecked()
{
    RecordArray<INFORM_IDENT, 3> array;
    array[2].iComp_Index = 7;
    QCOMPARE(fieldValue(array[2].iComp_Index), 7);
    array[3].iComp_Index = 99; // goes to the spare entry, not past the array
    array[-1].dConc1 = 5;
    const auto &constArray = array;
    QCOMPARE(fieldValue(constArray[3].iComp_Index), 0);
    QCOMPARE(fieldValue(constArray[-1].dConc1), 0.0);
    QCOMPARE(fieldValue(constArray[INT_MAX].iComp_Index), 0);
    QVERIFY(constArray.at(3) == nullptr);
    QCOMPARE(constArray.at(2)->iComp_Index, 7);
    QCOMPARE(fieldValue(array[0].iComp_Index), 0);
}

QTEST_GUILESS_MAIN(TestReadStruct)
#include "test_readstruct.moc"
