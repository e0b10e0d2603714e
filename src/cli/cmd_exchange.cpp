#include "catalogueerror.h"
#include "commands.h"
#include "exchangecatalogue.h"
#include "exchangeerror.h"
#include "exchangexml.h"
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
    } catch (const UsageError &) {
        throw;
    } catch (const VelmarError &error) {
        return context.fail(error);
    }
    return ExitDone;
}

// velmarident import-type FILE.xml [--name NEW] [--replace]: creates a new user
// type for every type of the file; with --name every created type gets that
// name. A name the catalogue already gives a type is refused, unless --replace
// puts the file's type in place of that user type (never of a standard type).
// The file is read and checked before the catalogue is touched, and the names
// are looked at inside the import's own transaction.
int runImportType(CliContext &context, CliArgs &args)
{
    const std::optional<QString> newName = args.takeOption(QStringLiteral("--name"));
    const bool replace = args.takeFlag(QStringLiteral("--replace"));
    const QString file =
        args.positional(1, 1, QStringLiteral("import-type needs FILE.xml")).first();
    try {
        const QList<ExchangeTheme> themes = ExchangeXml::readFile(file);
        TDBModule module(context.dbPath, nullptr, context.busyTimeoutMs);
        // Counted by what this import wrote: the catalogue may also hold what
        // other programs added meanwhile.
        QList<int> replaced;
        const QList<int> written = ExchangeCatalogue::write(
            module.IdentConnect(), themes, newName,
            replace ? ExchangeCatalogue::NameTaken::Replace : ExchangeCatalogue::NameTaken::Refuse,
            &replaced);
        context.out << "imported " << written.size() << " type(s) from " << file;
        if (!replaced.isEmpty())
            context.out << " (" << replaced.size() << " replaced)";
        context.out << "\n";
        context.out.flush();
    } catch (const TypeNameTakenError &error) {
        if (error.reason() == TypeNameTakenError::Reason::Taken)
            return context.fail(
                error.message()
                + QStringLiteral("; --replace replaces it, --name NEW imports under another name"));
        return context.fail(error);
    } catch (const VelmarError &error) {
        return context.fail(error);
    }
    return ExitDone;
}
