// Export, import and duplication of types on real catalogues, each case once on
// a file and once on a PostgreSQL server.
#include "catalogueerror.h"
#include "dieselexample.h"
#include "exchangeerror.h"
#include "exchangexml.h"
#include "locatedcatalogue.h"
#include "moduletables.h"
#include "refusededits.h"
#include "scripteddialogs.h"
#include "sqlstatement.h"
#include "storeconnection.h"
#include "tdbmodule.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The location of the case that runs ("file" or "server").
QString caseLocation;

// A catalogue at the case's location with its database module, and a
// temporary folder for the exchange files.
struct Catalogue {
    // Built from caseLocation, so init() must have set the location before any Catalogue exists.
    // It is declared before module, whose initialiser calls catalogue.path().
    LocatedCatalogue catalogue{caseLocation};
    // The exchange files written through xmlPath and writeXml live here and go away with the
    // Catalogue.
    QTemporaryDir folder;
    // Tests state expected error texts on it before an operation and count the texts shown
    // afterwards, as copyAfterPendingEdit does.
    ScriptedDialogs dialogs;
    // Declared after catalogue, so the path it is built on is ready when the module is made.
    std::unique_ptr<TDBModule> module = std::make_unique<TDBModule>(catalogue.path());

    // Sends the module's refused edits to the scripted dialogs, so a refused grid edit shows up as
    // a countable error text.
    Catalogue() { showRefusedEdits(*module, dialogs); }

    // The path is only composed; no file is made. For example, "diesel.xml" becomes the temporary
    // folder's path plus "/diesel.xml".
    QString xmlPath(const QString &name) const { return folder.path() + QLatin1Char('/') + name; }

    // Runs a statement as it stands (no parameters): schema changes, which a
    // server does not prepare.
    void run(const QString &sql) const
    {
        // Goes through the module's own connection, so the statement and the module's later work
        // see the same database.
        QSqlQuery query(moduleConnection(*module));
        // A failing statement ends the whole test run through qFatal rather than failing only the
        // case.
        if (!query.exec(sql))
            qFatal("statement failed: %s", qPrintable(sql));
    }

    // Returns the path so it can go straight to ImportUserType. A short write counts as a failure
    // and ends the run.
    QString writeXml(const QString &name, const QByteArray &data) const
    {
        const QString path = xmlPath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The diesel fuel type, made through the catalogue operations.
    int addDiesel(const QString &name = QStringLiteral("Дизельное топливо"))
    {
        TDBModule &m = *module;
        // Returns the new type's key; callers use it to add grades or to compare it with a copy's
        // key.
        const int theme = m.InsertTheme(name, QStringLiteral("Летнее"));
        const int mix = m.InsertMix(QStringLiteral("ДТ-Л"), QString(), theme);
        // Two components with bounds 1.5–3.2 and 2–4, both flags false, named C10 and C11.
        m.InsertComponent(mix, 1.5, 3.2, QStringLiteral("C10"), QStringLiteral("н-Декан"), false,
                          false);
        m.InsertComponent(mix, 2, 4, QStringLiteral("C11"), QStringLiteral("н-Ундекан"), false,
                          false);
        // InsertDivide below takes no component keys, so the two component lists are built for the
        // grade and set on C10 and C11 first. The ratio made next runs between them.
        m.CreateCompListQuery(true, mix);
        ModuleTablesForTests::compList1(m).locate(QStringLiteral("Name"), QStringLiteral("C10"));
        ModuleTablesForTests::compList2(m).locate(QStringLiteral("Name"), QStringLiteral("C11"));
        m.InsertDivide(mix, 0.4, 1.1, false);
        // Requeried so the new type is in the type cursor; callers read recordCount and recNo
        // right after.
        ThemeTable(m).requery();
        return theme;
    }

    // Reads the first column of the first row as an int. A failed query or an empty result ends
    // the run.
    int count(const QString &sql) const
    {
        QSqlQuery query(moduleConnection(*module));
        if (!query.exec(sql) || !query.next())
            qFatal("query failed: %s", qPrintable(sql));
        return query.value(0).toInt();
    }

    // One line per row of the query, columns joined by "|".
    QStringList rows(const QString &sql) const
    {
        // Each value goes through toString, so flags compare as "0" or "1" and numbers as text.
        // For example, a row C1, 0.5 becomes "C1|0.5", and a NULL becomes an empty column.
        QSqlQuery query(moduleConnection(*module));
        if (!query.exec(sql))
            qFatal("query failed: %s", qPrintable(sql));
        QStringList result;
        while (query.next()) {
            QStringList columns;
            for (int i = 0; i < query.record().count(); ++i)
                columns << query.value(i).toString();
            result << columns.join(QLatin1Char('|'));
        }
        return result;
    }

    int totalRows() const
    {
        // Counts the rows of all four tables at once, so a single number shows whether a failed
        // import left anything behind.
        return count(QStringLiteral("SELECT (SELECT COUNT(*) FROM Themes) + (SELECT COUNT(*) "
                                    "FROM Mixs) + (SELECT COUNT(*) FROM Components) + "
                                    "(SELECT COUNT(*) FROM Divides)"));
    }

    // The type at the cursor as the exchange file would hold it.
    QByteArray currentTree() { return ExchangeXml::serialise(module->ExchangeThemes(true)); }
};

// An unreadable or absent file gives an empty array, which fails the comparison instead of ending
// the run.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Wraps theme elements in the USER root, the same root the export writes.
QString wrap(const QString &themes)
{
    return QStringLiteral("<USER>") + themes + QStringLiteral("</USER>");
}

} // namespace

class TestTypeExchange : public QObject
{
    Q_OBJECT

private slots:
    // Gives each test one global row per location, so every case runs once for each location.
    void initTestCase_data() { LocatedCatalogue::addLocations(); }
    void init()
    {
        QFETCH_GLOBAL(QString, location);
        // A location that cannot be reached skips the case with its reason instead of failing it.
        if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        // Set before the test body runs, because each Catalogue reads it when it is constructed.
        caseLocation = location;
    }

    void dieselExportedAsOneLine();
    void exportThenImportMakesAUserCopy();
    void exportWalksTheTypeCursor();
    void copyCutsTheNameAndLeavesNoFile();
    void copyKeepsFullPrecision();
    void copyAfterPendingEdit_data();
    void copyAfterPendingEdit();
    void missingNamesBecomeBlank();
    void ratioEndsFoundIgnoringCase();
    void absentFlagsAndForeignChildren();
    void copyModeNamesEveryType();
    void documentWithDeclarationImported();
    void badFileCreatesNothing_data();
    void badFileCreatesNothing();
    void failingInsertUndoesTheWholeImport();
    void gradeChangeOnceAtTheEnd_data();
    void gradeChangeOnceAtTheEnd();
};

void TestTypeExchange::dieselExportedAsOneLine()
{
    Catalogue c;
    c.addDiesel();
    const QString path = c.xmlPath(QStringLiteral("diesel.xml"));
    // Exports only the type at the cursor; the output must match the reference byte for byte.
    c.module->ExportUserTypes(path, true);
    QCOMPARE(readAll(path), QByteArray(dieselXml));
    // The only type stays current.
    QCOMPARE(ThemeTable(*c.module).recNo(), 1);
}

void TestTypeExchange::exportThenImportMakesAUserCopy()
{
    Catalogue c;
    const int original = c.addDiesel();
    // Stored as a standard type: the copy must still become a user type.
    SqlStatement::execute(moduleConnection(*c.module),
                          QStringLiteral("UPDATE Themes SET GostTheme=0"), {});
    ThemeTable(*c.module).requery();
    // Taken with GostTheme false, to compare against the copy once its flag is turned back.
    const QByteArray originalTree = c.currentTree();
    // The requery and the tree read above may move the cursor, so it is put back on the type to
    // export.
    ThemeTable(*c.module).first();

    const QString path = c.xmlPath(QStringLiteral("types.xml"));
    c.module->ExportUserTypes(path, true);
    // Not in copy mode, with an empty name, so the copy keeps the name from the file. The tree
    // comparison below relies on that.
    c.module->ImportUserType(path, false, QString());

    QCOMPARE(ThemeTable(*c.module).recordCount(), 2);
    // The cursor ends on the new type, the second row.
    QCOMPARE(ThemeTable(*c.module).recNo(), 2);
    QVERIFY(ThemeTable(*c.module).asInt(QStringLiteral("Theme")) != original);
    QVERIFY(ThemeTable(*c.module).asBool(QStringLiteral("GostTheme")));
    // Grades, components and ratios of the new type are at hand.
    QCOMPARE(MixTable(*c.module).recordCount(), 1);
    QCOMPARE(ComponentTable(*c.module).recordCount(), 2);
    QCOMPARE(DivideTable(*c.module).recordCount(), 1);
    QByteArray copyTree = c.currentTree();
    // Only the flag may differ, so turning it back must give the original tree exactly.
    copyTree.replace("<GostTheme>true</GostTheme>", "<GostTheme>false</GostTheme>");
    QCOMPARE(copyTree, originalTree);
    // The ratio joins components of the new grade, not of the original.
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM Divides d JOIN Components c ON "
                                    "c.Component IN (d.CompIndex1, d.CompIndex2) "
                                    "WHERE c.Mix <> d.Mix")),
             0);
}

void TestTypeExchange::exportWalksTheTypeCursor()
{
    Catalogue c;
    c.addDiesel(QStringLiteral("Первый"));
    c.module->InsertTheme(QStringLiteral("Второй"), QString());
    c.addDiesel(QStringLiteral("Третий"));
    TResultSet &themes = ThemeTable(*c.module);

    // The second type, "Второй", has no grades, so the file holds a bare type.
    themes.setRecNo(2);
    const QString one = c.xmlPath(QStringLiteral("one.xml"));
    c.module->ExportUserTypes(one, true);
    QCOMPARE(ExchangeXml::readFile(one).size(), 1);
    QCOMPARE(ExchangeXml::readFile(one).at(0).name, QStringLiteral("Второй"));
    QCOMPARE(themes.recNo(), 3); // on the type after the exported one
    // The grade cursor follows the type cursor after the export moves it.
    QCOMPARE(MixTable(*c.module).param(QStringLiteral("Theme")).toInt(),
             themes.asInt(QStringLiteral("Theme")));

    // Exporting all types writes all three whatever the starting row and leaves the cursor on the
    // last one.
    themes.setRecNo(2);
    const QString all = c.xmlPath(QStringLiteral("all.xml"));
    c.module->ExportUserTypes(all, false);
    const QList<ExchangeTheme> written = ExchangeXml::readFile(all);
    QCOMPARE(written.size(), 3);
    QCOMPARE(written.at(0).name, QStringLiteral("Первый"));
    // Only the last type's grade has a ratio; the middle type has no grades at all.
    QCOMPARE(written.at(2).mixes.at(0).divides.size(), 1);
    QCOMPARE(themes.recNo(), 3);

    // An empty catalogue writes the bare root.
    Catalogue empty;
    const QString none = empty.xmlPath(QStringLiteral("none.xml"));
    empty.module->ExportUserTypes(none, false);
    QCOMPARE(readAll(none), QByteArray("<USER/>"));
}

void TestTypeExchange::copyCutsTheNameAndLeavesNoFile()
{
    Catalogue c;
    c.addDiesel();
    QTemporaryDir workDir;
    // Kept so the working folder can be put back after the copy.
    const QString previous = QDir::currentPath();
    // Switches the working folder, so any temporary file the copy wrote there would show up in the
    // check below.
    QVERIFY(QDir::setCurrent(workDir.path()));
    // A user's own tmp.xml in the working folder is not touched.
    QFile own(QStringLiteral("tmp.xml"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("mine");
    own.close();
    // Snapshot of the exchange folder, to show the copy adds nothing there either.
    const QStringList before = QDir(c.folder.path()).entryList(QDir::Files);

    const QString longName = QString(150, QChar(0x0416)); // "Ж" × 150
    c.module->CopyCurrentPosition(longName);
    // Put back before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the working folder changed.
    QDir::setCurrent(previous);

    QCOMPARE(QDir(workDir.path()).entryList(QDir::Files), QStringList{"tmp.xml"});
    QCOMPARE(readAll(workDir.filePath(QStringLiteral("tmp.xml"))), QByteArray("mine"));
    QCOMPARE(QDir(c.folder.path()).entryList(QDir::Files), before);
    QCOMPARE(ThemeTable(*c.module).recordCount(), 2);
    QCOMPARE(ThemeTable(*c.module).recNo(), 2);
    // The stored name keeps only the first 99 of the 150 characters.
    QCOMPARE(ThemeTable(*c.module).asString(QStringLiteral("Name")), longName.left(99));
    // The copy takes the comment "Летнее" from the original type.
    QCOMPARE(ThemeTable(*c.module).asString(QStringLiteral("Comment")), QStringLiteral("Летнее"));
    QCOMPARE(DivideTable(*c.module).recordCount(), 1);
}

void TestTypeExchange::copyKeepsFullPrecision()
{
    Catalogue c;
    const int theme = c.module->InsertTheme(QStringLiteral("Точный"), QString());
    const int mix = c.module->InsertMix(QStringLiteral("М"), QString(), theme);
    // The bounds 1/3 and 0.1 + 0.2 have long binary expansions, and both flags are true, so
    // rounding or a dropped flag would show up after the copy.
    c.module->InsertComponent(mix, 1.0 / 3.0, 0.1 + 0.2, QStringLiteral("C1"), QString(), true,
                              true);
    // Requeried so the new type is in the cursor that CopyCurrentPosition copies.
    ThemeTable(*c.module).requery();
    // The cursors end on the copy, so the component values read next are the copied ones.
    c.module->CopyCurrentPosition(QStringLiteral("Копия"));
    QCOMPARE(ComponentTable(*c.module).asDouble(QStringLiteral("MinConc")), 1.0 / 3.0);
    QCOMPARE(ComponentTable(*c.module).asDouble(QStringLiteral("MaxConc")), 0.1 + 0.2);
    QVERIFY(ComponentTable(*c.module).asBool(QStringLiteral("Enabled")));
    QVERIFY(ComponentTable(*c.module).asBool(QStringLiteral("IsGroup")));
}

void TestTypeExchange::copyAfterPendingEdit_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    // The number of error dialogs the refused edit should raise.
    QTest::addColumn<int>("errors");
    // The first component's lower bound expected in the copy: the edited 0.75 when the edit is
    // accepted, and the original 1.5 when a name edit is refused.
    QTest::addColumn<double>("copiedMinConc");
    QTest::newRow("grade name refused") << "MixTable"
                                        << "Name" << QVariant(QString("")) << 1 << 1.5;
    QTest::newRow("component name refused") << "ComponentTable"
                                            << "Name" << QVariant(QString("")) << 1 << 1.5;
    QTest::newRow("component bound changed") << "ComponentTable"
                                             << "MinConc" << QVariant(0.75) << 0 << 0.75;
}

// A pending grid edit is stored before the type is copied, or, when the
// database refuses it, reported and undone; either way the copy holds every
// grade, component and ratio of the type.
void TestTypeExchange::copyAfterPendingEdit()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, errors);
    QFETCH(double, copiedMinConc);
    Catalogue c;
    c.addDiesel();
    // Any table value other than "MixTable" picks the component cursor.
    TResultSet &edited =
        table == QLatin1String("MixTable") ? MixTable(*c.module) : ComponentTable(*c.module);
    // The edit is left pending and not posted; CopyCurrentPosition has to deal with it.
    edited.edit();
    edited.setValue(field, value);

    // Expectations go in before the copy, which raises the dialog while it runs.
    for (int i = 0; i < errors; ++i)
        c.dialogs.expect(ScriptedDialogs::Kind::Error,
                         QStringLiteral("Невозможно внести значение в базу. Пустое или "
                                        "повторяющееся значение"));
    c.module->CopyCurrentPosition(QStringLiteral("Копия"));
    QCOMPARE(c.dialogs.texts(ScriptedDialogs::Kind::Error).size(), errors);
    QCOMPARE(ThemeTable(*c.module).asString(QStringLiteral("Name")), QStringLiteral("Копия"));
    // Even after a refused blank grade name, the copy's only grade keeps "ДТ-Л", so the edit was
    // undone before the copy read it.
    QCOMPARE(c.rows(QStringLiteral("SELECT m.Name FROM Mixs m JOIN Themes t ON t.Theme = m.Theme "
                                   "WHERE t.Name = 'Копия'")),
             QStringList{"ДТ-Л"});
    QCOMPARE(ComponentTable(*c.module).recordCount(), 2);
    QCOMPARE(ComponentTable(*c.module).asDouble(QStringLiteral("MinConc")), copiedMinConc);
    QCOMPARE(DivideTable(*c.module).recordCount(), 1);
    // Two rows, the original's and the copy's. When the component name is refused, the original
    // still holds C10.
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM Components WHERE Name = 'C10'")), 2);
}

void TestTypeExchange::missingNamesBecomeBlank()
{
    Catalogue c;
    const QString path =
        c.writeXml(QStringLiteral("blank.xml"),
                   wrap("<Theme><Comment>без имени</Comment><Mix><Component><MinConc>1</MinConc>"
                        "</Component></Mix><Mix><Name></Name></Mix></Theme><Theme><Name/></Theme>")
                       .toUtf8());
    // Missing or empty names are stored as a single space. A missing GostName or Comment is stored
    // empty. So a component with only MinConc 1 gives " ||1".
    c.module->ImportUserType(path, false, QString());
    QCOMPARE(c.rows(QStringLiteral("SELECT Name, Comment FROM Themes ORDER BY Theme")),
             (QStringList{" |без имени", " |"}));
    // Both grades, the one without a Name and the one with an empty Name, get the single-space
    // name.
    QCOMPARE(c.rows(QStringLiteral("SELECT Name FROM Mixs ORDER BY Mix")), (QStringList{" ", " "}));
    QCOMPARE(c.rows(QStringLiteral("SELECT Name, GostName, MinConc FROM Components")),
             (QStringList{" ||1"}));
}

void TestTypeExchange::ratioEndsFoundIgnoringCase()
{
    Catalogue c;
    // Two components named C10 (ignoring case): the first in query order is
    // the end. A ratio with an end missing from its grade is dropped, one with
    // an empty end too; the others are still made.
    const QString path = c.writeXml(
        QStringLiteral("ratios.xml"),
        wrap("<Theme><Name>Т</Name><Mix><Name>М</Name>"
             "<Divide><MinConc>1</MinConc><Name1>c10</Name1><Name2>ундекан</Name2></Divide>"
             "<Divide><MinConc>2</MinConc><Name1>C10</Name1><Name2>C99</Name2></Divide>"
             "<Divide><MinConc>3</MinConc><Name1>C10</Name1></Divide>"
             "<Divide><MinConc>4</MinConc><Name1>УНДЕКАН</Name1><Name2>C10</Name2>"
             "<Enabled>true</Enabled></Divide>"
             "<Component><Name>C10</Name><GostName>первый</GostName></Component>"
             "<Component><Name>Ундекан</Name></Component>"
             "<Component><Name>c10</Name><GostName>второй</GostName></Component>"
             "</Mix><Mix><Name>Другой</Name><Component><Name>C99</Name></Component></Mix>"
             "</Theme>")
            .toUtf8());
    // Expected result: ratio 1 joins the first C10 (GostName "первый") to "Ундекан". Ratio 2 is
    // dropped because C99 sits in another grade. Ratio 3 is dropped for having no Name2. Ratio 4
    // is kept.
    c.module->ImportUserType(path, false, QString());
    // An absent Enabled is stored as 0, while ratio 4's "true" gives 1.
    QCOMPARE(c.rows(QStringLiteral(
                 "SELECT d.MinConc, c1.GostName, c2.Name, d.Enabled FROM Divides d "
                 "JOIN Components c1 ON c1.Component = d.CompIndex1 "
                 "JOIN Components c2 ON c2.Component = d.CompIndex2 ORDER BY d.Divide")),
             (QStringList{"1|первый|Ундекан|0", "4||C10|1"}));
    // "C10" as the second end of ratio 4 also resolves to the first match, "первый", not to "c10".
    QCOMPARE(c.rows(QStringLiteral("SELECT c.GostName FROM Divides d JOIN Components c ON "
                                   "c.Component = d.CompIndex2 WHERE d.MinConc = 4")),
             QStringList{"первый"});
}

void TestTypeExchange::absentFlagsAndForeignChildren()
{
    Catalogue c;
    const QString path = c.writeXml(
        QStringLiteral("flags.xml"),
        wrap("<Theme><Name>Т</Name><GostTheme>false</GostTheme><Note>x</Note>"
             "<Component><Name>вне сорта</Name></Component>"
             "<Mix><Name>М</Name><Extra><Component><Name>вложенный</Name></Component></Extra>"
             "<Component><Name>C1</Name><MinConc>0,5</MinConc><MaxConc>100</MaxConc>"
             "</Component>"
             "<Component><Name>C2</Name><Enabled>TRUE</Enabled><IsGroup>1</IsGroup>"
             "</Component></Mix><Divides/></Theme>")
            .toUtf8());
    // A component directly under the type, a component nested in the unknown Extra element, and
    // the unknown Note and Divides elements are all passed over. Only the grade's direct children
    // count.
    c.module->ImportUserType(path, false, QString());
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM Mixs")), 1);
    // "0,5" is read as 0.5, and "TRUE" and "1" are both taken as true. An absent bound gives 0 and
    // an absent flag gives false.
    QCOMPARE(c.rows(QStringLiteral(
                 "SELECT Name, MinConc, MaxConc, Enabled, IsGroup FROM Components ORDER BY "
                 "Component")),
             (QStringList{"C1|0.5|100|0|0", "C2|0|0|1|1"}));
    // The file says false, yet the imported type is stored with GostTheme 1, as for every import.
    QCOMPARE(c.count(QStringLiteral("SELECT GostTheme FROM Themes")), 1);
}

void TestTypeExchange::copyModeNamesEveryType()
{
    Catalogue c;
    c.addDiesel(QStringLiteral("Первый"));
    c.addDiesel(QStringLiteral("Второй"));
    const QString path = c.xmlPath(QStringLiteral("two.xml"));
    c.module->ExportUserTypes(path, false);
    // In copy mode the given name goes to every imported type, so both copies are called "Новый".
    c.module->ImportUserType(path, true, QStringLiteral("Новый"));
    QCOMPARE(c.rows(QStringLiteral("SELECT Name FROM Themes ORDER BY Theme")),
             (QStringList{"Первый", "Второй", "Новый", "Новый"}));
    // Two ratios from the originals and two from the copies.
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM Divides")), 4);
    // The cursor ends on the last imported type.
    QCOMPARE(ThemeTable(*c.module).recNo(), 4);
}

void TestTypeExchange::documentWithDeclarationImported()
{
    Catalogue c;
    const QString path = c.writeXml(
        QStringLiteral("declared.xml"),
        QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- экспорт -->\r\n")
            + dieselXml);
    c.module->ImportUserType(path, false, QString());
    QCOMPARE(ThemeTable(*c.module).recordCount(), 1);
    // The imported type reads back as the reference tree.
    QCOMPARE(c.currentTree(), QByteArray(dieselXml));
}

void TestTypeExchange::badFileCreatesNothing_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    QTest::newRow("markup") << QByteArray("<USER><Theme><Name>А</Name>\n</USER>") << "строка 2";
    QTest::newRow("number in the second type")
        << QByteArray(dieselXml).replace("</USER>",
                                         "<Theme><Name>Б</Name><Mix>\n<Component><MaxConc>"
                                         "много</MaxConc></Component></Mix></Theme></USER>")
        << "строка 2, столбец 21: значение \"много\" элемента MaxConc не является числом";
    // Only "true"/"false" forms are accepted, so "нет" is rejected, with the element named in the
    // message.
    QTest::newRow("boolean") << QByteArray(dieselXml).replace("<IsGroup2>false</IsGroup2>",
                                                              "<IsGroup2>нет</IsGroup2>")
                             << "элемента IsGroup2";
}

void TestTypeExchange::badFileCreatesNothing()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    Catalogue c;
    c.addDiesel();
    const int rowsBefore = c.totalRows();
    const QString path = c.writeXml(QStringLiteral("bad.xml"), data);
    // The file is checked before anything is stored: even the valid first type of a bad file must
    // not appear.
    try {
        c.module->ImportUserType(path, false, QString());
        QFAIL("no error");
    } catch (const ExchangeError &e) {
        // The message names the file as well as the fault.
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QCOMPARE(c.totalRows(), rowsBefore);

    // A path with a space and non-Latin letters that does not exist must also throw ExchangeError
    // and store nothing.
    const QString missing = c.xmlPath(QStringLiteral("нет такого.xml"));
    QVERIFY_THROWS_EXCEPTION(ExchangeError, c.module->ImportUserType(missing, false, QString()));
    QCOMPARE(c.totalRows(), rowsBefore);
}

void TestTypeExchange::failingInsertUndoesTheWholeImport()
{
    Catalogue c;
    c.addDiesel();
    const int rowsBefore = c.totalRows();
    // The database refuses the one component of the second type, after the
    // first type with its grade, components and ratio went in.
    if (c.catalogue.isServer()) {
        c.run(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ "
                             "BEGIN IF NEW.Name = 'отказ' THEN RAISE EXCEPTION 'refused'; END IF; "
                             "RETURN NEW; END $$"));
        c.run(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Components FOR EACH ROW "
                             "EXECUTE FUNCTION refuse()"));
    } else {
        c.run(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Components WHEN NEW.Name = "
                             "'отказ' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    const QString path = c.writeXml(
        QStringLiteral("half.xml"),
        QByteArray(dieselXml).replace("</USER>", "<Theme><Name>Б</Name><Mix><Component><Name>"
                                                 "отказ</Name></Component></Mix></Theme></USER>"));
    // The file is well formed, so the refusal comes from the database as a CatalogueError, not an
    // ExchangeError.
    QVERIFY_THROWS_EXCEPTION(CatalogueError, c.module->ImportUserType(path, false, QString()));
    // The first type, already stored when the second failed, is taken back too.
    QCOMPARE(c.totalRows(), rowsBefore);
    // The ratio cursor still shows the original type's single ratio.
    QCOMPARE(DivideTable(*c.module).recordCount(), 1);

    // The connection is usable again: the next import goes through.
    c.run(c.catalogue.isServer() ? QStringLiteral("DROP TRIGGER refuse ON Components")
                                 : QStringLiteral("DROP TRIGGER refuse"));
    // Same file once the trigger is dropped: both of its types go in, so 1 + 2 = 3 types.
    c.module->ImportUserType(path, false, QString());
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM Themes")), 3);
}

void TestTypeExchange::gradeChangeOnceAtTheEnd_data()
{
    QTest::addColumn<QString>("operation");
    // The type row the cursor must end on: the next row after the exported one, the last row, or
    // the new fourth type.
    QTest::addColumn<int>("themeRecNo");
    QTest::newRow("export of the current type") << "export current" << 2;
    QTest::newRow("export of all types") << "export all" << 3;
    QTest::newRow("export of the last type") << "export last" << 3;
    QTest::newRow("import") << "import" << 4;
    QTest::newRow("duplication") << "copy" << 4;
}

// The type trees are read and written with statements: the window's
// grade-change callback (a comparison and a chart redraw) fires at most once,
// when the operation puts the type cursor where its walk would have left it,
// and the grades, components and ratios at hand are those of that type.
void TestTypeExchange::gradeChangeOnceAtTheEnd()
{
    QFETCH(QString, operation);
    QFETCH(int, themeRecNo);
    Catalogue c;
    // Each type gets the diesel grade plus five more, so a type has six grades, as checked at the
    // end.
    for (const char *name : {"Первый", "Второй", "Третий"}) {
        const int theme = c.addDiesel(QString::fromUtf8(name));
        for (int i = 0; i < 5; ++i)
            c.module->InsertMix(QStringLiteral("Сорт %1").arg(i), QString(), theme);
    }
    ThemeTable(*c.module).requery();
    const QString path = c.xmlPath(QStringLiteral("types.xml"));
    // The file holds only the type at the cursor; the import case reads it back.
    c.module->ExportUserTypes(path, true);
    // The export moved the cursor on, so it is set back to the first type before counting starts.
    ThemeTable(*c.module).first();
    TDBModule &m = *c.module;
    int gradeChanges = 0;
    // Grade changes are only signalled once scroll events are allowed.
    m.SetAllowScrollEvent(true);
    QObject::connect(&m, &TDBModule::gradeScrolled, &m, [&] { ++gradeChanges; });

    if (operation == QLatin1String("export current")) {
        m.ExportUserTypes(path, true);
    } else if (operation == QLatin1String("export all")) {
        m.ExportUserTypes(path, false);
        QCOMPARE(ExchangeXml::readFile(path).size(), 3);
    } else if (operation == QLatin1String("export last")) {
        ThemeTable(m).last();
        // Moving to the last type may itself signal, so the count restarts. The export then finds
        // no later type and must not signal at all.
        gradeChanges = 0;
        m.ExportUserTypes(path, true);
    } else if (operation == QLatin1String("import")) {
        m.ImportUserType(path, false, QString());
    } else {
        m.CopyCurrentPosition(QStringLiteral("Копия"));
    }
    QCOMPARE(gradeChanges, operation == QLatin1String("export last") ? 0 : 1);
    QCOMPARE(ThemeTable(m).recNo(), themeRecNo);
    QCOMPARE(MixTable(m).param(QStringLiteral("Theme")).toInt(),
             ThemeTable(m).asInt(QStringLiteral("Theme")));
    QCOMPARE(MixTable(m).recordCount(), 6);
    QCOMPARE(ComponentTable(m).param(QStringLiteral("Mix")).toInt(),
             MixTable(m).asInt(QStringLiteral("Mix")));
    QCOMPARE(DivideTable(m).param(QStringLiteral("Mix")).toInt(),
             MixTable(m).asInt(QStringLiteral("Mix")));
}

// The class is declared in this file with Q_OBJECT, so its moc output is included at the end; the
// main runs without a GUI.
QTEST_GUILESS_MAIN(TestTypeExchange)
#include "test_typeexchange.moc"
