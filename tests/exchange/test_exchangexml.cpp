// The exchange document: element tree, value forms, reading rules and errors.
#include "dieselexample.h"
#include "exchangeerror.h"
#include "exchangevalue.h"
#include "exchangexml.h"
#include "fullfilesystem.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace {

ExchangeTheme dieselTheme()
{
    ExchangeTheme theme;
    theme.name = QStringLiteral("Дизельное топливо");
    theme.comment = QStringLiteral("Летнее");
    theme.gostTheme = true;
    ExchangeMix mix;
    mix.name = QStringLiteral("ДТ-Л");
    mix.components.append({1.5, 3.2, QStringLiteral("C10"), QStringLiteral("н-Декан")});
    mix.components.append({2, 4, QStringLiteral("C11"), QStringLiteral("н-Ундекан")});
    mix.divides.append({0.4, 1.1, QStringLiteral("C10"), QStringLiteral("C11")});
    theme.mixes.append(mix);
    return theme;
}

QList<ExchangeTheme> read(const QByteArray &data)
{
    return ExchangeXml::parse(data, QStringLiteral("types.xml"));
}

QByteArray rewrite(const QList<ExchangeTheme> &themes)
{
    return ExchangeXml::serialise(themes);
}

// The message of the ExchangeError that reading throws; empty when it reads.
QString readError(const QByteArray &data)
{
    try {
        read(data);
    } catch (const ExchangeError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestExchangeXml : public QObject
{
    Q_OBJECT

private slots:
    void dieselWrittenAsOneLine();
    void dieselReadsBack();
    void numberForms_data();
    void numberForms();
    void readValues_data();
    void readValues();
    void documentStart_data();
    void documentStart();
    void absentElementsReadAsDefaults();
    void foreignChildrenIgnored();
    void refused_data();
    void refused();
    void unusualTextsRoundTrip_data();
    void unusualTextsRoundTrip();
    void characterXmlCannotHoldRefused();
    void textsKeptExactly();
    void badInput_data();
    void badInput();
    void fileErrorsNameTheFile();
    void writeFileReplacesExisting();
    void notRegularFilesRefused_data();
    void notRegularFilesRefused();
    void oversizedFileRefused();
    void fullDiskKeepsTheOldFile();
};

void TestExchangeXml::dieselWrittenAsOneLine()
{
    QCOMPARE(rewrite({dieselTheme()}), QByteArray(dieselXml));
}

void TestExchangeXml::dieselReadsBack()
{
    const QList<ExchangeTheme> themes = read(dieselXml);
    QCOMPARE(themes.size(), 1);
    const ExchangeMix &mix = themes[0].mixes.at(0);
    QCOMPARE(mix.components.size(), 2);
    QCOMPARE(mix.components[1].gostName, QStringLiteral("н-Ундекан"));
    QCOMPARE(mix.divides.at(0).maxConc, 1.1);
    QCOMPARE(rewrite(themes), QByteArray(dieselXml));
}

void TestExchangeXml::numberForms_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << 0.5 << "0,5";
    QTest::newRow("integer") << 100.0 << "100";
    QTest::newRow("negative") << -0.25 << "-0,25";
    QTest::newRow("small") << 0.0000015 << "1,5E-6";
    QTest::newRow("large") << 1e20 << "1E20";
    // As many digits as the value needs to read back exactly, and no more.
    QTest::newRow("a third") << 1.0 / 3.0 << "0,3333333333333333";
    QTest::newRow("one tenth") << 0.1 << "0,1";
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << "0,30000000000000004";
    QTest::newRow("17 digits, fixed") << 123456789012345.67 << "123456789012345,67";
    QTest::newRow("16 integer digits") << 1000000000000000.5 << "1,0000000000000005E15";
    QTest::newRow("smallest fixed") << 0.00001 << "0,00001";
    QTest::newRow("just below fixed") << 0.0000099999999999999991 << "9,999999999999999E-6";
    QTest::newRow("largest") << std::numeric_limits<double>::max() << "1,7976931348623157E308";
    QTest::newRow("most negative")
        << -std::numeric_limits<double>::max() << "-1,7976931348623157E308";
    QTest::newRow("smallest normal")
        << std::numeric_limits<double>::min() << "2,2250738585072014E-308";
    QTest::newRow("largest subnormal")
        << std::nextafter(std::numeric_limits<double>::min(), 0.0) << "2,225073858507201E-308";
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << "5E-324";
    QTest::newRow("negative zero") << -0.0 << "-0";
    QTest::newRow("zero") << 0.0 << "0";
}

// Every value written reads back as exactly that value, bit for bit.
void TestExchangeXml::numberForms()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    ExchangeTheme theme;
    ExchangeMix mix;
    mix.components.append({value, 0, QStringLiteral("C1"), {}});
    mix.divides.append({0, value, QStringLiteral("C1"), QStringLiteral("C1")});
    theme.mixes.append(mix);
    const QByteArray xml = rewrite({theme});
    QVERIFY2(xml.contains("<MinConc>" + text.toUtf8() + "</MinConc>"), xml.constData());
    const ExchangeMix back = read(xml)[0].mixes[0];
    QCOMPARE(std::bit_cast<quint64>(back.components[0].minConc), std::bit_cast<quint64>(value));
    QCOMPARE(std::bit_cast<quint64>(back.divides[0].maxConc), std::bit_cast<quint64>(value));
    QCOMPARE(ExchangeValue::formatNumber(back.components[0].minConc), text);
    // Written again, the file is the same.
    QCOMPARE(rewrite(read(xml)), xml);
}

void TestExchangeXml::readValues_data()
{
    QTest::addColumn<QString>("minConc");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("flag");
    QTest::newRow("comma, lower case") << "1,5"
                                       << "true" << 1.5 << true;
    QTest::newRow("point, upper case") << "1.5"
                                       << "TRUE" << 1.5 << true;
    QTest::newRow("mixed case false") << "2"
                                      << "False" << 2.0 << false;
    QTest::newRow("exponent, number 0") << "1,5E-6"
                                        << "0" << 0.0000015 << false;
    QTest::newRow("number not 0 is true") << "-3"
                                          << "-1" << -3.0 << true;
    QTest::newRow("blanks around") << " 7,25 "
                                   << " true " << 7.25 << true;
    QTest::newRow("empty elements") << ""
                                    << "" << 0.0 << false;
}

void TestExchangeXml::readValues()
{
    QFETCH(QString, minConc);
    QFETCH(QString, enabled);
    QFETCH(double, number);
    QFETCH(bool, flag);
    const QString xml = QStringLiteral("<USER><Theme><Mix><Component><MinConc>%1</MinConc>"
                                       "<Enabled>%2</Enabled></Component></Mix></Theme></USER>")
                            .arg(minConc, enabled);
    const ExchangeComponent component = read(xml.toUtf8())[0].mixes[0].components[0];
    QCOMPARE(component.minConc, number);
    QCOMPARE(component.enabled, flag);
}

void TestExchangeXml::documentStart_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("rootName");
    QTest::newRow("bare") << QByteArray() << QByteArray("USER");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") << QByteArray("USER");
    QTest::newRow("declaration") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")
                                 << QByteArray("USER");
    QTest::newRow("mark, declaration, comment, instruction")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- types --><?app x?>\n")
        << QByteArray("USER");
    QTest::newRow("comment after the root") << QByteArray() << QByteArray("USER");
}

void TestExchangeXml::documentStart()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, rootName);
    QByteArray body(dieselXml);
    body.replace("<USER>", "<" + rootName + ">").replace("</USER>", "</" + rootName + ">");
    if (QByteArray(QTest::currentDataTag()) == "comment after the root")
        body += "\n<!-- end -->\n";
    const QList<ExchangeTheme> themes = read(prefix + body);
    QCOMPARE(themes.size(), 1);
    QCOMPARE(rewrite(themes), QByteArray(dieselXml));
}

void TestExchangeXml::absentElementsReadAsDefaults()
{
    const QList<ExchangeTheme> themes =
        read("<USER><Theme><Mix><Component><Name>C1</Name></Component>"
             "<Divide><Name1>C1</Name1></Divide></Mix></Theme></USER>");
    const ExchangeTheme &theme = themes.at(0);
    QVERIFY(theme.name.isEmpty());
    QVERIFY(theme.comment.isEmpty());
    QVERIFY(!theme.gostTheme);
    const ExchangeMix &mix = theme.mixes.at(0);
    QVERIFY(mix.name.isEmpty());
    const ExchangeComponent &component = mix.components.at(0);
    QCOMPARE(component.name, QStringLiteral("C1"));
    QVERIFY(component.gostName.isEmpty());
    QCOMPARE(component.minConc, 0.0);
    QCOMPARE(component.maxConc, 0.0);
    QVERIFY(!component.enabled);
    QVERIFY(!component.isGroup);
    const ExchangeDivide &divide = mix.divides.at(0);
    QCOMPARE(divide.name1, QStringLiteral("C1"));
    QVERIFY(divide.name2.isEmpty());
    QVERIFY(!divide.enabled);
}

void TestExchangeXml::foreignChildrenIgnored()
{
    // Every element under the root is a type whatever its name; under a type
    // only Mix counts, under a grade only Component and Divide, in any order.
    // Unknown elements, also nested ones and ones holding known names, are
    // passed over; a repeated value element counts the first time.
    const QList<ExchangeTheme> themes =
        read("<USER>text<Theme><Name>A</Name><Note>x</Note><Mix><Name>M</Name>"
             "<Divide><Name1>B</Name1><Name2>A</Name2><Note><Name1>Z</Name1></Note></Divide>"
             "<Extra><Component/><Mix><Divide/></Mix></Extra>"
             "<Component><Name>A</Name><Unit>%</Unit><Name>A2</Name></Component><!-- c -->"
             "<Component><Name>B</Name>"
             "</Component><Name>M2</Name></Mix><Component><Name>Z</Name></Component>"
             "<Extra><Mix><Name>вложенный</Name></Mix></Extra></Theme>"
             "<Other><Name>B</Name></Other></USER>");
    QCOMPARE(themes.size(), 2);
    QCOMPARE(themes[1].name, QStringLiteral("B"));
    QCOMPARE(themes[0].mixes.size(), 1);
    const ExchangeMix &mix = themes[0].mixes[0];
    QCOMPARE(mix.name, QStringLiteral("M"));
    QCOMPARE(mix.components.size(), 2);
    QCOMPARE(mix.components[0].name, QStringLiteral("A"));
    QCOMPARE(mix.components[1].name, QStringLiteral("B"));
    QCOMPARE(mix.divides.size(), 1);
    QCOMPARE(mix.divides[0].name1, QStringLiteral("B"));
}

void TestExchangeXml::refused_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    QTest::newRow("foreign root") << QByteArray(
        "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>/usr/share/fonts</dir>"
        "<match><test name=\"family\"><string>mono</string></test></match>"
        "</fontconfig>")
                                  << "строка 2, столбец 12: это не файл обмена типов: корневой "
                                     "элемент <fontconfig>, а ожидался <USER>";
    QTest::newRow("empty root") << QByteArray("<USER/>")
                                << "в файле нет ни одного типа: корневой элемент <USER> не "
                                   "содержит элементов <Theme>";
    QTest::newRow("root with text only")
        << QByteArray("<USER>\n  Дизель\n</USER>") << "в файле нет ни одного типа";
    QTest::newRow("document type with entities")
        << QByteArray("<!DOCTYPE USER [<!ENTITY n \"Дизель\">]>\n"
                      "<USER><Theme><Name>&n;</Name></Theme></USER>")
        << "объявление типа документа (<!DOCTYPE>)";
    QTest::newRow("document type without entities")
        << QByteArray("<!DOCTYPE USER SYSTEM \"user.dtd\"><USER><Theme/></USER>")
        << "объявление типа документа";
    QTest::newRow("undeclared entity") << QByteArray("<USER><Theme><Name>&n;</Name></Theme></USER>")
                                       << "разметка XML не разобрана: Entity 'n' not declared.";
    QTest::newRow("text after the root") << QByteArray(dieselXml) + "<USER/>"
                                         << "разметка XML не разобрана";
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    QTest::newRow("100,000 nested elements")
        << QByteArray("<USER><Theme><Mix><Name>") + deep << "элементы вложены глубже 32 уровней";
}

// Nothing is read from a file that is not an exchange file, and the message
// says what was expected. A hostile file is refused at once.
void TestExchangeXml::refused()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    const QString error = readError(data);
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.startsWith(QStringLiteral("Файл \"types.xml\"")), qPrintable(error));
    // Refused where the fault shows: of a long hostile file only the start is
    // taken from the device.
    QBuffer device;
    device.setData(data);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QVERIFY_THROWS_EXCEPTION(ExchangeError, ExchangeXml::read(device, QStringLiteral("types.xml")));
    if (data.size() > 100000)
        QVERIFY2(device.pos() < data.size() / 4, qPrintable(QString::number(device.pos())));
}

void TestExchangeXml::unusualTextsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup characters") << "a < b > c & \"d\" 'e'";
    QTest::newRow("end of a CDATA section") << "x]]>y";
    QTest::newRow("carriage returns") << "\r\nстрока\rещё\r";
    QTest::newRow("tabs and blanks") << "  \tC10 \t ";
    QTest::newRow("astral plane") << QString::fromUtf8("\xF0\x9D\x90\x80");
}

void TestExchangeXml::unusualTextsRoundTrip()
{
    QFETCH(QString, text);
    ExchangeTheme theme;
    theme.name = text;
    ExchangeMix mix;
    mix.components.append({0, 0, text, text});
    theme.mixes.append(mix);
    const QByteArray xml = rewrite({theme});
    QVERIFY(!xml.contains('\r'));
    const ExchangeTheme back = read(xml).at(0);
    QCOMPARE(back.name, text);
    QCOMPARE(back.mixes.at(0).components.at(0).gostName, text);
}

void TestExchangeXml::characterXmlCannotHoldRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("types.xml"));
    ExchangeXml::writeFile(path, {dieselTheme()});
    ExchangeTheme bad = dieselTheme();
    bad.mixes[0].components[0].gostName = QStringLiteral("н-Декан\x01");
    try {
        ExchangeXml::writeFile(path, {bad});
        QFAIL("written");
    } catch (const ExchangeError &e) {
        QVERIFY2(
            e.message().contains(QStringLiteral("элемента GostName содержит символ с кодом 1")),
            qPrintable(e.message()));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(dieselXml));
}

void TestExchangeXml::textsKeptExactly()
{
    ExchangeTheme theme;
    theme.name = QStringLiteral("Газ <сухой> & \"чистый\"");
    theme.comment = QStringLiteral("строка 1\r\nстрока 2\n");
    const QByteArray xml = rewrite({theme});
    const ExchangeTheme back = read(xml).at(0);
    QCOMPARE(back.name, theme.name);
    QCOMPARE(back.comment, theme.comment);
}

void TestExchangeXml::badInput_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    QTest::newRow("tag mismatch") << QByteArray("<USER>\n<Theme><Name>A</Nam></Theme></USER>")
                                  << "Файл \"types.xml\", строка 2";
    QTest::newRow("empty file") << QByteArray() << "Файл \"types.xml\"";
    QTest::newRow("not XML") << QByteArray("Name;MinConc\nC1;2\n")
                             << "Файл \"types.xml\", строка 1";
    QTest::newRow("number") << QByteArray(
        "<USER><Theme><Mix>\n<Component>\n<MinConc>1,5,2</MinConc>"
        "</Component></Mix></Theme></USER>")
                            << "Файл \"types.xml\", строка 3, столбец 10: значение \"1,5,2\" "
                               "элемента MinConc не является числом";
    QTest::newRow("boolean")
        << QByteArray("<USER><Theme><Mix>\n<Divide><Enabled>да</Enabled></Divide></Mix>"
                      "</Theme></USER>")
        << "Файл \"types.xml\", строка 2, столбец 18: значение \"да\" элемента Enabled не является "
           "логическим значением";
    QTest::newRow("type flag") << QByteArray("<USER><Theme>\n\n<GostTheme>yes</GostTheme>"
                                             "</Theme></USER>")
                               << "строка 3, столбец 12: значение \"yes\" элемента GostTheme";
}

void TestExchangeXml::badInput()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    try {
        read(data);
        QFAIL("no error");
    } catch (const ExchangeError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

void TestExchangeXml::fileErrorsNameTheFile()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("нет.xml"));
    try {
        ExchangeXml::readFile(missing);
        QFAIL("no error");
    } catch (const ExchangeError &e) {
        QVERIFY2(e.message().contains(missing), qPrintable(e.message()));
    }
    const QString inMissingFolder = dir.filePath(QStringLiteral("no/such/folder/types.xml"));
    try {
        ExchangeXml::writeFile(inMissingFolder, {dieselTheme()});
        QFAIL("no error");
    } catch (const ExchangeError &e) {
        QVERIFY2(e.message().contains(inMissingFolder), qPrintable(e.message()));
    }
}

void TestExchangeXml::writeFileReplacesExisting()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("types.xml"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
    old.close();
    ExchangeXml::writeFile(path, {dieselTheme()});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(dieselXml));
    QCOMPARE(ExchangeXml::readFile(path).at(0).mixes.at(0).divides.size(), 1);
}

void TestExchangeXml::notRegularFilesRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO without a writer") << "fifo"
                                           << "Это именованный канал (FIFO), а не файл.";
    QTest::newRow("/dev/zero") << "/dev/zero"
                               << "Это устройство, а не файл.";
    QTest::newRow("/dev/urandom") << "/dev/urandom"
                                  << "Это устройство, а не файл.";
    QTest::newRow("folder") << "folder"
                            << "Это папка, а не файл.";
    QTest::newRow("missing") << "missing"
                             << "Файл не найден.";
}

// Reading would block for ever or never end: refused before any reading.
void TestExchangeXml::notRegularFilesRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = kind;
    if (kind == QLatin1String("fifo")) {
        path = dir.filePath(QStringLiteral("types.xml"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        path = dir.path();
    } else if (kind == QLatin1String("missing")) {
        path = dir.filePath(QStringLiteral("нет.xml"));
    }
    // Refused before any reading: a read would wait for ever on the FIFO and
    // never end on /dev/zero.
    try {
        ExchangeXml::readFile(path);
        QFAIL("read");
    } catch (const ExchangeError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Невозможно открыть файл \"%1\": %2").arg(path, reason));
    }
}

void TestExchangeXml::oversizedFileRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(dieselXml);
    // A sparse file: no disk space taken.
    QVERIFY(file.resize(ExchangeXml::MaxFileSize + 1));
    file.close();
    try {
        ExchangeXml::readFile(path);
        QFAIL("read");
    } catch (const ExchangeError &e) {
        QVERIFY2(
            e.message().contains(QStringLiteral("\"%1\" слишком велик для файла обмена: 256 МБ, "
                                                "допустимо не более 256 МБ")
                                     .arg(path)),
            qPrintable(e.message()));
    }
}

void TestExchangeXml::fullDiskKeepsTheOldFile()
{
    FullFileSystem disk(32 * 1024);
    if (!disk.usable())
        QSKIP("neither a tmpfs nor a file size limit can be set up here");
    const QString path = disk.folder() + QStringLiteral("/types.xml");
    ExchangeXml::writeFile(path, {dieselTheme()});
    disk.engage();

    ExchangeTheme big = dieselTheme();
    for (int i = 0; i < 2000; ++i)
        big.mixes[0].components.append(big.mixes[0].components.at(0));
    try {
        ExchangeXml::writeFile(path, {big});
        QFAIL("the export to a full disk reported success");
    } catch (const ExchangeError &e) {
        QVERIFY2(
            e.message().startsWith(QStringLiteral("Невозможно записать файл \"%1\": ").arg(path)),
            qPrintable(e.message()));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(dieselXml));
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files), QStringList{"types.xml"});
}

QTEST_GUILESS_MAIN(TestExchangeXml)
#include "test_exchangexml.moc"
