// velmarident identify: compares chromatogram files with every grade of a type.
// The grades are read once for the whole run; of each file only the header,
// the embedded method and the identification records are read. Each file goes
// through the database module's LoadIdents and the same batch identifier that
// AllMixCompare uses, so the tool gives the window's results.
#include "commands.h"

#include "catalogueerror.h"
#include "identifyjson.h"
#include "identifytable.h"
#include "inputfiles.h"
#include "jsonwriter.h"
#include "progress.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "typegrades.h"
#include "typelookup.h"

#include <memory>

namespace {

struct Options {
    QString typeName;
    int conc = 1;
    bool json = false;
    QStringList files;
};

Options parseOptions(CliArgs &args)
{
    Options options;
    const std::optional<QString> type = args.takeOption(QStringLiteral("--type"));
    if (!type || type->trimmed().isEmpty())
        throw UsageError(QStringLiteral("identify needs --type NAME"));
    options.typeName = *type;
    if (const std::optional<QString> conc = args.takeOption(QStringLiteral("--conc"))) {
        bool ok = false;
        options.conc = conc->toInt(&ok);
        if (!ok || options.conc < 1 || options.conc > 4)
            throw UsageError(QStringLiteral("--conc takes 1, 2, 3 or 4"));
    }
    options.json = args.takeFlag(QStringLiteral("--json"));
    options.files = args.positional(1, -1, QStringLiteral("identify needs at least one FILE.chr"));
    return options;
}

} // namespace

int runIdentify(CliContext &context, CliArgs &args)
{
    const Options options = parseOptions(args);

    std::unique_ptr<TDBModule> module;
    QString typeName;
    try {
        module = std::make_unique<TDBModule>(context.dbPath, context.dialogs, nullptr,
                                             context.busyTimeoutMs);
        if (!TypeLookup::select(*module, options.typeName))
            return context.fail(TypeLookup::notFound(options.typeName, context.dbPath));
        typeName = module->ThemeTable.asString(QStringLiteral("Name"));
        module->IdentBatch.setGrades(TypeGrades::read(module->IdentConnect(), module->MixTable));
    } catch (const CatalogueError &e) {
        return context.fail(e);
    }
    module->ConcNumber = options.conc;
    const BatchIdentifier &batch = module->IdentBatch;

    TChromModule chrom;
    std::unique_ptr<IdentifyJson> json;
    if (options.json)
        json = std::make_unique<IdentifyJson>(batch.grades(), typeName, options.conc);
    int failed = 0;
    Progress progress(context.err, options.files.size());
    for (qsizetype i = 0; i < options.files.size(); ++i) {
        const QString &file = options.files.at(i);
        progress.step(i);
        InputFiles::Problem problem;
        if (InputFiles::require(context, file, &problem.text)) {
            problem = InputFiles::loadChrom(context, chrom, file, false);
            if (!problem.isEmpty())
                context.message(file + QStringLiteral(": not identified"));
        }
        if (!problem.isEmpty()) {
            // Not a result: no table, and in JSON a line that says why.
            ++failed;
            if (json)
                writeBytes(context.out,
                           IdentifyJson::errorLine(file, problem.text, problem.detail));
            continue;
        }

        module->LoadIdents(chrom);
        if (json) {
            json->beginFile();
            const int best = batch.compare(
                module->InMix, module->IdentMethod, module->ResultTable, module->InDB,
                [&](const GradeEntry &entry, const std::vector<InDBRow> &rows,
                    const GradeVerdict &verdict) { json->grade(entry, rows, verdict); });
            writeBytes(context.out,
                       json->line(file, best, module->GetProbeText(chrom), module->ResultTable));
        } else {
            const int best = batch.compare(module->InMix, module->IdentMethod, module->ResultTable,
                                           module->InDB);
            IdentifyTable::write(context.out, file, module->ResultTable, best);
        }
    }
    progress.step(options.files.size());
    context.out.flush();
    return failed > 0 ? ExitBadInput : ExitDone;
}
