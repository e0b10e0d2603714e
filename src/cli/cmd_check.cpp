// velmarident check [--json]: the health of the catalogue for monitoring. It
// prints the location, the schema version, the revision, the content
// fingerprint and the login's rights, then every problem found; exit code 0
// when there is none, 2 otherwise. The catalogue is not changed (an older one
// is not upgraded).
#include "cataloguehealth.h"
#include "commands.h"
#include "jsonwriter.h"

namespace {

QByteArray jsonOf(const CatalogueHealth::Report &report)
{
    QByteArray out;
    JsonWriter json(out);
    json.beginObject();
    json.value("schema", 1);
    json.value("healthy", report.healthy());
    json.value("catalogue", report.location);
    if (report.schemaVersion > 0)
        json.value("schema_version", report.schemaVersion);
    else
        json.null("schema_version");
    json.value("program_schema_version", report.programVersion);
    if (report.revision)
        json.value("revision", *report.revision);
    else
        json.null("revision");
    if (report.fingerprint.isEmpty())
        json.null("fingerprint");
    else
        json.value("fingerprint", report.fingerprint);
    json.value("login", report.login);
    json.value("rights", report.mayWrite ? QStringLiteral("write") : QStringLiteral("read"));
    json.beginArray("problems");
    for (const QString &problem : report.problems)
        json.value(nullptr, problem);
    json.endArray();
    json.endObject();
    out += '\n';
    return out;
}

} // namespace

int runCheck(CliContext &context, CliArgs &args)
{
    const bool json = args.takeFlag(QStringLiteral("--json"));
    args.positional(0, 0, {});
    const CatalogueHealth::Report report =
        CatalogueHealth::examine(context.dbPath, context.busyTimeoutMs);
    if (json) {
        writeBytes(context.out, jsonOf(report));
    } else {
        const QString unknown = QStringLiteral("неизвестна");
        context.out << "catalogue: " << report.location << "\n";
        context.out << "schema version: "
                    << (report.schemaVersion > 0 ? QString::number(report.schemaVersion) : unknown)
                    << " (program: " << report.programVersion << ")\n";
        context.out << "revision: "
                    << (report.revision ? QString::number(*report.revision) : unknown) << "\n";
        context.out << "fingerprint: "
                    << (report.fingerprint.isEmpty() ? unknown : report.fingerprint) << "\n";
        context.out << "rights: " << (report.mayWrite ? "read and write" : "read only")
                    << " (login " << report.login << ")\n";
        for (const QString &problem : report.problems)
            context.out << "problem: "
                        << QString(problem).replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\n";
        context.out << (report.healthy() ? "healthy\n" : "not healthy\n");
        context.out.flush();
    }
    return report.healthy() ? ExitDone : ExitBadInput;
}
