// Reading ANDI/AIA chromatography files (netCDF) into the chromatogram module:
// the peak table and header facts, the deviations written files show, and the
// files refused. Every file is written here by the netCDF library.

#include "andiwriter.h"
#include "recordfields.h"
#include "tchrommodule.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Registers std::vector<double> with Qt's meta-type system so goodFiles_data can use it as a data
// column and QFETCH can take it back out.
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// Gives the Windows-1251 bytes of a text. Rows store names and the operator in that code page
// instead of UTF-8, and the reader is expected to decode both to the same QString.
QByteArray cp1251(const QString &text)
{
    return EncodeCp1251(text);
}

// Takes the literal's bytes as they stand, so the source text goes into the file unchanged. The
// expected QStrings in the rows are built from the same words.
QByteArray utf8(const char *text)
{
    return QByteArray(text);
}

// The two peak names most rows write. goodFiles expects them back, in this order, as the method
// components and the identified components.
const QList<QByteArray> twoNames{utf8("Метан"), utf8("Этан")};

// The bytes of a classic file with the length of one dimension changed in its header.
QByteArray withDimensionLength(QByteArray bytes, const QByteArray &name, quint32 length)
{
    // A classic netCDF header stores a name padded with zero bytes to a multiple of four, directly
    // followed by the dimension's length. "peak_number" has 11 bytes, so one zero is added to make
    // 12.
    QByteArray stored = name;
    while (stored.size() % 4 != 0)
        stored += '\0';
    // The first match is taken. If the name is absent, an empty array comes back, and the QVERIFY
    // on a non-empty file in refused then reports it.
    const qsizetype at = bytes.indexOf(stored);
    if (at < 0)
        return {};
    // The length field starts right after the padded name.
    const qsizetype field = at + stored.size();
    for (int i = 0; i < 4; ++i)
        bytes[field + i] = char((length >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

} // namespace

// Each test writes an ANDI file with AndiWriter into a temporary directory, loads it through
// TChromModule::LoadChromFile, and then checks the module's records and its Source facts.
class TestAndiReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void goodFiles_data();
    void goodFiles();
    void refused_data();
    void refused();
    void refusalKeepsTheChromatogramHeld();
    void signal_data();
    void signal();
    void signalOnlyWhenAsked();
    void recognisedByContentWhateverTheName();

private:
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("a.cdf"));
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TChromModule> m_chrom;
};

// Qt Test calls init before every test function and every data row. Each one therefore starts with
// an empty directory and a module holding nothing, which refused relies on when it expects no
// method components.
void TestAndiReader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_chrom = std::make_unique<TChromModule>();
}

// Writes the bytes under the given name in the test's temporary directory and returns the full
// path. It returns an empty string when the file cannot be opened or not every byte was written.
QString TestAndiReader::write(const QByteArray &bytes, const QString &name)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Each row gives a file and what the module must hold after reading it: the peak names and amounts
// in order, the sample and operator text, the injection time in ISO form, the amount unit, and the
// counts of unnamed peaks and of peaks without an amount.
void TestAndiReader::goodFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<std::vector<double>>("amounts");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("time"); // "" when none
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("unnamed");
    QTest::addColumn<int>("withoutAmount");

    const QStringList names{QStringLiteral("Метан"), QStringLiteral("Этан")};
    const std::vector<double> amounts{95.5, 3.25};

    // The time stamp carries a zone of +0300, yet the expected time is the written 14:30:05, so
    // the zone is not applied. A unit of "%" comes back as an empty unit.
    QTest::newRow("standard") << AndiWriter::chromatogram()
                                     .text(QStringLiteral("sample_name"), utf8("Проба 7"))
                                     .text(QStringLiteral("operator_name"), utf8("Иванов И. И."))
                                     .text(QStringLiteral("injection_date_time_stamp"),
                                           "20240315143005+0300")
                                     .text(QStringLiteral("peak_amount_unit"), "%")
                                     .peaks(twoNames, amounts)
                                     .bytes()
                              << names << amounts << QStringLiteral("Проба 7")
                              << QStringLiteral("Иванов И. И.")
                              << QStringLiteral("2024-03-15T14:30:05") << QString() << 0 << 0;
    // The row's name says the amounts are stored as floats. The expected values are still the
    // exact decimals 94.2 and 3.1, not the float's nearest double.
    QTest::newRow("floats are the decimals they were written from")
        << AndiWriter::chromatogram().peaks(twoNames, {94.2, 3.1}).bytes() << names
        << std::vector<double>{94.2, 3.1} << QString() << QString() << QString() << QString() << 0
        << 0;
    // The same file in the 64-bit offset variant of the classic format must read the same way.
    QTest::newRow("64-bit offset")
        << AndiWriter::chromatogram().peaks(twoNames, amounts).bytes(NC_64BIT_OFFSET) << names
        << amounts << QString() << QString() << QString() << QString() << 0 << 0;
    // The attribute spelt with a trailing "s" is also taken as the unit.
    QTest::newRow("unit spelt _units, not %")
        << AndiWriter::chromatogram()
               .text(QStringLiteral("peak_amount_units"), "mg/m3")
               .peaks(twoNames, amounts)
               .bytes()
        << names << amounts << QString() << QString() << QString() << QStringLiteral("mg/m3") << 0
        << 0;
    // The unit can also come as a string variable on a one-element dimension, here 8 characters
    // wide.
    QTest::newRow("unit as a variable")
        << AndiWriter::chromatogram()
               .strings(QStringLiteral("peak_amount_unit"), QStringLiteral("one"), {"ppm"}, 8)
               .peaks(twoNames, amounts)
               .bytes()
        << names << amounts << QString() << QString() << QString() << QStringLiteral("ppm") << 0
        << 0;
    // Amounts given as text are parsed after their spaces are trimmed, and a decimal comma is read
    // as a point: " 3,25 " gives 3.25.
    QTest::newRow("amounts as text, decimal comma")
        << AndiWriter::chromatogram()
               .strings(QStringLiteral("peak_name"), QStringLiteral("peak_number"), twoNames)
               .strings(QStringLiteral("peak_amount"), QStringLiteral("peak_number"),
                        {"95.5", " 3,25 "}, 16)
               .bytes()
        << names << amounts << QString() << QString() << QString() << QString() << 0 << 0;
    // A 14-digit time stamp without a zone is read as written.
    QTest::newRow("amounts in doubles, time stamp without zone")
        << AndiWriter::chromatogram()
               .text(QStringLiteral("injection_date_time_stamp"), "20231231235959")
               .strings(QStringLiteral("peak_name"), QStringLiteral("peak_number"), twoNames)
               .numbers(QStringLiteral("peak_amount"), QStringLiteral("peak_number"), amounts,
                        NC_DOUBLE)
               .bytes()
        << names << amounts << QString() << QString() << QStringLiteral("2023-12-31T23:59:59")
        << QString() << 0 << 0;
    // Blank text counts as absent. Only spaces, or nothing at all, gives an empty operator, time
    // and unit, and the sample falls back to sample_id.
    QTest::newRow("blank strings, the sample id stands in")
        << AndiWriter::chromatogram()
               .text(QStringLiteral("sample_name"), "    ")
               .text(QStringLiteral("sample_id"), "S-12")
               .text(QStringLiteral("operator_name"), "")
               .text(QStringLiteral("injection_date_time_stamp"), "  ")
               .text(QStringLiteral("peak_amount_unit"), " ")
               .peaks(twoNames, amounts)
               .bytes()
        << names << amounts << QStringLiteral("S-12") << QString() << QString() << QString() << 0
        << 0;
    // When both are present, the sample reads as the name followed by the id in parentheses.
    QTest::newRow("sample name and id") << AndiWriter::chromatogram()
                                               .text(QStringLiteral("sample_name"), utf8("Газ"))
                                               .text(QStringLiteral("sample_id"), "17")
                                               .peaks(twoNames, amounts)
                                               .bytes()
                                        << names << amounts << QStringLiteral("Газ (17)")
                                        << QString() << QString() << QString() << 0 << 0;
    // Both markers drop the peak from the table. Only the first of the three peaks is kept, and
    // withoutAmount counts the other two.
    QTest::newRow("-9999 and the fill value are no amount")
        << AndiWriter::chromatogram()
               .peaks({utf8("Метан"), utf8("Этан"), utf8("Пропан")}, {95.5, -9999, 9.969e36})
               .bytes()
        << QStringList{QStringLiteral("Метан")} << std::vector<double>{95.5} << QString()
        << QString() << QString() << QString() << 0 << 2;
    // The empty name and the all-space name are skipped, which leaves the two named peaks with
    // their amounts; unnamed counts 2.
    QTest::newRow("unnamed peaks skipped and counted")
        << AndiWriter::chromatogram()
               .peaks({utf8("Метан"), "", "   ", utf8("Этан")}, {95.5, 1, 2, 3.25})
               .bytes()
        << names << amounts << QString() << QString() << QString() << QString() << 2 << 0;
    // Names in Windows-1251 decode to the same QStrings as UTF-8 ones. A time stamp not in the
    // digit form leaves the date at zero instead of refusing the file.
    QTest::newRow("Windows-1251 names, malformed time stamp")
        << AndiWriter::chromatogram()
               .text(QStringLiteral("injection_date_time_stamp"), "2024-03-15 14:30")
               .text(QStringLiteral("operator_name"), cp1251(QStringLiteral("Петров")))
               .peaks({cp1251(QStringLiteral("Метан")), cp1251(QStringLiteral("Этан"))}, amounts)
               .bytes()
        << names << amounts << QString() << QStringLiteral("Петров") << QString() << QString() << 0
        << 0;
    // AndiWriter() without chromatogram() writes no template revision. A file that still has a
    // peak table is accepted.
    QTest::newRow("no template revision, a peak table")
        << AndiWriter().peaks(twoNames, amounts).bytes() << names << amounts << QString()
        << QString() << QString() << QString() << 0 << 0;
    // A file with only a signal and no peak table is accepted, with no components at all.
    QTest::newRow("no peak table") << AndiWriter::chromatogram()
                                          .numbers(QStringLiteral("ordinate_values"),
                                                   QStringLiteral("point_number"), {1, 2, 3})
                                          .bytes()
                                   << QStringList() << std::vector<double>() << QString()
                                   << QString() << QString() << QString() << 0 << 0;
}

// Loads without the signal, then checks three things: no problem was recorded, the source is
// marked as ANDI, and the module's method and identified components mirror the peak table.
void TestAndiReader::goodFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    QFETCH(std::vector<double>, amounts);
    QFETCH(QString, sample);
    QFETCH(QString, operatorName);
    QFETCH(QString, time);
    QFETCH(QString, unit);
    QFETCH(int, unnamed);
    QFETCH(int, withoutAmount);
    QVERIFY(!file.isEmpty());

    QVERIFY(m_chrom->LoadChromFile(write(file), false, true, true));
    // The message shows the first problem's full text, and only when there is one, so a failure
    // says why the file was not read cleanly.
    QVERIFY2(m_chrom->LoadProblems().isEmpty(),
             qPrintable(m_chrom->LoadProblems().isEmpty()
                            ? QString()
                            : m_chrom->LoadProblems().front().fullText()));
    QVERIFY(!m_chrom->LastChromReadFailed());
    QCOMPARE(m_chrom->LoadChromFileName, QStringLiteral("a.cdf"));
    QCOMPARE(m_chrom->Source.format, ChromFormat::Andi);
    // Source records a single concentration, and the loop below finds it in dConc1 with dConc2
    // left at zero.
    QCOMPARE(m_chrom->Source.concentrations, 1);

    // The peaks are the method and the identified components, index for index.
    QCOMPARE(m_chrom->MethodCompCount(), names.size());
    QCOMPARE(m_chrom->IdentCount(), names.size());
    QCOMPARE(m_chrom->GroupCount(), 0);
    QCOMPARE(m_chrom->MethodGroupCount(), 0);
    for (int i = 0; i < names.size(); ++i) {
        // Each identified component points back into the method through iComp_Index. The name
        // found there must match the peak name at the same position.
        QCOMPARE(m_chrom->MethodCompName(m_chrom->ChromIdent[i].iComp_Index), names[i]);
        QCOMPARE(double(m_chrom->ChromIdent[i].dConc1), amounts[std::size_t(i)]);
        QCOMPARE(double(m_chrom->ChromIdent[i].dConc2), 0.0);
    }
    QCOMPARE(RecordText(m_chrom->Chrom.szProba), sample);
    QCOMPARE(RecordText(m_chrom->Chrom.szNameMan), operatorName);
    QDate date;
    QTime clock;
    // An empty expected time means the module's date stays 0.0. Otherwise the stored value must
    // convert back to a date and a time whose ISO forms, joined by T, match the row.
    if (time.isEmpty()) {
        QCOMPARE(double(m_chrom->Chrom.dtDateTime), 0.0);
    } else {
        QVERIFY(RecordDateAndTime(m_chrom->Chrom.dtDateTime, date, clock));
        QCOMPARE(date.toString(Qt::ISODate) + QLatin1Char('T') + clock.toString(Qt::ISODate), time);
    }
    QCOMPARE(m_chrom->Source.amountUnit, unit);
    QCOMPARE(m_chrom->Source.unnamedPeaks, unnamed);
    QCOMPARE(m_chrom->Source.peaksWithoutAmount, withoutAmount);
    // The load was asked not to keep the signal, so Source.signal must be empty whatever the file
    // holds.
    QVERIFY(m_chrom->Source.signal.empty());
}

// Each row is a file the module must refuse, the refusal code it must report, and a piece of text
// the problem's full text must contain.
void TestAndiReader::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message"); // a part of the message or its detail

    // A sound two-peak file; the cut and patched rows are derived from it.
    const QByteArray good = AndiWriter::chromatogram().peaks(twoNames, {95.5, 3.25}).bytes();
    // A mass-spectrometry template is a netCDF file of another kind. It is refused as no
    // chromatogram, with a message naming mass spectrometry.
    QTest::newRow("mass spectrometry")
        << AndiWriter()
               .text(QStringLiteral("ms_template_revision"), "1.0.1")
               .numbers(QStringLiteral("mass_values"), QStringLiteral("point_number"), {16, 30})
               .bytes()
        << QStringLiteral("not_a_chromatogram") << QStringLiteral("масс-спектрометрии");
    QTest::newRow("netCDF of something else")
        << AndiWriter()
               .numbers(QStringLiteral("temperature"), QStringLiteral("time"), {20.5, 21})
               .bytes()
        << QStringLiteral("not_a_chromatogram")
        << QStringLiteral("не является хроматограммой ANDI/AIA");
    // netCDF-4 files are HDF5 underneath. They are refused as no chromatogram, with HDF5 named in
    // the message.
    QTest::newRow("netCDF-4 (HDF5)")
        << AndiWriter::chromatogram().peaks(twoNames, {95.5, 3.25}).bytes(NC_NETCDF4)
        << QStringLiteral("not_a_chromatogram") << QStringLiteral("HDF5");
    QTest::newRow("not netCDF at all")
        << QByteArray("Name;Conc\nМетан;1\n") << QStringLiteral("not_a_chromatogram")
        << QStringLiteral("не является файлом netCDF");
    // Only the four-byte signature is present, so the file is damaged. The empty expected piece
    // matches any message.
    QTest::newRow("netCDF signature only")
        << QByteArray("CDF\x01", 4) << QStringLiteral("damaged") << QStringLiteral("");
    // Half the file ends inside the netCDF header. Two bytes short ends inside the last variable's
    // data, and the message names a variable starting with peak_.
    QTest::newRow("cut in the header") << good.left(good.size() / 2) << QStringLiteral("damaged")
                                       << QStringLiteral("заголовок netCDF не читается");
    QTest::newRow("cut in the data") << good.left(good.size() - 2) << QStringLiteral("damaged")
                                     << QStringLiteral("переменная peak_");
    // The peak dimension is patched to a length near the 32-bit limit, and then to 100000, more
    // than the bytes can hold. Both are refused as an unreadable header.
    QTest::newRow("absurd peak count")
        << withDimensionLength(good, "peak_number", 0x7FFFFFF0u) << QStringLiteral("damaged")
        << QStringLiteral("заголовок netCDF не читается");
    QTest::newRow("more peaks than the file holds")
        << withDimensionLength(good, "peak_number", 100000) << QStringLiteral("damaged")
        << QStringLiteral("заголовок netCDF не читается");
    // peak_amount lives on a dimension of length 1 while two peaks are named, so the amounts
    // cannot be matched to the peaks.
    QTest::newRow("amounts fewer than peaks")
        << AndiWriter::chromatogram()
               .strings(QStringLiteral("peak_name"), QStringLiteral("peak_number"), twoNames)
               .numbers(QStringLiteral("peak_amount"), QStringLiteral("amount_number"), {1})
               .bytes()
        << QStringLiteral("damaged") << QStringLiteral("peak_amount содержит 1 значений на 2");
    // A text amount that does not parse refuses the file. The message names the second peak and
    // its text.
    QTest::newRow("amount text that is not a number")
        << AndiWriter::chromatogram()
               .strings(QStringLiteral("peak_name"), QStringLiteral("peak_number"), twoNames)
               .strings(QStringLiteral("peak_amount"), QStringLiteral("peak_number"),
                        {"95.5", "n/a"}, 8)
               .bytes()
        << QStringLiteral("damaged") << QStringLiteral("peak_amount пика 2: «n/a» — не число");
    // 3e10 is refused as an amount, and the message names the peak by number and name. By
    // contrast, -9999 and the fill value only drop the peak in goodFiles.
    QTest::newRow("absurd amount")
        << AndiWriter::chromatogram().peaks(twoNames, {95.5, 3e10}).bytes()
        << QStringLiteral("damaged") << QStringLiteral("peak_amount пика 2 («Этан»)");
    // Numeric peak names refuse the file, because peak_name must be a list of strings.
    QTest::newRow("peak names that are numbers")
        << AndiWriter::chromatogram()
               .numbers(QStringLiteral("peak_name"), QStringLiteral("peak_number"), {1, 2})
               .bytes()
        << QStringLiteral("damaged") << QStringLiteral("peak_name не является списком строк");
}

// The load is asked to keep the signal here. Whichever code it reports, the one problem recorded
// is of kind Damaged, and the fresh module from init still holds no method component.
void TestAndiReader::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QVERIFY(!file.isEmpty());

    m_chrom->LoadChromFile(write(file), true, true, true);
    QVERIFY(m_chrom->LastChromReadFailed());
    QCOMPARE(m_chrom->LastRefusalCode(), code);
    QCOMPARE(m_chrom->LoadProblems().size(), 1);
    const VelmarError &problem = m_chrom->LoadProblems().front();
    QCOMPARE(problem.kind(), VelmarError::Kind::Damaged);
    QVERIFY2(problem.fullText().contains(message), qPrintable(problem.fullText()));
    QCOMPARE(m_chrom->MethodCompCount(), 0); // nothing of it was taken
}

// A refused file must leave the chromatogram loaded before it untouched: its file name, operator,
// two identified components and ANDI source all stay.
void TestAndiReader::refusalKeepsTheChromatogramHeld()
{
    QVERIFY(m_chrom->LoadChromFile(write(AndiWriter::chromatogram()
                                             .text(QStringLiteral("operator_name"), "first")
                                             .peaks(twoNames, {95.5, 3.25})
                                             .bytes(),
                                         QStringLiteral("first.cdf")),
                                   false, true, true));
    // Ten bytes: the signature followed by text that is no netCDF header.
    m_chrom->LoadChromFile(write(QByteArray("CDF\x01 broken", 10), QStringLiteral("second.cdf")),
                           false, true, true);
    QVERIFY(m_chrom->LastChromReadFailed());
    QCOMPARE(m_chrom->LoadChromFileName, QStringLiteral("first.cdf"));
    QCOMPARE(RecordText(m_chrom->Chrom.szNameMan), QStringLiteral("first"));
    QCOMPARE(m_chrom->IdentCount(), 2);
    QCOMPARE(m_chrom->Source.format, ChromFormat::Andi);
}

// Each row is a file with a four-point signal, plus what Source must report for the sampling
// interval, the delay and the retention unit.
void TestAndiReader::signal_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<double>("interval"); // NaN when not given
    QTest::addColumn<double>("delay");
    QTest::addColumn<QString>("unit");

    // NaN marks a value the file does not give.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // A chromatogram with only ordinate_values; each row adds the timing facts in a different
    // form.
    const auto base = [] {
        return AndiWriter::chromatogram().numbers(QStringLiteral("ordinate_values"),
                                                  QStringLiteral("point_number"),
                                                  {1.5, 2.25, -0.5, 1e6});
    };
    QTest::newRow("variables") << base()
                                      .scalar(QStringLiteral("actual_sampling_interval"), 0.25)
                                      .scalar(QStringLiteral("actual_delay_time"), 3)
                                      .text(QStringLiteral("retention_unit"), "Seconds")
                                      .bytes()
                               << 0.25 << 3.0 << QStringLiteral("Seconds");
    // Text values are trimmed and a decimal comma is read as a point: "0,5" is 0.5 and " 1.5 " is
    // 1.5. The unit spelt with a trailing "s" is taken too.
    QTest::newRow("numbers as text, _units")
        << base()
               .text(QStringLiteral("actual_sampling_interval"), "0,5")
               .text(QStringLiteral("actual_delay_time"), " 1.5 ")
               .text(QStringLiteral("retention_units"), "minutes")
               .bytes()
        << 0.5 << 1.5 << QStringLiteral("minutes");
    // -9999 as a number and an empty text both mean no value. With no unit given, the unit is
    // empty.
    QTest::newRow("-9999 and blanks")
        << base()
               .scalar(QStringLiteral("actual_sampling_interval"), -9999)
               .text(QStringLiteral("actual_delay_time"), "")
               .bytes()
        << none << none << QString();
}

// Loads with the signal kept and checks that the samples come back as doubles in file order.
void TestAndiReader::signal()
{
    QFETCH(QByteArray, file);
    QFETCH(double, interval);
    QFETCH(double, delay);
    QFETCH(QString, unit);

    QVERIFY(m_chrom->LoadChromFile(write(file), true, true, true));
    const ChromSource &source = m_chrom->Source;
    QCOMPARE(source.signal, (std::vector<double>{1.5, 2.25, -0.5, 1e6}));
    // First checks that both sides are NaN or both are not. The values themselves are compared
    // only when the row gives one.
    QCOMPARE(std::isnan(source.samplingInterval), std::isnan(interval));
    if (!std::isnan(interval))
        QCOMPARE(source.samplingInterval, interval);
    QCOMPARE(std::isnan(source.delayTime), std::isnan(delay));
    if (!std::isnan(delay))
        QCOMPARE(source.delayTime, delay);
    QCOMPARE(source.retentionUnit, unit);
}

// The same file is loaded twice. With the signal asked for, its three points are kept; loaded
// again without it, Source.signal is emptied instead of keeping the first load's samples.
void TestAndiReader::signalOnlyWhenAsked()
{
    const QString path = write(
        AndiWriter::chromatogram()
            .numbers(QStringLiteral("ordinate_values"), QStringLiteral("point_number"), {1, 2, 3})
            .bytes());
    QVERIFY(m_chrom->LoadChromFile(path, true, true, true));
    QCOMPARE(m_chrom->Source.signal.size(), std::size_t(3));
    QVERIFY(m_chrom->LoadChromFile(path, false, true, true));
    QVERIFY(m_chrom->Source.signal.empty());
}

void TestAndiReader::recognisedByContentWhateverTheName()
{
    // A netCDF file named *.chr is still read as ANDI; a *.chr after it is
    // the data system's own again.
    QVERIFY(m_chrom->LoadChromFile(
        write(AndiWriter::chromatogram().peaks(twoNames, {95.5, 3.25}).bytes(),
              QStringLiteral("exported.chr")),
        false, true, true));
    // Both the recorded format and the peak table are checked, so the file was not merely accepted
    // but parsed as ANDI.
    QCOMPARE(m_chrom->Source.format, ChromFormat::Andi);
    QCOMPARE(m_chrom->IdentCount(), 2);
}

// Builds a main that runs these slots with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestAndiReader)
#include "test_andireader.moc"
