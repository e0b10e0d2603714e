// velmarident identify: compares chromatogram files with every grade of a type.
// The catalogue is read once for the whole run; of each file only the header,
// the embedded method and the identification records are read.
#include "commands.h"

#include "catalogueerror.h"
#include "chromidents.h"
#include "gradecomparison.h"
#include "numberformat.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "typegrades.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QLocale>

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

// JSON text written straight into UTF-8 bytes: a batch run writes many
// lines, and building document objects would cost more than the comparison.
void appendJsonString(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (uchar(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(uchar(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendJsonNumber(QByteArray &out, double number)
{
    out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
}

class JsonWriter
{
public:
    explicit JsonWriter(QByteArray &out)
        : m_out(out)
    {
    }
    void beginObject()
    {
        separate();
        m_out += '{';
        m_first = true;
    }
    void endObject()
    {
        m_out += '}';
        m_first = false;
    }
    void beginArray(const char *key)
    {
        name(key);
        m_out += '[';
        m_first = true;
    }
    void endArray()
    {
        m_out += ']';
        m_first = false;
    }
    void value(const char *key, const QString &text)
    {
        name(key);
        appendJsonString(m_out, text);
    }
    void value(const char *key, double number)
    {
        name(key);
        appendJsonNumber(m_out, number);
    }
    void value(const char *key, int number)
    {
        name(key);
        m_out += QByteArray::number(number);
    }
    void value(const char *key, bool flag)
    {
        name(key);
        m_out += flag ? "true" : "false";
    }

private:
    void separate()
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
    }
    void name(const char *key)
    {
        separate();
        m_out += '"';
        m_out += key;
        m_out += "\":";
    }

    QByteArray &m_out;
    bool m_first = true;
};

// The JSON of one grade's comparison. The grade's name and the names, bounds
// and kinds of its rows are the same for every file of a batch, so they are
// written once; each file only fills in the verdicts and values.
class GradeJson
{
public:
    explicit GradeJson(const GradeEntry &entry)
    {
        JsonWriter head(m_head);
        head.beginObject();
        head.value("mix_name", cutToWidth(entry.Name.trimmed(), ResultRow::MixNameWidth));
        head.value("mix_number_display", entry.Position);
        m_head += ",\"matched\":";
        m_rows.reserve(entry.grade.rows.size());
        for (const InDBRow &row : entry.grade.rows) {
            RowParts parts;
            JsonWriter before(parts.beforeConc);
            before.beginObject();
            before.value("name", row.Name);
            before.value("gost_name", row.GostName);
            parts.beforeConc += ",\"conc\":";
            JsonWriter after(parts.afterConc);
            after.value("min", row.Min);
            after.value("max", row.Max);
            parts.afterConc.prepend(',');
            parts.afterConc += ",\"comp_yes\":";
            parts.tail = row.Divide ? ",\"divide\":true}" : ",\"divide\":false}";
            m_rows.push_back(std::move(parts));
        }
    }

    // rows: the grade's rows with the verdicts of one file.
    void write(QByteArray &out, const std::vector<InDBRow> &rows, const GradeVerdict &verdict) const
    {
        out += m_head;
        out += verdict.matched ? "true" : "false";
        out += ",\"ass\":";
        appendJsonNumber(out, verdict.ASS);
        out += ",\"rows\":[";
        for (std::size_t i = 0; i < rows.size() && i < m_rows.size(); ++i) {
            const RowParts &parts = m_rows[i];
            if (i > 0)
                out += ',';
            out += parts.beforeConc;
            appendJsonNumber(out, rows[i].Conc);
            out += parts.afterConc;
            out += rows[i].CompYes ? "true" : "false";
            out += ",\"comp_in_conc\":";
            out += rows[i].CompInConc ? "true" : "false";
            out += parts.tail;
        }
        out += "]}";
    }

private:
    struct RowParts {
        QByteArray beforeConc; // {"name":…,"gost_name":…,"conc":
        QByteArray afterConc;  // ,"min":…,"max":…,"comp_yes":
        QByteArray tail;       // ,"divide":…}
    };
    QByteArray m_head; // {"mix_name":…,"mix_number_display":…,"matched":
    std::vector<RowParts> m_rows;
};

void writeResultsJson(JsonWriter &json, const ResultMemoryTable &results)
{
    json.beginArray("results");
    for (const ResultRow &row : results.rows()) {
        json.beginObject();
        json.value("number", row.Number);
        json.value("mix_number_display", row.MixNumberDisplay);
        json.value("mix_name", row.MixName);
        json.value("ass", row.ASS);
        json.endObject();
    }
    json.endArray();
}

// Bytes that are already UTF-8 go to the output device as they are; the
// stream's own buffer is emptied first to keep the order.
void writeBytes(QTextStream &out, const QByteArray &bytes)
{
    if (QIODevice *device = out.device()) {
        out.flush();
        device->write(bytes);
    } else {
        out << QString::fromUtf8(bytes);
    }
}

// The method's names as the batch last saw them: files of one batch usually
// share their method, and then its names are not worked out again.
class MethodCache
{
public:
    // True when the chromatogram's method differs from the one seen before.
    bool changed(const TChromModule &chrom)
    {
        QByteArray raw;
        raw.reserve((chrom.MethodCompCount() + chrom.MethodGroupCount()) * 52 + 8);
        raw.append(QByteArray::number(chrom.MethodCompCount())).append(';');
        for (int i = 0; i < chrom.MethodCompCount(); ++i)
            raw.append(chrom.methCOMPS[i].CompInfo.szComp_Name,
                       sizeof chrom.methCOMPS[i].CompInfo.szComp_Name);
        for (int i = 0; i < chrom.MethodGroupCount(); ++i)
            raw.append(chrom.methGROUPS[i].GroupInfo.szGroup_Name,
                       sizeof chrom.methGROUPS[i].GroupInfo.szGroup_Name);
        if (m_valid && raw == m_raw)
            return false;
        m_raw = raw;
        m_valid = true;
        return true;
    }

private:
    QByteArray m_raw;
    bool m_valid = false;
};

// Reads the header, the embedded method and the identification records of a
// chromatogram, not its signal. False, with the reader's message shown, when
// the file cannot be used.
bool loadChrom(TChromModule &chrom, const QString &path)
{
    return chrom.LoadChromFile(path, false, true, true) && !chrom.LastChromReadFailed();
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
    GradeSet grades;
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
    MethodCache methods;
    std::vector<char> known;
    ChromIdents::MethodEntryNames entryNames;
    struct {
        std::vector<int> components;
        std::vector<int> groups;
    } entryIds; // name numbers of the method's entries
    std::vector<int> entryIndexes;
    std::vector<int> rowIds;
    int failed = 0;
    Progress progress(context.err, options.files.size());
    std::vector<GradeJson> gradeJson;
    if (options.json) {
        gradeJson.reserve(grades.grades.size());
        for (const GradeEntry &entry : grades.grades)
            gradeJson.emplace_back(entry);
    }
    QByteArray gradesText;
    QByteArray line;
    for (qsizetype i = 0; i < options.files.size(); ++i) {
        const QString &file = options.files.at(i);
        progress.step(i);
        bool usable = false;
        if (requireInputFile(context, file)) {
            context.err.flush();
            usable = loadChrom(chrom, file);
            if (!usable) {
                context.err << "velmarident: " << file << ": not identified\n";
                context.err.flush();
            }
        }
        if (!usable) {
            ++failed;
            continue;
        }

        // The method's names, and the name numbers of its entries, only when
        // the method changed; then InMix as LoadIdents makes it.
        if (methods.changed(chrom)) {
            module->SetMethodNames(ChromIdents::methodNames(chrom));
            known = ChromLookup::knownNames(grades.names, module->IdentMethod);
            entryNames = ChromIdents::methodEntryNames(chrom);
            entryIds.components.clear();
            for (const QString &name : entryNames.components)
                entryIds.components.push_back(grades.names.find(name));
            entryIds.groups.clear();
            for (const QString &name : entryNames.groups)
                entryIds.groups.push_back(grades.names.find(name));
        }
        module->InMix.assign(
            ChromIdents::rows(chrom, module->ConcNumber, entryNames, &entryIndexes));
        rowIds.clear();
        for (std::size_t r = 0; r < entryIndexes.size(); ++r) {
            const int index = entryIndexes[r];
            const std::vector<int> &ids =
                module->InMix.at(int(r)).Group ? entryIds.groups : entryIds.components;
            rowIds.push_back(index >= 0 ? ids[std::size_t(index)] : -1);
        }
        const ChromLookup lookup(module->InMix, rowIds, grades.names.count(), known);

        if (options.json) {
            // The grades are written while they are compared, before the
            // results that come first in the line are known.
            gradesText.resize(0);
            gradesText += "\"grades\":[";
            std::size_t index = 0;
            const int best = GradeComparison::compareAll(
                grades, lookup, module->ResultTable, module->InDB,
                [&](const GradeEntry &, const std::vector<InDBRow> &rows,
                    const GradeVerdict &verdict) {
                    if (index > 0)
                        gradesText += ',';
                    gradeJson[index++].write(gradesText, rows, verdict);
                });
            gradesText += "]}\n";
            line.resize(0);
            JsonWriter json(line);
            json.beginObject();
            json.value("file", file);
            json.value("type", typeName);
            json.value("conc", options.conc);
            json.value("best", best);
            json.value("sample", module->GetProbeText(chrom));
            writeResultsJson(json, module->ResultTable);
            line += ',';
            line += gradesText;
            writeBytes(context.out, line);
        } else {
            const int best =
                GradeComparison::compareAll(grades, lookup, module->ResultTable, module->InDB);
            writeTable(context.out, file, module->ResultTable, best);
        }
    }
    progress.step(options.files.size());
    context.out.flush();
    return failed > 0 ? ExitBadInput : ExitDone;
}
