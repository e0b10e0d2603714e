// velmarident backup DEST: a consistent copy of the catalogue, taken while other
// programs read and edit it (a plain copy of the file can miss changes still in
// its -wal file or catch a page half-written).
#include "cataloguebackup.h"
#include "catalogueconnection.h"
#include "cataloguerevision.h"
#include "commands.h"

#include <QDir>

namespace {

// The revision the copy holds, read from the copy itself.
std::optional<qint64> revisionOf(const QString &path)
{
    const QString name = CatalogueConnection::uniqueName();
    std::optional<qint64> revision;
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        copy.setDatabaseName(path);
        copy.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (copy.open())
            revision = CatalogueRevision::read(copy);
        copy.close();
    }
    QSqlDatabase::removeDatabase(name);
    return revision;
}

} // namespace

int runBackup(CliContext &context, CliArgs &args)
{
    const QString dest = args.positional(1, 1, QStringLiteral("backup needs DEST")).first();
    const QString name = CatalogueConnection::uniqueName();
    try {
        CatalogueBackup::write(
            CatalogueConnection::open(context.dbPath, name, context.busyTimeoutMs), dest);
        CatalogueConnection::close(name);
    } catch (const VelmarError &error) {
        CatalogueConnection::close(name);
        return context.fail(error.fullText());
    }
    context.out << "backed up " << QDir::toNativeSeparators(context.dbPath) << " to "
                << QDir::toNativeSeparators(dest) << " ("
                << CatalogueRevision::caption(dest, revisionOf(dest)) << ")\n";
    context.out.flush();
    return ExitDone;
}
