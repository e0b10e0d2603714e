// Number formatting with the decimal comma, two-language texts, the version,
// and the display-suspension guard.
#include "displaysuspension.h"
#include "langtext.h"
#include "numberformat.h"
#include "version.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// The three kinds of display the guard takes, each writing what happens to
// it into one log.
struct Table {
    QStringList &log;
    QString name;
    void disableControls() { log << "-" + name; }
    void enableControls() { log << "+" + name; }
};
struct Module {
    QStringList &log;
    void DisableControls() { log << "-module"; }
    void EnableControls() { log << "+module"; }
};
struct Grids final : DisplayControls {
    explicit Grids(QStringList &log)
        : log(log)
    {
    }
    QStringList &log;
    void disableControls() override { log << "-grids"; }
    void enableControls() override { log << "+grids"; }
};

} // namespace

class TestCommon : public QObject
{
    Q_OBJECT

private slots:
    void formatGeneral_data();
    void formatGeneral();
    void formatFixed_data();
    void formatFixed();
    void parse_data();
    void parse();
    void roundTrip();
    void langText_data();
    void langText();
    void langIndexNormalised();
    void exeVersion();
    void displaySuspensionPairsInReverse_data();
    void displaySuspensionPairsInReverse();
};

void TestCommon::formatGeneral_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("half") << 0.5 << "0,5";
    QTest::newRow("integer") << 100.0 << "100";
    QTest::newRow("negative") << -12.25 << "-12,25";
    QTest::newRow("fifteen digits") << 0.1 + 0.2 << "0,3";
    QTest::newRow("smallest fixed") << 0.00001 << "0,00001";
    QTest::newRow("below fixed range") << 0.0000015 << "1,5E-6";
    QTest::newRow("15 integer digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("16 integer digits") << 1234567890123456.0 << "1,23456789012346E15";
    QTest::newRow("large power") << 1e20 << "1E20";
    QTest::newRow("one third") << 1.0 / 3.0 << "0,333333333333333";
}

void TestCommon::formatGeneral()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberFormat::formatGeneral(value), text);
}

void TestCommon::formatFixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("rounded") << 0.123456789 << 7 << "0,1234568";
    QTest::newRow("integer") << 2.0 << 7 << "2";
    QTest::newRow("trailing zeros") << 1.5 << 7 << "1,5";
    QTest::newRow("negative zero") << -0.00000001 << 7 << "0";
}

void TestCommon::formatFixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(NumberFormat::formatFixed(value, decimals), text);
}

void TestCommon::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("comma") << "0,5" << true << 0.5;
    QTest::newRow("point") << "0.5" << true << 0.5;
    QTest::newRow("blanks") << "  12,25 " << true << 12.25;
    QTest::newRow("negative") << "-3" << true << -3.0;
    QTest::newRow("exponent") << "1,5E-6" << true << 0.0000015;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("word") << "abc" << false << 0.0;
    QTest::newRow("two separators") << "1,2,3" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
}

void TestCommon::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const std::optional<double> parsed = NumberFormat::parse(text);
    QCOMPARE(parsed.has_value(), ok);
    if (ok)
        QCOMPARE(*parsed, value);
}

void TestCommon::roundTrip()
{
    // Every value written with 15 significant digits reads back to the same text.
    const double values[] = {1.0 / 7.0, 123.456, -0.000123, 9.87654321e-9, 3.3e17};
    for (double v : values) {
        const QString text = NumberFormat::formatGeneral(v);
        const std::optional<double> back = NumberFormat::parse(text);
        QVERIFY2(back.has_value(), qPrintable(text));
        QCOMPARE(NumberFormat::formatGeneral(*back), text);
    }
}

void TestCommon::langText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    const QString open =
        QStringLiteral("Невозможно открыть файл \r\nIt is impossible to open a file");
    QTest::newRow("index 0 picks Russian, keeps blank") << 0 << open << "Невозможно открыть файл ";
    QTest::newRow("index 2 picks English") << 2 << open << "It is impossible to open a file";
    QTest::newRow("one line, Russian") << 1 << "Один"
                                       << "Один";
    QTest::newRow("one line, English") << 2 << "Один"
                                       << "Один";
    QTest::newRow("empty") << 1 << ""
                           << "";
    QTest::newRow("LF only") << 2 << "Да\nYes"
                             << "Yes";
    QTest::newRow("CR only") << 2 << "Да\rYes"
                             << "Yes";
    QTest::newRow("empty first line") << 1 << "\r\nYes"
                                      << "";
    QTest::newRow("trailing break, English missing") << 2 << "Да\r\n"
                                                     << "Да\r\n";
}

void TestCommon::langText()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, result);
    LangIndex = index;
    QCOMPARE(GetLangText(text), result);
    LangIndex = 0;
}

void TestCommon::langIndexNormalised()
{
    LangIndex = 7;
    QCOMPARE(GetLangText(QStringLiteral("Да\r\nYes")), QStringLiteral("Да"));
    QCOMPARE(LangIndex, 1);
    LangIndex = 0;
    GetLangText(QString());
    QCOMPARE(LangIndex, 1);
    LangIndex = 0;
}

void TestCommon::exeVersion()
{
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                .match(GetExeVersion())
                .hasMatch());
}

void TestCommon::displaySuspensionPairsInReverse_data()
{
    QTest::addColumn<bool>("throws");
    QTest::newRow("scope ends") << false;
    QTest::newRow("exception leaves the scope") << true;
}

void TestCommon::displaySuspensionPairsInReverse()
{
    QFETCH(bool, throws);
    QStringList log;
    Module module{log};
    Grids grids(log);
    Table table{log, QStringLiteral("mix")};
    DisplayControls &seen = grids; // as a controller is given it
    try {
        const DisplaySuspension outer(module, seen);
        {
            const DisplaySuspension inner(table);
            log << QStringLiteral("work");
            if (throws)
                throw std::runtime_error("failed");
        }
        log << QStringLiteral("more");
    } catch (const std::runtime_error &) {
    }
    QStringList expected{"-module", "-grids", "-mix", "work", "+mix"};
    if (!throws)
        expected << QStringLiteral("more");
    expected << QStringLiteral("+grids") << QStringLiteral("+module");
    QCOMPARE(log, expected);
}

QTEST_GUILESS_MAIN(TestCommon)
#include "test_common.moc"
