#include "catalogueschema.h"

#include "catalogueconnection.h"
#include "catalogueerror.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace CatalogueSchema {

namespace {

// Names of types and grades are required: neither NULL nor an empty text.
const char *const statements[] = {
    "CREATE TABLE Themes ("
    " Theme INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Name TEXT NOT NULL CHECK (Name <> ''),"
    " Comment TEXT,"
    " GostTheme INTEGER DEFAULT 0)",

    "CREATE TABLE Mixs ("
    " Mix INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Name TEXT NOT NULL CHECK (Name <> ''),"
    " Theme INTEGER NOT NULL REFERENCES Themes(Theme) ON DELETE CASCADE,"
    " Comment TEXT)",

    "CREATE TABLE Components ("
    " Component INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Mix INTEGER NOT NULL REFERENCES Mixs(Mix) ON DELETE CASCADE,"
    " Name TEXT NOT NULL CHECK (Name <> ''),"
    " GostName TEXT,"
    " MinConc REAL DEFAULT 0,"
    " MaxConc REAL DEFAULT 0,"
    " IsGroup INTEGER DEFAULT 0,"
    " Enabled INTEGER DEFAULT 0)",

    "CREATE TABLE Divides ("
    " Divide INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Mix INTEGER NOT NULL REFERENCES Mixs(Mix) ON DELETE CASCADE,"
    " CompIndex1 INTEGER NOT NULL REFERENCES Components(Component) ON DELETE CASCADE,"
    " CompIndex2 INTEGER NOT NULL REFERENCES Components(Component) ON DELETE CASCADE,"
    " MinConc REAL DEFAULT 0,"
    " MaxConc REAL DEFAULT 0,"
    " Enabled INTEGER DEFAULT 0)",

    "CREATE INDEX MixsTheme ON Mixs(Theme)",
    "CREATE INDEX ComponentsMix ON Components(Mix)",
    "CREATE INDEX DividesMix ON Divides(Mix)",
    "CREATE INDEX DividesCompIndex1 ON Divides(CompIndex1)",
    "CREATE INDEX DividesCompIndex2 ON Divides(CompIndex2)",

    "CREATE VIEW DivideFull AS SELECT"
    " d.Divide AS Divide, d.Mix AS Mix, d.CompIndex1 AS CompIndex1,"
    " d.CompIndex2 AS CompIndex2,"
    " c1.Name AS Name1, c1.IsGroup AS IsGroup1,"
    " c2.Name AS Name2, c2.IsGroup AS IsGroup2,"
    " d.MinConc AS MinConc, d.MaxConc AS MaxConc, d.Enabled AS Enabled"
    " FROM Divides d"
    " JOIN Components c1 ON c1.Component = d.CompIndex1"
    " JOIN Components c2 ON c2.Component = d.CompIndex2",

    "PRAGMA user_version = 1",
};

} // namespace

void create(const QSqlDatabase &db)
{
    QSqlDatabase connection = db;
    if (!connection.transaction())
        throw CatalogueError(connection.lastError().text());
    for (const char *statement : statements) {
        QSqlQuery query(connection);
        if (!query.exec(QString::fromLatin1(statement))) {
            const QString reason = query.lastError().text();
            query.finish();
            connection.rollback();
            throw CatalogueError(reason);
        }
    }
    if (!connection.commit())
        throw CatalogueError(connection.lastError().text());
}

void createFile(const QString &path)
{
    if (QFileInfo::exists(path)) {
        throw CatalogueError(
            QStringLiteral("Файл уже существует : %1\nКаталог не создан, файл не изменён.")
                .arg(path));
    }
    const QString name = CatalogueConnection::uniqueName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            const QString reason = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw CatalogueError(
                QStringLiteral("Невозможно создать базу данных : %1\n%2").arg(path, reason));
        }
        try {
            create(db);
        } catch (const CatalogueError &error) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(path);
            throw CatalogueError(QStringLiteral("Невозможно создать базу данных : %1\n%2")
                                     .arg(path, error.message()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace CatalogueSchema
