#include "commands.h"

namespace {

const CliCommand commands[] = {
    {"init-db", "init-db PATH [--example]", runInitDb},
    {"method", "method FILE.met [--json]", runMethod},
    {"chrom", "chrom FILE.chr [--json] [--signal]", runChrom},
    {"identify", "identify --type NAME [--conc 1|2|3|4] [--json] FILE.chr...", runIdentify},
    {"export-type", "export-type --type NAME FILE.xml", runExportType},
    {"import-type", "import-type FILE.xml [--name NEW]", runImportType},
    {"report", reportUsage, runReport},
};

void printUsage(QTextStream &stream)
{
    stream << "usage: velmarident [--db PATH] COMMAND [ARGS]\n";
    stream << "commands:\n";
    for (const CliCommand &command : commands)
        stream << "  " << command.usage << "\n";
    stream << "--db PATH works on another catalogue than velmarbase2.db beside the tool.\n";
    stream.flush();
}

} // namespace

const CliCommand *cliCommands(int &count)
{
    count = int(std::size(commands));
    return commands;
}

int runCli(const QStringList &arguments)
{
    CliContext context;
    context.dbPath = defaultDatabasePath();
    try {
        // Global options stand before the command; --db may also follow it.
        QStringList rest = arguments;
        while (!rest.isEmpty() && rest.first().startsWith(QLatin1String("--"))) {
            const QString option = rest.takeFirst();
            if (option == QLatin1String("--help")) {
                printUsage(context.out);
                return ExitDone;
            }
            if (option.startsWith(QLatin1String("--db="))) {
                context.dbPath = option.mid(5);
            } else if (option == QLatin1String("--db")) {
                if (rest.isEmpty())
                    throw UsageError(QStringLiteral("option --db needs a value"));
                context.dbPath = rest.takeFirst();
            } else {
                throw UsageError(QStringLiteral("unknown option %1").arg(option));
            }
        }
        if (rest.isEmpty())
            throw UsageError(QStringLiteral("no command given"));
        const QString name = rest.takeFirst();
        CliArgs args(rest);
        if (const std::optional<QString> db = args.takeOption(QStringLiteral("--db")))
            context.dbPath = *db;
        for (const CliCommand &command : commands)
            if (name == QLatin1String(command.name))
                return command.run(context, args);
        throw UsageError(QStringLiteral("unknown command %1").arg(name));
    } catch (const UsageError &e) {
        context.err << "velmarident: " << e.message() << "\n";
        printUsage(context.err);
        return ExitUsage;
    }
}
