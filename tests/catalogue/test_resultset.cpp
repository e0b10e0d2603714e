// The result-set layer on a real catalogue, each case once on a file and once on
// a PostgreSQL server: navigation, locate, editing with write-through to the
// table, and the display notifications.
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "locatedcatalogue.h"
#include "sqlstatement.h"
#include "tresultset.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// Writes down every notification of a result set, in order.
class NotificationLog
{
public:
    // Each lambda captures this. m_context is the context object of every connection, so
    // destroying the log breaks them all, and no signal can reach a log that no longer exists.
    explicit NotificationLog(TResultSet &set)
    {
        // row makes a slot for the signals that carry a row number and logs it as "name number".
        // plain makes a slot for the signals that carry nothing.
        const auto row = [this](const char *name) {
            return [this, name](int r) { entries << QStringLiteral("%1 %2").arg(name).arg(r); };
        };
        const auto plain = [this](const char *name) {
            return [this, name] { entries << QString::fromLatin1(name); };
        };
        QObject::connect(&set, &TResultSet::afterScroll, &m_context, plain("afterScroll"));
        QObject::connect(
            &set, &TResultSet::stateChanged, &m_context, [this](TResultSet::State state) {
                // The state is indexed into this list, so it relies on TResultSet::State having
                // the values 0 to 3 in this order.
                static const char *const names[] = {"Inactive", "Browse", "Edit", "Insert"};
                entries << QStringLiteral("state ") + names[int(state)];
            });
        QObject::connect(&set, &TResultSet::aboutToReset, &m_context, plain("aboutToReset"));
        QObject::connect(&set, &TResultSet::dataReset, &m_context, plain("dataReset"));
        QObject::connect(&set, &TResultSet::aboutToInsertRow, &m_context, row("aboutToInsertRow"));
        QObject::connect(&set, &TResultSet::rowInserted, &m_context, row("rowInserted"));
        QObject::connect(&set, &TResultSet::aboutToRemoveRow, &m_context, row("aboutToRemoveRow"));
        QObject::connect(&set, &TResultSet::rowRemoved, &m_context, row("rowRemoved"));
        QObject::connect(&set, &TResultSet::rowChanged, &m_context, row("rowChanged"));
        QObject::connect(&set, &TResultSet::currentChanged, &m_context, row("current"));
        QObject::connect(&set, &TResultSet::displayRefreshNeeded, &m_context,
                         plain("displayRefreshNeeded"));
    }

    QStringList entries;

private:
    QObject m_context;
};

} // namespace

// Every case runs once for each location that initTestCase_data lists. init skips a location that
// is not available.
class TestResultSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void walksTheSnapshot();
    void emptySetIsAtEofAndReadsNulls();
    void afterScrollFollowsEveryMove();
    void locate_data();
    void locate();
    void parametersBindByName();
    void snapshotIsStatic();
    void refreshKeepsTheCurrentRow();
    void editPostsOnlyTheChangedColumns();
    void cancelRestoresTheStoredValues();
    void appendInsertsAndReadsBackDefaults();
    void cancelledAppendLeavesNoRow();
    void emptiedRequiredTextIsRejected();
    void rejectionWithoutHandlerKeepsTheEdit();
    void viewRowsWriteThroughToTheirTable();
    void readOnlyColumnCannotBeSet();
    void checkBrowseMode_data();
    void checkBrowseMode();
    void disableControlsNests();
    void reReadStoresThePendingEdit_data();
    void reReadStoresThePendingEdit();
    void refusedPostOnReReadIsReportedAndReverted();
    void refusedPostWithoutHandlerStopsTheReRead();
    void notifications_data();
    void notifications();
    void suspendedNotificationsEndInOneRefresh();
    void setRecNoOnCurrentOrRefused();
    void columnWritability();

private:
    QString sqlText(const QString &sql);
    void exec(const QString &sql, const QVariantMap &params = {});
    std::unique_ptr<TResultSet> themes();

    std::unique_ptr<LocatedCatalogue> m_catalogue;
    QString m_connection;
};

void TestResultSet::initTestCase_data()
{
    LocatedCatalogue::addLocations();
}

void TestResultSet::init()
{
    QFETCH_GLOBAL(QString, location);
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_catalogue = std::make_unique<LocatedCatalogue>(location);
    m_connection = CatalogueConnection::uniqueName();
    // The connection is registered under a unique name. Every TResultSet and every exec call finds
    // it by that name.
    CatalogueConnection::open(m_catalogue->path(), m_connection);
    // On a fresh catalogue these three rows get Theme keys 1, 2 and 3 in this order. The cases
    // rely on those keys, for example Theme 2 being the second name.
    const char *names[] = {"Бензин", "Дизель", "Керосин"};
    for (const char *name : names) {
        exec(QStringLiteral("INSERT INTO Themes (Name, GostTheme) VALUES (:Name, :G)"),
             {{QStringLiteral("Name"), QString::fromUtf8(name)}, {QStringLiteral("G"), false}});
    }
}

void TestResultSet::cleanup()
{
    // The connection is closed before the catalogue it points at goes away.
    CatalogueConnection::close(m_connection);
    m_catalogue.reset();
}

void TestResultSet::exec(const QString &sql, const QVariantMap &params)
{
    // false asks QSqlDatabase::database not to open the connection; init has already opened it.
    SqlStatement::execute(QSqlDatabase::database(m_connection, false), sql, params);
}

QString TestResultSet::sqlText(const QString &sql)
{
    // Returns the first column of the first row. "<null>" and "<no row>" keep a NULL and an empty
    // result apart from real text.
    QSqlQuery query = SqlStatement::execute(QSqlDatabase::database(m_connection, false), sql, {});
    return query.next()
               ? (query.value(0).isNull() ? QStringLiteral("<null>") : query.value(0).toString())
               : QStringLiteral("<no row>");
}

// Ordering by Theme makes row numbers 1 to 3 match keys 1 to 3. Only the three listed columns are
// writable; the key Theme is not.
std::unique_ptr<TResultSet> TestResultSet::themes()
{
    auto set = std::make_unique<TResultSet>(m_connection, QStringLiteral("Themes"));
    set->setSql(QStringLiteral("SELECT * FROM Themes ORDER BY Theme"));
    set->setUpdateTarget(
        QStringLiteral("Themes"), QStringLiteral("Theme"),
        {QStringLiteral("Name"), QStringLiteral("Comment"), QStringLiteral("GostTheme")});
    set->open();
    return set;
}

void TestResultSet::walksTheSnapshot()
{
    auto set = themes();
    QCOMPARE(set->recordCount(), 3);
    QCOMPARE(set->recNo(), 1);
    QVERIFY(!set->eof());
    QStringList seen;
    // The loop ends when next() at the last row sets eof, yet the row number stays at 3.
    for (set->first(); !set->eof(); set->next())
        seen << set->asString(QStringLiteral("name")); // names ignore letter case
    QCOMPARE(seen, (QStringList{"Бензин", "Дизель", "Керосин"}));
    QCOMPARE(set->recNo(), 3); // next() at the last row stays there

    QVERIFY(set->prior());
    QCOMPARE(set->recNo(), 2);
    QVERIFY(set->last());
    // next() on the last row returns false and sets eof; prior() on the first returns false and
    // sets bof.
    QVERIFY(!set->next());
    QVERIFY(set->eof());
    QVERIFY(set->first());
    QVERIFY(!set->prior());
    QVERIFY(set->bof());
    QVERIFY(set->setRecNo(2));
    QCOMPARE(set->asString(QStringLiteral("Name")), QStringLiteral("Дизель"));
    // There are only three rows, so row 4 is refused.
    QVERIFY(!set->setRecNo(4));
    QVERIFY_THROWS_EXCEPTION(CatalogueError, set->value(QStringLiteral("NoSuchColumn")));
}

void TestResultSet::emptySetIsAtEofAndReadsNulls()
{
    TResultSet set(m_connection, QStringLiteral("Empty"));
    set.setSql(QStringLiteral("SELECT * FROM Components WHERE Mix=-1"));
    set.open();
    QVERIFY(set.isEmpty());
    QVERIFY(set.eof());
    // An empty set reports row 0. Each typed reader then gives its zero value: 0, 0.0, false or a
    // null string.
    QCOMPARE(set.recNo(), 0);
    QCOMPARE(set.asInt(QStringLiteral("Component")), 0);
    QCOMPARE(set.asDouble(QStringLiteral("MinConc")), 0.0);
    QCOMPARE(set.asBool(QStringLiteral("Enabled")), false);
    QCOMPARE(set.asString(QStringLiteral("Name")), QString());
    QVERIFY(!set.next());
    QVERIFY(!set.locate(QStringLiteral("Name"), QStringLiteral("x")));
}

void TestResultSet::afterScrollFollowsEveryMove()
{
    TResultSet set(m_connection, QStringLiteral("Themes"));
    set.setSql(QStringLiteral("SELECT * FROM Themes"));
    QSignalSpy spy(&set, &TResultSet::afterScroll);
    set.open();
    // open counts one move. next and last make 3. next at the end adds none. requery adds one and
    // goes back to row 1. locate and the empty requery add one each, giving 6.
    QCOMPARE(spy.count(), 1);
    set.next();
    set.last();
    QCOMPARE(spy.count(), 3);
    set.next(); // at the end: nothing moves
    QCOMPARE(spy.count(), 3);
    set.requery();
    QCOMPARE(spy.count(), 4);
    QCOMPARE(set.recNo(), 1);
    set.locate(QStringLiteral("Name"), QStringLiteral("Керосин"));
    QCOMPARE(spy.count(), 5);

    // An empty result still notifies, so dependent sets empty themselves too.
    set.setSql(QStringLiteral("SELECT * FROM Themes WHERE Theme=-1"));
    set.requery();
    QCOMPARE(spy.count(), 6);
}

void TestResultSet::locate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("ignoreCase");
    // When the value is not found, the test expects the set to stay on row 1, where it started.
    QTest::addColumn<int>("expectedRecNo"); // 0: not found, current row unchanged

    QTest::newRow("exact text") << "Name" << QVariant("Дизель") << false << 2;
    QTest::newRow("exact text, other case") << "Name" << QVariant("ДИЗЕЛЬ") << false << 0;
    QTest::newRow("cyrillic ignoring case") << "Name" << QVariant("кЕРОСИН") << true << 3;
    QTest::newRow("integer key") << "Theme" << QVariant(2) << false << 2;
    // The text "3" still finds the integer key 3.
    QTest::newRow("key given as text") << "Theme" << QVariant("3") << false << 3;
    QTest::newRow("missing") << "Name" << QVariant("Мазут") << true << 0;
    // locate matches the whole value, so "Ди" finds nothing even with case ignored.
    QTest::newRow("prefix is not a match") << "Name" << QVariant("Ди") << true << 0;
}

void TestResultSet::locate()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, ignoreCase);
    QFETCH(int, expectedRecNo);

    auto set = themes();
    set->setRecNo(1);
    const bool found =
        set->locate(field, value, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    QCOMPARE(found, expectedRecNo != 0);
    QCOMPARE(set->recNo(), found ? expectedRecNo : 1);
}

void TestResultSet::parametersBindByName()
{
    TResultSet set(m_connection, QStringLiteral("ByName"));
    set.setSql(QStringLiteral("SELECT * FROM Themes WHERE Name=:Name OR Theme=:Key OR Name=:name"));
    // The names come in order of appearance with their case kept, so "Name" and "name" are two
    // separate parameters.
    QCOMPARE(set.parameterNames(), (QStringList{"Name", "Key", "name"}));
    set.setParam(QStringLiteral("name"), QStringLiteral("Керосин"));
    set.setParam(QStringLiteral("Key"), 1);
    set.open();
    // "Name" is left unset and matches nothing. "name" finds Керосин (key 3) and Key finds key 1,
    // so two rows match.
    QCOMPARE(set.recordCount(), 2);

    // A new text starts a new parameter list.
    set.setSql(QStringLiteral("SELECT * FROM Themes WHERE Theme=:Key"));
    // setSql drops the old values. Key is unset, so Theme=:Key matches nothing and the set is
    // empty.
    QCOMPARE(set.param(QStringLiteral("Key")), QVariant());
    set.requery();
    QVERIFY(set.isEmpty());

    // A marker inside a quoted literal is text, not a parameter.
    QCOMPARE(SqlStatement::parameterNames(QStringLiteral("SELECT ':x' AS a, :y")),
             QStringList{"y"});
}

void TestResultSet::snapshotIsStatic()
{
    auto set = themes();
    exec(QStringLiteral("INSERT INTO Themes (Name) VALUES ('Мазут')"));
    // The set is a snapshot: the new row appears only after requery.
    QCOMPARE(set->recordCount(), 3);
    set->requery();
    QCOMPARE(set->recordCount(), 4);
}

void TestResultSet::refreshKeepsTheCurrentRow()
{
    auto set = themes();
    set->setRecNo(3);
    QSignalSpy scrolls(set.get(), &TResultSet::afterScroll);
    exec(QStringLiteral("DELETE FROM Themes WHERE Theme=1"));
    exec(QStringLiteral("UPDATE Themes SET Name='Керосин ТС-1' WHERE Theme=3"));
    // The current row (key 3) survives the refresh with its new name. It is still current, so no
    // afterScroll is sent.
    set->refresh();
    QCOMPARE(set->recordCount(), 2);
    QCOMPARE(set->asString(QStringLiteral("Name")), QStringLiteral("Керосин ТС-1"));
    QCOMPARE(scrolls.count(), 0);

    // The current row was deleted elsewhere: a neighbour becomes current.
    exec(QStringLiteral("DELETE FROM Themes WHERE Theme=3"));
    // With the current row gone, a neighbour becomes current, and that counts as one move.
    set->refresh();
    QCOMPARE(set->recordCount(), 1);
    QCOMPARE(set->asString(QStringLiteral("Name")), QStringLiteral("Дизель"));
    QCOMPARE(scrolls.count(), 1);
}

void TestResultSet::editPostsOnlyTheChangedColumns()
{
    auto set = themes();
    set->setRecNo(2);
    set->edit();
    set->setValue(QStringLiteral("Comment"), QStringLiteral("летний"));
    // Another program renames the row meanwhile; our post must not undo that.
    // The row is no longer as it was read: the post is refused and the set
    // re-read, and written again on the re-read row it keeps the new name.
    exec(QStringLiteral("UPDATE Themes SET Name='Дизельное' WHERE Theme=2"));
    try {
        set->post();
        QFAIL("a post over another program's change was accepted");
    } catch (const CatalogueError &error) {
        // The post is refused with this message, and the set is re-read, which shows the other
        // program's name.
        QCOMPARE(error.message(), QStringLiteral("Запись изменена другой программой"));
    }
    QCOMPARE(set->state(), TResultSet::State::Browse);
    QCOMPARE(set->asString(QStringLiteral("Name")), QStringLiteral("Дизельное"));
    // The refused post must have written nothing, so Comment is still NULL.
    QCOMPARE(sqlText("SELECT Comment FROM Themes WHERE Theme=2"), QStringLiteral("<null>"));
    set->edit();
    set->setValue(QStringLiteral("Comment"), QStringLiteral("летний"));
    QVERIFY(set->post());
    QCOMPARE(set->state(), TResultSet::State::Browse);
    QCOMPARE(sqlText("SELECT Comment FROM Themes WHERE Theme=2"), QStringLiteral("летний"));
    // The second post writes only Comment, so the name the other program set survives.
    QCOMPARE(sqlText("SELECT Name FROM Themes WHERE Theme=2"), QStringLiteral("Дизельное"));
    QCOMPARE(set->asString(QStringLiteral("Comment")), QStringLiteral("летний"));

    set->edit();
    set->setValue(QStringLiteral("GostTheme"), true);
    QVERIFY(set->post());
    // The edit stores true, which the catalogue reads back as 1.
    QCOMPARE(sqlText("SELECT GostTheme FROM Themes WHERE Theme=2"), QStringLiteral("1"));
}

void TestResultSet::cancelRestoresTheStoredValues()
{
    auto set = themes();
    set->edit();
    set->setValue(QStringLiteral("Name"), QStringLiteral("Другое"));
    QCOMPARE(set->asString(QStringLiteral("Name")), QStringLiteral("Другое"));
    set->cancel();
    // cancel brings back the stored value, and the catalogue never saw the change.
    QCOMPARE(set->asString(QStringLiteral("Name")), QStringLiteral("Бензин"));
    QCOMPARE(sqlText("SELECT Name FROM Themes WHERE Theme=1"), QStringLiteral("Бензин"));
}

void TestResultSet::appendInsertsAndReadsBackDefaults()
{
    auto set = themes();
    QSignalSpy scrolls(set.get(), &TResultSet::afterScroll);
    set->append();
    // append adds row 4, makes it current and counts as one move.
    QCOMPARE(scrolls.count(), 1);
    QCOMPARE(set->recordCount(), 4);
    QCOMPARE(set->recNo(), 4);
    set->setValue(QStringLiteral("Name"), QStringLiteral("Мазут"));
    QVERIFY(set->post());
    // After the post, the row shows the key and the defaults the catalogue gave it.
    QCOMPARE(set->asInt(QStringLiteral("Theme")), 4);
    QCOMPARE(set->value(QStringLiteral("GostTheme")).toInt(), 0); // the schema's default
    QCOMPARE(sqlText("SELECT Name FROM Themes WHERE Theme=4"), QStringLiteral("Мазут"));
}

void TestResultSet::cancelledAppendLeavesNoRow()
{
    auto set = themes();
    set->setRecNo(2);
    set->append();
    set->setValue(QStringLiteral("Name"), QStringLiteral("Мазут"));
    set->cancel();
    QCOMPARE(set->recordCount(), 3);
    // Cancelling the append removes the added row and goes back to row 2, where the set was
    // before.
    QCOMPARE(set->recNo(), 2);
    QCOMPARE(sqlText("SELECT count(*) FROM Themes"), QStringLiteral("3"));
}

void TestResultSet::emptiedRequiredTextIsRejected()
{
    auto set = themes();
    QStringList reported;
    // With a handler set, a refused post is handed to it and post() returns false instead of
    // throwing.
    set->setPostErrorHandler(
        [&](TResultSet &, const CatalogueError &error) { reported << error.message(); });
    set->setRecNo(2);
    set->edit();
    set->setValue(QStringLiteral("Name"), QString(""));
    QVERIFY(!set->post());
    QCOMPARE(reported.size(), 1);
    QCOMPARE(set->state(), TResultSet::State::Browse);
    // After the refusal, the row is back in Browse with its stored name.
    QCOMPARE(set->asString(QStringLiteral("Name")), QStringLiteral("Дизель"));
    QCOMPARE(sqlText("SELECT Name FROM Themes WHERE Theme=2"), QStringLiteral("Дизель"));
}

void TestResultSet::rejectionWithoutHandlerKeepsTheEdit()
{
    auto set = themes();
    set->edit();
    set->setValue(QStringLiteral("Name"), QString());
    // Without a handler, the refusal is thrown and the row stays in Edit, so it can be corrected
    // or cancelled.
    QVERIFY_THROWS_EXCEPTION(CatalogueError, set->post());
    QCOMPARE(set->state(), TResultSet::State::Edit);
    set->cancel();
    QCOMPARE(set->asString(QStringLiteral("Name")), QStringLiteral("Бензин"));
}

void TestResultSet::viewRowsWriteThroughToTheirTable()
{
    // Components 1 and 2 are a plain component and a group; the ratio pairs them, so the view can
    // show each side's name and group flag.
    exec(QStringLiteral("INSERT INTO Mixs (Name, Theme) VALUES ('АИ-92', 1)"));
    exec(QStringLiteral("INSERT INTO Components (Mix, Name) VALUES (1, 'бензол')"));
    exec(QStringLiteral("INSERT INTO Components (Mix, Name, IsGroup) VALUES (1, 'арены', 1)"));
    exec(QStringLiteral("INSERT INTO Divides (Mix, CompIndex1, CompIndex2) VALUES (1, 1, 2)"));

    TResultSet set(m_connection, QStringLiteral("Divides"));
    set.setSql(QStringLiteral("SELECT * FROM DivideFull WHERE Mix=:Mix"));
    set.setParam(QStringLiteral("Mix"), 1);
    // The rows come from the view DivideFull, but posts go to Divides by the Divide key, limited
    // to the three ratio columns.
    set.setUpdateTarget(
        QStringLiteral("Divides"), QStringLiteral("Divide"),
        {QStringLiteral("MinConc"), QStringLiteral("MaxConc"), QStringLiteral("Enabled")});
    set.open();
    QCOMPARE(set.asString(QStringLiteral("Name1")), QStringLiteral("бензол"));
    QCOMPARE(set.asBool(QStringLiteral("IsGroup1")), false);
    QCOMPARE(set.asString(QStringLiteral("Name2")), QStringLiteral("арены"));
    QCOMPARE(set.asBool(QStringLiteral("IsGroup2")), true);
    QCOMPARE(set.asDouble(QStringLiteral("MaxConc")), 0.0);

    set.edit();
    set.setValue(QStringLiteral("MinConc"), 0.25);
    set.setValue(QStringLiteral("MaxConc"), 1.5);
    set.setValue(QStringLiteral("Enabled"), true);
    QVERIFY(set.post());
    // Concatenating the three columns shows that each of them reached the table.
    QCOMPARE(sqlText("SELECT MinConc || '/' || MaxConc || '/' || Enabled FROM Divides"),
             QStringLiteral("0.25/1.5/1"));
    set.requery();
    QCOMPARE(set.asDouble(QStringLiteral("MaxConc")), 1.5);
}

void TestResultSet::readOnlyColumnCannotBeSet()
{
    auto set = themes();
    // Theme is not a writable column, so setValue throws and the set never enters Edit.
    QVERIFY_THROWS_EXCEPTION(CatalogueError, set->setValue(QStringLiteral("Theme"), 9));
    QCOMPARE(set->state(), TResultSet::State::Browse);

    TResultSet plain(m_connection, QStringLiteral("Plain"));
    plain.setSql(QStringLiteral("SELECT * FROM Themes"));
    plain.open();
    // A set with no update target has no writable column at all.
    QVERIFY_THROWS_EXCEPTION(CatalogueError,
                             plain.setValue(QStringLiteral("Name"), QStringLiteral("x")));
}

void TestResultSet::checkBrowseMode_data()
{
    QTest::addColumn<bool>("startEdit");
    // An empty newName means the row is not changed at all.
    QTest::addColumn<QString>("newName"); // empty: edit without a change
    QTest::addColumn<QString>("stored");

    QTest::newRow("no edit") << false << QString() << "Бензин";
    QTest::newRow("unchanged edit is cancelled") << true << QString() << "Бензин";
    QTest::newRow("changed edit is posted") << true << "Газойль"
                                            << "Газойль";
}

void TestResultSet::checkBrowseMode()
{
    QFETCH(bool, startEdit);
    QFETCH(QString, newName);
    QFETCH(QString, stored);

    auto set = themes();
    if (startEdit)
        set->edit();
    if (!newName.isEmpty())
        set->setValue(QStringLiteral("Name"), newName);
    // Each case returns true: with no edit, nothing happens; an unchanged edit is cancelled; a
    // changed edit is posted.
    QVERIFY(set->checkBrowseMode());
    QCOMPARE(set->state(), TResultSet::State::Browse);
    QCOMPARE(sqlText("SELECT Name FROM Themes WHERE Theme=1"), stored);
    QCOMPARE(set->asString(QStringLiteral("Name")), stored);
}

void TestResultSet::disableControlsNests()
{
    auto set = themes();
    QSignalSpy resets(set.get(), &TResultSet::dataReset);
    QSignalSpy refresh(set.get(), &TResultSet::displayRefreshNeeded);
    QSignalSpy scrolls(set.get(), &TResultSet::afterScroll);

    // The disables are counted, so two enables are needed before the display is told anything.
    set->disableControls();
    set->disableControls();
    set->requery();
    set->next();
    QCOMPARE(resets.count(), 0);
    // requery and next each still count one move while suspended.
    QCOMPARE(scrolls.count(), 2); // the selection chain still follows
    set->enableControls();
    QVERIFY(set->controlsDisabled());
    QCOMPARE(refresh.count(), 0);
    set->enableControls();
    QVERIFY(!set->controlsDisabled());
    // Only the last enable sends the single displayRefreshNeeded.
    QCOMPARE(refresh.count(), 1);
    set->enableControls(); // one too many: harmless
    QCOMPARE(refresh.count(), 1);
    set->requery();
    // Once enabled, requery sends dataReset again.
    QCOMPARE(resets.count(), 1);
}

void TestResultSet::reReadStoresThePendingEdit_data()
{
    QTest::addColumn<QString>("reread");
    QTest::addColumn<QString>("pending"); // changed, unchanged, appended, appended unchanged
    QTest::addColumn<QString>("stored");  // names in the catalogue afterwards
    QTest::addColumn<int>("recNo");       // current row after the re-read

    // After requery the current row is 1. After refresh it stays on the edited row 2, or on the
    // appended row 4.
    const QString three = QStringLiteral("Бензин,Дизель,Керосин");
    QTest::newRow("requery, changed edit posted") << "requery"
                                                  << "changed"
                                                  << "Бензин,Газойль,Керосин" << 1;
    QTest::newRow("refresh, changed edit posted") << "refresh"
                                                  << "changed"
                                                  << "Бензин,Газойль,Керосин" << 2;
    QTest::newRow("requery, unchanged edit cancelled") << "requery"
                                                       << "unchanged" << three << 1;
    QTest::newRow("refresh, unchanged edit cancelled") << "refresh"
                                                       << "unchanged" << three << 2;
    QTest::newRow("requery, appended row posted") << "requery"
                                                  << "appended"
                                                  << "Бензин,Дизель,Керосин,Мазут" << 1;
    QTest::newRow("refresh, appended row posted and kept current")
        << "refresh"
        << "appended"
        << "Бензин,Дизель,Керосин,Мазут" << 4;
    QTest::newRow("requery, empty appended row dropped") << "requery"
                                                         << "appended unchanged" << three << 1;
}

// A re-read (and so every move of the selection chain) never drops what was
// typed into the current row.
void TestResultSet::reReadStoresThePendingEdit()
{
    QFETCH(QString, reread);
    QFETCH(QString, pending);
    QFETCH(QString, stored);
    QFETCH(int, recNo);

    auto set = themes();
    set->setRecNo(2);
    // The edit or the append starts from row 2.
    if (pending.startsWith(QLatin1String("appended")))
        QVERIFY(set->append());
    else
        set->edit();
    if (pending == QLatin1String("changed"))
        set->setValue(QStringLiteral("Name"), QStringLiteral("Газойль"));
    else if (pending == QLatin1String("appended"))
        set->setValue(QStringLiteral("Name"), QStringLiteral("Мазут"));

    if (reread == QLatin1String("requery"))
        set->requery();
    else
        set->refresh();
    QCOMPARE(set->state(), TResultSet::State::Browse);
    // The two databases concatenate in their own ways: string_agg with ORDER BY on PostgreSQL,
    // group_concat over an ordered subquery on SQLite.
    QCOMPARE(sqlText(m_catalogue->isServer()
                         ? QStringLiteral("SELECT string_agg(Name, ',' ORDER BY Theme) FROM Themes")
                         : QStringLiteral("SELECT group_concat(Name) FROM (SELECT Name FROM "
                                          "Themes ORDER BY Theme)")),
             stored);
    // The row count is the number of commas plus one. For example, "Бензин,Дизель,Керосин,Мазут"
    // has three commas, so four rows.
    QCOMPARE(set->recordCount(), int(stored.count(QLatin1Char(','))) + 1);
    QCOMPARE(set->recNo(), recNo);
}

void TestResultSet::refusedPostOnReReadIsReportedAndReverted()
{
    auto set = themes();
    QStringList reported;
    set->setPostErrorHandler(
        [&](TResultSet &, const CatalogueError &error) { reported << error.message(); });
    exec(QStringLiteral("INSERT INTO Themes (Name) VALUES ('Мазут')"));
    set->setRecNo(2);
    set->edit();
    set->setValue(QStringLiteral("Name"), QString(""));
    set->requery();
    // The refused post is reported once, the edit is reverted, and the re-read still picks up the
    // fourth row inserted above.
    QCOMPARE(reported.size(), 1);
    QCOMPARE(set->state(), TResultSet::State::Browse);
    QCOMPARE(set->recordCount(), 4); // the re-read went on
    // valueAt counts rows from 0, so index 1 is the second row, Theme 2.
    QCOMPARE(set->valueAt(1, QStringLiteral("Name")).toString(), QStringLiteral("Дизель"));
    QCOMPARE(sqlText("SELECT Name FROM Themes WHERE Theme=2"), QStringLiteral("Дизель"));

    // An appended row without its required name goes away.
    reported.clear();
    QVERIFY(set->append());
    set->setValue(QStringLiteral("Comment"), QStringLiteral("без имени"));
    set->refresh();
    // The appended row with no name is refused and dropped, so both the set and the catalogue keep
    // four rows.
    QCOMPARE(reported.size(), 1);
    QCOMPARE(set->recordCount(), 4);
    QCOMPARE(sqlText("SELECT count(*) FROM Themes"), QStringLiteral("4"));
}

void TestResultSet::refusedPostWithoutHandlerStopsTheReRead()
{
    auto set = themes();
    exec(QStringLiteral("INSERT INTO Themes (Name) VALUES ('Мазут')"));
    set->edit();
    set->setValue(QStringLiteral("Name"), QString());
    // Without a handler, the refusal is thrown before the re-read starts.
    QVERIFY_THROWS_EXCEPTION(CatalogueError, set->requery());
    // Nothing was re-read and the edit is still there to be corrected.
    QCOMPARE(set->state(), TResultSet::State::Edit);
    // The set still shows three rows, although the catalogue now has four.
    QCOMPARE(set->recordCount(), 3);
    set->setValue(QStringLiteral("Name"), QStringLiteral("Бензин АИ"));
    // With a valid name, requery posts the edit first and then reads all four rows.
    set->requery();
    QCOMPARE(set->recordCount(), 4);
    QCOMPARE(sqlText("SELECT Name FROM Themes WHERE Theme=1"), QStringLiteral("Бензин АИ"));
}

void TestResultSet::notifications_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("expected");

    // Row numbers in the log count from 0, so "3" is the appended fourth row. The log starts after
    // open, so opening itself is not in it.
    QTest::newRow("append") << "append"
                            << QStringList{"aboutToInsertRow 3", "rowInserted 3", "state Insert",
                                           "current 3", "afterScroll"};
    QTest::newRow("set and post the appended row")
        << "append,set,post"
        << QStringList{"aboutToInsertRow 3", "rowInserted 3", "state Insert", "current 3",
                       "afterScroll",        "rowChanged 3",  "state Browse", "rowChanged 3"};
    QTest::newRow("cancel the appended row")
        << "next,append,cancel"
        << QStringList{"current 1",          "afterScroll",  "aboutToInsertRow 3", "rowInserted 3",
                       "state Insert",       "current 3",    "afterScroll",        "state Browse",
                       "aboutToRemoveRow 3", "rowRemoved 3", "current 1",          "afterScroll"};
    QTest::newRow("edit and cancel")
        << "edit,set,cancel"
        << QStringList{"state Edit", "rowChanged 0", "state Browse", "rowChanged 0"};
    // requery posts the pending edit first, then resets, and lands on row 0.
    QTest::newRow("requery posts first")
        << "edit,set,requery"
        << QStringList{"state Edit",   "rowChanged 0", "state Browse", "rowChanged 0",
                       "aboutToReset", "dataReset",    "current 0",    "afterScroll"};
    // close resets and goes Inactive; open resets again, goes to Browse and lands on row 0.
    QTest::newRow("close and open")
        << "close,open"
        << QStringList{"aboutToReset", "dataReset",    "state Inactive", "aboutToReset",
                       "dataReset",    "state Browse", "current 0",      "afterScroll"};
}

void TestResultSet::notifications()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, expected);

    auto set = themes();
    NotificationLog log(*set);
    for (const QString &step : steps.split(QLatin1Char(','))) {
        if (step == QLatin1String("append"))
            QVERIFY(set->append());
        else if (step == QLatin1String("set"))
            set->setValue(QStringLiteral("Name"), QStringLiteral("Мазут"));
        else if (step == QLatin1String("post"))
            QVERIFY(set->post());
        else if (step == QLatin1String("cancel"))
            set->cancel();
        else if (step == QLatin1String("edit"))
            set->edit();
        else if (step == QLatin1String("next"))
            QVERIFY(set->next());
        else if (step == QLatin1String("requery"))
            set->requery();
        else if (step == QLatin1String("close"))
            set->close();
        else if (step == QLatin1String("open"))
            set->open();
    }
    QCOMPARE(log.entries, expected);
}

// While suspended, only the state and the scroll notifications come; the
// display learns of everything at once when the suspension ends.
void TestResultSet::suspendedNotificationsEndInOneRefresh()
{
    auto set = themes();
    NotificationLog log(*set);
    set->disableControls();
    QVERIFY(set->append());
    set->setValue(QStringLiteral("Name"), QStringLiteral("Мазут"));
    QVERIFY(set->post());
    set->requery();
    set->enableControls();
    // append gives Insert and a move, post gives Browse, requery gives a move, and the final
    // enable gives one refresh. No insert, reset or current notices appear.
    QCOMPARE(log.entries, (QStringList{"state Insert", "afterScroll", "state Browse", "afterScroll",
                                       "displayRefreshNeeded"}));
}

void TestResultSet::setRecNoOnCurrentOrRefused()
{
    auto set = themes();
    // The empty handler turns every refusal into a false return, with no exception.
    set->setPostErrorHandler([](TResultSet &, const CatalogueError &) {});
    set->edit();
    set->setValue(QStringLiteral("Comment"), QStringLiteral("летний"));
    NotificationLog log(*set);
    // The current row itself: nothing moves and the edit goes on.
    QVERIFY(set->setRecNo(1));
    QCOMPARE(set->state(), TResultSet::State::Edit);
    QVERIFY(log.entries.isEmpty());

    // A refused post: no move, only the row's own return to its stored values.
    set->setValue(QStringLiteral("Name"), QString());
    log.entries.clear();
    // The move tries to post, the empty name is refused, and the set stays on row 1. Only the
    // row's return to its stored values is notified.
    QVERIFY(!set->setRecNo(3));
    QCOMPARE(set->recNo(), 1);
    QCOMPARE(log.entries, (QStringList{"state Browse", "rowChanged 0"}));
    // Reverting also drops the Comment typed before the failed move.
    QCOMPARE(set->asString(QStringLiteral("Comment")), QString());

    // A refused appended row goes away; the row that was current stays so.
    set->setRecNo(2);
    QVERIFY(set->append());
    set->setValue(QStringLiteral("Comment"), QStringLiteral("без имени"));
    // The refused appended row is removed, and row 2, current before the append, stays current.
    QVERIFY(!set->setRecNo(1));
    QCOMPARE(set->recNo(), 2);
    QCOMPARE(set->recordCount(), 3);
}

void TestResultSet::columnWritability()
{
    auto set = themes();
    // Column names ignore letter case, so "name" finds the Name column.
    QVERIFY(set->isColumnWritable(set->fieldIndex(QStringLiteral("name"))));
    QVERIFY(set->isColumnWritable(set->fieldIndex(QStringLiteral("GostTheme"))));
    QVERIFY(!set->isColumnWritable(set->fieldIndex(QStringLiteral("Theme"))));
    QVERIFY(!set->isColumnWritable(-1));
    // Indices outside the columns, -1 and the column count, are not writable.
    QVERIFY(!set->isColumnWritable(set->fieldNames().size()));

    TResultSet plain(m_connection, QStringLiteral("Plain"));
    plain.setSql(QStringLiteral("SELECT * FROM Themes"));
    plain.open();
    QVERIFY(!plain.isColumnWritable(plain.fieldIndex(QStringLiteral("Name"))));
}

QTEST_GUILESS_MAIN(TestResultSet)
#include "test_resultset.moc"
