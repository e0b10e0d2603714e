// velmarident upgrade-catalogue [--dry-run] [LOCATION]: brings a file or server
// catalogue up to the program's schema in one transaction, re-applies the
// roles' grants on a server and records one UPGRADE row in the audit trail.
// On a server it is run by IT as the catalogue's owner; the programs of
// editors and readers never upgrade a server catalogue themselves.
#include "catalogueversion.h"
#include "commands.h"
#include "serveraddress.h"

#include <QDir>

int runUpgradeCatalogue(CliContext &context, CliArgs &args)
{
    const bool dryRun = args.takeFlag(QStringLiteral("--dry-run"));
    const QStringList locations = args.positional(0, 1, {});
    if (!locations.isEmpty())
        context.dbPath = locations.first();
    else if (context.dbPath.isEmpty())
        context.locateCatalogue();
    const QString shown = ServerAddress::isServer(context.dbPath)
                              ? ServerAddress::withoutPassword(context.dbPath)
                              : QDir::toNativeSeparators(context.dbPath);
    CatalogueVersion::Upgrade done;
    try {
        done = CatalogueVersion::upgrade(context.dbPath, context.busyTimeoutMs, dryRun);
    } catch (const VelmarError &error) {
        return context.fail(error);
    }

    context.out << "catalogue: " << shown << "\n";
    if (done.upgraded) {
        context.out << "schema version: " << done.from << " -> " << done.to << "\n";
        if (!done.copy.isEmpty())
            context.out << "copy of the former file: " << QDir::toNativeSeparators(done.copy)
                        << "\n";
        context.out << "audit trail: UPGRADE " << done.from << " -> " << done.to << "\n";
    } else {
        context.out << "schema version: " << done.to << ", already current\n";
    }
    for (const QString &grant : done.grants)
        context.out << "granted: " << grant << "\n";
    if (ServerAddress::isServer(context.dbPath) && done.grants.isEmpty())
        context.out << "granted: nothing (the roles velmar_owner, velmar_editor, velmar_reader "
                       "do not exist)\n";
    if (dryRun)
        context.out << "dry run: nothing written\n";
    context.out.flush();
    return ExitDone;
}
