#include "catalogue/catalogueerror.h"
#include "catalogue/catalogueschema.h"
#include "commands.h"

// velmarident init-db PATH [--example]: creates an empty catalogue with the schema.
int runInitDb(CliContext &context, CliArgs &args)
{
    const bool example = args.takeFlag(QStringLiteral("--example"));
    const QString path = args.positional(1, 1).first();
    if (example) {
        context.err << "velmarident: init-db --example is not available yet\n";
        context.err.flush();
        return ExitBadInput;
    }
    try {
        CatalogueSchema::createFile(path);
    } catch (const CatalogueError &error) {
        context.err << error.message() << "\n";
        context.err.flush();
        return ExitBadInput;
    }
    context.out << "created " << path << "\n";
    context.out.flush();
    return ExitDone;
}
