// Reading peak tables (CSV and text) into the chromatogram module: header
// words, separators, decimal marks, encodings, and what is refused with its
// line and column.

#include "recordfields.h"
#include "tchrommodule.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Conc = QList<double>; // the concentrations of one row, as many as the columns

QByteArray utf8(const char *text)
{
    return QByteArray(text);
}

} // namespace

class TestPeakTableReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void goodTables_data();
    void goodTables();
    void refused_data();
    void refused();
    void textFileAndRefusalKeepsTheChromatogramHeld();

private:
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("a.csv"));
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TChromModule> m_chrom;
};

void TestPeakTableReader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_chrom = std::make_unique<TChromModule>();
}

QString TestPeakTableReader::write(const QByteArray &bytes, const QString &name)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestPeakTableReader::goodTables_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<Conc>>("conc");
    QTest::addColumn<int>("unnamed");
    QTest::addColumn<int>("withoutAmount");

    const QStringList two{QStringLiteral("Метан"), QStringLiteral("Этан")};
    const QList<Conc> twoConc{{95.5}, {3.25}};

    QTest::newRow("Russian words, semicolon, decimal comma")
        << utf8("Компонент;Концентрация, %\nМетан;95,5\nЭтан;3,25\n") << two << twoConc << 0 << 0;
    QTest::newRow("English words, comma, decimal point, CR LF")
        << utf8("Peak Name,RT,Area,Amount\r\nМетан,1.2,100,95.5\r\nЭтан,2.4,5,3.25\r\n") << two
        << twoConc << 0 << 0;
    QTest::newRow("tab, Name beats Peak, other columns passed over")
        << utf8("Peak #\tRet. time\tName\tConc\n1\t1.2\tМетан\t95.5\n2\t2.4\tЭтан\t3,25\n") << two
        << twoConc << 0 << 0;
    QTest::newRow("UTF-8 with byte order mark, blank lines")
        << utf8("\xEF\xBB\xBF\n\nНаименование;%\n\nМетан;95,5\n   \nЭтан;3,25") << two << twoConc
        << 0 << 0;
    QTest::newRow("Windows-1251") << EncodeCp1251(
        QStringLiteral("Компонент;Конц\r\nМетан;95,5\r\nЭтан;3,25\r\n"))
                                  << two << twoConc << 0 << 0;
    QTest::newRow("four concentrations")
        << utf8("Compound;Conc 1;Conc 2;Конц. 3;Концентрация 4\n"
                "Метан;95,5;1;2;3\nЭтан;3,25;4;5;6e-1\n")
        << two << QList<Conc>{{95.5, 1, 2, 3}, {3.25, 4, 5, 0.6}} << 0 << 0;
    QTest::newRow("quoted cells with separators and quotes inside")
        << utf8("\"Name\",\"Amount\"\n\"н-Бутан, изо\",\"95,5\"\n\"Смесь \"\"А\"\"\",3.25\n")
        << QStringList{QStringLiteral("н-Бутан, изо"), QStringLiteral("Смесь \"А\"")} << twoConc
        << 0 << 0;
    QTest::newRow("unnamed rows and rows without amounts are counted")
        << utf8("Name;Amount\nМетан;95,5\n;1\n  ;2\nВоздух;\nЭтан;3,25\n") << two << twoConc << 2
        << 1;
    QTest::newRow("header only") << utf8("Name;Amount\n") << QStringList() << QList<Conc>() << 0
                                 << 0;
    QTest::newRow("negative and exponent") << utf8("Name;Amount\nМетан;-0,5\nЭтан;1E2\n") << two
                                           << QList<Conc>{{-0.5}, {100}} << 0 << 0;
}

void TestPeakTableReader::goodTables()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    QFETCH(QList<Conc>, conc);
    QFETCH(int, unnamed);
    QFETCH(int, withoutAmount);

    QVERIFY(m_chrom->LoadChromFile(write(file), true, true, true));
    QVERIFY2(m_chrom->LoadProblems().isEmpty(),
             qPrintable(m_chrom->LoadProblems().isEmpty()
                            ? QString()
                            : m_chrom->LoadProblems().front().fullText()));
    QCOMPARE(m_chrom->Source.format, ChromFormat::Csv);
    QCOMPARE(m_chrom->IdentCount(), names.size());
    QCOMPARE(m_chrom->GroupCount(), 0);
    QCOMPARE(m_chrom->Source.unnamedPeaks, unnamed);
    QCOMPARE(m_chrom->Source.peaksWithoutAmount, withoutAmount);
    if (!conc.isEmpty())
        QCOMPARE(m_chrom->Source.concentrations, conc.front().size());
    for (int i = 0; i < names.size(); ++i) {
        const INFORM_IDENT &ident = m_chrom->ChromIdent[i];
        QCOMPARE(m_chrom->MethodCompName(ident.iComp_Index), names[i]);
        const double held[4] = {ident.dConc1, ident.dConc2, ident.dConc3, ident.dConc4};
        for (int k = 0; k < 4; ++k)
            QCOMPARE(held[k], k < conc[i].size() ? conc[i][k] : 0.0);
    }
}

void TestPeakTableReader::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("detail");

    QTest::newRow("no component column")
        << utf8("Время;Концентрация\n1,2;95,5\n") << QStringLiteral("not_a_chromatogram")
        << QStringLiteral("строка 1: нет столбца компонентов");
    QTest::newRow("no concentration column")
        << utf8("\n\nКомпонент;Площадь\nМетан;100\n") << QStringLiteral("not_a_chromatogram")
        << QStringLiteral("строка 3: нет столбца концентрации");
    QTest::newRow("five concentration columns")
        << utf8("Name;Conc;Conc;Conc;Conc;Conc\n") << QStringLiteral("not_a_chromatogram")
        << QStringLiteral("строка 1, столбец 6 («Conc»): больше четырёх столбцов концентрации");
    QTest::newRow("not a number") << utf8("Name;Amount\nМетан;95,5\nЭтан;3,2,5\n")
                                  << QStringLiteral("damaged")
                                  << QStringLiteral(
                                         "строка 3, столбец 2 («Amount»): «3,2,5» — не число");
    QTest::newRow("some concentrations blank")
        << utf8("Name\tConc 1\tConc 2\nМетан\t95.5\t\n") << QStringLiteral("damaged")
        << QStringLiteral("строка 2, столбец 3 («Conc 2»): нет значения");
    QTest::newRow("quote not closed")
        << utf8("Name;Amount\n\"Метан;95,5\n") << QStringLiteral("damaged")
        << QStringLiteral("строка 2, столбец 1: кавычка не закрыта");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("not_a_chromatogram")
                                << QStringLiteral("нет строки заголовка");
    QTest::newRow("binary") << QByteArray("Name;Amount\n\0\0\0", 15)
                            << QStringLiteral("not_a_chromatogram")
                            << QStringLiteral("нулевые байты");
    QTest::newRow("absurd concentration")
        << utf8("Name;Amount\nМетан;95,5\nЭтан;-2e9\n") << QStringLiteral("damaged")
        << QStringLiteral("строка 3, столбец 2 («Amount»): «-2e9» — больше 10⁹ по модулю");
    QTest::newRow("infinity") << utf8("Name;Amount\nМетан;inf\n") << QStringLiteral("damaged")
                              << QStringLiteral("«inf» — не число");
}

void TestPeakTableReader::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, code);
    QFETCH(QString, detail);

    m_chrom->LoadChromFile(write(file), true, true, true);
    QVERIFY(m_chrom->LastChromReadFailed());
    QCOMPARE(m_chrom->LastRefusalCode(), code);
    QCOMPARE(m_chrom->LoadProblems().size(), 1);
    const VelmarError &problem = m_chrom->LoadProblems().front();
    QCOMPARE(problem.message(), QStringLiteral("Таблица пиков не читается"));
    QVERIFY2(problem.detail().contains(detail), qPrintable(problem.detail()));
    QCOMPARE(m_chrom->MethodCompCount(), 0); // nothing of it was taken
}

void TestPeakTableReader::textFileAndRefusalKeepsTheChromatogramHeld()
{
    QVERIFY(m_chrom->LoadChromFile(
        write(utf8("Name;Amount\nМетан;95,5\n"), QStringLiteral("p.TXT")), false, true, true));
    QCOMPARE(m_chrom->Source.format, ChromFormat::Csv);
    m_chrom->LoadChromFile(write(utf8("Name;Amount\nМетан;x\n"), QStringLiteral("q.csv")), false,
                           true, true);
    QVERIFY(m_chrom->LastChromReadFailed());
    QCOMPARE(m_chrom->LoadChromFileName, QStringLiteral("p.TXT"));
    QCOMPARE(m_chrom->IdentCount(), 1);
    QCOMPARE(m_chrom->MethodCompName(0), QStringLiteral("Метан"));
}

QTEST_GUILESS_MAIN(TestPeakTableReader)
#include "test_peaktablereader.moc"
