// velmar-catalogue-editor PATH: another program editing a catalogue in a loop,
// for tests of what happens meanwhile. Each round commits one new type
// "Правка N" with one grade, in one transaction, and then prints N on a line of
// its own. A round starts when a line arrives on stdin, so the test paces the
// edits: an editor committing back to back would hold the write lock nearly
// all the time, and with the rollback journal no reader could get in. It ends
// at the end of stdin (or after 1,000,000 rounds).
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

namespace {

void run(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        qFatal("usage: velmar-catalogue-editor PATH");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
    if (!db.open())
        qFatal("%s", qPrintable(db.lastError().text()));
    QTextStream out(stdout);
    QSqlQuery query(db);
    run(query, QStringLiteral("PRAGMA foreign_keys=ON"));
    QTextStream in(stdin);
    for (int round = 1; round <= 1000000 && !in.readLine().isNull(); ++round) {
        run(query, QStringLiteral("BEGIN IMMEDIATE"));
        run(query, QStringLiteral("INSERT INTO Themes (Name, GostTheme) VALUES ('Правка %1', 1)")
                       .arg(round));
        run(query, QStringLiteral("INSERT INTO Mixs (Name, Theme) VALUES ('Сорт %1', %2)")
                       .arg(round)
                       .arg(query.lastInsertId().toLongLong()));
        run(query, QStringLiteral("COMMIT"));
        out << round << Qt::endl;
    }
    return 0;
}
