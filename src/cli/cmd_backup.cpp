// velmarident backup DEST: a consistent copy of the catalogue, taken while other
// programs read and edit it (a plain copy of the file can miss changes still in
// its -wal file or catch a page half-written).
#include "cataloguebackup.h"
#include "cataloguerevision.h"
#include "commands.h"

#include <QDir>

int runBackup(CliContext &context, CliArgs &args)
{
    const QString dest = args.positional(1, 1, QStringLiteral("backup needs DEST")).first();
    std::optional<qint64> revision;
    try {
        revision = CatalogueBackup::write(context.dbPath, dest, context.busyTimeoutMs);
    } catch (const VelmarError &error) {
        return context.fail(error.fullText());
    }
    context.out << "backed up " << QDir::toNativeSeparators(context.dbPath) << " to "
                << QDir::toNativeSeparators(dest) << " ("
                << CatalogueRevision::caption(dest, revision) << ")\n";
    context.out.flush();
    return ExitDone;
}
