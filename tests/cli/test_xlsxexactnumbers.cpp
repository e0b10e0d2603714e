// The workbook's numbers in full: which doubles libxlsxwriter's 16 digits
// lose, and their cells rewritten in a sheet's XML.
#include "xlsxexactnumbers.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

class TestXlsxExactNumbers : public QObject
{
    Q_OBJECT
private slots:
    void keptByLibrary_data();
    void keptByLibrary();
    void reference_data();
    void reference();
    void rewrite();
    void cellMissing();
};

namespace {

// The library's own form, "%.16G" through the C library (the test runs in the
// C locale), read back.
bool libraryKeeps(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.16G", value);
    return std::strtod(text, nullptr) == value;
}

double readBack(const QByteArray &text)
{
    return std::strtod(text.constData(), nullptr);
}

} // namespace

void TestXlsxExactNumbers::keptByLibrary_data()
{
    QTest::addColumn<double>("value");
    volatile double tenth = 0.1; // computed at run time, as a deviation is
    QTest::newRow("0.1 + 0.2") << tenth + 0.2;
    QTest::newRow("1/3") << 1.0 / 3;
    QTest::newRow("sqrt(8)") << std::sqrt(8.0);
    QTest::newRow("2.5") << 2.5;
    QTest::newRow("0") << 0.0;
    QTest::newRow("largest") << DBL_MAX;
    QTest::newRow("smallest subnormal") << 5e-324;
    QTest::newRow("1e-300/3") << 1e-300 / 3;
    QTest::newRow("-2/3") << -2.0 / 3;
}

void TestXlsxExactNumbers::keptByLibrary()
{
    QFETCH(double, value);
    QCOMPARE(XlsxExactNumbers::keptByLibrary(value), libraryKeeps(value));
}

void TestXlsxExactNumbers::reference_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("first") << 0 << 0 << QByteArray("A1");
    QTest::newRow("Z") << 9 << 25 << QByteArray("Z10");
    QTest::newRow("AA") << 0 << 26 << QByteArray("AA1");
    QTest::newRow("AZ") << 1 << 51 << QByteArray("AZ2");
    QTest::newRow("BA") << 2 << 52 << QByteArray("BA3");
}

void TestXlsxExactNumbers::reference()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QByteArray, expected);
    QCOMPARE(XlsxExactNumbers::reference(row, column), expected);
}

void TestXlsxExactNumbers::rewrite()
{
    // As libxlsxwriter writes a sheet: A1 and A10 both there, a text cell
    // between them, a cell with a style and one without.
    const QByteArray xml = "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>0.3</v></c>"
                           "<c r=\"B1\" t=\"s\"><v>0</v></c></row>"
                           "<row r=\"10\"><c r=\"A10\"><v>2.82842712474619</v></c>"
                           "<c r=\"B10\"><v>7</v></c></row></sheetData>";
    volatile double tenth = 0.1;
    const double sum = tenth + 0.2;
    const QByteArray result = XlsxExactNumbers::rewrite(xml, {{0, 0, sum}, {9, 0, std::sqrt(8.0)}});
    QCOMPARE(result, QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>0.30000000000000004"
                                "</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"
                                "<row r=\"10\"><c r=\"A10\"><v>2.8284271247461903</v></c>"
                                "<c r=\"B10\"><v>7</v></c></row></sheetData>"));
    QCOMPARE(readBack("0.30000000000000004"), sum);
    QCOMPARE(readBack("2.8284271247461903"), std::sqrt(8.0));
    QCOMPARE(XlsxExactNumbers::rewrite(xml, {}), xml);
}

void TestXlsxExactNumbers::cellMissing()
{
    // A cell that is not in the sheet, or holds no value, gives nothing rather
    // than a sheet with a number in the wrong place.
    const QByteArray xml = "<row r=\"1\"><c r=\"A1\" t=\"s\"/><c r=\"A10\"><v>1</v></c></row>";
    QVERIFY(XlsxExactNumbers::rewrite(xml, {{1, 0, 0.5}}).isEmpty());
    QVERIFY(XlsxExactNumbers::rewrite(xml, {{0, 0, 0.5}}).isEmpty());
}

QTEST_GUILESS_MAIN(TestXlsxExactNumbers)
#include "test_xlsxexactnumbers.moc"
