// velmarident copy-catalogue FROM TO [--dry-run]: copies a whole catalogue
// between a file and a server (or two files), and shows the rows and checksum
// of each table on both sides so the copy can be checked.
#include "cataloguecopy.h"
#include "catalogueerror.h"
#include "commands.h"
#include "serveraddress.h"

#include <QDir>

namespace {

QString shown(const QString &location)
{
    return ServerAddress::isServer(location) ? ServerAddress::withoutPassword(location)
                                             : QDir::toNativeSeparators(location);
}

} // namespace

int runCopyCatalogue(CliContext &context, CliArgs &args)
{
    const bool dryRun = args.takeFlag(QStringLiteral("--dry-run"));
    const QStringList locations =
        args.positional(2, 2, QStringLiteral("copy-catalogue needs FROM and TO"));
    CatalogueCopy::Result result;
    try {
        result = CatalogueCopy::copy(locations.at(0), locations.at(1), dryRun);
    } catch (const VelmarError &error) {
        return context.fail(error);
    }
    for (qsizetype i = 0; i < result.source.size(); ++i) {
        const CatalogueCopy::TableSummary &source = result.source.at(i);
        context.out << source.table << ": " << source.rows << " rows, sha256 " << source.checksum;
        if (i < result.target.size()) {
            const CatalogueCopy::TableSummary &target = result.target.at(i);
            context.out << "; copied: " << target.rows << " rows, sha256 " << target.checksum;
        }
        context.out << "\n";
    }
    context.out << "fingerprint: " << result.sourceFingerprint;
    if (!result.targetFingerprint.isEmpty())
        context.out << "; copied: " << result.targetFingerprint;
    context.out << "\n";
    if (dryRun) {
        context.out << "dry run: " << shown(locations.at(1))
                    << " may take the copy; nothing written\n";
    } else {
        context.out << "copied " << shown(locations.at(0)) << " to " << shown(locations.at(1))
                    << "\n";
    }
    context.out.flush();
    return ExitDone;
}
