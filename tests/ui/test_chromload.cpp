// Opening chromatograms and methods in the main window and the views of the
// identification (chart, comparison, found components, results, conclusion),
// on the example catalogue with chromatograms written by the test writer.
#include "chromwriter.h"
#include "identificationcontroller.h"
#include "mainactions.h"
#include "moduletables.h"
#include "nearestgradespanel.h"
#include "recordfields.h"
#include "tresultchart.h"
#include "windowfixture.h"

#include <QAction>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <QValueAxis>

#include <optional>

using namespace ChromWriter;
using Kind = ScriptedDialogs::Kind;
// Registers std::optional<double> with the meta-type system, so QTest::addColumn and QFETCH can
// carry it in compareColours_data.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const QString lpgGrades = QStringLiteral("Газы углеводородные сжиженные топливные");
const QString gasoline = QStringLiteral("Бензины автомобильные");
// Compared against the ForegroundRole values that the result and comparison grids report.
const QColor green(0, 128, 0);
const QColor grey(128, 128, 128);
const QColor red(255, 0, 0);
// The warning the window must show when a chromatogram of an older version than the default 14 is
// loaded.
const QString oldWarning = QStringLiteral("Старая версия хроматограммы. Необходима переобработка");

// One component or group of the method, with the concentration, if any, that the chromatogram
// identifies for it.
struct Found {
    QString name;
    std::optional<double> conc; // none: in the method, not identified
};

// Describes one chromatogram file to be built. Its defaults give every test the same operator,
// sample text, time and format version.
struct Sample {
    QList<Found> comps;
    QList<Found> groups;
    QString operatorName = QStringLiteral("Петров П.П.");
    QString sample = QStringLiteral("Партия 7");
    QDateTime time = QDateTime(QDate(2026, 1, 15), QTime(10, 30));
    int version = 14;
    // Zero leaves the count written by the image. A positive value is patched into the header
    // after writing.
    qint32 claimedSamples = 0; // more samples than the file holds: a damaged file
};

// The four concentrations differ, so a load shows which source it read.
QByteArray chromBytes(const Sample &s)
{
    // chromBytes builds the file in memory. Every entry goes into the method, but an
    // identification record is added only when a concentration is given. Each record carries four
    // values, c, c+1, c+2 and c+3, one per concentration source. For example, Сумма C3 at 80.4
    // gives 80.4, 81.4, 82.4 and 83.4, the values that loadThroughCommand expects for sources 1 to
    // 4.
    ChromImage image;
    image.header.bChrom_Version = rec::Byte(s.version);
    SetRecordText(image.header.szNameMan, s.operatorName);
    SetRecordText(image.header.szProba, s.sample);
    image.header.dtDateTime = ToRecordDateTime(s.time);
    MethodImage method;
    // The index i ties each identification record to the i-th method component. Components without
    // a concentration leave a gap in the records but not in the method.
    for (int i = 0; i < s.comps.size(); ++i) {
        method.addComp(s.comps[i].name);
        if (const auto c = s.comps[i].conc)
            image.addIdent(i, *c, *c + 1, *c + 2, *c + 3);
    }
    for (int i = 0; i < s.groups.size(); ++i) {
        method.addGroup(s.groups[i].name);
        if (const auto c = s.groups[i].conc)
            image.addGroup(i, *c, *c + 1, *c + 2, *c + 3);
    }
    image.setMethod(method);
    // A flat signal of 500 samples, each 100, is enough for a load. It is also what claimedSamples
    // overstates.
    image.signal = {std::vector<rec::Integer>(500, 100)};
    // The counts are synchronised only after the method, the records and the signal are all in
    // place, and before write.
    image.syncCounts();
    QByteArray bytes = image.write();
    // The sample count in the written header is overwritten at its offset in INFORM_CHROM. The
    // header then claims more samples than the bytes hold.
    if (s.claimedSamples > 0)
        patchField(bytes, offsetof(INFORM_CHROM, lChrom_Long), rec::Integer(s.claimedSamples));
    return bytes;
}

// Two components and two groups, all identified. A load therefore yields four found rows, with the
// groups after the components.
Sample lpgSample()
{
    Sample s;
    s.comps = {{QStringLiteral("Пропан"), 78.1}, {QStringLiteral("н-Бутан"), 10.4}};
    s.groups = {{QStringLiteral("Сумма C3"), 80.4}, {QStringLiteral("Сумма C4"), 17.9}};
    return s;
}

// Reads column 0's foreground colour. A row with no colour set gives an invalid QColor, which
// matches none of the test colours.
QColor foreground(QAbstractItemModel *model, int row)
{
    return model->data(model->index(row, 0), Qt::ForegroundRole).value<QColor>();
}

QString cell(QAbstractItemModel *model, int row, int column)
{
    return model->data(model->index(row, column)).toString();
}

} // namespace

class TestChromLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTestSettings(); }

    void loadThroughCommand_data();
    void loadThroughCommand();
    void closestGradeMarked();
    void compareColours_data();
    void compareColours();
    void resultDoubleClick_data();
    void resultDoubleClick();
    void analysisTime_data();
    void analysisTime();
    void secondLoadKeepsConclusion();
    void obsoleteFileKeepsResults();
    void missingFileDoesNothing();
    void damagedFileReported();
    void cutFileKeepsResults();
    void foreignFileKeepsResults();
    void methodFillsPickList();
    void chartPicture();
    void recentAndDropped();

private:
    // Writes the bytes into the fixture's temporary folder. A failed write aborts the whole run
    // with qFatal, since every later step reads this file.
    QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        if (!writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The example catalogue with the LPG type current and one LPG chromatogram
    // loaded for source 1.
    void loadLpg(WindowFixture &f, const QString &file = QStringLiteral("lpg.chr"))
    {
        f.selectType(lpgGrades);
        // The second argument of LoadFile is the concentration source, here 1.
        f.form->LoadFile(write(f.dir, file, chromBytes(lpgSample())), 1);
    }
};

// One row per source. The expected Сумма C3 value is the base 80.4 plus (source − 1), as
// chromBytes writes it.
void TestChromLoad::loadThroughCommand_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("axisTitle");
    QTest::addColumn<double>("sumC3");
    QTest::newRow("1") << 1 << QStringLiteral("Концентрация") << 80.4;
    QTest::newRow("2") << 2 << QStringLiteral("Концентрация 2") << 81.4;
    QTest::newRow("3") << 3 << QStringLiteral("Концентрация 3") << 82.4;
    QTest::newRow("4 calculator") << 4 << QStringLiteral("Концентрация - калькулятор") << 83.4;
}

void TestChromLoad::loadThroughCommand()
{
    QFETCH(int, source);
    QFETCH(QString, axisTitle);
    QFETCH(double, sumC3);
    WindowFixture f;
    f.selectType(lpgGrades);
    MainActions &a = f.form->Actions();
    // Before any chromatogram, calculation is off and the result page is hidden. The checks after
    // the load show that the load turns both on.
    QVERIFY(!a.CalcAction->isEnabled());
    QVERIFY(!f.form->MainPageControl()->isTabVisible(TMainIdentForm::ResultPage));

    const QString path = write(f.dir, QStringLiteral("пробa.chr"), chromBytes(lpgSample()));
    // The scripted dialogs answer the next file dialog with this path, so triggering the command
    // needs no user.
    f.dialogs.fileAnswers.enqueue(path);
    QAction *commands[] = {a.OpenChromFileActionConc1, a.OpenChromFileActionConc2,
                           a.OpenChromFileActionConc3, a.OpenChromFileActionConc4};
    // The four open commands are indexed by source − 1, so source ranges from 1 to 4.
    commands[source - 1]->trigger();

    QCOMPARE(f.db->ConcNumber(), source);
    QCOMPARE(f.form->ResultChart()->AxisY()->titleText(), axisTitle);
    QCOMPARE(f.form->ChromStatusText(), QStringLiteral("пробa.chr"));
    QVERIFY2(f.form->windowTitle().startsWith(QStringLiteral("пробa.chr — Идентификация смесей")),
             qPrintable(f.form->windowTitle()));
    QVERIFY(a.CalcAction->isEnabled());
    // Every page from GraphPage to EndingPage must now be visible. The loop relies on those page
    // numbers being contiguous.
    for (int page = TMainIdentForm::GraphPage; page <= TMainIdentForm::EndingPage; ++page)
        QVERIFY(f.form->MainPageControl()->isTabVisible(page));
    QCOMPARE(f.form->MainPageControl()->currentIndex(), int(TMainIdentForm::MixPage));
    // The found components carry the chosen source's concentration.
    QAbstractItemModel *ident = f.form->InChromIdentGrid()->model();
    // Four rows for two components and two groups. Row 2 is the first group.
    QCOMPARE(ident->rowCount(), 4);
    QCOMPARE(cell(ident, 2, 1), QStringLiteral("Сумма C3"));
    QCOMPARE(f.db->InMix().at(2).Conc, sumC3);
    QCOMPARE(f.form->ProbaMemo()->toPlainText().contains(QStringLiteral("Партия 7")), true);
    QCOMPARE(f.form->OperatorEdit()->text(), QStringLiteral("Петров П.П."));

    // Cancelling the dialog opens nothing.
    f.dialogs.fileAnswers.enqueue(QString());
    a.OpenChromFileActionConc1->trigger();
    QCOMPARE(f.db->ConcNumber(), source);
}

void TestChromLoad::closestGradeMarked()
{
    WindowFixture f;
    loadLpg(f);
    QAbstractItemModel *results = f.form->ResultGrid()->model();
    const int rows = results->rowCount();
    QCOMPARE(rows, f.db->ResultTable().count());
    QVERIFY(rows >= 2);
    // Finds the row with the least ASS. The strict < keeps the first row on a tie.
    int closest = 0;
    for (int row = 0; row < rows; ++row)
        if (f.db->ResultTable().at(row).ASS < f.db->ResultTable().at(closest).ASS)
            closest = row;
    // closestGrade counts from 1, while the loop's row counts from 0, hence the + 1.
    QCOMPARE(f.form->Identification().closestGrade(), closest + 1);
    for (int row = 0; row < rows; ++row) {
        // Green marks only the closest row. Bold carries the same mark for when selection repaints
        // the colour.
        QCOMPARE(foreground(results, row) == green, row == closest);
        // A mark that stays when the row is selected (the green turns white).
        QCOMPARE(results->data(results->index(row, 0), Qt::FontRole).value<QFont>().bold(),
                 row == closest);
        // Column 0 numbers the rows from 1.
        QCOMPARE(cell(results, row, 0), QString::number(row + 1));
    }
    QCOMPARE(cell(results, closest, 2), f.db->ResultTable().at(closest).MixName);
    QCOMPARE(f.form->ResultGrid()->columnWidth(2), 446);

    // The comparison and the chart name the grade they show: the current
    // one, which need not be the closest, and follow it.
    const QString shown =
        QStringLiteral("Сорт: ") + MixTable(*f.db).asString(QStringLiteral("Name"));
    QCOMPARE(f.form->CompareGradeLabel()->text(), shown);
    QCOMPARE(f.form->ResultChart()->GradeTitle(), shown);
    // Moves the grade table to its last record without reloading. The labels must follow that move
    // alone.
    MixTable(*f.db).last();
    const QString last =
        QStringLiteral("Сорт: ") + MixTable(*f.db).asString(QStringLiteral("Name"));
    // Ensures the move really changed the grade, or the follow-up checks would prove nothing.
    QVERIFY(last != shown);
    QCOMPARE(f.form->CompareGradeLabel()->text(), last);
    QCOMPARE(f.form->ResultChart()->GradeTitle(), last);

    // Against a type where no grade matches: an empty grid, nothing green.
    f.selectType(gasoline);
    Sample none;
    none.comps = {{QStringLiteral("Бензол"), 5.8}};
    none.groups = {{QStringLiteral("Ароматические"), 44.2}, {QStringLiteral("Олефиновые"), 21.5}};
    // The empty-grid note is a child of the grid's viewport. It stays hidden while the grid has
    // rows.
    auto *note =
        f.form->ResultGrid()->viewport()->findChild<QLabel *>(QStringLiteral("EmptyViewNote"));
    QVERIFY(note);
    QVERIFY(!note->isVisibleTo(f.form->ResultGrid()));
    f.form->LoadFile(write(f.dir, QStringLiteral("none.chr"), chromBytes(none)), 1);
    QCOMPARE(f.form->Identification().closestGrade(), 0);
    QCOMPARE(results->rowCount(), 0);
    // ...and the page says so.
    QVERIFY(note->isVisibleTo(f.form->ResultGrid()));
    QCOMPARE(note->text(), QStringLiteral("Подходящих сортов нет"));

    // Below it, the nearest grades with what each fails, nearest first.
    NearestGradesPanel *nearest = f.form->NearestGrades();
    QVERIFY(!nearest->isHidden());
    QListWidget *list = nearest->list();
    QStringList near;
    for (int row = 0; row < list->count(); ++row)
        near << list->item(row)->text();
    // Nearest first, each entry lists every norm the sample exceeds and by how much. For example,
    // benzene 5.8 against 0–5 is over by 0.8. The decimals use commas.
    QCOMPARE(near, (QStringList{"Класс К2: Бензол 5,8 % при норме 0–5 (выше на 0,8)",
                                "Класс К3: Бензол 5,8 % при норме 0–1 (выше на 4,8); Углеводороды "
                                "ароматические 44,2 % при норме 0–42 (выше на 2,2); Углеводороды "
                                "олефиновые 21,5 % при норме 0–18 (выше на 3,5)",
                                "Класс К5: Бензол 5,8 % при норме 0–1 (выше на 4,8); Углеводороды "
                                "ароматические 44,2 % при норме 0–35 (выше на 9,2); Углеводороды "
                                "олефиновые 21,5 % при норме 0–18 (выше на 3,5)"}));
    // Enter on one makes it the current grade, as a double click on a result does.
    f.choosePage(TMainIdentForm::ResultPage);
    // Row 1 is the second entry, so Enter must make Класс К3 current.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(MixTable(*f.db).asString(QStringLiteral("Name")), QStringLiteral("Класс К3"));
    QCOMPARE(f.form->MainPageControl()->currentIndex(), int(TMainIdentForm::MixPage));

    // No other type fits a gasoline: no type is named.
    QVERIFY(nearest->fittingType()->isHidden());

    // Natural gas against the liquefied gases: the type it fits is named,
    // and one click makes it current with its result.
    f.selectType(ExampleNames::lpg);
    Sample gas;
    gas.comps = {{QStringLiteral("Кислород"), 0.02}, {QStringLiteral("Диоксид углерода"), 0.68}};
    f.form->LoadFile(write(f.dir, QStringLiteral("gas.chr"), chromBytes(gas)), 1);
    QCOMPARE(results->rowCount(), 0);
    // When a component the grade needs is absent, the entry names the missing component rather
    // than a value.
    QCOMPARE(list->item(0)->text(), QStringLiteral("ПТ: нет компонента Пропан и пропилен"));
    QVERIFY(!nearest->fittingType()->isHidden());
    QCOMPARE(nearest->fittingType()->text(),
             QStringLiteral("Хроматограмма подходит к типу «Газ горючий природный»: сорт ГОСТ "
                            "5542-2014, СКО 0,40"));
    // The switch button changes the current type to the one named. The check below shows the
    // result grid is refilled at once.
    QTest::mouseClick(nearest->switchButton(), Qt::LeftButton);
    QCOMPARE(ThemeTable(*f.db).asString(QStringLiteral("Name")),
             QStringLiteral("Газ горючий природный"));
    QCOMPARE(results->rowCount(), 1);
    QCOMPARE(f.db->ResultTable().at(0).MixName, QStringLiteral("ГОСТ 5542-2014"));
    QCOMPARE(f.form->MainPageControl()->currentIndex(), int(TMainIdentForm::ResultPage));
    QVERIFY(nearest->isHidden());

    // A chromatogram that matches leaves nothing to explain.
    loadLpg(f);
    // With rows in the grid, the panel of nearest grades hides again.
    QVERIFY(results->rowCount() > 0);
    QVERIFY(nearest->isHidden());
}

void TestChromLoad::compareColours_data()
{
    // Three cases for C10: within its range, out of range, and absent from the identification.
    // They cover the green, red and grey colours and the presence and range marks in columns 4 and
    // 5.
    QTest::addColumn<std::optional<double>>("c10");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("presence");
    QTest::addColumn<QString>("inRange");
    QTest::newRow("within range") << std::optional<double>(2.1) << green << "+"
                                  << "+";
    QTest::newRow("out of range") << std::optional<double>(5.0) << red << "+"
                                  << "-";
    QTest::newRow("missing") << std::optional<double>() << grey << "-"
                             << "-";
}

void TestChromLoad::compareColours()
{
    QFETCH(std::optional<double>, c10);
    QFETCH(QColor, colour);
    QFETCH(QString, presence);
    QFETCH(QString, inRange);
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    Sample s;
    // c10 may be empty, which leaves C10 in the method with no identification record.
    s.comps = {{QStringLiteral("C10"), c10}, {QStringLiteral("C11"), 3.0}};
    f.form->LoadFile(write(f.dir, QStringLiteral("d.chr"), chromBytes(s)), 1);

    QAbstractItemModel *compare = f.form->InChromCompareGrid()->model();
    QVERIFY(compare);
    QCOMPARE(compare->rowCount(), f.db->InDB().count());
    // The search keeps the last match. A row of -1 means C10 is missing from the grid and fails
    // the check below.
    int row = -1;
    for (int r = 0; r < compare->rowCount(); ++r)
        if (cell(compare, r, 0) == QStringLiteral("C10"))
            row = r;
    QVERIFY(row >= 0);
    QCOMPARE(foreground(compare, row), colour);
    QCOMPARE(cell(compare, row, 4), presence);
    QCOMPARE(cell(compare, row, 5), inRange);
    QCOMPARE(cell(compare, row, 2), QStringLiteral("1,5"));
    QCOMPARE(compare->headerData(1, Qt::Horizontal).toString().contains(QStringLiteral("Измерено")),
             true);
    // The widths survive the grids being detached for the run.
    QCOMPARE(f.form->InChromCompareGrid()->columnWidth(1), 100);
    QCOMPARE(f.form->InChromCompareGrid()->columnWidth(5), 97);
}

void TestChromLoad::resultDoubleClick_data()
{
    // Each row names the gesture. The test maps the text to a double click, Return or keypad
    // Enter.
    QTest::addColumn<QString>("how");
    QTest::newRow("double click") << QStringLiteral("dclick");
    QTest::newRow("Enter") << QStringLiteral("return");
    QTest::newRow("keypad Enter") << QStringLiteral("enter");
}

// A result row's grade becomes the current grade by a double click or, from
// the keyboard, by Enter on the row.
void TestChromLoad::resultDoubleClick()
{
    QFETCH(QString, how);
    WindowFixture f;
    loadLpg(f);
    QTableView *grid = f.form->ResultGrid();
    QVERIFY(grid->model()->rowCount() >= 2);
    // The record number of the current grade, compared below against each result's display number.
    const int before = MixTable(*f.db).recNo();
    // The second result row, which is not the current grade.
    int row = 0;
    // The loop keeps the last row whose grade differs from the current one. Reaching that grade
    // must therefore change the current record.
    for (int r = 0; r < f.db->ResultTable().count(); ++r)
        if (f.db->ResultTable().at(r).MixNumberDisplay != before)
            row = r;
    const ResultRow result = f.db->ResultTable().at(row);
    f.choosePage(TMainIdentForm::ResultPage);
    // Waits until the grid is shown and laid out, so visualRect gives a real position to click.
    QTRY_VERIFY(grid->isVisible());
    QCoreApplication::processEvents();
    const QRect rect = grid->visualRect(grid->model()->index(row, 2));
    // A single click first selects the row and gives the grid focus. The key presses then act on
    // that row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    if (how == QLatin1String("dclick"))
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    else if (how == QLatin1String("return"))
        QTest::keyClick(grid, Qt::Key_Return);
    else
        QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);

    QCOMPARE(f.form->MainPageControl()->currentIndex(), int(TMainIdentForm::MixPage));
    QCOMPARE(MixTable(*f.db).asString(QStringLiteral("Name")), result.MixName);
    // The comparison and the chart are those of the grade reached.
    const QString demand = result.MixName == QStringLiteral("ПТ") ? QStringLiteral("Сумма C3")
                                                                  : QStringLiteral("Сумма C4");
    QCOMPARE(f.db->InDB().count(), 1);
    QCOMPARE(f.db->InDB().at(0).Name, demand);
    QCOMPARE(f.form->ResultChart()->Series2()->count(), 1);

    // An empty result grid: a double click does nothing.
    f.selectType(gasoline);
    Sample none;
    none.comps = {{QStringLiteral("Бензол"), 5.8}};
    f.form->LoadFile(write(f.dir, QStringLiteral("none.chr"), chromBytes(none)), 1);
    f.form->ShowPage(TMainIdentForm::ResultPage);
    QCOMPARE(grid->model()->rowCount(), 0);
    // On an empty grid, neither a click inside the viewport nor Enter may change the page.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(f.form->MainPageControl()->currentIndex(), int(TMainIdentForm::ResultPage));
}

void TestChromLoad::analysisTime_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("shown");
    // The instrument's local time as the file holds it, in one form whatever
    // the locale; midnight is a time like any other.
    QTest::newRow("midnight") << QTime(0, 0) << QStringLiteral("08.03.2026 00:00:00");
    QTest::newRow("morning") << QTime(9, 5, 7) << QStringLiteral("08.03.2026 09:05:07");
    QTest::newRow("evening") << QTime(23, 59, 59) << QStringLiteral("08.03.2026 23:59:59");
}

void TestChromLoad::analysisTime()
{
    QFETCH(QTime, time);
    QFETCH(QString, shown);
    WindowFixture f;
    Sample s = lpgSample();
    // Only the time of day varies. The date stays fixed, so the expected text differs only in its
    // time.
    s.time = QDateTime(QDate(2026, 3, 8), time);
    f.form->LoadFile(write(f.dir, QStringLiteral("t.chr"), chromBytes(s)), 1);
    QCOMPARE(f.form->ChromDateTimeEdit()->text(), QStringLiteral("Дата/Время анализа: ") + shown);
}

void TestChromLoad::secondLoadKeepsConclusion()
{
    WindowFixture f;
    loadLpg(f);
    // A conclusion typed by hand, which a second load must not overwrite.
    f.form->EndingMemo()->setPlainText(QStringLiteral("Соответствует марке ПТ"));
    Sample second = lpgSample();
    second.operatorName = QStringLiteral("Сидоров С.С.");
    // The second load, for source 2, brings a new operator. The conclusion must stay while the
    // operator field takes the new name.
    f.form->LoadFile(write(f.dir, QStringLiteral("второй.chr"), chromBytes(second)), 2);
    QCOMPARE(f.form->EndingMemo()->toPlainText(), QStringLiteral("Соответствует марке ПТ"));
    QCOMPARE(f.form->OperatorEdit()->text(), QStringLiteral("Сидоров С.С."));
    QCOMPARE(f.form->ChromStatusText(), QStringLiteral("второй.chr"));
}

void TestChromLoad::obsoleteFileKeepsResults()
{
    WindowFixture f;
    loadLpg(f);
    const int results = f.db->ResultTable().count();
    const int found = f.db->InMix().count();
    Sample old;
    old.comps = {{QStringLiteral("Бензол"), 1.0}};
    // One version below the default 14, which makes the load take the obsolete path.
    old.version = 13;
    // The reader may show its own warning as well. Allowing it keeps that extra dialog from
    // failing the test, while the window's warning must still come last.
    f.dialogs.allow(Kind::Warning); // the reader's own notice
    f.dialogs.expect(Kind::Warning, oldWarning);
    f.form->LoadFile(write(f.dir, QStringLiteral("old.chr"), chromBytes(old)), 3);
    QCOMPARE(f.dialogs.pendingExpectations(), 0);
    QCOMPARE(f.dialogs.texts(Kind::Warning).last(), oldWarning);
    // The source changes to 3 even though the old file's results and found rows stay.
    QCOMPARE(f.db->ConcNumber(), 3);
    QCOMPARE(f.db->ResultTable().count(), results);
    QCOMPARE(f.db->InMix().count(), found);
    QCOMPARE(f.form->ChromStatusText(), QStringLiteral("lpg.chr"));
    // The chart takes the new source's title at its next redraw.
    f.form->FillComponentArray();
    QCOMPARE(f.form->ResultChart()->AxisY()->titleText(), QStringLiteral("Концентрация 3"));
}

void TestChromLoad::missingFileDoesNothing()
{
    WindowFixture f;
    // A path that does not exist, an empty path, and a folder. None may show a dialog or change
    // the default source 1.
    f.form->LoadFile(f.dir.filePath(QStringLiteral("нет.chr")), 4);
    f.form->LoadFile(QString(), 4);
    f.form->LoadFile(f.dir.path(), 4); // a folder is no chromatogram either
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(f.db->ConcNumber(), 1);
    QVERIFY(!f.form->MainPageControl()->isTabVisible(TMainIdentForm::GraphPage));
    QVERIFY(!f.form->Actions().CalcAction->isEnabled());
}

void TestChromLoad::damagedFileReported()
{
    WindowFixture f;
    loadLpg(f);
    Sample damaged = lpgSample();
    // Fifty million samples claimed against the 500 written, so the load must stop with an error.
    damaged.claimedSamples = 50'000'000;
    f.dialogs.expect(Kind::Error, QStringLiteral("Ошибка приема хроматограммы"));
    f.form->LoadFile(write(f.dir, QStringLiteral("damaged.chr"), chromBytes(damaged)), 3);
    QCOMPARE(f.dialogs.pendingExpectations(), 0);
    // The concentration source changes also when the load stops.
    QCOMPARE(f.db->ConcNumber(), 3);
    // The window goes on working: a sound file loads and identifies.
    f.dialogs.clear();
    f.form->LoadFile(write(f.dir, QStringLiteral("sound.chr"), chromBytes(lpgSample())), 1);
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(f.db->ResultTable().count() >= 2);
    QCOMPARE(f.form->ChromStatusText(), QStringLiteral("sound.chr"));
}

void TestChromLoad::cutFileKeepsResults()
{
    // A chromatogram that ends before its records is named as damaged, with
    // where it ends; the results, texts and file name shown stay.
    WindowFixture f;
    loadLpg(f);
    const int results = f.db->ResultTable().count();
    const int found = f.db->InMix().count();
    Sample other = lpgSample();
    other.operatorName = QStringLiteral("Сидоров С.С.");
    const QByteArray whole = chromBytes(other);
    // Dropping the last 30 bytes cuts the file inside its last record. For example, a whole file
    // of N bytes is reported as ending at byte N − 30 of N.
    const qsizetype cut = whole.size() - 30; // inside the last identification record
    f.dialogs.expect(Kind::Error, QStringLiteral("Ошибка приема хроматограммы"));
    f.form->LoadFile(write(f.dir, QStringLiteral("cut.chr"), whole.left(cut)), 1);
    QCOMPARE(f.dialogs.pendingExpectations(), 0);
    QCOMPARE(f.dialogs.errorDetails(),
             QStringList{
                 QStringLiteral("файл обрывается на байте %1 из %2").arg(cut).arg(whole.size())});
    QCOMPARE(f.db->ResultTable().count(), results);
    QCOMPARE(f.db->InMix().count(), found);
    QCOMPARE(f.form->ChromStatusText(), QStringLiteral("lpg.chr"));
    QCOMPARE(f.form->OperatorEdit()->text(), QStringLiteral("Петров П.П."));
    // The file name held by the chromatogram object also stays at the last good load.
    QCOMPARE(f.chrom->LoadChromFileName, QStringLiteral("lpg.chr"));
}

void TestChromLoad::foreignFileKeepsResults()
{
    // A file of another kind opened as a chromatogram (here a picture) is
    // named as such; the results, texts and file name shown stay.
    WindowFixture f;
    loadLpg(f);
    const int results = f.db->ResultTable().count();
    // Any PNG from the system icon folder serves as a foreign file. The test fails at the next
    // check if that file is absent.
    QFile picture(QStringLiteral("/usr/share/icons/oxygen/base/32x32/actions/document-open.png"));
    QVERIFY(picture.open(QIODevice::ReadOnly));
    f.dialogs.expect(Kind::Error, QStringLiteral("Файл не является хроматограммой"));
    f.form->LoadFile(write(f.dir, QStringLiteral("picture.chr"), picture.readAll()), 1);
    QCOMPARE(f.dialogs.pendingExpectations(), 0);
    // value(0) gives an empty string when there are no details. The check then fails with the
    // message printed instead of reading out of range.
    QVERIFY2(f.dialogs.errorDetails().value(0).startsWith(
                 QStringLiteral("версия формата 137 программе не известна")),
             qPrintable(f.dialogs.errorDetails().value(0)));
    QCOMPARE(f.db->ResultTable().count(), results);
    QCOMPARE(f.form->ChromStatusText(), QStringLiteral("lpg.chr"));
    QCOMPARE(f.chrom->LoadChromFileName, QStringLiteral("lpg.chr"));
}

void TestChromLoad::methodFillsPickList()
{
    WindowFixture f;
    MethodImage method;
    // The names are narrow UTF-8 literals, so they are converted with fromUtf8.
    for (const char *name : {"Метан", "Этан", "Пропан"})
        method.addComp(QString::fromUtf8(name));
    method.addGroup(QStringLiteral("Сумма C4"));
    method.addGroup(QStringLiteral("Метан")); // duplicates are kept
    const QString path = write(f.dir, QStringLiteral("m.met"), method.write());

    f.choosePage(TMainIdentForm::ComponentPage);
    QAction *addFromMethod = f.form->Actions().AddFromMethodAction;
    // Adding from a method is not allowed until a method has been opened.
    QVERIFY(!f.form->Actions().isAllowed(addFromMethod));
    f.dialogs.fileAnswers.enqueue(path);
    f.form->Actions().MethodOpenAction->trigger();
    QCOMPARE(f.form->MethodCompList, (QStringList{QStringLiteral("Метан"), QStringLiteral("Этан"),
                                                  QStringLiteral("Пропан")}));
    QCOMPARE(f.form->MethodGroupList,
             (QStringList{QStringLiteral("Сумма C4"), QStringLiteral("Метан")}));
    QVERIFY(f.form->Actions().isAllowed(addFromMethod));
    QCOMPARE(f.form->MethodStatusText(), QStringLiteral("Метод: m.met"));

    // Cancelling the dialog rebuilds the lists from the method held.
    f.form->MethodCompList.clear();
    f.dialogs.fileAnswers.enqueue(QString());
    f.form->Actions().MethodOpenAction->trigger();
    // After the cancelled dialog the lists hold three components and two groups, five in all. The
    // duplicate Метан is kept.
    QCOMPARE(f.form->MethodCompList.size() + f.form->MethodGroupList.size(), 5);

    // A chromatogram given to the method command: its embedded method is
    // taken, and the status bar says where it came from; the chromatogram open
    // stays named.
    loadLpg(f);
    // A chromatogram given to the method command. Its embedded method replaces the one held.
    f.dialogs.fileAnswers.enqueue(write(f.dir, QStringLiteral("m2.chr"), chromBytes(lpgSample())));
    f.form->Actions().MethodOpenAction->trigger();
    QCOMPARE(f.form->MethodStatusText(), QStringLiteral("Метод из хроматограммы m2.chr"));
    QCOMPARE(f.form->ChromStatusText(), QStringLiteral("lpg.chr"));
}

void TestChromLoad::chartPicture()
{
    WindowFixture f;
    loadLpg(f);
    const QImage picture = f.form->ChartPicture();
    // The picture comes at a fixed size, whatever the window size.
    QCOMPARE(picture.size(), QSize(850, 690));
    // Not blank: the lines and texts put many colours on it.
    QSet<QRgb> colours;
    // Samples every third pixel in both directions. That is enough to tell a drawn chart from a
    // blank one.
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            colours.insert(picture.pixel(x, y));
    QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
    QVERIFY(!f.form->ResultChart()->isHidden());
}

void TestChromLoad::recentAndDropped()
{
    WindowFixture f;
    f.selectType(lpgGrades);
    const QString first = write(f.dir, QStringLiteral("first.chr"), chromBytes(lpgSample()));
    const QString second = write(f.dir, QStringLiteral("second.chr"), chromBytes(lpgSample()));
    f.form->LoadFile(first, 2);

    // A .chr dropped on the window opens for source 1.
    QMimeData data;
    // The drop carries the second file, while the last load used first.chr with source 2.
    data.setUrls({QUrl::fromLocalFile(second)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.form.get(), &drop);
    // QTRY because the drop may be handled after the event returns.
    QTRY_COMPARE(f.form->ChromStatusText(), QStringLiteral("second.chr"));
    // A dropped file always opens for source 1, not the source of the previous load.
    QCOMPARE(f.db->ConcNumber(), 1);

    // Anything else is refused.
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(f.dir.filePath(QStringLiteral("m.met")))});
    QDragEnterEvent refused(QPoint(20, 20), Qt::CopyAction, &other, Qt::LeftButton, {});
    // The flag is cleared before sending. An accepted flag afterwards could then come only from
    // the window.
    refused.ignore();
    QCoreApplication::sendEvent(f.form.get(), &refused);
    QVERIFY(!refused.isAccepted());

    // The "Файл" menu offers both, newest first; choosing one opens it with
    // its source again.
    QMenu *recent = f.form->RecentChromMenu();
    QVERIFY(recent);
    // Waits for the recent list to be rebuilt. It now holds both loads, the drop included.
    QTRY_COMPARE(recent->actions().size(), 2);
    QVERIFY(recent->toolTipsVisible());
    const QList<QAction *> items = recent->actions();
    // Entries carry a numbered mnemonic and the name of their source, with the newest first.
    QCOMPARE(items[0]->text(), QStringLiteral("&1 second.chr (Концентрация)"));
    QCOMPARE(items[1]->text(), QStringLiteral("&2 first.chr (Концентрация 2)"));
    // The tooltip of first.chr is checked against the folder of second.chr. Both files were
    // written to the same temporary folder, so the paths agree.
    QCOMPARE(items[1]->toolTip(), QStringLiteral("Папка: ")
                                      + QDir::toNativeSeparators(QFileInfo(second).absolutePath()));
    // Reopening from the menu restores the source the file was last loaded with, 2.
    items[1]->trigger();
    QCOMPARE(f.form->ChromStatusText(), QStringLiteral("first.chr"));
    QCOMPARE(f.db->ConcNumber(), 2);
    // The reopened file moves to the top of the list.
    QTRY_COMPARE(recent->actions().first()->text(),
                 QStringLiteral("&1 first.chr (Концентрация 2)"));

    // A file gone since is dropped from the list, and the operator is told.
    QFile::remove(second);
    // The warning names the missing file with native separators.
    f.dialogs.expect(Kind::Warning,
                     QStringLiteral("Файл %1 не найден; он убран из списка последних "
                                    "хроматограмм.")
                         .arg(QDir::toNativeSeparators(second)));
    // After the reorder, entry 1 is second.chr, the file just removed.
    recent->actions()[1]->trigger();
    // The missing entry is dropped from the list, and only first.chr remains.
    QCOMPARE(recent->actions().size(), 1);
    QCOMPARE(f.dialogs.pendingExpectations(), 0);
}

QTEST_MAIN(TestChromLoad)
#include "test_chromload.moc"
