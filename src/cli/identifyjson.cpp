#include "identifyjson.h"

#include "jsonwriter.h"

IdentifyJson::Grade::Grade(const GradeEntry &entry)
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

void IdentifyJson::Grade::write(QByteArray &out, const std::vector<InDBRow> &rows,
                                const GradeVerdict &verdict) const
{
    out += m_head;
    out += verdict.matched ? "true" : "false";
    out += ",\"ass\":";
    JsonWriter::appendNumber(out, verdict.ASS);
    out += ",\"rows\":[";
    for (std::size_t i = 0; i < rows.size() && i < m_rows.size(); ++i) {
        const RowParts &parts = m_rows[i];
        if (i > 0)
            out += ',';
        out += parts.beforeConc;
        JsonWriter::appendNumber(out, rows[i].Conc);
        out += parts.afterConc;
        out += rows[i].CompYes ? "true" : "false";
        out += ",\"comp_in_conc\":";
        out += rows[i].CompInConc ? "true" : "false";
        out += parts.tail;
    }
    out += "]}";
}

IdentifyJson::IdentifyJson(const GradeSet &grades, const QString &typeName, int conc)
    : m_typeName(typeName)
    , m_conc(conc)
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

QByteArray IdentifyJson::line(const QString &file, int best, const QString &sample,
                              const ResultMemoryTable &results) const
{
    QByteArray out;
    out.reserve(m_gradesText.size() + 512);
    JsonWriter json(out);
    json.beginObject();
    json.value("file", file);
    json.value("type", m_typeName);
    json.value("conc", m_conc);
    json.value("best", best);
    json.value("sample", sample);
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
    out += ",\"grades\":[";
    out += m_gradesText;
    out += "]}\n";
    return out;
}

QByteArray IdentifyJson::errorLine(const QString &file, const QString &error, const QString &detail)
{
    QByteArray out;
    JsonWriter json(out);
    json.beginObject();
    json.value("file", file);
    json.value("error", error);
    if (!detail.isEmpty())
        json.value("detail", detail);
    json.endObject();
    out += '\n';
    return out;
}
