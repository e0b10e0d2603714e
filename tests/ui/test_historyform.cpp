// «Журнал изменений» on the example catalogue after a few edits made through
// the program: newest first, changes named and shown old → new with the
// decimal comma, narrowed by type, login and period, exported to CSV, and
// reachable from the menu and the tool bar. A type replaced by an import is one
// entry that opens to its rows, in a file and on a server.
#include "audithistorymodel.h"
#include "audittrail.h"
#include "cataloguestore.h"
#include "locatedcatalogue.h"
#include "mainactions.h"
#include "sqlstatement.h"
#include "storeconnection.h"
#include "thistoryform.h"
#include "windowfixture.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

class TestHistoryForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTestSettings(); }
    void init();
    void cleanup() { m_window.reset(); }

    void newestFirstWithNames();
    void filters_data();
    void filters();
    void exportsShownRowsToCsv();
    void replacedTypeIsOneEntry_data() { LocatedCatalogue::addLocations(); }
    void replacedTypeIsOneEntry();
    void commandInMenuAndToolBar();

private:
    std::unique_ptr<WindowFixture> m_window;
};

// Two changes of the example through the program's connection (its login in
// the trail): a limit of the diesel's first component, then a new grade of
// the first type.
void TestHistoryForm::init()
{
    m_window = std::make_unique<WindowFixture>();
    TDBModule &db = *m_window->db;
    SqlStatement::execute(moduleConnection(db),
                          QStringLiteral("UPDATE Components SET MaxConc = 12.5 WHERE Component ="
                                         " (SELECT min(c.Component) FROM Components c JOIN Mixs m"
                                         " ON m.Mix = c.Mix JOIN Themes t ON t.Theme = m.Theme"
                                         " WHERE t.Name = :Type)"),
                          {{QStringLiteral("Type"), ExampleNames::diesel}});
    SqlStatement::execute(moduleConnection(db),
                          QStringLiteral("INSERT INTO Mixs (Name, Theme) SELECT 'ПБ-зима', Theme"
                                         " FROM Themes WHERE Name = :Type"),
                          {{QStringLiteral("Type"), ExampleNames::lpg}});
}

void TestHistoryForm::newestFirstWithNames()
{
    THistoryForm form(m_window->form->CatalogueCommands(), m_window->dialogs);
    QAbstractItemModelTester tester(form.Model());
    AuditHistoryModel &model = *form.Model();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.text(0, AuditHistoryModel::Action), QStringLiteral("Добавление"));
    QCOMPARE(model.text(0, AuditHistoryModel::What),
             QStringLiteral("Сорт «ПБ-зима» (тип «%1»)").arg(ExampleNames::lpg));
    QCOMPARE(model.text(0, AuditHistoryModel::Login), AuditTrail::osLogin());
    QCOMPARE(model.text(1, AuditHistoryModel::Action), QStringLiteral("Изменение"));
    QVERIFY2(model.text(1, AuditHistoryModel::What).startsWith(QStringLiteral("Компонент «")),
             qPrintable(model.text(1, AuditHistoryModel::What)));
    QVERIFY2(model.text(1, AuditHistoryModel::Changes).startsWith(QStringLiteral("Максимал.: ")),
             qPrintable(model.text(1, AuditHistoryModel::Changes)));
    QVERIFY2(model.text(1, AuditHistoryModel::Changes).endsWith(QStringLiteral(" → 12,5")),
             qPrintable(model.text(1, AuditHistoryModel::Changes)));
    QVERIFY(model.text(0, AuditHistoryModel::Time) >= model.text(1, AuditHistoryModel::Time));
}

void TestHistoryForm::filters_data()
{
    QTest::addColumn<QString>("type");  // empty: every type
    QTest::addColumn<bool>("ownLogin"); // this user's login, else every login
    QTest::addColumn<int>("daysFrom");  // the period's start from today (UTC)
    QTest::addColumn<int>("rows");

    QTest::newRow("everything") << QString() << false << -1 << 2;
    QTest::newRow("one type") << ExampleNames::diesel << false << -1 << 1;
    QTest::newRow("the other type") << ExampleNames::lpg << false << -1 << 1;
    QTest::newRow("this login") << QString() << true << -1 << 2;
    QTest::newRow("a period after the changes") << QString() << false << 1 << 0;
}

void TestHistoryForm::filters()
{
    QFETCH(QString, type);
    QFETCH(bool, ownLogin);
    QFETCH(int, daysFrom);
    QFETCH(int, rows);

    THistoryForm form(m_window->form->CatalogueCommands(), m_window->dialogs);
    if (!type.isEmpty())
        form.TypeFilter()->setCurrentText(type);
    if (ownLogin)
        form.LoginFilter()->setCurrentText(AuditTrail::osLogin());
    const QDate today = QDateTime::currentDateTimeUtc().date();
    form.ToDate()->setDate(today.addDays(qMax(daysFrom, 1)));
    form.FromDate()->setDate(today.addDays(daysFrom));
    QCOMPARE(form.Model()->rowCount(), rows);
    for (int row = 0; row < rows && !type.isEmpty(); ++row)
        QVERIFY2(form.Model()->text(row, AuditHistoryModel::What).contains(type),
                 qPrintable(form.Model()->text(row, AuditHistoryModel::What)));
}

void TestHistoryForm::exportsShownRowsToCsv()
{
    THistoryForm form(m_window->form->CatalogueCommands(), m_window->dialogs);
    form.TypeFilter()->setCurrentText(ExampleNames::diesel);
    const QString path = m_window->dir.filePath(QStringLiteral("history.csv"));
    m_window->dialogs.fileAnswers.enqueue(path);
    form.ExportButton()->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // UTF-8 for a spreadsheet
    const QString text = QString::fromUtf8(bytes.mid(3));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(),
             QStringLiteral("Изменение №;Время (UTC);Пользователь;Действие;Что;Изменения"));
    QVERIFY2(lines.last().contains(QStringLiteral(";Изменение;Компонент «")), qPrintable(text));
    QVERIFY2(lines.last().endsWith(QStringLiteral(" → 12,5")), qPrintable(text));
}

void TestHistoryForm::commandInMenuAndToolBar()
{
    TMainIdentForm &window = *m_window->form;
    auto *history = window.findChild<QAction *>(QStringLiteral("HistoryAction"));
    QVERIFY(history);
    QVERIFY(history->isEnabled());
    QCOMPARE(history->text(), QStringLiteral("&Журнал изменений"));
    auto *bar = window.findChild<QToolBar *>(QStringLiteral("ToolBar"));
    QVERIFY(bar && bar->actions().contains(history));
    bool inMenu = false;
    for (QAction *menu : window.menuBar()->actions())
        inMenu = inMenu || (menu->menu() && menu->menu()->actions().contains(history));
    QVERIFY(inMenu);
}

// A type made, given a grade and components from the method, then replaced
// by an import of itself: three commands of several rows and one of one, each
// one entry; the replacement opens to its deletions and insertions, and the
// CSV gives each of its rows the entry's number.
void TestHistoryForm::replacedTypeIsOneEntry()
{
    QFETCH(QString, location);
    if (const QString why = LocatedCatalogue::unavailable(location); !why.isEmpty())
        QSKIP(qPrintable(why));
    LocatedCatalogue catalogue(location);
    const QString type = QStringLiteral("Бензины лаборатории");
    {
        CatalogueStore store(catalogue.path(), 5000);
        const int key = store.addType(type);
        const int grade = store.addGrade(key, QStringLiteral("АИ-92"));
        store.addComponentsFromMethod(grade, {QStringLiteral("Бензол"), QStringLiteral("Толуол")},
                                      {});
        store.importTypes(store.exportTypes({key}), std::nullopt,
                          ExchangeCatalogue::NameTaken::Replace);
    }
    ScriptedDialogs dialogs;
    ProgramServices services(catalogue.path(), dialogs);
    THistoryForm form(services.controllers().catalogue, dialogs);
    QAbstractItemModelTester tester(form.Model());
    AuditHistoryModel &model = *form.Model();
    QCOMPARE(model.rowCount(), 4);
    // Newest first: the replacement, the components, the grade, the type.
    QCOMPARE(model.text(0, AuditHistoryModel::Action), QStringLiteral("Замена"));
    QCOMPARE(model.text(0, AuditHistoryModel::What), QStringLiteral("Тип «%1»").arg(type));
    QCOMPARE(model.rowsOf(0), 6); // the grade and its two components, out and in again
    QCOMPARE(model.text(0, AuditHistoryModel::Changes),
             QStringLiteral("Записей: 6; добавлено 3, удалено 3"));
    QCOMPARE(model.text(1, AuditHistoryModel::Action), QStringLiteral("Добавление"));
    QCOMPARE(model.rowsOf(1), 2);
    QCOMPARE(model.rowsOf(2), 1);
    QCOMPARE(model.text(3, AuditHistoryModel::What), QStringLiteral("Тип «%1»").arg(type));

    // Opened in the window, the entry shows its rows.
    QTreeView &view = *form.Grid();
    const QModelIndex entry = model.index(0, 0);
    QVERIFY(!view.isExpanded(entry));
    view.setCurrentIndex(entry);
    QTest::keyClick(&view, Qt::Key_Right);
    QVERIFY(view.isExpanded(entry));
    QStringList actions;
    for (int child = 0; child < model.rowCount(entry); ++child)
        actions << model.index(child, AuditHistoryModel::Action, entry).data().toString();
    QCOMPARE(actions.count(QStringLiteral("Удаление")), 3);
    QCOMPARE(actions.count(QStringLiteral("Добавление")), 3);
    QCOMPARE(actions.indexOf(QStringLiteral("Добавление")), 3); // out first, then in
    QCOMPARE(model.index(0, 0, model.index(1, 0)).data(),
             QVariant(model.childText(1, 0, AuditHistoryModel::Time)));

    // The CSV: a row per trail row, the replacement's six under one number.
    const QStringList lines =
        QString::fromUtf8(model.csv().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 6 + 2 + 1 + 1);
    const QString number = QString::number(model.entryNumber(0)) + QLatin1Char(';');
    for (int line = 1; line <= 6; ++line)
        QVERIFY2(lines.at(line).startsWith(number), qPrintable(lines.at(line)));
    QVERIFY2(!lines.at(7).startsWith(number), qPrintable(lines.at(7)));
}

QTEST_MAIN(TestHistoryForm)
#include "test_historyform.moc"
