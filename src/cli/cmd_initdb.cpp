#include "catalogueerror.h"
#include "catalogueschema.h"
#include "commands.h"
#include "examplecatalogue.h"
#include "exchangeerror.h"

// velmarident init-db PATH [--example]: creates an empty catalogue with the schema,
// or with --example one holding the example catalogue.
int runInitDb(CliContext &context, CliArgs &args)
{
    const bool example = args.takeFlag(QStringLiteral("--example"));
    const QString path = args.positional(1, 1, QStringLiteral("init-db needs PATH")).first();
    try {
        if (example)
            ExampleCatalogue::create(path, context.dialogs);
        else
            CatalogueSchema::createFile(path);
    } catch (const VelmarError &error) {
        return context.fail(error);
    }
    context.out << "created " << path << "\n";
    context.out.flush();
    return ExitDone;
}
