// velmarident identify: compares chromatogram files with every grade of a type,
// or of every type (--type all).
// The grades are read once for the whole run; of each file only the header,
// the embedded method and the identification records are read. Each file is
// taken and compared as the window's identification takes it (the same batch
// identifier that LoadIdents and AllMixCompare use), so the tool gives the
// window's results. The files are worked on by every processor core
// (FileIdentifier, OrderedJobs) and written out in their order.
//
// Every file ends as one outcome (graded, without a grade, or unusable with
// its reason), written as a text table or a JSON line, and as a row of the
// summary table written at the end; a closing line on stderr counts the
// three.
#include "commands.h"

#include "batchconsole.h"
#include "batchpaths.h"
#include "catalogueerror.h"
#include "cataloguestore.h"
#include "filedigest.h"
#include "fileidentifier.h"
#include "fileintake.h"
#include "identifyjson.h"
#include "identifytable.h"
#include "langtext.h"
#include "nearmiss.h"
#include "orderedjobs.h"
#include "runfacts.h"
#include "summarytable.h"
#include "typegrades.h"
#include "typelookup.h"

#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

struct Options {
    QString typeName;
    bool allTypes = false; // --type all
    int conc = 1;
    bool json = false;
    QString summary;
    bool recursive = false;
    QStringList include; // --include PATTERN: more names a folder walk takes
    std::optional<QString> filesFrom;
    QStringList paths;
};

Options parseOptions(CliArgs &args)
{
    Options options;
    // "--type all" is every type; a type that is itself named "all" is chosen
    // by --type-name, which takes any name as a name.
    const std::optional<QString> type = args.takeOption(QStringLiteral("--type"));
    const std::optional<QString> typeName = args.takeOption(QStringLiteral("--type-name"));
    if (type && typeName)
        throw UsageError(QStringLiteral("give either --type or --type-name, not both"));
    const std::optional<QString> chosen = type ? type : typeName;
    if (!chosen || chosen->trimmed().isEmpty())
        throw UsageError(QStringLiteral("identify needs --type NAME"));
    options.typeName = *chosen;
    options.allTypes = type && type->trimmed() == QLatin1String("all");
    if (const std::optional<QString> conc = args.takeOption(QStringLiteral("--conc"))) {
        bool ok = false;
        options.conc = conc->toInt(&ok);
        if (!ok || options.conc < 1 || options.conc > 4)
            throw UsageError(QStringLiteral("--conc takes 1, 2, 3 or 4"));
    }
    options.json = args.takeFlag(QStringLiteral("--json"));
    if (const std::optional<QString> summary = args.takeOption(QStringLiteral("--summary"))) {
        if (!SummaryTable::formatOf(*summary))
            throw UsageError(QStringLiteral("--summary takes OUT.csv or OUT.xlsx"));
        options.summary = *summary;
    }
    options.recursive = args.takeFlag(QStringLiteral("-r"));
    options.recursive = args.takeFlag(QStringLiteral("--recursive")) || options.recursive;
    while (const std::optional<QString> pattern = args.takeOption(QStringLiteral("--include")))
        options.include << *pattern;
    options.filesFrom = args.takeOption(QStringLiteral("--files-from"));
    options.paths = args.positional(options.filesFrom ? 0 : 1, -1,
                                    QStringLiteral("identify needs at least one FILE.chr or "
                                                   "FOLDER"));
    if (options.paths.contains(QLatin1String("-")))
        throw UsageError(QStringLiteral("a chromatogram is a file, not a stream: give a list of "
                                        "paths on standard input with --files-from -"));
    return options;
}

// Every file of a batch takes and lets go the same few large blocks (the
// reader's read-ahead blocks, a JSON line's grades) on every worker thread.
// glibc would hand the freed memory of a thread's arena back to the system
// after each file, and the next file would fault it in again, with a flush
// of the other cores' address caches each time: the memory is kept instead.
void keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

int closingCount(CliContext &context, qsizetype files, int graded, int noGrade, int unusable)
{
    context.message(QStringLiteral("%1 files: %2 graded, %3 without a grade, %4 unusable")
                        .arg(files)
                        .arg(graded)
                        .arg(noGrade)
                        .arg(unusable));
    return unusable > 0 ? ExitBadInput : ExitDone;
}

} // namespace

int runIdentify(CliContext &context, CliArgs &args)
{
    const Options options = parseOptions(args);
    RunFacts facts = RunFacts::collect(context.dbPath, context.arguments);

    QStringList paths = options.paths;
    if (options.filesFrom)
        paths += BatchPaths::readList(*options.filesFrom);
    const BatchPaths::Expanded inputs =
        BatchPaths::expand(paths, options.recursive, options.include);
    for (const QString &problem : inputs.problems)
        context.message(problem);
    if (inputs.files.isEmpty())
        return context.fail(QStringLiteral("no chromatogram files to identify"));

    // The catalogue's store alone: the module would open the window's lists
    // on it too, which the tool never shows. The store's opening checks the
    // catalogue as the module's does; a damaged page the lists would have
    // found is found by reading every type below, with the same message.
    std::optional<CatalogueStore> opened;
    // Every type with its grades, read once: the ones compared with, and with
    // one type asked for the others, which name the types a chromatogram
    // without a grade of that one fits.
    std::vector<TypeGrades::Type> held;
    std::vector<BatchTypes::Type> types;
    bool withOthers = false;
    try {
        opened.emplace(context.dbPath, context.busyTimeoutMs);
        // The revision named in the run's facts is the one the grades are
        // read from: both within one view of the catalogue.
        const CatalogueStore &store = *opened;
        const CatalogueStore::View view(store);
        if (options.json || !options.summary.isEmpty()) {
            const StoredIdentity identity = store.identity();
            facts.catalogueRevision = identity.revision;
            facts.catalogueFingerprint = identity.fingerprint;
        } else {
            // The text table names no run facts: the fingerprint, which reads
            // the whole catalogue, is not worked out for it.
            facts.catalogueRevision = store.revision();
        }
        // Who identifies: on a server the login the server knows.
        facts.login = store.login();
        if (options.allTypes) {
            held = TypeGrades::readEveryType(store);
            if (held.empty())
                return context.fail(
                    QStringLiteral("the catalogue %1 holds no type").arg(context.dbPath));
            for (std::size_t i = 0; i < held.size(); ++i)
                types.push_back({held[i].Name, &held[i].grades});
        } else {
            const QList<StoredType> stored = store.types();
            const std::optional<StoredType> type = TypeLookup::find(stored, options.typeName);
            if (!type)
                return context.fail(TypeLookup::notFound(stored, options.typeName, context.dbPath));
            held = TypeGrades::readEveryType(store);
            const auto asked = std::find_if(held.begin(), held.end(),
                                            [&](const auto &t) { return t.Theme == type->key; });
            if (asked == held.end()) // the view holds it: read above from the same one
                throw CatalogueError::rowGone();
            types.push_back({type->name, &asked->grades});
            withOthers = true;
        }
    } catch (const CatalogueError &e) {
        return context.fail(e);
    }
    BatchConsole console(context, inputs.files.size());
    BatchTypes batch;
    batch.allTypes = options.allTypes;
    batch.conc = options.conc;
    batch.json = options.json;
    batch.digest = options.json || !options.summary.isEmpty();
    batch.runJson = facts.json();
    batch.compared = std::move(types);
    if (withOthers)
        for (const TypeGrades::Type &type : held)
            batch.others.push_back({type.Name, &type.grades});
    SummaryTable summary;

    // The files are read, compared and written out on every processor core,
    // and their results come back in the order of the files.
    GetLangText(QString()); // the reader's language, settled before the threads share it
    keepFreedMemory();
    OrderedJobs<FileIdentifier, FileResult> jobs(
        inputs.files.size(), QThread::idealThreadCount(),
        [&] { return std::make_unique<FileIdentifier>(batch); },
        [&](FileIdentifier &identifier, qsizetype i, FileResult &result) {
            identifier.identify(inputs.files.at(i), result);
        });
    int graded = 0;
    int noGrade = 0;
    int unusable = 0;
    for (qsizetype i = 0; i < inputs.files.size(); ++i) {
        console.step(i);
        const FileResult &result = jobs.next();
        for (const FileResult::Message &message : result.messages)
            console.message(message.text, message.detail);
        switch (result.outcome.status) {
        case FileOutcome::Status::Graded:
            ++graded;
            break;
        case FileOutcome::Status::NoGrade:
            ++noGrade;
            break;
        case FileOutcome::Status::Unusable:
            ++unusable;
            break;
        }
        console.out().write(result.head);
        console.out().write(result.grades);
        console.out().write(result.tail);
        if (!options.summary.isEmpty())
            summary.add(result.outcome);
    }
    console.step(inputs.files.size());
    bool written = console.finish();
    if (!written)
        context.message(console.out().failure());
    if (!options.summary.isEmpty()) {
        try {
            summary.write(options.summary, facts);
        } catch (const VelmarError &error) {
            context.message(error.fullText());
            written = false;
        }
    }
    const int code = closingCount(context, inputs.files.size(), graded, noGrade, unusable);
    return written ? code : ExitBadInput;
}
