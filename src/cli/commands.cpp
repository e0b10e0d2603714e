#include "commands.h"

#include "cataloguenotices.h"
#include "commandhelp.h"
#include "version.h"

#include <QFileDevice>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

const char reportUsage[] =
    "report catalogue --type NAME [--grades current|all|A-B] [--type-comment]\n"
    "      [--grade-comment] [--no-components] -o OUT\n"
    "  report result --type NAME [--conc N] [--range best|all] [--no-table] [--no-graph]\n"
    "      [--conclusion TEXT] [--operator TEXT] FILE.chr -o OUT\n"
    "  report compare --type NAME --grade NAME [--conc N] [--no-table] [--no-graph]\n"
    "      [--conclusion TEXT] [--operator TEXT] FILE.chr -o OUT\n"
    "                                OUT's ending chooses the format: .pdf .rtf .html .htm\n"
    "                                .odt .ods .xml (Excel 2003) .xlsx .bmp .jpg .jpeg .gif\n"
    "                                .tif .tiff (pictures: one file per page, one TIFF)";

namespace {

const CliCommand commands[] = {
    {"init-db", "init-db PATH [--example]", runInitDb},
    {"method", "method FILE.met [--json]", runMethod},
    {"chrom", "chrom FILE.chr|.cdf|.csv|.txt... [--json] [--signal]", runChrom},
    {"types", "types [--json] [--grades]", runTypes},
    {"identify",
     "identify --type NAME|all [--conc 1|2|3|4] [--json] [--summary OUT.csv|OUT.xlsx]\n"
     "      [-r] [--include PATTERN] [--files-from LIST|-] [--] FILE|FOLDER...",
     runIdentify},
    {"export-type", "export-type --type NAME FILE.xml", runExportType},
    {"import-type", "import-type FILE.xml [--name NEW] [--replace]", runImportType},
    {"report", reportUsage, runReport},
    {"backup", "backup DEST", runBackup},
    {"copy-catalogue", "copy-catalogue FROM TO [--dry-run]", runCopyCatalogue},
    {"history", "history [--since DATE] [--type NAME] [--json]", runHistory},
    {"fingerprint", "fingerprint", runFingerprint},
    {"check", "check [--json]", runCheck},
    {"upgrade-catalogue", "upgrade-catalogue [--dry-run] [LOCATION]", runUpgradeCatalogue},
};

// The usage; on stderr every line after the prefix, as all the tool writes there.
void printUsage(QTextStream &stream, const char *prefix = "")
{
    stream << prefix << "usage: velmarident [--db PATH] COMMAND [ARGS]\n";
    stream << prefix << "       velmarident --help | --version\n";
    stream << prefix << "commands:\n";
    for (const CliCommand &command : commands) {
        // A usage of several lines carries its own indentation after the first.
        const QStringList lines = QString::fromUtf8(command.usage).split(QLatin1Char('\n'));
        stream << prefix << "  " << lines.first() << "\n";
        for (qsizetype i = 1; i < lines.size(); ++i)
            stream << prefix << lines[i] << "\n";
    }
    stream << prefix
           << "--db PATH works on another catalogue than the one found: velmarbase2.db beside\n";
    stream << prefix << "  the tool; installed, the server address (Catalogue/Url) or the file\n";
    stream << prefix << "  (Catalogue/Path) named in the settings, the lab's\n";
    stream << prefix
           << "  /var/lib/velmarident/velmarbase2.db, or the user's personal catalogue.\n";
    stream << prefix
           << "  PATH may be a server address: postgresql://user@host/velmar?sslmode=verify-full\n";
    stream << prefix
           << "--busy-timeout MS waits up to MS milliseconds (default 5000) for another\n";
    stream << prefix << "  program's write to the catalogue.\n";
    stream << prefix << "--json writes one JSON object per line.\n";
    stream << prefix << "velmarident COMMAND --help shows a command's options and an example.\n";
    stream.flush();
}

// The command named on the line: the first argument that is not a global
// option or its value; empty when there is none.
QString commandName(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--db") || argument == QLatin1String("--busy-timeout")) {
            ++i;
            continue;
        }
        if (!argument.startsWith(QLatin1String("--")))
            return argument;
    }
    return {};
}

// The value of --busy-timeout: a whole number of milliseconds, 0 not waiting at all.
int busyTimeout(const QString &value)
{
    bool ok = false;
    const int ms = value.toInt(&ok);
    if (!ok || ms < 0)
        throw UsageError(QStringLiteral("option --busy-timeout needs a number of milliseconds"));
    return ms;
}

int dispatch(CliContext &context, const QStringList &arguments)
{
    // --help and --version anywhere win over everything else; after a command
    // --help shows that command's help.
    const qsizetype end = arguments.indexOf(QLatin1String("--"));
    const QStringList options = end < 0 ? arguments : arguments.mid(0, end);
    if (options.contains(QLatin1String("--help"))) {
        const QByteArray name = commandName(options).toUtf8();
        const char *help = commandHelp(name.constData());
        if (*help)
            context.out << QString::fromUtf8(help);
        else
            printUsage(context.out);
        context.out.flush();
        return ExitDone;
    }
    if (options.contains(QLatin1String("--version"))) {
        context.out << "velmarident " << GetExeVersion() << "\n";
        context.out.flush();
        return ExitDone;
    }
    // Global options stand before the command; --db may also follow it.
    QStringList rest = arguments;
    while (!rest.isEmpty() && rest.first().startsWith(QLatin1String("--"))) {
        const QString option = rest.takeFirst();
        if (option.startsWith(QLatin1String("--db="))) {
            context.dbPath = option.mid(5);
        } else if (option == QLatin1String("--db")) {
            if (rest.isEmpty())
                throw UsageError(QStringLiteral("option --db needs a value"));
            context.dbPath = rest.takeFirst();
        } else if (option == QLatin1String("--busy-timeout")) {
            context.busyTimeoutMs = busyTimeout(rest.isEmpty() ? QString() : rest.takeFirst());
        } else {
            throw UsageError(QStringLiteral("unknown option %1").arg(option));
        }
    }
    if (rest.isEmpty())
        throw UsageError(QStringLiteral("no command given"));
    const QString name = rest.takeFirst();
    context.command = name;
    CliArgs args(rest);
    if (const std::optional<QString> db = args.takeOption(QStringLiteral("--db")))
        context.dbPath = *db;
    for (const CliCommand &command : commands) {
        if (name != QLatin1String(command.name))
            continue;
        // init-db and copy-catalogue name their own catalogues; method and
        // chrom read none.
        static const QStringList withoutCatalogue = {
            QStringLiteral("init-db"), QStringLiteral("method"), QStringLiteral("chrom"),
            QStringLiteral("copy-catalogue"), QStringLiteral("upgrade-catalogue")};
        if (context.dbPath.isEmpty() && !withoutCatalogue.contains(name))
            context.locateCatalogue();
        return command.run(context, args);
    }
    throw UsageError(QStringLiteral("unknown command %1").arg(name));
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
    context.arguments = arguments;
    // An upgraded file, or an older catalogue opened only for reading, is said
    // on stderr like every other note of the tool.
    CatalogueNotices::setListener([&context](const QString &text) { context.message(text); });
    const int code = runGuarded(context, [&] { return dispatch(context, arguments); });
    CatalogueNotices::setListener({});
    return checkStandardOutput(context, code);
}

int checkStandardOutput(CliContext &context, int code)
{
    context.out.flush();
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int flushError = errno;
    if (flushed && !std::ferror(stdout) && context.out.status() == QTextStream::Ok)
        return code;
    // The text stream's file knows the system's reason of the write that failed.
    QString reason;
    if (const auto *file = qobject_cast<const QFileDevice *>(context.out.device());
        file && file->error() != QFileDevice::NoError)
        reason = file->errorString();
    if (reason.isEmpty())
        reason = QString::fromLocal8Bit(std::strerror(flushError != 0 ? flushError : EIO));
    context.message(QStringLiteral("standard output: ") + reason);
    return code == ExitDone ? ExitBadInput : code;
}

int runGuarded(CliContext &context, const std::function<int()> &run)
{
    try {
        return run();
    } catch (const UsageError &e) {
        // One line that says what is wrong, and where to read more.
        context.out.flush();
        context.message(e.message());
        bool known = false;
        for (const CliCommand &command : commands)
            known = known || context.command == QLatin1String(command.name);
        context.message(known ? QStringLiteral("see velmarident %1 --help").arg(context.command)
                              : QStringLiteral("see velmarident --help"));
        return ExitUsage;
    } catch (const VelmarError &e) {
        context.out.flush();
        return context.fail(e);
    } catch (const std::bad_alloc &) {
        // Everything the command held is let go by now (its temporary files
        // removed by their owners), so the message finds memory again; should
        // it not, it is written without asking for any.
        static const char text[] = "Недостаточно памяти: команда прервана, её результат не записан";
        try {
            context.message(QString::fromUtf8(text));
            context.err.flush();
        } catch (const std::bad_alloc &) {
            std::fputs(CliContext::Prefix, stderr);
            std::fputs(text, stderr);
            std::fputs("\n", stderr);
            std::fflush(stderr);
        }
        return ExitBadInput;
    } catch (const std::exception &e) {
        // Whatever a command did not expect ends the tool with a message, not
        // with an abort.
        context.out.flush();
        return context.fail(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        context.out.flush();
        return context.fail(QStringLiteral("unexpected error"));
    }
}

bool cliCommandNeedsGui(const QStringList &arguments)
{
    return commandName(arguments) == QLatin1String("report");
}
