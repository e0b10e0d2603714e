#include "catalogueerror.h"
#include "commands.h"
#include "exchangeerror.h"
#include "tdbmodule.h"

namespace {

// Makes the type of that name current: the exact name first, then the same
// name in other letter case. False when the catalogue has no such type.
bool locateType(TDBModule &module, const QString &name)
{
    return module.ThemeTable.locate(QStringLiteral("Name"), name, Qt::CaseSensitive)
           || module.ThemeTable.locate(QStringLiteral("Name"), name, Qt::CaseInsensitive);
}

int failed(CliContext &context, const QString &message)
{
    context.err << message << "\n";
    context.err.flush();
    return ExitBadInput;
}

} // namespace

// velmarident export-type --type NAME FILE.xml: writes one type to an exchange file.
int runExportType(CliContext &context, CliArgs &args)
{
    const std::optional<QString> type = args.takeOption(QStringLiteral("--type"));
    const QString file = args.positional(1, 1).first();
    if (!type)
        throw UsageError(QStringLiteral("export-type needs --type NAME"));
    try {
        TDBModule module(context.dbPath, context.dialogs);
        if (!locateType(module, *type))
            return failed(
                context,
                QStringLiteral("Тип \"%1\" не найден в каталоге %2").arg(*type, context.dbPath));
        const QString name = module.ThemeTable.asString(QStringLiteral("Name"));
        module.ExportUserTypes(file, true);
        context.out << "exported \"" << name << "\" to " << file << "\n";
        context.out.flush();
    } catch (const ExchangeError &error) {
        return failed(context, error.message());
    } catch (const CatalogueError &error) {
        return failed(context, error.message());
    }
    return ExitDone;
}

// velmarident import-type FILE.xml [--name NEW]: creates a new user type for
// every type of the file; with --name every created type gets that name.
int runImportType(CliContext &context, CliArgs &args)
{
    const std::optional<QString> newName = args.takeOption(QStringLiteral("--name"));
    const QString file = args.positional(1, 1).first();
    try {
        TDBModule module(context.dbPath, context.dialogs);
        const int before = module.ThemeTable.recordCount();
        module.ImportUserType(file, newName.has_value(), newName.value_or(QString()));
        context.out << "imported " << module.ThemeTable.recordCount() - before << " type(s) from "
                    << file << "\n";
        context.out.flush();
    } catch (const ExchangeError &error) {
        return failed(context, error.message());
    } catch (const CatalogueError &error) {
        return failed(context, error.message());
    }
    return ExitDone;
}
