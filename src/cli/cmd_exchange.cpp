#include "catalogueerror.h"
#include "cataloguestore.h"
#include "commands.h"
#include "exchangeerror.h"
#include "exchangexml.h"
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
        const CatalogueStore store(context.dbPath, context.busyTimeoutMs);
        const std::optional<StoredType> found = TypeLookup::find(store.types(), *type);
        if (!found)
            return context.fail(TypeLookup::notFound(*type, context.dbPath));
        store.exportToFile({found->key}, file);
        context.out << "exported \"" << found->name << "\" to " << file << "\n";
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
        CatalogueStore store(context.dbPath, context.busyTimeoutMs);
        // Counted by what this import wrote: the catalogue may also hold what
        // other programs added meanwhile.
        const ImportOutcome outcome = store.importTypes(
            themes, newName,
            replace ? ExchangeCatalogue::NameTaken::Replace : ExchangeCatalogue::NameTaken::Refuse);
        context.out << "imported " << outcome.keys.size() << " type(s) from " << file;
        if (!outcome.replaced.isEmpty())
            context.out << " (" << outcome.replaced.size() << " replaced)";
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
