/*
 * Reads the catalogue's revision and builds the caption shown with it. read first checks that the
 * revision table exists, in the server's relation list or in sqlite_master for a file, and returns
 * no value when the table is absent or holds no row with Id 1. caption joins the short name of the
 * place with the revision or its absence, and the second overload adds the short fingerprint.
 */
#include "cataloguerevision.h"

#include "cataloguefingerprint.h"
#include "catalogueschema.h"
#include "serveraddress.h"
#include "serverschema.h"
#include "sqlstatement.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace CatalogueRevision {

std::optional<qint64> read(const QSqlDatabase &db)
{
    bool present = false;
    if (ServerSchema::isServer(db)) {
        // Compared in lower case, the form in which the server's relation names are looked up.
        present = ServerSchema::relations(db).contains(CatalogueSchema::RevisionTable.toLower());
    } else {
        QSqlQuery table = SqlStatement::execute(
            db,
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=:Name"),
            {{QStringLiteral("Name"), CatalogueSchema::RevisionTable}});
        present = table.next() && table.value(0).toInt() > 0;
        SqlStatement::checkEnd(db, table);
    }
    if (!present)
        return std::nullopt;
    QSqlQuery query = SqlStatement::execute(
        db,
        QStringLiteral("SELECT Revision FROM %1 WHERE Id=1").arg(CatalogueSchema::RevisionTable),
        {});
    std::optional<qint64> revision;
    // A table without a row whose Id is 1 still gives no revision.
    if (query.next())
        revision = query.value(0).toLongLong();
    SqlStatement::checkEnd(db, query);
    return revision;
}

QString caption(const QString &path, std::optional<qint64> revision)
{
    // A server's address without its parameters (the socket folder, sslmode).
    const QString file = ServerAddress::isServer(path)
                             ? ServerAddress::withoutPassword(path).section(QLatin1Char('?'), 0, 0)
                             : QFileInfo(path).fileName();
    return revision ? QStringLiteral("%1, ревизия %2").arg(file).arg(*revision)
                    : QStringLiteral("%1, ревизия неизвестна").arg(file);
}

QString caption(const QString &path, std::optional<qint64> revision, const QString &fingerprint)
{
    const QString text = caption(path, revision);
    // An empty fingerprint leaves the caption without its fingerprint part.
    return fingerprint.isEmpty() ? text
                                 : text + QStringLiteral(", отпечаток ")
                                       + CatalogueFingerprint::shortForm(fingerprint);
}

} // namespace CatalogueRevision
