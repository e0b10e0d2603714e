// velmarident identify: compares chromatogram files with every grade of a type,
// or of every type (--type all).
// The grades are read once for the whole run; of each file only the header,
// the embedded method and the identification records are read. Each file goes
// through the identification session the window uses (the database module's
// LoadIdents and the same batch identifier that AllMixCompare uses), so the
// tool gives the window's results.
//
// Every file ends as one outcome (graded, without a grade, or unusable with
// its reason), written as a text table or a JSON line as it comes, and as a
// row of the summary table written at the end; a closing line on stderr
// counts the three.
#include "commands.h"

#include "batchconsole.h"
#include "batchpaths.h"
#include "catalogueerror.h"
#include "cataloguestore.h"
#include "filedigest.h"
#include "fileintake.h"
#include "identificationsession.h"
#include "identifyjson.h"
#include "identifytable.h"
#include "nearmiss.h"
#include "runfacts.h"
#include "summarytable.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "typelookup.h"

#include <memory>
#include <vector>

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

// A type compared with: its name, its grades (held by the session) and its
// JSON writer.
struct TypeCandidate {
    QString name;
    const GradeSet *grades = nullptr;
    std::size_t held = 0; // with --type all: its place among the session's types
    std::unique_ptr<IdentifyJson> json;
};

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

    // The files' SHA-256 from here on, beside the catalogue's opening and the
    // identification.
    std::unique_ptr<DigestAhead> digests;
    if (options.json || !options.summary.isEmpty())
        digests = std::make_unique<DigestAhead>(inputs.files);

    std::unique_ptr<TDBModule> module;
    TChromModule chrom;
    std::unique_ptr<IdentificationSession> session;
    std::vector<TypeCandidate> types;
    QStringList otherTypes; // one type asked for: every type, held by the session
    try {
        module = std::make_unique<TDBModule>(context.dbPath, nullptr, context.busyTimeoutMs);
        // The revision named in the run's facts is the one the grades are
        // read from: both within one view of the catalogue.
        const CatalogueStore &store = module->Store();
        const CatalogueStore::View view(store);
        const StoredIdentity identity = store.identity();
        facts.catalogueRevision = identity.revision;
        facts.catalogueFingerprint = identity.fingerprint;
        // Who identifies: on a server the login the server knows.
        facts.login = store.login();
        session = std::make_unique<IdentificationSession>(*module, chrom);
        if (options.allTypes) {
            const QStringList names = session->holdEveryType();
            if (names.isEmpty())
                return context.fail(
                    QStringLiteral("the catalogue %1 holds no type").arg(context.dbPath));
            for (qsizetype i = 0; i < names.size(); ++i)
                types.push_back(
                    {names.at(i), &session->heldTypeGrades(std::size_t(i)), std::size_t(i), {}});
        } else {
            const QList<StoredType> stored = store.types();
            const std::optional<StoredType> type = TypeLookup::find(stored, options.typeName);
            if (!type)
                return context.fail(TypeLookup::notFound(stored, options.typeName, context.dbPath));
            session->holdGradesOf(type->key);
            types.push_back({type->name, &session->heldGrades(), 0, {}});
            // The other types, to name those a chromatogram without a grade
            // of this one fits.
            otherTypes = session->holdEveryType();
        }
    } catch (const CatalogueError &e) {
        return context.fail(e);
    }
    const bool allTypes = options.allTypes;

    BatchConsole console(context, inputs.files.size());
    if (options.json)
        for (TypeCandidate &type : types)
            type.json = std::make_unique<IdentifyJson>(*type.grades, facts.json());
    SummaryTable summary;

    // The chromatogram the session took, compared with one type's grades;
    // the session keeps the closest grade.
    const auto compare = [&](const TypeCandidate &type,
                             const GradeComparison::GradeVisitor &visit) {
        if (!allTypes)
            return session->compareWithHeldGrades(visit);
        return session->compareWithHeldType(type.held, visit);
    };

    // The grades nearest to matching, gathered while a type is compared.
    NearMiss::Collector near(module->InMix(), module->IdentMethod());
    constexpr std::size_t NearestShown = 3;
    // With one type asked for: the other types with a matching grade.
    const auto fittingTypes = [&](const QString &asked) {
        std::vector<FileOutcome::FittingType> fitting;
        for (qsizetype t = 0; t < otherTypes.size(); ++t) {
            if (otherTypes.at(t) == asked.trimmed())
                continue;
            const int closest = session->compareWithHeldType(std::size_t(t));
            if (closest != IdentificationSession::NoGrade)
                fitting.push_back(
                    {otherTypes.at(t), module->ResultTable().rows()[std::size_t(closest - 1)]});
        }
        return fitting;
    };

    int graded = 0;
    int noGrade = 0;
    int unusable = 0;
    QByteArray line;
    for (qsizetype i = 0; i < inputs.files.size(); ++i) {
        const QString &file = inputs.files.at(i);
        console.step(i);
        FileOutcome outcome;
        outcome.type = allTypes ? QString() : types.front().name;
        outcome.conc = options.conc;
        line.resize(0);
        IdentifyJson *json = nullptr;
        if (FileIntake::read(console, chrom, file, outcome)) {
            session->take(options.conc);
            // Of several types the one whose closest grade is closest; it is
            // compared once more below, so its results are the ones kept.
            TypeCandidate *chosen = &types.front();
            if (allTypes) {
                chosen = nullptr;
                double best = 0;
                for (TypeCandidate &type : types) {
                    const int closest = compare(type, {});
                    if (closest == IdentificationSession::NoGrade)
                        continue;
                    const double deviation =
                        module->ResultTable().rows()[std::size_t(closest - 1)].ASS;
                    if (!chosen || deviation < best) {
                        chosen = &type;
                        best = deviation;
                        outcome.tiedTypes.clear();
                    } else if (deviation == best) {
                        outcome.tiedTypes << type.name;
                    }
                }
            }
            if (chosen) {
                outcome.type = chosen->name;
                json = chosen->json.get();
                if (json)
                    chosen->json->beginFile();
                near.clear();
                compare(*chosen, [&](const GradeEntry &entry,
                                     const std::vector<GradeComparison::RowVerdict> &rows,
                                     const GradeVerdict &verdict) {
                    if (json)
                        json->grade(entry, rows, verdict);
                    near.add(entry, rows, verdict);
                });
                outcome.closest = session->closestGrade();
                outcome.matches = module->ResultTable().rows();
                outcome.nearest = near.nearest(NearestShown);
                if (outcome.matches.empty() && !allTypes)
                    outcome.fittingTypes = fittingTypes(chosen->name);
            }
            outcome.status = outcome.matches.empty() ? FileOutcome::Status::NoGrade
                                                     : FileOutcome::Status::Graded;
            if (!options.json) {
                QString note;
                if (allTypes && chosen)
                    note = QStringLiteral("Тип: ") + outcome.type;
                if (!outcome.tiedTypes.isEmpty())
                    note += QStringLiteral(" (так же близки: %1)")
                                .arg(outcome.tiedTypes.join(QStringLiteral("; ")));
                QStringList whyNot;
                if (!outcome.nearest.empty())
                    whyNot << QStringLiteral("Ближайший сорт: ")
                                  + NearMiss::describe(outcome.nearest.front());
                for (const FileOutcome::FittingType &fitting : outcome.fittingTypes)
                    whyNot << NearMiss::fittingType(fitting.type, fitting.closest.MixName,
                                                    fitting.closest.ASS);
                IdentifyTable::append(line, file, outcome.matches, outcome.closest, note, whyNot);
            }
        }
        if (digests)
            outcome.sha256 = digests->take(i);
        switch (outcome.status) {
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
        if (options.json && !json) { // no grades to show: those of another file must not
            json = types.front().json.get();
            json->beginFile();
        }
        if (json)
            json->write(console.out(), line, outcome);
        else
            console.out().write(line);
        if (!options.summary.isEmpty())
            summary.add(outcome);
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
