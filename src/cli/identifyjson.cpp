#include "identifyjson.h"

#include "jsonwriter.h"

namespace {

void textOrNull(JsonWriter &json, const char *key, const QString &text, bool known)
{
    if (known)
        json.value(key, text);
    else
        json.null(key);
}

void match(JsonWriter &json, const char *key, const ResultRow &row)
{
    json.beginObject(key);
    json.value("grade", row.MixName);
    json.value("grade_number", row.MixNumberDisplay);
    json.value("rms", row.ASS);
    json.endObject();
}

} // namespace

IdentifyJson::Grade::Grade(const GradeEntry &entry)
{
    JsonWriter head(m_head);
    head.beginObject();
    head.value("grade", cutToWidth(entry.Name.trimmed(), ResultRow::MixNameWidth));
    head.value("grade_number", entry.Position);
    m_head += ",\"matched\":";
    m_rows.reserve(entry.grade.rows.size());
    for (const InDBRow &row : entry.grade.rows) {
        RowParts parts;
        JsonWriter before(parts.beforeValue);
        before.beginObject();
        before.value("name", row.Name);
        before.value("standard_name", row.GostName);
        parts.beforeValue += ",\"measured\":";
        JsonWriter after(parts.afterValue);
        after.value("min", row.Min);
        after.value("max", row.Max);
        parts.afterValue.prepend(',');
        parts.afterValue += ",\"present\":";
        parts.tail = row.Divide ? ",\"ratio\":true}" : ",\"ratio\":false}";
        m_rows.push_back(std::move(parts));
    }
}

void IdentifyJson::Grade::write(QByteArray &out, const std::vector<InDBRow> &rows,
                                const GradeVerdict &verdict) const
{
    out += m_head;
    if (verdict.matched) {
        out += "true,\"rms\":";
        JsonWriter::appendNumber(out, verdict.ASS);
    } else {
        // The deviation of a grade that does not match is no deviation: a 0
        // would read as a perfect fit.
        out += "false,\"rms\":null";
    }
    out += ",\"rows\":[";
    for (std::size_t i = 0; i < rows.size() && i < m_rows.size(); ++i) {
        const RowParts &parts = m_rows[i];
        if (i > 0)
            out += ',';
        out += parts.beforeValue;
        JsonWriter::appendNumber(out, rows[i].Conc);
        out += parts.afterValue;
        out += rows[i].CompYes ? "true" : "false";
        out += ",\"in_range\":";
        out += rows[i].CompInConc ? "true" : "false";
        out += parts.tail;
    }
    out += "]}";
}

IdentifyJson::IdentifyJson(const GradeSet &grades, QByteArray runJson)
    : m_run(std::move(runJson))
{
    m_grades.reserve(grades.grades.size());
    for (const GradeEntry &entry : grades.grades)
        m_grades.emplace_back(entry);
}

void IdentifyJson::beginFile()
{
    m_next = 0;
    m_gradesText.resize(0);
}

void IdentifyJson::grade(const GradeEntry &, const std::vector<InDBRow> &rows,
                         const GradeVerdict &verdict)
{
    if (m_next >= m_grades.size())
        return;
    if (m_next > 0)
        m_gradesText += ',';
    m_grades[m_next++].write(m_gradesText, rows, verdict);
}

void IdentifyJson::line(QByteArray &out, const FileOutcome &outcome) const
{
    const bool compared = outcome.status != FileOutcome::Status::Unusable;
    JsonWriter json(out);
    json.beginObject();
    json.value("schema", Schema);
    json.value("file", outcome.file);
    textOrNull(json, "file_sha256", QString::fromLatin1(outcome.sha256), !outcome.sha256.isEmpty());
    json.value("status", QString::fromLatin1(outcome.statusWord()));
    textOrNull(json, "code", outcome.code, !compared);
    textOrNull(json, "error", outcome.error, !compared);
    textOrNull(json, "detail", outcome.detail, !compared && !outcome.detail.isEmpty());
    textOrNull(json, "type", outcome.type, !outcome.type.isEmpty());
    json.value("conc", outcome.conc);
    const QString time = outcome.isoAnalysisTime();
    textOrNull(json, "analysis_time", time, !time.isEmpty());
    textOrNull(json, "operator", outcome.operatorName, outcome.headerRead);
    textOrNull(json, "sample_place", outcome.samplePlace, outcome.headerRead);
    textOrNull(json, "sample", outcome.sample, outcome.headerRead);
    if (const ResultRow *closest = outcome.closestMatch())
        match(json, "closest", *closest);
    else
        json.null("closest");
    json.beginArray("matches");
    for (const ResultRow &row : outcome.matches)
        match(json, nullptr, row);
    json.endArray();
    out += ",\"grades\":[";
    if (compared)
        out += m_gradesText;
    out += "],\"run\":";
    out += m_run;
    out += "}\n";
}
