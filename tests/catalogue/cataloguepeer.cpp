// Holds a catalogue open the way the programs do, for tests in which several
// logins share one catalogue: each runs as its own process under its own user.
// It opens the file named on its command line, says how on its first line
// ("open rw", "open ro" or "error <message>"), then answers each command read
// from stdin with one line:
//   read         "names <the grades' names in key order, joined by ','>"
//   rename NAME  "ok": the first grade is renamed and the change committed
//   spill NAME   "ok": the same and 2,000 new components, left uncommitted, with
//                a page cache so small that the change is already written into
//                the file: killed now, the peer leaves a journal that must be
//                rolled back (as a program stopped in the middle of a commit)
// A failure answers "error <message>", its lines joined by " | ".
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "sqlstatement.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTextStream>

namespace {

QString oneLine(const QString &text)
{
    QString line = text;
    return line.replace(QLatin1Char('\n'), QStringLiteral(" | "));
}

QString names(const QSqlDatabase &db)
{
    QSqlQuery query =
        SqlStatement::execute(db, QStringLiteral("SELECT Name FROM Mixs ORDER BY Mix"), {});
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return QStringLiteral("names ") + names.join(QLatin1Char(','));
}

void rename(const QSqlDatabase &db, const QString &name)
{
    SqlStatement::execute(
        db, QStringLiteral("UPDATE Mixs SET Name=:Name WHERE Mix=(SELECT min(Mix) FROM Mixs)"),
        {{QStringLiteral("Name"), name}});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream in(stdin);
    if (app.arguments().size() != 2) {
        out << "error usage: cataloguepeer CATALOGUE" << Qt::endl;
        return 1;
    }
    const QString name = CatalogueConnection::uniqueName();
    QSqlDatabase db;
    try {
        db = CatalogueConnection::open(app.arguments().at(1), name);
    } catch (const CatalogueError &error) {
        out << "error " << oneLine(error.message()) << Qt::endl;
        return 2;
    }
    out << (CatalogueConnection::isReadOnly(db) ? "open ro" : "open rw") << Qt::endl;

    QString line;
    while (in.readLineInto(&line)) {
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString argument = line.section(QLatin1Char(' '), 1);
        try {
            if (command == QLatin1String("read")) {
                out << names(db) << Qt::endl;
            } else if (command == QLatin1String("rename")) {
                rename(db, argument);
                out << "ok" << Qt::endl;
            } else if (command == QLatin1String("spill")) {
                SqlStatement::execute(db, QStringLiteral("PRAGMA cache_spill=ON"), {});
                SqlStatement::execute(db, QStringLiteral("PRAGMA cache_size=10"), {});
                SqlStatement::execute(db, QStringLiteral("BEGIN IMMEDIATE"), {});
                rename(db, argument);
                SqlStatement::execute(
                    db,
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                   "FROM n WHERE i < 2000) "
                                   "INSERT INTO Components (Mix, Name, GostName) "
                                   "SELECT (SELECT min(Mix) FROM Mixs), 'C' || i, "
                                   "printf('%.100c', 'x') FROM n"),
                    {});
                out << "ok" << Qt::endl;
            } else {
                out << "error unknown command " << command << Qt::endl;
            }
        } catch (const CatalogueError &error) {
            out << "error " << oneLine(error.message()) << Qt::endl;
        }
    }
    db = QSqlDatabase();
    CatalogueConnection::close(name);
    return 0;
}
