// The catalogue's operations by key, in a file and on a server: values out,
// each change in a transaction of its own, a change another program made
// between the read and the write never written over, and the trail naming
// the login of the one who changed.
#include "audithistory.h"
#include "audittrail.h"
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "cataloguestore.h"
#include "exchangeerror.h"
#include "locatedcatalogue.h"
#include "rawconnection.h"
#include "testserver.h"

#include <QTest>

#include <memory>

namespace {

// A type "Бензины" with one grade, two components and a ratio of them.
struct Filled {
    int type = 0;
    int grade = 0;
    int dividend = 0;
    int divisor = 0;
    int ratio = 0;
};

Filled fill(CatalogueStore &store)
{
    Filled keys;
    keys.type = store.addType(QStringLiteral("Бензины"), QStringLiteral("летние"));
    keys.grade = store.addGrade(keys.type, QStringLiteral("АИ-92"));
    keys.dividend = store.addComponent({0, keys.grade, QStringLiteral("Бензол"),
                                        QStringLiteral("Бензол ГОСТ"), 0.5, 1.25, false, false});
    keys.divisor =
        store.addComponent({0, keys.grade, QStringLiteral("Арены"), QString(), 10, 42, true, true});
    keys.ratio = store.addRatio({0, keys.grade, keys.dividend, keys.divisor, 0.1, 0.3, false});
    return keys;
}

// The operations that change a row read before.
enum class Change {
    RenameType,
    CommentType,
    DeleteType,
    RenameGrade,
    DeleteGrade,
    RenameComponent,
    LimitComponent,
    SwitchComponent,
    DeleteComponent,
    LimitRatio,
    SwitchRatio,
    DeleteRatio,
};

// What another program does to the row between the store's read and its change.
enum class Meanwhile { Nothing, Changes, Deletes };

// The table and key column of the row each change aims at.
struct Target {
    QString table;
    QString keyColumn;
    QString column; // a column the other program changes
};

Target targetOf(Change change)
{
    switch (change) {
    case Change::RenameType:
    case Change::CommentType:
    case Change::DeleteType:
        return {QStringLiteral("Themes"), QStringLiteral("Theme"), QStringLiteral("Comment")};
    case Change::RenameGrade:
    case Change::DeleteGrade:
        return {QStringLiteral("Mixs"), QStringLiteral("Mix"), QStringLiteral("Name")};
    case Change::RenameComponent:
    case Change::LimitComponent:
    case Change::SwitchComponent:
    case Change::DeleteComponent:
        return {QStringLiteral("Components"), QStringLiteral("Component"),
                QStringLiteral("MaxConc")};
    case Change::LimitRatio:
    case Change::SwitchRatio:
    case Change::DeleteRatio:
        return {QStringLiteral("Divides"), QStringLiteral("Divide"), QStringLiteral("Enabled")};
    }
    return {};
}

int keyOf(Change change, const Filled &keys)
{
    const QString table = targetOf(change).table;
    if (table == QLatin1String("Themes"))
        return keys.type;
    if (table == QLatin1String("Mixs"))
        return keys.grade;
    if (table == QLatin1String("Components"))
        return keys.dividend;
    return keys.ratio;
}

// Runs the change on the row as read in tree.
void run(CatalogueStore &store, Change change, const StoredTypeTree &tree)
{
    const StoredGradeTree &grade = tree.grades.first();
    const StoredComponent &component = grade.components.first();
    const StoredRatio &ratio = grade.ratios.first();
    switch (change) {
    case Change::RenameType:
        return store.renameType(tree.type, QStringLiteral("Дизели"));
    case Change::CommentType:
        return store.setTypeComment(tree.type, QStringLiteral("зимние"));
    case Change::DeleteType:
        return store.deleteType(tree.type);
    case Change::RenameGrade:
        return store.renameGrade(grade.grade, QStringLiteral("АИ-95"));
    case Change::DeleteGrade:
        return store.deleteGrade(grade.grade);
    case Change::RenameComponent:
        return store.renameComponent(component, QStringLiteral("Толуол"), QStringLiteral("Т"));
    case Change::LimitComponent:
        return store.setComponentLimits(component, 0.75, 2.5);
    case Change::SwitchComponent:
        return store.setComponentEnabled(component, true);
    case Change::DeleteComponent:
        return store.deleteComponent(component);
    case Change::LimitRatio:
        return store.setRatioLimits(ratio, 0.2, 0.4);
    case Change::SwitchRatio:
        return store.setRatioEnabled(ratio, true);
    case Change::DeleteRatio:
        return store.deleteRatio(ratio);
    }
}

// "ACTION Table login" for every row of the trail, oldest first, as a store
// of another connection reads it.
QStringList logins(const QString &location)
{
    QStringList names;
    const CatalogueStore reader(location, 0);
    for (const AuditHistory::Entry &entry : reader.history({}, {}))
        names << entry.action + QLatin1Char(' ') + entry.table + QLatin1Char(' ') + entry.login;
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Meanwhile)

class TestCatalogueStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocatedCatalogue> m_catalogue;
    std::unique_ptr<CatalogueStore> m_store;

private slots:
    void initTestCase_data() { LocatedCatalogue::addLocations(); }
    void init()
    {
        QFETCH_GLOBAL(QString, location);
        if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        m_catalogue = std::make_unique<LocatedCatalogue>(location);
        m_store = std::make_unique<CatalogueStore>(m_catalogue->path(), 0);
    }
    void cleanup()
    {
        m_store.reset();
        m_catalogue.reset();
    }

    // What was added reads back by key with every value, nulls as empty texts.
    void addedRowsReadBack()
    {
        const Filled keys = fill(*m_store);
        const StoredTypeTree tree = m_store->typeTree(keys.type);
        QCOMPARE(tree.type.name, QStringLiteral("Бензины"));
        QCOMPARE(tree.type.comment, QStringLiteral("летние"));
        QVERIFY(tree.type.user);
        QCOMPARE(tree.type.gradeCount, 1);
        QCOMPARE(tree.grades.size(), 1);
        const StoredGradeTree &grade = tree.grades.first();
        QCOMPARE(grade.grade.key, keys.grade);
        QCOMPARE(grade.grade.type, keys.type);
        QCOMPARE(grade.components.size(), 2);
        const StoredComponent &first = grade.components.at(0);
        QCOMPARE(first.key, keys.dividend);
        QCOMPARE(first.gostName, QStringLiteral("Бензол ГОСТ"));
        QCOMPARE(first.minConc, 0.5);
        QCOMPARE(first.maxConc, 1.25);
        QVERIFY(!first.enabled && !first.isGroup);
        const StoredComponent &second = grade.components.at(1);
        QCOMPARE(second.gostName, QString());
        QVERIFY(second.enabled && second.isGroup);
        QCOMPARE(grade.ratios.size(), 1);
        QCOMPARE(grade.ratios.first().dividend, keys.dividend);
        QCOMPARE(grade.ratios.first().divisor, keys.divisor);
        QCOMPARE(grade.ratios.first().maxConc, 0.3);

        const QList<StoredTypeGrades> all = m_store->typesAndGrades();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().grades.size(), 1);
        QCOMPARE(m_store->ratiosUsing(keys.divisor), 1);
        QVERIFY(!m_store->type(keys.type + 1000));
        QVERIFY_THROWS_EXCEPTION(CatalogueError, m_store->typeTree(keys.type + 1000));
    }

    // A change of a row read before goes through while the row is as read,
    // and is refused, changing nothing, when another program changed or deleted
    // the row meanwhile; the other program's change stays.
    void checkedChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Meanwhile>("meanwhile");
        const QList<QPair<const char *, Change>> changes{
            {"rename type", Change::RenameType},
            {"comment type", Change::CommentType},
            {"delete type", Change::DeleteType},
            {"rename grade", Change::RenameGrade},
            {"delete grade", Change::DeleteGrade},
            {"rename component", Change::RenameComponent},
            {"limit component", Change::LimitComponent},
            {"switch component", Change::SwitchComponent},
            {"delete component", Change::DeleteComponent},
            {"limit ratio", Change::LimitRatio},
            {"switch ratio", Change::SwitchRatio},
            {"delete ratio", Change::DeleteRatio},
        };
        for (const auto &[name, change] : changes) {
            QTest::addRow("%s", name) << change << Meanwhile::Nothing;
            QTest::addRow("%s, changed meanwhile", name) << change << Meanwhile::Changes;
            QTest::addRow("%s, deleted meanwhile", name) << change << Meanwhile::Deletes;
        }
    }
    void checkedChange()
    {
        QFETCH(Change, change);
        QFETCH(Meanwhile, meanwhile);
        const Filled keys = fill(*m_store);
        const StoredTypeTree read = m_store->typeTree(keys.type);
        const Target target = targetOf(change);
        const int key = keyOf(change, keys);
        const QString where = QStringLiteral(" WHERE %1=%2").arg(target.keyColumn).arg(key);
        const QString otherValue = target.column == QLatin1String("Enabled") ? QStringLiteral("1")
                                   : target.column == QLatin1String("MaxConc")
                                       ? QStringLiteral("7")
                                       : QStringLiteral("'другой программы'");
        {
            RawConnection other(m_catalogue->path());
            if (meanwhile == Meanwhile::Changes)
                other.exec(QStringLiteral("UPDATE %1 SET %2=%3")
                               .arg(target.table, target.column, otherValue)
                           + where);
            else if (meanwhile == Meanwhile::Deletes)
                other.exec(QStringLiteral("DELETE FROM %1").arg(target.table) + where);
        }

        if (meanwhile == Meanwhile::Nothing) {
            run(*m_store, change, read);
        } else {
            try {
                run(*m_store, change, read);
                QFAIL("a change over another program's was written");
            } catch (const CatalogueError &error) {
                QCOMPARE(error.kind(), VelmarError::Kind::Conflict);
                QCOMPARE(error.message(), meanwhile == Meanwhile::Changes
                                              ? CatalogueError::rowChanged().message()
                                              : CatalogueError::rowGone().message());
            }
        }

        RawConnection look(m_catalogue->path());
        const QVariant count =
            look.value(QStringLiteral("SELECT count(*) FROM %1").arg(target.table) + where);
        const bool deletion = change == Change::DeleteType || change == Change::DeleteGrade
                              || change == Change::DeleteComponent || change == Change::DeleteRatio;
        if (meanwhile == Meanwhile::Changes) {
            // The other program's value is there, the store's change is not.
            QCOMPARE(count.toInt(), 1);
            QCOMPARE(look.value(QStringLiteral("SELECT %1 FROM %2").arg(target.column, target.table)
                                + where)
                         .toString(),
                     QString(otherValue).remove(QLatin1Char('\'')));
            QCOMPARE(m_store->typeTree(keys.type).grades.first().components.size(), 2);
        } else if (meanwhile == Meanwhile::Nothing) {
            QCOMPARE(count.toInt(), deletion ? 0 : 1);
        }
        if (meanwhile == Meanwhile::Nothing && !deletion) {
            // Changed in place, and the change read back is the next one's base.
            const StoredTypeTree after = m_store->typeTree(keys.type);
            QVERIFY(after.type.name != read.type.name || after.type.comment != read.type.comment
                    || after.grades.first().grade.name != read.grades.first().grade.name
                    || after.grades.first().components.first().name
                           != read.grades.first().components.first().name
                    || after.grades.first().components.first().maxConc
                           != read.grades.first().components.first().maxConc
                    || after.grades.first().components.first().enabled
                           != read.grades.first().components.first().enabled
                    || after.grades.first().ratios.first().maxConc
                           != read.grades.first().ratios.first().maxConc
                    || after.grades.first().ratios.first().enabled
                           != read.grades.first().ratios.first().enabled);
            run(*m_store, change, after);
        }
    }

    // Deleting a component takes the ratios that name it; clearing a grade
    // takes every component and ratio of it, nothing of another grade.
    void cascades()
    {
        const Filled keys = fill(*m_store);
        const int other = m_store->addGrade(keys.type, QStringLiteral("АИ-95"));
        m_store->addComponent({0, other, QStringLiteral("Бензол"), {}, 0, 1, false, false});
        StoredTypeTree tree = m_store->typeTree(keys.type);
        m_store->deleteComponent(tree.grades.first().components.at(1));
        QCOMPARE(m_store->ratios(keys.grade).size(), 0);
        QCOMPARE(m_store->components(keys.grade).size(), 1);
        m_store->clearComponents(keys.grade);
        QCOMPARE(m_store->components(keys.grade).size(), 0);
        QCOMPARE(m_store->components(other).size(), 1);
    }

    // The method's names go into the grade all or none; names the grade has
    // (letter case aside) are passed over, groups are marked as groups.
    void componentsFromMethod_data()
    {
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("expected"); // names after, "*" marking groups
        QTest::addColumn<bool>("refused");
        QTest::newRow("new names")
            << QStringList{"Толуол", "Ксилол"} << QStringList{"Парафины"}
            << QStringList{"Бензол", "Арены*", "Толуол", "Ксилол", "Парафины*"} << false;
        QTest::newRow("names present in other letter case")
            << QStringList{"БЕНЗОЛ", "Толуол", "толуол"} << QStringList{"арены"}
            << QStringList{"Бензол", "Арены*", "Толуол"} << false;
        QTest::newRow("a refused name takes back the rest")
            << QStringList{"Толуол", ""} << QStringList{"Парафины"}
            << QStringList{"Бензол", "Арены*"} << true;
    }
    void componentsFromMethod()
    {
        QFETCH(QStringList, components);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, expected);
        QFETCH(bool, refused);
        const Filled keys = fill(*m_store);
        bool thrown = false;
        try {
            const QList<int> added =
                m_store->addComponentsFromMethod(keys.grade, components, groups);
            QCOMPARE(added.size(), expected.size() - 2);
        } catch (const CatalogueError &) {
            thrown = true;
        }
        QCOMPARE(thrown, refused);
        QStringList names;
        const QList<StoredComponent> stored = m_store->components(keys.grade);
        for (const StoredComponent &component : stored)
            names << component.name + (component.isGroup ? QStringLiteral("*") : QString());
        // An added name is the standard's name too, switched on, without limits.
        for (qsizetype i = 2; i < stored.size(); ++i) {
            QCOMPARE(stored.at(i).gostName, stored.at(i).name);
            QVERIFY(!stored.at(i).enabled);
            QCOMPARE(stored.at(i).maxConc, 0.0);
        }
        QCOMPARE(names, expected);
    }

    // A duplicate is a new user type with the same tree under new keys.
    void duplicate()
    {
        const Filled keys = fill(*m_store);
        const int copy = m_store->duplicateType(keys.type, QString(120, QLatin1Char('x')));
        QVERIFY(copy != keys.type);
        const StoredTypeTree original = m_store->typeTree(keys.type);
        const StoredTypeTree duplicate = m_store->typeTree(copy);
        QCOMPARE(duplicate.type.name.size(), 99);
        QVERIFY(duplicate.type.user);
        QCOMPARE(duplicate.grades.size(), 1);
        QCOMPARE(duplicate.grades.first().components.size(), 2);
        QCOMPARE(duplicate.grades.first().components.first().maxConc, 1.25);
        QCOMPARE(duplicate.grades.first().ratios.size(), 1);
        QVERIFY(duplicate.grades.first().ratios.first().dividend
                != original.grades.first().ratios.first().dividend);
        QCOMPARE(m_store->exportTypes({copy}).first().mixes.first().divides.first().name1,
                 QStringLiteral("Бензол"));
        QVERIFY_THROWS_EXCEPTION(CatalogueError, m_store->duplicateType(copy + 1000, "y"));
    }

    // An import refuses a name taken, or puts the file's type in place of the
    // user type of that name, keeping its key.
    void importByName()
    {
        const Filled keys = fill(*m_store);
        QList<ExchangeTheme> file = m_store->exportTypes({keys.type});
        file.first().comment = QStringLiteral("из файла");
        QVERIFY_THROWS_EXCEPTION(TypeNameTakenError, m_store->importTypes(file));
        QCOMPARE(m_store->types().size(), 1);
        const ImportOutcome outcome =
            m_store->importTypes(file, std::nullopt, ExchangeCatalogue::NameTaken::Replace);
        QCOMPARE(outcome.keys, QList<int>{keys.type});
        QCOMPARE(outcome.replaced, QList<int>{keys.type});
        QCOMPARE(m_store->type(keys.type)->comment, QStringLiteral("из файла"));
        QCOMPARE(m_store->importTypesAsNew(file).size(), 1);
        QCOMPARE(m_store->types().size(), 2);
    }

    // The demands of several grades in one read: each grade's components and
    // ratios in key order, a ratio by the method names of its ends, whatever
    // order the keys come in; a key without a grade gives nothing. A grade
    // imported from an exchange element reads back the same way.
    void demandsOfManyGrades()
    {
        const Filled keys = fill(*m_store);
        ExchangeMix imported{QStringLiteral("АИ-95"), QString(), {}, {}};
        imported.components.append({1, 2, QStringLiteral("Толуол"), QString(), false, false});
        imported.components.append({0, 5, QStringLiteral("Ксилол"), QString(), true, false});
        imported.divides.append({0.5, 3, QStringLiteral("Ксилол"), QStringLiteral("Толуол"), true});
        const int second = m_store->importGrade(imported, keys.type);
        QCOMPARE(m_store->grades(keys.type).size(), 2);

        QStringList components;
        QStringList ratios;
        const auto line = [second](const StoredDemand &row) {
            return QStringLiteral("%1 %2/%3 %4-%5 %6")
                .arg(row.grade == second ? 2 : 1)
                .arg(row.name, row.otherName)
                .arg(row.minConc)
                .arg(row.maxConc)
                .arg(int(row.enabled));
        };
        m_store->demands(
            {second, keys.grade + 1000, keys.grade},
            [&](const StoredDemand &row) { components << line(row); },
            [&](const StoredDemand &row) { ratios << line(row); });
        QCOMPARE(components,
                 (QStringList{QStringLiteral("1 Бензол/Бензол ГОСТ 0.5-1.25 0"),
                              QStringLiteral("1 Арены/ 10-42 1"), QStringLiteral("2 Толуол/ 1-2 0"),
                              QStringLiteral("2 Ксилол/ 0-5 1")}));
        QCOMPARE(ratios, (QStringList{QStringLiteral("1 Бензол/Арены 0.1-0.3 0"),
                                      QStringLiteral("2 Ксилол/Толуол 0.5-3 1")}));
    }

    // Every change the store makes is in the trail under the login of its
    // connection; another program's row in a file names none.
    void trailNamesTheLogin()
    {
        QFETCH_GLOBAL(QString, location);
        const bool server = location == LocatedCatalogue::server();
        const int type = m_store->addType(QStringLiteral("Бензины"));
        m_store->renameType(*m_store->type(type), QStringLiteral("Дизели"));
        {
            RawConnection other(m_catalogue->path());
            other.exec(QStringLiteral("UPDATE Themes SET Comment='x'"));
        }
        m_store->deleteType(*m_store->type(type));
        const QString login = server ? TestServer::superuser() : AuditTrail::osLogin();
        const QString otherLogin = server ? TestServer::superuser() : QString();
        // What a result records as its login is the trail's.
        QCOMPARE(m_store->login(), login);
        QCOMPARE(logins(m_catalogue->path()),
                 (QStringList{QStringLiteral("INSERT Themes ") + login,
                              QStringLiteral("UPDATE Themes ") + login,
                              QStringLiteral("UPDATE Themes ") + otherLogin,
                              QStringLiteral("DELETE Themes ") + login}));
    }

    // Inside a transaction the caller holds, a change is a savepoint of it: a
    // refused one is undone whole and the caller's transaction goes on; the
    // caller's commit or rollback decides for all.
    void insideTheCallersTransaction_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("committed") << true;
        QTest::newRow("rolled back") << false;
    }
    void insideTheCallersTransaction()
    {
        QFETCH(bool, commit);
        const QString name = CatalogueConnection::uniqueName();
        {
            QSqlDatabase db = CatalogueConnection::open(m_catalogue->path(), name);
            CatalogueStore store(CatalogueStore::Shared{name});
            QVERIFY(db.transaction());
            const int type = store.addType(QStringLiteral("Бензины"));
            const int grade = store.addGrade(type, QStringLiteral("АИ-92"));
            // The second name is refused: the first goes with it, nothing else.
            QVERIFY_THROWS_EXCEPTION(CatalogueError,
                                     store.addComponentsFromMethod(grade, {"Бензол", ""}, {}));
            store.addType(QStringLiteral("Дизели"));
            QVERIFY(commit ? db.commit() : db.rollback());
            QCOMPARE(store.types().size(), commit ? 2 : 0);
            if (commit)
                QCOMPARE(store.components(grade).size(), 0);
        }
        CatalogueConnection::close(name);
    }

    // The revision rises with every committed change and only then.
    void revisionRises()
    {
        const std::optional<qint64> start = m_store->revision();
        QVERIFY(start);
        const int type = m_store->addType(QStringLiteral("Бензины"));
        const std::optional<qint64> added = m_store->revision();
        QVERIFY(added && *added > *start);
        const StoredType read = *m_store->type(type);
        m_store->renameType(read, QStringLiteral("Дизели"));
        QVERIFY_THROWS_EXCEPTION(CatalogueError, m_store->renameType(read, QStringLiteral("x")));
        const std::optional<qint64> renamed = m_store->revision();
        QVERIFY(renamed && *renamed > *added);
        QCOMPARE(m_store->type(type)->name, QStringLiteral("Дизели"));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueStore)
#include "test_cataloguestore.moc"
