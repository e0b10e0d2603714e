// Reading chromatograms: the sections, stored sizes that differ from the
// defined ones, the load flags, old versions, damaged and hostile files.

#include "samples.h"
#include "scripteddialogs.h"

#include "tchrommodule.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <sys/stat.h>

using namespace ChromWriter;

// Each test builds a chromatogram or method image with ChromWriter and reads it through
// TChromModule, from a buffer or a temporary file. It then checks what the module holds and which
// dialog boxes a front end would show for the problems recorded.
class TestChromReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsEverySection();
    void storedSizes_data();
    void storedSizes();
    void signalLoadFalse();
    void fewerChannelsThanBefore();
    void methodLoadFalse();
    void methodAfterChromAndBack();
    void version_data();
    void version();
    void negativePeakCount();
    void noStatistics();
    void longCalculationText();
    void endsInsidePeaks();
    void cutFile_data();
    void cutFile();
    void missingFile();
    void unopenableFile();
    void hugeSignalClaim_data();
    void hugeSignalClaim();
    void oldFileStoppedEarly();
    void countsAboveCapacity();
    void hostileHeaders_data();
    void hostileHeaders();
    void foreignHeaders_data();
    void foreignHeaders();
    void unusableConcentrations_data();
    void unusableConcentrations();
    void everyTruncation();
    void channelsAboveCapacity();
    void sizeTakenOncePerLoad();

private:
    // Loads through the module, then shows what it met as the window does.
    bool loadFile(const QString &path, bool signal, bool method, bool old);
    // Works like loadFile, but for a stream already opened for reading.
    bool loadStream(QIODevice &stream, bool signal, bool method, bool old);
    // Reads a method from the stream's current position and then shows its problems.
    // sizeTakenOncePerLoad uses it after seeking to the method inside a chromatogram.
    void loadMethodStream(QIODevice &stream);
    void loadMethodFile(const QString &path);
    void showProblems();
    void load(const QByteArray &bytes, bool signal = true, bool method = true, bool old = true);
    QString writeTemp(const QByteArray &bytes, const QString &name = QStringLiteral("a.chr"));

    // Records each box shown and checks the boxes against what a test expects or allows. It is a
    // plain member that outlives each test, so init clears it.
    ScriptedDialogs dialogs;
    std::unique_ptr<TChromModule> module;
    std::unique_ptr<QTemporaryDir> dir;
};

bool TestChromReader::loadFile(const QString &path, bool signal, bool method, bool old)
{
    // The module records problems instead of showing them; showProblems then turns each one into a
    // box, as unopenableFile checks.
    const bool loaded = module->LoadChromFile(path, signal, method, old);
    showProblems();
    return loaded;
}

bool TestChromReader::loadStream(QIODevice &stream, bool signal, bool method, bool old)
{
    const bool loaded = module->LoadChromFromStream(stream, signal, method, old);
    showProblems();
    return loaded;
}

void TestChromReader::loadMethodStream(QIODevice &stream)
{
    module->LoadMethodFromStream(stream);
    showProblems();
}

void TestChromReader::loadMethodFile(const QString &path)
{
    module->LoadMethodFile(path);
    showProblems();
}

void TestChromReader::showProblems()
{
    // Every problem recorded by the last load goes to the scripted dialogs, so tests can compare
    // box texts and details.
    for (const VelmarError &problem : module->LoadProblems())
        dialogs.show(problem);
}

namespace {
// Box titles the loader's problems are shown with: a refused read, a failed method, and a file
// that is no chromatogram.
const QString readError = QStringLiteral("Ошибка приема хроматограммы");
const QString methodError = QStringLiteral("Ошибка загрузки метода");
const QString notChromError = QStringLiteral("Файл не является хроматограммой");

// The warning an old-format file gives: the file name, a CR LF line break, then the fixed text
// that version compares against.
QString oldVersionWarning(const QString &fileName)
{
    return fileName
           + QStringLiteral("\r\nВерсия формата хроматограммы не совпадает(устарел), "
                            "необходима переобработка в Pelorin");
}

// A damaged file may end in any of the loader's boxes, each at most once
// (a damaged version byte reads as an old format).
void allowLoadBoxes(ScriptedDialogs &dialogs)
{
    // allow lets a box appear without requiring it, unlike expect. The warning is allowed with any
    // text.
    dialogs.allow(ScriptedDialogs::Kind::Error, readError);
    dialogs.allow(ScriptedDialogs::Kind::Error, notChromError);
    dialogs.allow(ScriptedDialogs::Kind::Error, methodError);
    dialogs.allow(ScriptedDialogs::Kind::Warning);
}

// Names of the components the module's method holds, in index order up to iMax_Comp.
QStringList compNames(const TChromModule &m)
{
    QStringList names;
    for (int i = 0; i < m.method.iMax_Comp; ++i)
        names << m.MethodCompName(i);
    return names;
}
} // namespace

// Qt Test calls init before each test function and data row. The module and the directory are made
// anew here, and the scripted dialogs are only cleared.
void TestChromReader::init()
{
    dialogs.clear();
    module = std::make_unique<TChromModule>();
    dir = std::make_unique<QTemporaryDir>();
}

// Reads the bytes from a read-only buffer with the given flags. The tests that pass cut files
// through here rely on the loader still returning true for a refused read; LastChromReadFailed is
// what reports the refusal. A failing QVERIFY returns only from this helper, but the test is still
// marked failed.
void TestChromReader::load(const QByteArray &bytes, bool signal, bool method, bool old)
{
    ByteStream stream(bytes);
    QVERIFY(loadStream(stream.buffer, signal, method, old));
}

// Writes the bytes under the given name, a.chr by default, in the test's directory and returns the
// full path.
QString TestChromReader::writeTemp(const QByteArray &bytes, const QString &name)
{
    const QString path = dir->filePath(name);
    writeFile(path, bytes);
    return path;
}

// A sample chromatogram with every section filled, read from a file whose name has Cyrillic
// letters and a space. No box may appear.
void TestChromReader::readsEverySection()
{
    const QString path = writeTemp(sampleChrom().write(), QStringLiteral("проба 1.chr"));
    QVERIFY(loadFile(path, true, true, true));
    QVERIFY(dialogs.shown.isEmpty());
    const TChromModule &m = *module;
    QCOMPARE(m.LoadChromFileName, QStringLiteral("проба 1.chr"));
    // The directory is kept apart from the name and ends in a slash.
    QCOMPARE(m.LoadChromFilePath, dir->path() + QLatin1Char('/'));
    QVERIFY(!m.OldChrom);
    QCOMPARE(RecordText(m.Chrom.szNameMan), QStringLiteral("Иванов И.И."));
    QCOMPARE(RecordText(m.Chrom.szProbaPlace), QStringLiteral("Резервуар 3"));
    // The time of day is the fraction of dtDateTime: 0.4375 of 24 hours is 10.5 hours, so 10:30.
    QCOMPARE(RecordDateTime(m.Chrom.dtDateTime).time(), QTime(10, 30));
    QCOMPARE(fieldValue(m.Chrom.dWork456[1]), 9.5);
    QCOMPARE(m.ChannelCount(), 2);
    QCOMPARE(m.Signal[0].size(), size_t(50));
    // Channel c, sample i holds c * 1000 + i, so channel 1 sample 49 is 1049 and channel 0 sample
    // 7 is 7.
    QCOMPARE(m.Signal[1][49], 1049);
    QCOMPARE(m.Signal[0][7], 7);
    QCOMPARE(compNames(m), (QStringList{QStringLiteral("Метан"), QStringLiteral("Этан"),
                                        QStringLiteral("Пропан")}));
    QCOMPARE(fieldValue(m.method.iMax_Group), 2);
    QCOMPARE(m.CalcInfo, QByteArray("calc\0text", 9));
    // The three peaks of channel 0 and the one of channel 1 sit in one array, ordered by channel.
    // Index 2 is channel 0's third peak (102) and index 3 is channel 1's only peak (200).
    QCOMPARE(m.PeakCount(), 4);
    QCOMPARE(fieldValue(m.ChromPeak[2].lNbpp), 102);
    QCOMPARE(fieldValue(m.ChromPeak[3].lNbpp), 200);
    // iChrom_Ident holds the last index, not the count: two identified components store 1, and the
    // one group stores 0.
    QCOMPARE(fieldValue(m.Chrom.iChrom_Ident), 1);
    QCOMPARE(fieldValue(m.ChromIdent[1].dConc3), 3.7);
    // The second identified component points at method component 2.
    QCOMPARE(m.MethodCompName(m.ChromIdent[1].iComp_Index), QStringLiteral("Пропан"));
    QCOMPARE(fieldValue(m.Chrom.iChrom_Group), 0);
    QCOMPARE(fieldValue(m.ChromGroup[0].dConc4), 2.0);
    // Statistics record s is filled with the byte 0x30 + s, so record 1 holds 0x31 up to its last
    // byte, index 127 of 128.
    QCOMPARE(fieldValue(m.ChromCompStat[1].bData[127]), rec::Byte(0x31));
    QCOMPARE(m.ChromJournal.size(), size_t(6)); // the count and five spare entries
    QCOMPARE(RecordText(m.ChromJournal[0].szName), QStringLiteral("Обработка"));
    QCOMPARE(fieldValue(m.ChromJournal[0].bType), rec::Byte(3));
}

// For each section, the stored record size is made 9 bytes longer and 7 bytes shorter than its
// defined size: header 12151, peak 191, ident and group 57, statistics 128, journal 66. Peak sizes
// of 200 and 150 are added.
void TestChromReader::storedSizes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("stored");
    const char *fields[] = {"header", "peak", "ident", "group", "static", "journal"};
    const int defined[] = {12151, 191, 57, 57, 128, 66};
    for (int i = 0; i < 6; ++i) {
        QTest::addRow("%s longer", fields[i]) << QString::fromLatin1(fields[i]) << defined[i] + 9;
        QTest::addRow("%s shorter", fields[i]) << QString::fromLatin1(fields[i]) << defined[i] - 7;
    }
    QTest::newRow("peak 200") << QStringLiteral("peak") << 200;
    QTest::newRow("peak 150") << QStringLiteral("peak") << 150;
}

// One size field of the header is patched before the image is written. The reader must step by
// that stored size to find every later section, and must read a shorter record only as far as it
// goes.
void TestChromReader::storedSizes()
{
    QFETCH(QString, field);
    QFETCH(int, stored);
    ChromImage image = sampleChrom();
    INFORM_CHROM &h = image.header;
    // Picks the offset of the header field that holds the size of the row's section.
    const size_t offset = field == QLatin1String("header")  ? offsetof(INFORM_CHROM, iLong_DatChrom)
                          : field == QLatin1String("peak")  ? offsetof(INFORM_CHROM, iLong_Peak)
                          : field == QLatin1String("ident") ? offsetof(INFORM_CHROM, iLong_Ident)
                          : field == QLatin1String("group") ? offsetof(INFORM_CHROM, iLong_Group)
                          : field == QLatin1String("static")
                              ? offsetof(INFORM_CHROM, iLong_Static)
                              : offsetof(INFORM_CHROM, iLong_Journal);
    setField(h, offset, rec::Integer(stored));
    load(image.write());
    QVERIFY(dialogs.shown.isEmpty());
    const TChromModule &m = *module;
    // Decides whether this row shortens its record below the defined size, in which case its far
    // field must read zero. Sizes below 100 belong to the 57- and 66-byte records: "journal
    // shorter" is 59, under 66, so cut; "ident longer" is 66, not under 57, so whole. Larger sizes
    // compare against 12151, 191 or 128: "peak 150" and "static shorter" at 121 are both cut.
    const bool cut = stored < 100 ? stored < (field == QLatin1String("journal") ? 66 : 57)
                                  : stored < (field == QLatin1String("header") ? 12151
                                              : field == QLatin1String("peak") ? 191
                                                                               : 128);
    // True unless kind is this row's section and that section was cut.
    const auto whole = [&](const char *kind) { return !(cut && field == QLatin1String(kind)); };

    // Every section is still found where it starts.
    QCOMPARE(m.Signal[1][49], 1049);
    QCOMPARE(m.MethodCompName(2), QStringLiteral("Пропан"));
    QCOMPARE(m.CalcInfo, QByteArray("calc\0text", 9));
    QCOMPARE(fieldValue(m.ChromPeak[3].lNbpp), 200);
    QCOMPARE(fieldValue(m.ChromIdent[1].dConc1), 3.5);
    QCOMPARE(fieldValue(m.ChromGroup[0].dConc1), 1.25);
    QCOMPARE(fieldValue(m.ChromCompStat[1].bData[0]), rec::Byte(0x31));
    QCOMPARE(fieldValue(m.ChromJournal[0].lTime), 11);
    // The far end of each record is zero only where its stored size cut it.
    QCOMPARE(fieldValue(m.Chrom.dWork456[1]), whole("header") ? 9.5 : 0.0);
    QCOMPARE(fieldValue(m.ChromPeak[3].wGroup5), rec::Word(whole("peak") ? 55 : 0));
    QCOMPARE(fieldValue(m.ChromIdent[1].dConc4), whole("ident") ? 3.8 : 0.0);
    QCOMPARE(fieldValue(m.ChromGroup[0].dConc4), whole("group") ? 2.0 : 0.0);
    QCOMPARE(fieldValue(m.ChromCompStat[1].bData[127]), rec::Byte(whole("static") ? 0x31 : 0));
    QCOMPARE(fieldValue(m.ChromJournal[0].bType), rec::Byte(whole("journal") ? 3 : 0));
}

// A second file with 80 samples per channel, read without its signal after a file with 50.
void TestChromReader::signalLoadFalse()
{
    load(sampleChrom().write());
    ChromImage other = sampleChrom();
    other.signal[0].assign(80, -3);
    other.signal[1].assign(80, -4);
    other.syncCounts();
    load(other.write(), false, true, true);
    // The first file's signal does not pass for this one's: no channel holds
    // samples, while the header tells 80; the method is still found behind it.
    QCOMPARE(module->SignalSampleCount(0), 0);
    QCOMPARE(module->SignalSampleCount(1), 0);
    QVERIFY(module->Signal[0].empty());
    QCOMPARE(module->MethodCompName(2), QStringLiteral("Пропан"));
    // The header still reports the file's 80 samples, although no sample is held.
    QCOMPARE(fieldValue(module->Chrom.lChrom_Long), 80);
    QCOMPARE(fieldValue(module->ChromIdent[1].dConc2), 3.6);
}

// A one-channel file read after a two-channel one must not leave the second channel's 50 samples
// counted.
void TestChromReader::fewerChannelsThanBefore()
{
    load(sampleChrom().write());
    QCOMPARE(module->SignalSampleCount(1), 50);
    ChromImage one = sampleChrom();
    one.signal = {std::vector<rec::Integer>(20, 5)};
    one.syncCounts();
    load(one.write());
    QCOMPARE(module->ChannelCount(), 1);
    QCOMPARE(module->SignalSampleCount(0), 20);
    QCOMPARE(module->SignalSampleCount(1), 0); // not the first file's second channel
    // Channel indexes out of range, whether negative or at MaxChannels, report zero samples.
    QCOMPARE(module->SignalSampleCount(-1), 0);
    QCOMPARE(module->SignalSampleCount(TChromModule::MaxChannels), 0);
}

// A method is loaded first, then a chromatogram is read with method false. The module keeps the
// loaded method, and the calculation text and peaks behind the skipped method are still read.
void TestChromReader::methodLoadFalse()
{
    MethodImage method;
    method.addComp(QStringLiteral("Гелий"));
    ByteStream stream(method.write());
    loadMethodStream(stream.buffer);
    load(sampleChrom().write(), true, false, true);
    QCOMPARE(compNames(*module), QStringList{QStringLiteral("Гелий")});
    QCOMPARE(module->CalcInfo, QByteArray("calc\0text", 9));
    QCOMPARE(fieldValue(module->ChromPeak[0].lNbpp), 100);
}

// The module holds whichever method was loaded last. The chromatogram's embedded method replaces
// the file's, and loading the file again replaces it back.
void TestChromReader::methodAfterChromAndBack()
{
    MethodImage file;
    file.addComp(QStringLiteral("Гелий"));
    file.addGroup(QStringLiteral("Инертные"));
    const QString metPath = writeTemp(file.write(), QStringLiteral("m.met"));
    const QString chrPath = writeTemp(sampleChrom().write());

    loadMethodFile(metPath);
    QVERIFY(loadFile(chrPath, true, true, true));
    QCOMPARE(compNames(*module), (QStringList{QStringLiteral("Метан"), QStringLiteral("Этан"),
                                              QStringLiteral("Пропан")}));
    QCOMPARE(module->MethodGroupName(1), QStringLiteral("Сумма C5+"));

    loadMethodFile(metPath);
    QCOMPARE(compNames(*module), QStringList{QStringLiteral("Гелий")});
    QCOMPARE(fieldValue(module->method.iMax_Group), 1);
    QCOMPARE(module->MethodGroupName(0), QStringLiteral("Инертные"));
    // The file's method has one group, so index 1 gives an empty name instead of the
    // chromatogram's second group.
    QCOMPARE(module->MethodGroupName(1), QString());
    // The chromatogram itself is untouched by the method file.
    QCOMPARE(fieldValue(module->Chrom.iChrom_Ident), 1);
}

// Versions below 14 are old. The row's flag is passed as the load's old argument, which decides
// whether the warning is shown.
void TestChromReader::version_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("oldMessage");
    QTest::newRow("13 with message") << 13 << true;
    QTest::newRow("13 without message") << 13 << false;
    QTest::newRow("1, the oldest known") << 1 << true;
    QTest::newRow("14") << 14 << true;
}

void TestChromReader::version()
{
    QFETCH(int, version);
    QFETCH(bool, oldMessage);
    ChromImage image = sampleChrom();
    image.header.bChrom_Version = rec::Byte(version);
    const QString path = writeTemp(image.write(), QStringLiteral("old.chr"));
    // Version 14 counts as current here; even version 1 is read as old instead of being refused.
    const bool old = version < 14;
    if (old && oldMessage)
        dialogs.expect(ScriptedDialogs::Kind::Warning,
                       oldVersionWarning(QStringLiteral("old.chr")));
    // An old file makes the load return false, whether or not the warning is shown, yet it is read
    // whole below.
    QCOMPARE(loadFile(path, true, true, oldMessage), !old);
    QCOMPARE(module->OldChrom, old);
    const QStringList warnings = dialogs.texts(ScriptedDialogs::Kind::Warning);
    if (old && oldMessage)
        QCOMPARE(warnings, QStringList{QStringLiteral(
                               "old.chr\r\nВерсия формата хроматограммы не совпадает(устарел), "
                               "необходима переобработка в Pelorin")});
    else
        QVERIFY(warnings.isEmpty());
    // No box appears besides the warning.
    QCOMPARE(dialogs.shown.size(), warnings.size());
    // An old file is still read whole.
    QCOMPARE(fieldValue(module->ChromJournal[0].lTime), 11);
    QCOMPARE(module->MethodCompName(0), QStringLiteral("Метан"));

    // The next file starts clean.
    QVERIFY(loadFile(writeTemp(sampleChrom().write()), true, true, true));
    QVERIFY(!module->OldChrom);
}

void TestChromReader::negativePeakCount()
{
    ChromImage image = sampleChrom();
    image.header.iChrom_NP[0] = -1; // no peaks on channel 0 (below -1: no chromatogram)
    image.peaks[0].clear();
    load(image.write());
    // With channel 0 empty, channel 1's peak moves to index 0 of the flat array; the idents are
    // read as before.
    QCOMPARE(module->PeakCount(), 1);
    QCOMPARE(fieldValue(module->ChromPeak[0].lNbpp), 200);
    QCOMPARE(fieldValue(module->ChromIdent[0].dConc1), 90.5);
}

// Ten identified components and no statistics: syncCounts clears bOut_Static, and the reader must
// not expect statistics records before the journal.
void TestChromReader::noStatistics()
{
    ChromImage image = sampleChrom();
    image.idents.clear();
    for (int i = 0; i < 10; ++i)
        image.addIdent(i % 3, i, i, i, i);
    image.statics.clear();
    image.syncCounts();
    QCOMPARE(fieldValue(image.header.bOut_Static), rec::Boolean(0));
    load(image.write());
    // Ten components store the last index, 9.
    QCOMPARE(fieldValue(module->Chrom.iChrom_Ident), 9);
    QCOMPARE(fieldValue(module->ChromIdent[9].dConc2), 9.0);
    QCOMPARE(fieldValue(module->ChromJournal[0].lTime), 11); // right after the group records
}

// A 20000-byte calculation text is cut to its first 15000 bytes. Byte 14999 ('z') is the last one
// kept and byte 15000 ('y') is dropped. The remaining 5000 bytes are skipped, so the peaks behind
// them are still found.
void TestChromReader::longCalculationText()
{
    ChromImage image = sampleChrom();
    image.calc = QByteArray(20000, 'a');
    image.calc[14999] = 'z';
    image.calc[15000] = 'y';
    image.syncCounts();
    load(image.write());
    QCOMPARE(module->CalcInfo.size(), qsizetype(15000));
    QCOMPARE(module->CalcInfo.back(), 'z');
    QCOMPARE(fieldValue(module->ChromPeak[0].lNbpp), 100);
    QCOMPARE(fieldValue(module->ChromIdent[0].dConc1), 90.5);
}

void TestChromReader::endsInsidePeaks()
{
    // A file that ends inside its records is cut off: refused with where it
    // ends and where it should, and the chromatogram read before stays whole.
    const QString before = writeTemp(sampleChrom().write(), QStringLiteral("before.chr"));
    QVERIFY(loadFile(before, true, true, true));
    ChromImage image = sampleChrom();
    image.peaks[0][1].lNbpp = 555;
    image.peaks[0][1].wGroup5 = 0;
    image.idents[1].dConc1 = 7.25;
    const QByteArray whole = image.write();
    // The records end the file: 4 peaks × 191, 2 idents × 57, 1 group × 57, 2 statistics × 128 and
    // 1 journal entry × 66 make 1257 bytes. The peaks therefore start that far before the end.
    const qsizetype peaksStart = whole.size() - 4 * 191 - 2 * 57 - 57 - 2 * 128 - 66;
    const qsizetype cut = peaksStart + 191 + 100; // inside the second peak
    dialogs.expect(ScriptedDialogs::Kind::Error, readError);
    // A refused cut still returns true. The refusal shows in three ways: the box, the detail
    // giving where the file ends and where it should, and LastChromReadFailed.
    QVERIFY(loadFile(writeTemp(whole.left(cut)), true, true, true));
    QCOMPARE(dialogs.errorDetails(),
             QStringList{
                 QStringLiteral("файл обрывается на байте %1 из %2").arg(cut).arg(whole.size())});
    QVERIFY(module->LastChromReadFailed());
    QCOMPARE(module->LoadChromFileName, QStringLiteral("before.chr"));
    // The peak, ident and signal values are those of before.chr, not the changed 555 and 7.25.
    QCOMPARE(fieldValue(module->ChromPeak[1].lNbpp), 101);
    QCOMPARE(fieldValue(module->ChromPeak[1].wGroup5), rec::Word(55));
    QCOMPARE(fieldValue(module->ChromIdent[1].dConc1), 3.5);
    QCOMPARE(fieldValue(module->Chrom.iChrom_Ident), 1);
    QCOMPARE(module->SignalSampleCount(1), 50);

    // The whole file reads.
    dialogs.clear();
    QVERIFY(loadFile(writeTemp(whole), true, true, true));
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(fieldValue(module->ChromPeak[1].lNbpp), 555);
    QCOMPARE(fieldValue(module->ChromIdent[1].dConc1), 7.25);
}

void TestChromReader::cutFile_data()
{
    QTest::addColumn<int>("cut");    // bytes kept; negative: counted from the end
    QTest::addColumn<int>("length"); // where the file should end at least; 0: the whole file
    // Of a cut header only its own size is known.
    QTest::newRow("inside the header prefix") << 20 << 35;
    // Within the first 35 bytes, only that prefix's size is known as the needed end. Past it, the
    // needed end is the header's 12151 bytes. Once the header is whole, the message gives the
    // whole file's size.
    QTest::newRow("inside the header") << 100 << 12151;
    QTest::newRow("header only") << 12151 << 0;
    // 12151 + 200 ends halfway through the 2 × 50 × 4 = 400 bytes of signal. 12151 + 410 is 10
    // bytes into the method.
    QTest::newRow("inside the signal") << 12151 + 200 << 0;
    QTest::newRow("inside the method") << 12151 + 400 + 10 << 0;
    QTest::newRow("inside the records") << -100 << 0;
    QTest::newRow("one byte short") << -1 << 0;
}

// The second file differs from the first in each section a partial read could take: channel 1 is
// all -1, the method has one component, and there is one identified component and one statistics
// record.
void TestChromReader::cutFile()
{
    QFETCH(int, cut);
    QFETCH(int, length);
    load(sampleChrom().write());
    ChromImage image = sampleChrom();
    image.signal[1].assign(50, -1);
    MethodImage method = sampleMethod();
    method.comps.resize(1);
    method.syncCounts();
    image.setMethod(method);
    image.idents.resize(1);
    image.statics.resize(1);
    image.syncCounts();
    const QByteArray whole = image.write();
    // A negative cut counts from the end, so -100 keeps everything but the last 100 bytes.
    const qsizetype kept = cut < 0 ? whole.size() + cut : cut;
    const qsizetype end = length == 0 ? whole.size() : length;
    dialogs.expect(ScriptedDialogs::Kind::Error, readError);
    load(whole.left(kept));
    QCOMPARE(dialogs.errorDetails(),
             QStringList{QStringLiteral("файл обрывается на байте %1 из %2").arg(kept).arg(end)});
    QVERIFY(module->LastChromReadFailed());
    // Nothing of the file was taken: the module holds the file read before.
    QCOMPARE(fieldValue(module->Chrom.iChrom_Ident), 1);
    QCOMPARE(module->PeakCount(), 4);
    QCOMPARE(module->Signal[1][49], 1049);
    QCOMPARE(module->MethodCompCount(), 3);
}

// A missing path and a directory both return false without any box. They clear the file name but
// leave the chromatogram's records as they were.
void TestChromReader::missingFile()
{
    load(sampleChrom().write());
    // Set by hand so that the clearing can be seen.
    module->LoadChromFileName = QStringLiteral("before.chr");
    QVERIFY(!loadFile(dir->filePath(QStringLiteral("none.chr")), true, true, true));
    QVERIFY(!loadFile(dir->path(), true, true, true));
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(module->LoadChromFileName.isEmpty());
    QCOMPARE(fieldValue(module->ChromIdent[0].dConc1), 90.5);
}

void TestChromReader::unopenableFile()
{
    // A pipe exists but is no file that can be read from its start: refused
    // with the open-failure message, without waiting for a writer.
    const QString path = dir->filePath(QStringLiteral("pipe.chr"));
    // mkfifo is POSIX; mode 0600 lets only the owner read and write.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    dialogs.expect(ScriptedDialogs::Kind::Error);
    QVERIFY(!loadFile(path, true, true, true));
    // No other program is to blame: the message says what the path is.
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Error),
             QStringList{QStringLiteral("Невозможно открыть файл ") + path});
    QCOMPARE(dialogs.errorDetails(),
             QStringList{QStringLiteral("Это именованный канал (FIFO), а не файл.")});
    QVERIFY(module->LoadChromFileName.isEmpty());

    dialogs.clear();
    dialogs.expect(ScriptedDialogs::Kind::Error);
    // A device path gives its own detail text.
    QVERIFY(!loadFile(QStringLiteral("/dev/null"), true, true, true));
    QCOMPARE(dialogs.errorDetails(), QStringList{QStringLiteral("Это устройство, а не файл.")});

    // The module itself shows nothing: the problem waits for the front end.
    dialogs.clear();
    QVERIFY(!module->LoadChromFile(path, true, true, true));
    QVERIFY(dialogs.shown.isEmpty());
    // Exactly one problem, of kind File, waits in LoadProblems.
    QCOMPARE(module->LoadProblems().size(), 1);
    QCOMPARE(module->LoadProblems().first().kind(), VelmarError::Kind::File);
    // The next load starts without the earlier problems.
    QVERIFY(module->LoadChromFile(writeTemp(sampleChrom().write()), true, true, true));
    QVERIFY(module->LoadProblems().isEmpty());
}

// The header claims channels × samples far beyond what the file holds, and in one row just past
// it; the file itself holds the sample's sections.
void TestChromReader::hugeSignalClaim_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("samples");
    QTest::newRow("2e9 samples") << 1 << 2000000000;
    QTest::newRow("10 channels of INT_MAX") << 10 << INT_MAX;
    QTest::newRow("255 channels") << 255 << 1000000;
    QTest::newRow("past the end by a little") << 2 << 5000;
}

void TestChromReader::hugeSignalClaim()
{
    QFETCH(int, channels);
    QFETCH(int, samples);
    load(sampleChrom().write());
    // The file holds the sample file's sections; only the header claims more.
    QByteArray bytes = sampleChrom().write();
    // Patched into the written bytes, so only the header changes while the data stays two channels
    // of 50 samples.
    patchField(bytes, offsetof(INFORM_CHROM, bNum_BasWrk), rec::Byte(channels));
    patchField(bytes, offsetof(INFORM_CHROM, lChrom_Long), rec::Integer(samples));
    dialogs.expect(ScriptedDialogs::Kind::Error, readError);
    load(bytes);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{readError});
    // The reason: where the file ends, and where a file holding that signal
    // and the sections behind it would end.
    const qint64 length = bytes.size() - 2 * 4 * 50 + 4 * qint64(channels) * samples;
    QCOMPARE(
        dialogs.errorDetails(),
        QStringList{
            QStringLiteral("файл обрывается на байте %1 из %2").arg(bytes.size()).arg(length)});
    QVERIFY(module->LastChromReadFailed());
    // Refused before anything was taken: the first file stays whole.
    QCOMPARE(fieldValue(module->Chrom.lChrom_Long), 50);
    QCOMPARE(module->SignalSampleCount(1), 50);
    QCOMPARE(fieldValue(module->Chrom.iChrom_Ident), 1);
    QCOMPARE(fieldValue(module->Chrom.iChrom_Group), 0);
    QCOMPARE(module->PeakCount(), 4);

    // Without the signal the file is refused all the same: the sections
    // behind the signal are not where the header puts them.
    dialogs.clear();
    dialogs.expect(ScriptedDialogs::Kind::Error, readError);
    load(bytes, false);
    // A pendingExpectations of 0 means the expected error box was shown.
    QCOMPARE(dialogs.pendingExpectations(), 0);
    // A sound file reads on.
    dialogs.clear();
    load(sampleChrom().write(), false);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestChromReader::oldFileStoppedEarly()
{
    // A read that stops in the signal still tells that the file is old.
    QByteArray bytes = sampleChrom().write();
    // Version 13 is old, and the 2e9 samples make the read stop in the signal.
    patchField(bytes, offsetof(INFORM_CHROM, bChrom_Version), rec::Byte(13));
    patchField(bytes, offsetof(INFORM_CHROM, lChrom_Long), rec::Integer(2000000000));
    dialogs.expect(ScriptedDialogs::Kind::Error, readError);
    QVERIFY(!loadFile(writeTemp(bytes), true, true, true));
    // OldChrom is set even though the read was refused.
    QVERIFY(module->OldChrom);
    QVERIFY(module->LastChromReadFailed());
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{readError});
}

void TestChromReader::countsAboveCapacity()
{
    // More records than the module holds: the surplus is read past, so the
    // sections after it are still found, and the counts say what is held.
    ChromImage image = sampleChrom();
    image.peaks[0].resize(700);
    image.peaks[3].resize(400);
    image.peaks[3][399].lNbpp = 77;
    image.idents.clear();
    for (int i = 0; i < 1004; ++i)
        image.addIdent(i, i, 0, 0, 0);
    image.groups.clear();
    for (int i = 0; i < 603; ++i)
        image.addGroup(i, i, 0, 0, 0);
    image.statics.assign(1004, filledRecord<INFORM_STATIC>(0x44));
    // syncCounts writes the oversized counts into the header, so the reader meets more records
    // than it can hold.
    image.syncCounts();
    load(image.write());
    const TChromModule &m = *module;
    QVERIFY(dialogs.shown.isEmpty());
    // 700 peaks on channel 0 and 1 on channel 1 leave room for 299 of channel 3's 400 within the
    // 1000 held. Counts are stored as count minus one, giving 699, 0 and 298.
    QCOMPARE(m.PeakCount(), 1000);
    QCOMPARE(fieldValue(m.Chrom.iChrom_NP[0]), 699);
    QCOMPARE(fieldValue(m.Chrom.iChrom_NP[1]), 0);
    QCOMPARE(fieldValue(m.Chrom.iChrom_NP[3]), 298);
    // Of 1004 identified components, 1000 are kept (last index 999); of 603 groups, 600 are kept
    // (599); 1000 of the 1004 statistics records are kept.
    QCOMPARE(fieldValue(m.Chrom.iChrom_Ident), 999);
    QCOMPARE(fieldValue(m.ChromIdent[999].dConc1), 999.0);
    QCOMPARE(fieldValue(m.Chrom.iChrom_Group), 599);
    QCOMPARE(fieldValue(m.ChromGroup[599].dConc1), 599.0);
    QCOMPARE(fieldValue(m.ChromCompStat[999].bData[0]), rec::Byte(0x44));
    // The journal behind the skipped surplus is still found.
    QCOMPARE(fieldValue(m.ChromJournal[0].lTime), 11);
    QCOMPARE(RecordText(m.ChromJournal[0].szName), QStringLiteral("Обработка"));
}

// Out-of-range values for header fields. The load may refuse, but it must not hold more than its
// capacities or show more than one error box.
void TestChromReader::hostileHeaders_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::newRow("header size INT_MAX") << QStringLiteral("iLong_DatChrom") << INT_MAX;
    QTest::newRow("header size negative") << QStringLiteral("iLong_DatChrom") << -12151;
    QTest::newRow("header size 0") << QStringLiteral("iLong_DatChrom") << 0;
    QTest::newRow("method size INT_MAX") << QStringLiteral("lSize_Method") << INT_MAX;
    QTest::newRow("method size negative") << QStringLiteral("lSize_Method") << INT_MIN;
    QTest::newRow("samples negative") << QStringLiteral("lChrom_Long") << -50;
    QTest::newRow("calc INT_MAX") << QStringLiteral("iLong_Calc") << INT_MAX;
    QTest::newRow("2e9 peaks per channel") << QStringLiteral("iChrom_NP") << 2000000000;
    QTest::newRow("peak size 0") << QStringLiteral("iLong_Peak") << 0;
    QTest::newRow("peak size negative") << QStringLiteral("iLong_Peak") << -191;
    QTest::newRow("2e9 idents") << QStringLiteral("iChrom_Ident") << 2000000000;
    QTest::newRow("2e9 groups") << QStringLiteral("iChrom_Group") << 2000000000;
    QTest::newRow("2e9 journal entries") << QStringLiteral("iNum_Journal") << 2000000000;
    QTest::newRow("journal size 0") << QStringLiteral("iLong_Journal") << 0;
    QTest::newRow("journal size INT_MIN") << QStringLiteral("iLong_Journal") << INT_MIN;
}

void TestChromReader::hostileHeaders()
{
    QFETCH(QString, field);
    QFETCH(int, value);
    // Patched into the written file: the writer would pad a header stored as
    // INT_MAX bytes to that size.
    QByteArray bytes = sampleChrom().write();
    if (field == QLatin1String("iChrom_NP")) {
        // Patches every one of the ten channel peak counts, which lie four bytes apart.
        for (int c = 0; c < 10; ++c)
            patchField(bytes, offsetof(INFORM_CHROM, iChrom_NP) + 4 * c, rec::Integer(value));
    } else {
        const size_t offset =
            field == QLatin1String("iLong_DatChrom") ? offsetof(INFORM_CHROM, iLong_DatChrom)
            : field == QLatin1String("lSize_Method") ? offsetof(INFORM_CHROM, lSize_Method)
            : field == QLatin1String("lChrom_Long")  ? offsetof(INFORM_CHROM, lChrom_Long)
            : field == QLatin1String("iLong_Calc")   ? offsetof(INFORM_CHROM, iLong_Calc)
            : field == QLatin1String("iLong_Peak")   ? offsetof(INFORM_CHROM, iLong_Peak)
            : field == QLatin1String("iChrom_Ident") ? offsetof(INFORM_CHROM, iChrom_Ident)
            : field == QLatin1String("iChrom_Group") ? offsetof(INFORM_CHROM, iChrom_Group)
            : field == QLatin1String("iNum_Journal") ? offsetof(INFORM_CHROM, iNum_Journal)
                                                     : offsetof(INFORM_CHROM, iLong_Journal);
        patchField(bytes, offset, rec::Integer(value));
    }
    // Which box appears depends on the field, so each is allowed instead of expected.
    allowLoadBoxes(dialogs);
    load(bytes);
    const TChromModule &m = *module;
    // The capacities: 1000 peaks, ident and group last indexes under 1000 and 600, a journal under
    // 100000 entries, and calculation text up to 15000 bytes.
    QVERIFY(m.PeakCount() <= 1000);
    QVERIFY(m.Chrom.iChrom_Ident < 1000 && m.Chrom.iChrom_Group < 600);
    QVERIFY(m.ChromJournal.size() < 100000);
    QVERIFY(m.CalcInfo.size() <= 15000);
    QVERIFY(dialogs.texts(ScriptedDialogs::Kind::Error).size() <= 1);
}

void TestChromReader::foreignHeaders_data()
{
    // Fields patched into a sound file (offset, value, size in bytes); the
    // detail the refusal gives begins with reason.
    QTest::addColumn<int>("offset");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("reason");
    const int version = offsetof(INFORM_CHROM, bChrom_Version);
    const int header = offsetof(INFORM_CHROM, iLong_DatChrom);
    // An offset of -1 means no patch, so the file written is empty.
    QTest::newRow("empty") << -1 << qint64(0) << 0 << QStringLiteral("файл пуст");
    QTest::newRow("version 0") << version << qint64(0) << 1
                               << QStringLiteral("версия формата 0 программе не известна");
    QTest::newRow("version 15") << version << qint64(15) << 1
                                << QStringLiteral("версия формата 15 программе не известна");
    // A netCDF file begins with 'C', so one read as a chromatogram shows version 67.
    QTest::newRow("version 'C' of netCDF")
        << version << qint64('C') << 1 << QStringLiteral("версия формата 67 программе не известна");
    QTest::newRow("header of 35 bytes")
        << header << qint64(35) << 4 << QStringLiteral("заголовок записан в 35 байтах");
    QTest::newRow("header size 0")
        << header << qint64(0) << 4 << QStringLiteral("заголовок записан в 0 байтах");
    QTest::newRow("header size negative")
        << header << qint64(-12151) << 4 << QStringLiteral("заголовок записан в -12151 байтах");
    QTest::newRow("header of 1 MB")
        << header << qint64(1 << 20) << 4 << QStringLiteral("заголовок записан в 1048576 байтах");
    QTest::newRow("peak size 0 with peaks") << int(offsetof(INFORM_CHROM, iLong_Peak)) << qint64(0)
                                            << 4 << QStringLiteral("размер записи пика 0 байт");
    QTest::newRow("peak size negative") << int(offsetof(INFORM_CHROM, iLong_Peak)) << qint64(-191)
                                        << 4 << QStringLiteral("размер записи пика -191 байт");
    QTest::newRow("ident size 20 times defined")
        << int(offsetof(INFORM_CHROM, iLong_Ident)) << qint64(57 * 20) << 4
        << QStringLiteral("размер записи компонента 1140 байт");
    QTest::newRow("group size INT_MAX")
        << int(offsetof(INFORM_CHROM, iLong_Group)) << qint64(INT_MAX) << 4
        << QStringLiteral("размер записи группы 2147483647 байт");
    QTest::newRow("statistics size 0 with statistics")
        << int(offsetof(INFORM_CHROM, iLong_Static)) << qint64(0) << 4
        << QStringLiteral("размер записи статистики 0 байт");
    QTest::newRow("journal size INT_MIN")
        << int(offsetof(INFORM_CHROM, iLong_Journal)) << qint64(INT_MIN) << 4
        << QStringLiteral("размер записи журнала -2147483648 байт");
    // Counts are stored as count minus one, so the reason gives the stored value plus one: -5
    // reads as -4, -2 as -1 and INT_MIN as -2147483647. The journal entry count is shown as
    // stored.
    QTest::newRow("peaks of a channel -5")
        << int(offsetof(INFORM_CHROM, iChrom_NP) + 4 * 2) << qint64(-5) << 4
        << QStringLiteral("число пиков канала: -4, меньше нуля");
    QTest::newRow("ident index -2")
        << int(offsetof(INFORM_CHROM, iChrom_Ident)) << qint64(-2) << 4
        << QStringLiteral("число идентифицированных компонентов: -1, меньше нуля");
    QTest::newRow("group index INT_MIN")
        << int(offsetof(INFORM_CHROM, iChrom_Group)) << qint64(INT_MIN) << 4
        << QStringLiteral("число идентифицированных групп: -2147483647, меньше нуля");
    QTest::newRow("journal entries negative")
        << int(offsetof(INFORM_CHROM, iNum_Journal)) << qint64(-1) << 4
        << QStringLiteral("число записей журнала: -1, меньше нуля");
    QTest::newRow("method length negative")
        << int(offsetof(INFORM_CHROM, lSize_Method)) << qint64(-400) << 4
        << QStringLiteral("длина метода: -400, меньше нуля");
    QTest::newRow("calculation text negative")
        << int(offsetof(INFORM_CHROM, iLong_Calc)) << qint64(-9) << 4
        << QStringLiteral("длина текста расчёта: -9, меньше нуля");
    QTest::newRow("samples negative")
        << int(offsetof(INFORM_CHROM, lChrom_Long)) << qint64(-50) << 4
        << QStringLiteral("число точек сигнала: -50, меньше нуля");
}

// Each foreign file is refused as no chromatogram after a sound file was read. The refusal is
// marked foreign and refused but not cut, and OldChrom stays false even for version 0.
void TestChromReader::foreignHeaders()
{
    QFETCH(int, offset);
    QFETCH(qint64, value);
    QFETCH(int, bytes);
    QFETCH(QString, reason);
    QVERIFY(
        loadFile(writeTemp(sampleChrom().write(), QStringLiteral("before.chr")), true, true, true));
    QByteArray file;
    // Without an offset, file stays an empty QByteArray and is written as an empty file.
    if (offset >= 0) {
        file = sampleChrom().write();
        if (bytes == 1)
            patchField(file, offset, rec::Byte(value));
        else
            patchField(file, offset, rec::Integer(value));
    }
    // Exactly this one box must appear, and its detail must start with the row's reason.
    dialogs.expect(ScriptedDialogs::Kind::Error, notChromError);
    loadFile(writeTemp(file, QStringLiteral("foreign.chr")), true, true, true);
    QCOMPARE(dialogs.pendingExpectations(), 0);
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY2(dialogs.errorDetails().value(0).startsWith(reason),
             qPrintable(dialogs.errorDetails().value(0)));
    QVERIFY(module->LastChromForeign());
    QVERIFY(module->LastChromRefused());
    QVERIFY(!module->LastChromCut());
    QVERIFY(!module->OldChrom);
    // Nothing of it was taken: the chromatogram read before is held whole.
    QCOMPARE(module->LoadChromFileName, QStringLiteral("before.chr"));
    QCOMPARE(module->PeakCount(), 4);
    QCOMPARE(fieldValue(module->ChromIdent[1].dConc3), 3.7);
    QCOMPARE(module->Signal[1][49], 1049);
}

// A concentration that is NaN, infinite or beyond the module's range makes the chromatogram a read
// error. The reason names the concentration's source, 1 to 4, and the component or group.
void TestChromReader::unusableConcentrations_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("source"); // 1 … 4
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("reason");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN in source 1")
        << false << 1 << std::nan("")
        << QStringLiteral("концентрация 1 компонента «Пропан» не является числом");
    QTest::newRow("+Inf in source 2")
        << false << 2 << inf << QStringLiteral("концентрация 2 компонента «Пропан» бесконечна");
    QTest::newRow("-Inf in source 4, the calculator")
        << false << 4 << -inf << QStringLiteral("концентрация 4 компонента «Пропан» бесконечна");
    QTest::newRow("1e300") << false << 3 << 1e300
                           << QStringLiteral("концентрация 3 компонента «Пропан» равна 1e+300");
    QTest::newRow("-2e9") << false << 1 << -2e9
                          << QStringLiteral("концентрация 1 компонента «Пропан» равна -2e+09");
    QTest::newRow("NaN in a group")
        << true << 3 << std::nan("")
        << QStringLiteral("концентрация 3 группы «Сумма C4» не является числом");
}

void TestChromReader::unusableConcentrations()
{
    QFETCH(bool, group);
    QFETCH(int, source);
    QFETCH(double, value);
    QFETCH(QString, reason);
    ChromImage image = sampleChrom();
    // The second identified component and the first group carry the names the reasons give.
    INFORM_IDENT &ident = group ? image.groups[0] : image.idents[1];
    // Offsets of dConc1 to dConc4, indexed by source minus one.
    const size_t offsets[] = {offsetof(INFORM_IDENT, dConc1), offsetof(INFORM_IDENT, dConc2),
                              offsetof(INFORM_IDENT, dConc3), offsetof(INFORM_IDENT, dConc4)};
    setField(ident, offsets[source - 1], value);
    dialogs.expect(ScriptedDialogs::Kind::Error, readError);
    loadFile(writeTemp(image.write()), true, true, true);
    QCOMPARE(dialogs.pendingExpectations(), 0);
    QVERIFY2(dialogs.errorDetails().value(0).startsWith(reason),
             qPrintable(dialogs.errorDetails().value(0)));
    QVERIFY(module->LastChromReadFailed());
    // A bad value is a read failure, not a foreign file.
    QVERIFY(!module->LastChromForeign());

    // The largest sound magnitude and negative values read as they are.
    dialogs.clear();
    // The same record is rewritten over the bad value, so the second file differs only there.
    setField(ident, offsets[source - 1], -TChromModule::MaxConcentration);
    QVERIFY(loadFile(writeTemp(image.write()), true, true, true));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestChromReader::everyTruncation()
{
    // Cut anywhere, a chromatogram is refused as cut off, without a crash,
    // and the one read before stays; only the whole file reads.
    const QByteArray whole = sampleChrom().write();
    load(whole);
    // (An empty file is no chromatogram: foreignHeaders.)
    for (qsizetype cut = 1; cut <= whole.size(); cut += (cut < 12000 ? 301 : 7)) {
        dialogs.clear();
        dialogs.allow(ScriptedDialogs::Kind::Error, readError);
        ChromImage other = sampleChrom();
        other.idents[1].dConc3 = 1.5;
        load(other.write().left(cut));
        // Exactly one read-error box must appear, and its detail must start with the byte the file
        // ends at.
        QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{readError});
        QVERIFY2(dialogs.errorDetails().value(0).startsWith(
                     QStringLiteral("файл обрывается на байте %1 из ").arg(cut)),
                 qPrintable(QString::number(cut)));
        QCOMPARE(module->PeakCount(), 4);
        QCOMPARE(fieldValue(module->ChromIdent[1].dConc3), 3.7);
    }
    dialogs.clear();
    load(whole);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestChromReader::channelsAboveCapacity()
{
    // Twelve channels: the first ten are kept, the samples of the other two
    // are read past, and the method behind the signal is found.
    ChromImage image = sampleChrom();
    image.signal.resize(12);
    for (int c = 0; c < 12; ++c)
        image.signal[size_t(c)].assign(30, c * 10);
    image.syncCounts();
    load(image.write());
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(module->ChannelCount(), 10);
    QCOMPARE(module->Signal[9].size(), size_t(30));
    QCOMPARE(module->Signal[9][29], 90);
    QCOMPARE(module->Signal[10].size(), size_t(0)); // the checked array's spare entry
    QCOMPARE(module->MethodCompName(2), QStringLiteral("Пропан"));
}

namespace {
// A buffer that counts how often it is asked for its size: for a file each
// such question is a system call.
class SizeCountingBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    // Counts each call before answering. size is const, so the counter is mutable.
    qint64 size() const override
    {
        ++sizeCalls;
        return QBuffer::size();
    }
    mutable int sizeCalls = 0;
};
} // namespace

void TestChromReader::sizeTakenOncePerLoad()
{
    // Hundreds of records, each read with ReadStruct: the load asks for the
    // stream's size once, not at every record.
    ChromImage image = sampleChrom();
    for (int i = 0; i < 300; ++i)
        image.addIdent(i % 3, i, 0, 0, 0);
    image.statics.resize(image.idents.size()); // one statistics record per component
    image.syncCounts();
    QByteArray bytes = image.write();
    SizeCountingBuffer stream(&bytes);
    QVERIFY(stream.open(QIODevice::ReadOnly));
    QVERIFY(loadStream(stream, true, true, true));
    // The last added component, i = 299, sits at index 301.
    QCOMPARE(fieldValue(module->ChromIdent[301].dConc1), 299.0);
    QCOMPARE(module->MethodCompName(2), QStringLiteral("Пропан"));
    QCOMPARE(stream.sizeCalls, 1);

    // Reset so that the method load is counted alone.
    stream.sizeCalls = 0;
    // The method starts after the 12151-byte header and the 2 × 50 × 4 = 400 signal bytes.
    QVERIFY(stream.seek(12151 + 2 * 4 * 50)); // the embedded method
    loadMethodStream(stream);
    QCOMPARE(module->MethodCompName(2), QStringLiteral("Пропан"));
    QCOMPARE(stream.sizeCalls, 1);
}

// Builds a main that runs these slots with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestChromReader)
#include "test_chromreader.moc"
