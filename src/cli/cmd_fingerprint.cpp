// velmarident fingerprint: the content fingerprint of the catalogue, one line
// of 64 hexadecimal digits, so that two catalogues (a file and its server copy,
// a catalogue and its backup) can be compared by a script.
#include "catalogueconnection.h"
#include "cataloguefingerprint.h"
#include "commands.h"

int runFingerprint(CliContext &context, CliArgs &args)
{
    args.positional(0, 0, {});
    const QString name = CatalogueConnection::uniqueName();
    QString fingerprint;
    try {
        fingerprint = CatalogueFingerprint::compute(
            CatalogueConnection::open(context.dbPath, name, context.busyTimeoutMs));
        CatalogueConnection::close(name);
    } catch (const VelmarError &error) {
        CatalogueConnection::close(name);
        return context.fail(error);
    }
    context.out << fingerprint << "\n";
    context.out.flush();
    return ExitDone;
}
