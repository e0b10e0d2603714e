#include "catalogueerror.h"
#include "commands.h"
#include "exchangeerror.h"
#include "tdbmodule.h"
#include "typelookup.h"

// velmarident export-type --type NAME FILE.xml: writes one type to an exchange file.
int runExportType(CliContext &context, CliArgs &args)
{
    const std::optional<QString> type = args.takeOption(QStringLiteral("--type"));
    const QString file =
        args.positional(1, 1, QStringLiteral("export-type needs FILE.xml")).first();
    if (!type)
        throw UsageError(QStringLiteral("export-type needs --type NAME"));
    try {
        TDBModule module(context.dbPath, nullptr, context.busyTimeoutMs);
        if (!TypeLookup::select(module, *type))
            return context.fail(TypeLookup::notFound(*type, context.dbPath));
        const QString name = module.ThemeTable().asString(QStringLiteral("Name"));
        module.ExportUserTypes(file, true);
        context.out << "exported \"" << name << "\" to " << file << "\n";
        context.out.flush();
    } catch (const VelmarError &error) {
        return context.fail(error);
    }
    return ExitDone;
}

// velmarident import-type FILE.xml [--name NEW]: creates a new user type for
// every type of the file; with --name every created type gets that name.
int runImportType(CliContext &context, CliArgs &args)
{
    const std::optional<QString> newName = args.takeOption(QStringLiteral("--name"));
    const QString file =
        args.positional(1, 1, QStringLiteral("import-type needs FILE.xml")).first();
    try {
        TDBModule module(context.dbPath, nullptr, context.busyTimeoutMs);
        // Counted by what this import created: the re-read type list also
        // holds what other programs added meanwhile.
        const QList<int> created =
            module.ImportUserType(file, newName.has_value(), newName.value_or(QString()));
        context.out << "imported " << created.size() << " type(s) from " << file << "\n";
        context.out.flush();
    } catch (const VelmarError &error) {
        return context.fail(error);
    }
    return ExitDone;
}
