// identify on a chromatogram that fits no grade: the nearest grades with the
// demands they fail, in the text table and in the JSON lines (checked against
// the schema and against the grades' own comparison rows), and the other
// type that does fit. On the example catalogue and example chromatograms.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Type names as the example catalogue holds them, passed to --type.
const QString Gasoline = QStringLiteral("Бензины автомобильные");
const QString Lpg = QStringLiteral("Газы углеводородные сжиженные топливные");

// exitCode stays -1 when the run does not finish and becomes -2 on a crash; out stays raw bytes
// because it is parsed as JSON.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

} // namespace

class TestCliNearest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textTable_data();
    void textTable();
    void jsonNearestAreTheFailingRows_data();
    void jsonNearestAreTheFailingRows();

private:
    Run identify(const QStringList &args) const;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Shared by every case: initTestCase puts catalogue.db and the three .chr files here once, and
    // the JSON case rewrites lines.json for each row.
    QTemporaryDir m_dir;
};

Run TestCliNearest::identify(const QStringList &args) const
{
    QProcess process;
    // The global --db option and the catalogue come before the identify subcommand; the case's own
    // arguments follow it.
    process.start(QStringLiteral(VELMARIDENT_EXE),
                  QStringList{QStringLiteral("--db"), path(QStringLiteral("catalogue.db")),
                              QStringLiteral("identify")}
                      + args);
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    // A crash maps to -2 so that a killed process can never pass as exit 0.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void TestCliNearest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QProcess init;
    init.start(QStringLiteral(VELMARIDENT_EXE),
               {QStringLiteral("init-db"), path(QStringLiteral("catalogue.db")),
                QStringLiteral("--example")});
    QVERIFY(init.waitForFinished(60000));
    QCOMPARE(init.exitCode(), 0);
    // Each example JSON is turned into a .chr of the same name by the separate converter; the rows
    // below read these files.
    for (const QString &name : {QStringLiteral("gasoline-none"), QStringLiteral("natural-gas"),
                                QStringLiteral("lpg-bt")}) {
        QProcess make;
        make.start(QStringLiteral(MAKECHROM_EXE),
                   {QStringLiteral(EXAMPLES_DIR "/chromatograms/") + name + QStringLiteral(".json"),
                    path(name + QStringLiteral(".chr"))});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
    }
}

void TestCliNearest::textTable_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines"); // what stands under the file's name

    // Benzene measured at 5.8 against a 0–5 norm is 5.8 − 5 = 0.8 above it; numbers print with a
    // decimal comma.
    QTest::newRow("benzene above every class")
        << Gasoline << "gasoline-none.chr"
        << QStringList{"Подходящих сортов нет",
                       "Ближайший сорт: Класс К2: Бензол 5,8 % при норме 0–5 (выше на 0,8)"};
    // Every grade fails one demand outright: the first in the grade list; the
    // type the chromatogram belongs to is named.
    QTest::newRow("natural gas against the liquefied gases")
        << Lpg << "natural-gas.chr"
        << QStringList{"Подходящих сортов нет",
                       "Ближайший сорт: ПТ: нет компонента Пропан и пропилен",
                       "Хроматограмма подходит к типу «Газ горючий природный»: сорт ГОСТ "
                       "5542-2014, СКО 0,40"};
    // An empty list means a grade matches: neither the "no grades fit" line nor any nearest-grade
    // line may appear.
    QTest::newRow("a grade matches: nothing more") << Lpg << "lpg-bt.chr" << QStringList{};
}

void TestCliNearest::textTable()
{
    QFETCH(QString, type);
    QFETCH(QString, file);
    QFETCH(QStringList, lines);

    const Run run = identify({QStringLiteral("--type"), type, path(file)});
    QCOMPARE(run.exitCode, 0);
    QStringList said = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first non-empty line must be the chromatogram's path; it is taken off so that only the
    // lines under it are compared.
    QVERIFY2(!said.isEmpty() && said.takeFirst() == path(file), run.out.constData());
    for (QString &line : said)
        line = line.trimmed();
    if (lines.isEmpty()) {
        QVERIFY2(!said.contains(QStringLiteral("Подходящих сортов нет")), run.out.constData());
        for (const QString &line : said)
            QVERIFY2(!line.startsWith(QStringLiteral("Ближайший сорт")), qPrintable(line));
        return;
    }
    // The whole list is compared, so the count and order of lines must match exactly.
    QCOMPARE(said, lines);
}

void TestCliNearest::jsonNearestAreTheFailingRows_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("nearest");      // grade names, nearest first
    // Each entry joins another fitting type's name and its closest grade with ": ".
    QTest::addColumn<QStringList>("fittingTypes"); // "type: grade"

    QTest::newRow("gasoline") << Gasoline << "gasoline-none.chr"
                              << QStringList{"Класс К2", "Класс К3", "Класс К5"} << QStringList{};
    QTest::newRow("natural gas as liquefied gas")
        << Lpg << "natural-gas.chr" << QStringList{"ПТ", "СПБТ", "БТ"}
        << QStringList{"Газ горючий природный: ГОСТ 5542-2014"};
    QTest::newRow("a grade matches") << Lpg << "lpg-bt.chr" << QStringList{} << QStringList{};
}

void TestCliNearest::jsonNearestAreTheFailingRows()
{
    QFETCH(QString, type);
    QFETCH(QString, file);
    QFETCH(QStringList, nearest);
    QFETCH(QStringList, fittingTypes);

    const Run run =
        identify({QStringLiteral("--type"), type, QStringLiteral("--json"), path(file)});
    QCOMPARE(run.exitCode, 0);
    // Written to the shared folder and overwritten by the next row.
    const QString lines = path(QStringLiteral("lines.json"));
    {
        QFile out(lines);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(run.out);
    }
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // A missing python3 fails the case instead of skipping it.
    QVERIFY2(!python.isEmpty(), "python3 checks the lines against the schema");
    QProcess check;
    check.start(python, {QStringLiteral(READBACK_PY), QStringLiteral("schema"),
                         QStringLiteral(SCHEMA_JSON), lines});
    QVERIFY(check.waitForFinished(60000));
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    QVERIFY2(check.exitCode() == 0, said.constData());

    // The run names a single file, so its output is read as one JSON object.
    const QJsonObject line = QJsonDocument::fromJson(run.out).object();
    QStringList names;
    for (const QJsonValue &grade : line.value("nearest").toArray())
        names << grade.toObject().value("grade").toString();
    QCOMPARE(names, nearest);
    QStringList fitting;
    for (const QJsonValue &value : line.value("fitting_types").toArray()) {
        const QJsonObject other = value.toObject();
        fitting << other.value("type").toString() + QStringLiteral(": ")
                       + other.value("closest").toObject().value("grade").toString();
    }
    QCOMPARE(fitting, fittingTypes);

    // Each near grade's failed rows are exactly its rows in "grades" that
    // fail, in their order, each missing its range by the distance to it.
    for (const QJsonValue &value : line.value("nearest").toArray()) {
        const QJsonObject near = value.toObject();
        QJsonObject grade;
        // The full grade entry is found by grade_number; if none matches, grade stays empty and
        // the name comparison below fails.
        for (const QJsonValue &candidate : line.value("grades").toArray())
            if (candidate.toObject().value("grade_number") == near.value("grade_number"))
                grade = candidate.toObject();
        QCOMPARE(grade.value("grade"), near.value("grade"));
        // A nearest grade is always one that did not match.
        QCOMPARE(grade.value("matched").toBool(), false);
        QJsonArray failing;
        for (const QJsonValue &row : grade.value("rows").toArray())
            if (!(row.toObject().value("present").toBool()
                  && row.toObject().value("in_range").toBool()))
                failing.append(row);
        const QJsonArray failed = near.value("failed").toArray();
        QCOMPARE(failed.size(), failing.size());
        // failed[i] is paired with the i-th failing row, so the tool must list failures in the
        // grade's row order.
        for (qsizetype i = 0; i < failed.size(); ++i) {
            const QJsonObject row = failing[i].toObject();
            const QJsonObject demand = failed[i].toObject();
            QCOMPARE(demand.value("name"), row.value("name"));
            QCOMPARE(demand.value("ratio"), row.value("ratio"));
            QCOMPARE(demand.value("min"), row.value("min"));
            QCOMPARE(demand.value("max"), row.value("max"));
            QCOMPARE(demand.value("measured"), row.value("measured"));
            QCOMPARE(demand.value("reason").toString(), row.value("present").toBool()
                                                            ? QStringLiteral("out_of_range")
                                                            : QStringLiteral("absent"));
            const double measured = row.value("measured").toDouble();
            const double min = row.value("min").toDouble();
            const double max = row.value("max").toDouble();
            // Below the range the miss is min − measured, otherwise measured − max: 5.8 against
            // 0–5 gives 0.8, and 2 against 3–7 gives 1.
            const double distance = measured < min ? min - measured : measured - max;
            // A measured value inside [min, max] makes the distance negative, hence the clamp at
            // 0; the doubles are compared exactly and printed with 17 digits on failure.
            QVERIFY2(demand.value("miss").toDouble() == std::max(0.0, distance),
                     qPrintable(QString::number(demand.value("miss").toDouble(), 'g', 17)));
        }
    }
}

QTEST_GUILESS_MAIN(TestCliNearest)
#include "test_clinearest.moc"
