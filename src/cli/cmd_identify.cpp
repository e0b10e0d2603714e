// velmarident identify: compares chromatogram files with every grade of a type.
// The catalogue is read once for the whole run; of each file only the header,
// the embedded method and the identification records are read.
#include "commands.h"

#include "catalogue/catalogueerror.h"
#include "catalogue/tdbmodule.h"
#include "chrom/tchrommodule.h"
#include "common/numberformat.h"
#include "ident/chromidents.h"
#include "ident/gradecomparison.h"
#include "ident/typegrades.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define VELMAR_ISATTY _isatty
#define VELMAR_FILENO _fileno
#else
#include <unistd.h>
#define VELMAR_ISATTY isatty
#define VELMAR_FILENO fileno
#endif

namespace {

// Batches longer than this show their progress on a terminal.
constexpr int ProgressAbove = 5;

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
    options.files = args.positional(1, -1);
    return options;
}

// Makes the first type whose name matches (ignoring letter case and surrounding
// blanks) the current type; false when there is none.
bool selectType(TDBModule &module, const QString &name)
{
    TResultSet &themes = module.ThemeTable;
    const int column = themes.fieldIndex(QStringLiteral("Name"));
    const QString wanted = name.trimmed();
    for (int row = 0; row < themes.recordCount(); ++row) {
        if (themes.valueAt(row, column).toString().trimmed().compare(wanted, Qt::CaseInsensitive)
            == 0)
            return themes.setRecNo(row + 1);
    }
    return false;
}

QString padRight(const QString &text, int width)
{
    return text + QString(std::max(0, int(width - text.size())), QLatin1Char(' '));
}

QString padLeft(const QString &text, int width)
{
    return QString(std::max(0, int(width - text.size())), QLatin1Char(' ')) + text;
}

// The matching grades as a table; the closest grade is marked with "*".
void writeTable(QTextStream &out, const QString &file, const ResultMemoryTable &results, int best)
{
    out << file << "\n";
    if (results.isEmpty()) {
        out << "  Подходящих сортов нет\n";
        return;
    }
    const QString numberTitle = QStringLiteral("№");
    const QString gradeTitle = QStringLiteral("№ сорта");
    const QString nameTitle = QStringLiteral("Наименование сорта");
    const QString assTitle = QStringLiteral("СКО");
    int numberWidth = int(numberTitle.size());
    int gradeWidth = int(gradeTitle.size());
    int nameWidth = int(nameTitle.size());
    for (const ResultRow &row : results.rows()) {
        numberWidth = std::max(numberWidth, int(QString::number(row.Number).size()));
        gradeWidth = std::max(gradeWidth, int(QString::number(row.MixNumberDisplay).size()));
        nameWidth = std::max(nameWidth, int(row.MixName.size()));
    }
    out << "  " << padLeft(numberTitle, numberWidth) << "  " << padLeft(gradeTitle, gradeWidth)
        << "  " << padRight(nameTitle, nameWidth) << "  " << assTitle << "\n";
    for (int i = 0; i < results.count(); ++i) {
        const ResultRow &row = results.at(i);
        out << (i + 1 == best ? "* " : "  ") << padLeft(QString::number(row.Number), numberWidth)
            << "  " << padLeft(QString::number(row.MixNumberDisplay), gradeWidth) << "  "
            << padRight(row.MixName, nameWidth) << "  " << NumberFormat::formatFixed(row.ASS, 7)
            << "\n";
    }
}

QJsonObject gradeJson(const GradeEntry &entry, const std::vector<InDBRow> &rows,
                      const GradeVerdict &verdict)
{
    QJsonArray jsonRows;
    for (const InDBRow &row : rows) {
        jsonRows.append(QJsonObject{{QStringLiteral("name"), row.Name},
                                    {QStringLiteral("gost_name"), row.GostName},
                                    {QStringLiteral("conc"), row.Conc},
                                    {QStringLiteral("min"), row.Min},
                                    {QStringLiteral("max"), row.Max},
                                    {QStringLiteral("comp_yes"), row.CompYes},
                                    {QStringLiteral("comp_in_conc"), row.CompInConc},
                                    {QStringLiteral("divide"), row.Divide}});
    }
    return QJsonObject{
        {QStringLiteral("mix_name"), cutToWidth(entry.Name.trimmed(), ResultRow::MixNameWidth)},
        {QStringLiteral("mix_number_display"), entry.Position},
        {QStringLiteral("matched"), verdict.matched},
        {QStringLiteral("ass"), verdict.ASS},
        {QStringLiteral("rows"), jsonRows}};
}

QJsonArray resultsJson(const ResultMemoryTable &results)
{
    QJsonArray array;
    for (const ResultRow &row : results.rows()) {
        array.append(QJsonObject{{QStringLiteral("number"), row.Number},
                                 {QStringLiteral("mix_number_display"), row.MixNumberDisplay},
                                 {QStringLiteral("mix_name"), row.MixName},
                                 {QStringLiteral("ass"), row.ASS}});
    }
    return array;
}

// Progress of a long batch on stderr, at most a few times a second.
class Progress
{
public:
    Progress(QTextStream &err, qsizetype total)
        : m_err(err)
        , m_total(total)
        , m_shown(total > ProgressAbove && VELMAR_ISATTY(VELMAR_FILENO(stderr)))
    {
        m_timer.start();
    }
    ~Progress()
    {
        if (m_shown && m_drawn) {
            m_err << "\r" << QString(40, QLatin1Char(' ')) << "\r";
            m_err.flush();
        }
    }
    void step(qsizetype done)
    {
        if (!m_shown || (done < m_total && m_timer.elapsed() < 200 * m_drawn))
            return;
        ++m_drawn;
        m_err << "\ridentify: " << done << "/" << m_total;
        m_err.flush();
    }

private:
    QTextStream &m_err;
    qsizetype m_total;
    bool m_shown;
    qint64 m_drawn = 0;
    QElapsedTimer m_timer;
};

} // namespace

int runIdentify(CliContext &context, CliArgs &args)
{
    const Options options = parseOptions(args);

    std::unique_ptr<TDBModule> module;
    std::vector<GradeEntry> grades;
    QString typeName;
    try {
        module = std::make_unique<TDBModule>(context.dbPath, context.dialogs);
        if (!selectType(*module, options.typeName)) {
            context.err << "velmarident: no type named \"" << options.typeName
                        << "\" in the catalogue\n";
            return ExitBadInput;
        }
        typeName = module->ThemeTable.asString(QStringLiteral("Name"));
        grades = TypeGrades::read(module->IdentConnect(), module->MixTable);
    } catch (const CatalogueError &e) {
        context.err << "velmarident: " << e.message() << "\n";
        return ExitBadInput;
    }
    module->ConcNumber = options.conc;

    TChromModule chrom(context.dialogs);
    int failed = 0;
    Progress progress(context.err, options.files.size());
    for (qsizetype i = 0; i < options.files.size(); ++i) {
        const QString &file = options.files.at(i);
        progress.step(i);
        const QFileInfo info(file);
        bool usable = false;
        if (!info.exists() || info.isDir()) {
            context.err << "velmarident: " << file << ": no such file\n";
            context.err.flush();
        } else {
            context.err.flush();
            usable = chrom.LoadChromFile(file, false, true, true) && !chrom.LastChromReadFailed();
            if (!usable) {
                context.err << "velmarident: " << file << ": not identified\n";
                context.err.flush();
            }
        }
        if (!usable) {
            ++failed;
            continue;
        }

        module->LoadIdents(chrom);
        QJsonArray gradesJson;
        GradeComparison::GradeVisitor visit;
        if (options.json) {
            visit = [&](const GradeEntry &entry, const std::vector<InDBRow> &rows,
                        const GradeVerdict &verdict) {
                gradesJson.append(gradeJson(entry, rows, verdict));
            };
        }
        const int best = GradeComparison::compareAll(grades, module->InMix, module->IdentMethod,
                                                     module->ResultTable, module->InDB, visit);
        if (options.json) {
            const QJsonObject object{{QStringLiteral("file"), file},
                                     {QStringLiteral("type"), typeName},
                                     {QStringLiteral("conc"), options.conc},
                                     {QStringLiteral("best"), best},
                                     {QStringLiteral("sample"), module->GetProbeText(chrom)},
                                     {QStringLiteral("results"), resultsJson(module->ResultTable)},
                                     {QStringLiteral("grades"), gradesJson}};
            context.out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))
                        << "\n";
        } else {
            writeTable(context.out, file, module->ResultTable, best);
        }
    }
    progress.step(options.files.size());
    context.out.flush();
    return failed > 0 ? ExitBadInput : ExitDone;
}
