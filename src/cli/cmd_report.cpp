// velmarident report: the catalogue, result and comparison reports as PDF or
// any other export format (chosen by the output's ending), configured and
// prepared by the same report job the window's print controller uses.
#include "commands.h"

#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "cataloguestore.h"
#include "checkedsavefile.h"
#include "exportdocument.h"
#include "exportformats.h"
#include "filewriteerror.h"
#include "identificationsession.h"
#include "inputfiles.h"
#include "reporterror.h"
#include "reportjob.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "texportmod.h"
#include "typelookup.h"

#include <QRegularExpression>
#include <memory>
#include <optional>

namespace {

// Chooses which of the three reports is prepared, and so which options parseOptions accepts.
enum class Kind { Catalogue, Result, Compare };

// Holds the parsed command line. settings carries only the PrintSettings fields of the chosen
// report kind; the rest keep PrintSettings' defaults.
struct Options {
    Kind kind = Kind::Catalogue;
    QString typeName;
    QString gradeName;
    QString output;
    std::optional<ExportFormat> format;
    QString chromatogram;
    // The default when --conc is absent; parseOptions accepts only 1 to 4.
    int conc = 1;
    PrintSettings settings;
    // These two stay optional so that "given" differs from "absent". A --conclusion with empty
    // text still switches the conclusion on in the detail flags.
    std::optional<QString> conclusion;
    std::optional<QString> operatorName;
};

// Maps --grades onto PrintSettings: "current" sets PrintTypeSelect 0 and "all" sets 1. "A-B" sets
// 2 with both bounds, so "3-7" gives MixDiapasonStart 3 and MixDiapasonEnd 7. Any other text
// throws UsageError.
void parseGrades(const QString &grades, PrintSettings &settings)
{
    // The pattern is anchored and takes digits only. So "3-", " 3-7" or "-1-2" do not match and
    // fall through to the general --grades error.
    static const QRegularExpression range(QStringLiteral("^(\\d+)-(\\d+)$"));
    if (grades == QLatin1String("current")) {
        settings.PrintTypeSelect = 0;
    } else if (grades == QLatin1String("all")) {
        settings.PrintTypeSelect = 1;
    } else if (const QRegularExpressionMatch match = range.match(grades); match.hasMatch()) {
        bool okStart = false;
        bool okEnd = false;
        settings.PrintTypeSelect = 2;
        settings.MixDiapasonStart = match.captured(1).toInt(&okStart);
        settings.MixDiapasonEnd = match.captured(2).toInt(&okEnd);
        // toInt reports failure for digit strings too large for int, so a 20-digit bound is
        // refused just like 0 is.
        if (!okStart || !okEnd || settings.MixDiapasonStart < 1 || settings.MixDiapasonEnd < 1)
            throw UsageError(QStringLiteral("--grades A-B takes grade numbers from 1"));
    } else {
        throw UsageError(QStringLiteral("--grades takes current, all or A-B"));
    }
}

// Each misuse throws UsageError with a message naming the offending option, and nothing is left
// half set for the caller. The checks below run from general to specific: report kind, type,
// output, number of files, then which options belong to which kind.
Options parseOptions(CliArgs &args)
{
    // Every option is taken first; then the positional arguments are the kind
    // of report and, for the result and comparison reports, the chromatogram.
    Options options;
    const std::optional<QString> type = args.takeOption(QStringLiteral("--type"));
    const std::optional<QString> output = args.takeOption(QStringLiteral("-o"));
    const std::optional<QString> grades = args.takeOption(QStringLiteral("--grades"));
    const bool typeComment = args.takeFlag(QStringLiteral("--type-comment"));
    const bool gradeComment = args.takeFlag(QStringLiteral("--grade-comment"));
    const bool noComponents = args.takeFlag(QStringLiteral("--no-components"));
    const std::optional<QString> range = args.takeOption(QStringLiteral("--range"));
    const std::optional<QString> grade = args.takeOption(QStringLiteral("--grade"));
    const std::optional<QString> conc = args.takeOption(QStringLiteral("--conc"));
    const bool noTable = args.takeFlag(QStringLiteral("--no-table"));
    const bool noGraph = args.takeFlag(QStringLiteral("--no-graph"));
    options.conclusion = args.takeOption(QStringLiteral("--conclusion"));
    options.operatorName = args.takeOption(QStringLiteral("--operator"));
    const QStringList positional =
        args.positional(1, 2, QStringLiteral("report needs catalogue, result or compare"));

    const QString &which = positional.first();
    if (which == QLatin1String("catalogue"))
        options.kind = Kind::Catalogue;
    else if (which == QLatin1String("result"))
        options.kind = Kind::Result;
    else if (which == QLatin1String("compare"))
        options.kind = Kind::Compare;
    else
        throw UsageError(QStringLiteral("report takes catalogue, result or compare"));
    // A type name made only of blanks counts as missing.
    if (!type || type->trimmed().isEmpty())
        throw UsageError(QStringLiteral("report %1 needs --type NAME").arg(which));
    if (!output || output->isEmpty())
        throw UsageError(QStringLiteral("report %1 needs -o OUT").arg(which));
    options.typeName = *type;
    options.output = *output;
    // An unknown ending is refused after the output's place was checked: a
    // name that would replace an input is the graver mistake to report.
    options.format = ExportFormats::forFileName(*output);

    // The catalogue report takes exactly one positional argument and the other two take exactly
    // two. For example, "report result --type T -o x.pdf" with no file is refused with "report
    // result needs FILE.chr".
    const bool catalogue = options.kind == Kind::Catalogue;
    if (catalogue != (positional.size() == 1))
        throw UsageError(catalogue ? QStringLiteral("report catalogue takes no file")
                                   : QStringLiteral("report %1 needs FILE.chr").arg(which));
    // Any one of these counts, even when only --conclusion is given with empty text.
    const bool comparisonOptions =
        conc || noTable || noGraph || options.conclusion || options.operatorName;
    if (catalogue && comparisonOptions)
        throw UsageError(QStringLiteral("report catalogue takes none of --conc, --no-table, "
                                        "--no-graph, --conclusion, --operator"));
    if (!catalogue && (grades || typeComment || gradeComment || noComponents))
        throw UsageError(QStringLiteral("--grades, --type-comment, --grade-comment and "
                                        "--no-components belong to report catalogue"));
    if (range && options.kind != Kind::Result)
        throw UsageError(QStringLiteral("--range belongs to report result"));
    // --grade must be present exactly when the report is compare. Missing it for compare, or
    // giving it to catalogue or result, gives the same message.
    if (grade.has_value() != (options.kind == Kind::Compare))
        throw UsageError(QStringLiteral("--grade NAME belongs to report compare, which needs it"));

    if (catalogue) {
        // The catalogue report covers all grades unless --grades says otherwise.
        options.settings.PrintTypeSelect = 1;
        if (grades)
            parseGrades(*grades, options.settings);
        // The three flags in order are type comment, grade comment and components. Components are
        // printed unless --no-components is given.
        options.settings.MixDetailBox = {typeComment, gradeComment, !noComponents};
        return options;
    }

    options.chromatogram = positional.at(1);
    if (conc) {
        bool ok = false;
        options.conc = conc->toInt(&ok);
        if (!ok || options.conc < 1 || options.conc > 4)
            throw UsageError(QStringLiteral("--conc takes 1, 2, 3 or 4"));
    }
    // The result and compare reports share the same four flags in the same order: table, graph,
    // conclusion, operator. Conclusion and operator are switched on whenever their option was
    // given.
    const std::array<bool, 4> details{!noTable, !noGraph, options.conclusion.has_value(),
                                      options.operatorName.has_value()};
    if (options.kind == Kind::Result) {
        options.settings.ResultDetailBox = details;
        // An absent --range and "best" both leave ResultPrintTypeSelect at the PrintSettings
        // default. Only "all" sets it to 1.
        if (range && *range == QLatin1String("all"))
            options.settings.ResultPrintTypeSelect = 1;
        else if (range && *range != QLatin1String("best"))
            throw UsageError(QStringLiteral("--range takes best or all"));
    } else {
        options.settings.CompareCheckBox = details;
        // The check on --grade above guarantees that grade holds a value for compare.
        options.gradeName = *grade;
    }
    return options;
}

// The key of the first grade whose name matches (ignoring letter case and
// surrounding blanks), in the grade list's order; nothing when there is none.
std::optional<int> gradeNamed(const QList<StoredGrade> &grades, const QString &name)
{
    const QString wanted = name.trimmed();
    for (const StoredGrade &grade : grades)
        if (grade.name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return grade.key;
    return std::nullopt;
}

} // namespace

// Runs the steps in a fixed order: parse the options, check the output's place and format, open
// the catalogue, find the type, then stream the prepared pages into the file and commit.
// UsageError from parseOptions and from the format check is not caught here, so it reaches the
// caller.
int runReport(CliContext &context, CliArgs &args)
{
    const Options options = parseOptions(args);
    // Refused before any work: an output that is not a regular file, or one
    // that would take the place of the catalogue or the chromatogram.
    QList<CheckedSaveFile::Input> inputs;
    // Every file that makes up the catalogue at dbPath is listed, each with a label used when
    // naming it.
    for (const QString &file : CatalogueConnection::files(context.dbPath))
        inputs.append({file, QStringLiteral("каталог")});
    if (!options.chromatogram.isEmpty())
        inputs.append({options.chromatogram, QStringLiteral("хроматограмма")});
    CheckedSaveFile::checkTarget(options.output, inputs);
    if (!options.format)
        throw UsageError(QStringLiteral("-o OUT must end in .pdf, .rtf, .html, .htm, .odt, .ods, "
                                        ".xml, .xlsx, .bmp, .jpg, .jpeg, .gif, .tif or .tiff"));
    try {
        // The catalogue is opened with the context's busy timeout. Its failures arrive as
        // CatalogueError and are caught at the end.
        TDBModule module(context.dbPath, nullptr, context.busyTimeoutMs);
        const CatalogueStore &store = module.Store();
        const std::optional<StoredType> type = TypeLookup::find(store.types(), options.typeName);
        TChromModule chrom;
        IdentificationSession session(module, chrom);
        ReportJob job(session);
        // An unknown name and a type the job refuses to select lead to the same not-found failure.
        if (!type || !job.selectType(type->key))
            return context.fail(TypeLookup::notFound(options.typeName, context.dbPath));

        // Pages go to the file as they are prepared: a PDF of any length is
        // written in the memory of one page. The file is begun with the first
        // page, once the inputs were found usable.
        const TExportMod exports;
        // The export document is made only after the type was found, so a missing type never
        // begins the output file.
        ExportDocument output(exports, *options.format, options.output);
        const ReportJob::PageSink toFile = [&output](PreparedPage &&page) {
            output.addPage(std::move(page));
        };
        if (options.kind == Kind::Catalogue) {
            job.prepare(ReportJob::MixReport, options.settings, toFile);
        } else {
            // The chromatogram must pass InputFiles::require, and InputFiles::report on the load
            // result must return an empty list. Otherwise the command returns ExitBadInput before
            // any page is prepared and without committing the output.
            if (!InputFiles::require(context, options.chromatogram)
                || !InputFiles::report(context,
                                       session.load(options.chromatogram, options.conc, false))
                        .isEmpty())
                return ExitBadInput;
            // The sample as the chromatogram describes it; the conclusion and
            // the operator only as given.
            ReportTexts texts = session.reportTexts();
            // An option that was not given becomes an empty string. This replaces whatever
            // conclusion or operator the session took from the chromatogram.
            texts.conclusion = options.conclusion.value_or(QString());
            texts.operatorName = options.operatorName.value_or(QString());
            session.setReportTexts(texts);
            if (options.kind == Kind::Result) {
                job.prepareFresh(ReportJob::ResultReport, options.settings, toFile);
                // A chromatogram matching no grade is only a message. The report is still written
                // and the exit is ExitDone.
                if (session.closestGrade() == IdentificationSession::NoGrade)
                    context.message(QStringLiteral("no grade of the type matches ")
                                    + options.chromatogram);
            } else {
                // The grade is looked up by name only among the grades of the chosen type's key.
                const std::optional<int> grade =
                    gradeNamed(store.grades(type->key), options.gradeName);
                if (!grade)
                    return context.fail(
                        QStringLiteral("no grade named \"%1\" in the type").arg(options.gradeName));
                job.prepareFresh(ReportJob::CompareReport, options.settings, toFile, *grade);
            }
        }
        // The page count returned by commit is printed, for example "probe1.pdf: 3 pages".
        const int pages = output.commit();
        context.out << options.output << ": " << pages << " pages\n";
        context.out.flush();
    } catch (const CatalogueError &e) {
        return context.fail(e);
    } catch (const ReportError &e) {
        return context.fail(e);
    } catch (const FileWriteError &e) {
        return context.fail(e);
    }
    return ExitDone;
}
