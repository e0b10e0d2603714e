#include "identifyjson.h"

#include "jsonwriter.h"

#include <bit>
#include <charconv>
#include <cmath>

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

void nearGrade(JsonWriter &json, const NearMiss::NearGrade &grade)
{
    json.beginObject();
    json.value("grade", grade.name);
    json.value("grade_number", grade.position);
    json.beginArray("failed");
    for (const NearMiss::FailedDemand &demand : grade.failed) {
        json.beginObject();
        json.value("name", demand.name);
        json.value("ratio", demand.ratio);
        // Not known to the method is, to a reader, not there to be judged.
        json.value("reason", demand.reason == NearMiss::Reason::OutOfRange
                                 ? QStringLiteral("out_of_range")
                                 : QStringLiteral("absent"));
        json.value("measured", demand.measured);
        json.value("min", demand.min);
        json.value("max", demand.max);
        json.value("miss", demand.miss);
        json.value("relative_miss", demand.relativeMiss);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

char *put(char *at, const QByteArray &bytes)
{
    std::memcpy(at, bytes.constData(), std::size_t(bytes.size()));
    return at + bytes.size();
}

template <std::size_t N> char *put(char *at, const char (&text)[N])
{
    std::memcpy(at, text, N - 1);
    return at + N - 1;
}

// The most bytes a number takes: the shortest form of any double is shorter.
constexpr std::size_t NumberRoom = 32;
// The most bytes of a row's end, rowEnd(), with the 15 bytes its copy may
// overwrite after it.
constexpr std::size_t RowEndRoom = 48 + 15;

} // namespace

IdentifyJson::Piece::Piece(const QByteArray &bytes)
    : m_bytes(bytes.toStdString())
    , m_size(m_bytes.size())
{
    m_bytes.append(15, '\0');
}

const IdentifyJson::Piece &IdentifyJson::rowEnd(bool present, bool inRange, bool ratio)
{
    static const std::array<Piece, 8> ends = [] {
        std::array<Piece, 8> made;
        for (int i = 0; i < 8; ++i) {
            const auto word = [](bool yes) { return QByteArray(yes ? "true" : "false"); };
            made[std::size_t(i)] = Piece(",\"present\":" + word(i & 4) + ",\"in_range\":"
                                         + word(i & 2) + ",\"ratio\":" + word(i & 1) + "}");
        }
        return made;
    }();
    return ends[std::size_t((present ? 4 : 0) | (inRange ? 2 : 0) | (ratio ? 1 : 0))];
}

char *IdentifyJson::NumberTexts::put(char *at, double number)
{
    static_assert(Room == NumberRoom);
    // JsonWriter::appendNumber's form, written in place.
    if (!std::isfinite(number))
        return ::put(at, "null");
    const auto bits = std::bit_cast<std::uint64_t>(number);
    Entry &entry = m_entries[std::size_t((bits * 0x9E3779B97F4A7C15ull) >> 54)];
    if (entry.length == 0 || entry.bits != bits) {
        entry.bits = bits;
        entry.length =
            std::uint32_t(std::to_chars(entry.text, entry.text + Room, number).ptr - entry.text);
    }
    std::memcpy(at, entry.text, Room); // whole: a copy of fixed size is quicker
    return at + entry.length;
}

IdentifyJson::Grade::Grade(const GradeEntry &entry)
{
    JsonWriter head(m_head);
    head.beginObject();
    head.value("grade", cutToWidth(entry.Name.trimmed(), ResultRow::MixNameWidth));
    head.value("grade_number", entry.Position);
    m_head += ",\"matched\":";
    m_rows.reserve(entry.grade.rows.size());
    for (const InDBRow &row : entry.grade.rows) {
        QByteArray beforeValue;
        JsonWriter before(beforeValue);
        before.beginObject();
        before.value("name", row.Name);
        before.value("standard_name", row.GostName);
        beforeValue += ",\"measured\":";
        QByteArray afterValue(",");
        JsonWriter after(afterValue);
        after.value("min", row.Min);
        after.value("max", row.Max);
        RowParts parts{Piece(beforeValue), Piece(afterValue), row.Divide};
        m_rowRoom = std::max(m_rowRoom, parts.beforeValue.size() + parts.afterValue.size()
                                            + NumberRoom + RowEndRoom + 32);
        m_rows.push_back(std::move(parts));
    }
}

void IdentifyJson::Grade::write(Text &out, NumberTexts &numbers,
                                const std::vector<GradeComparison::RowVerdict> &rows,
                                const GradeVerdict &verdict) const
{
    const std::size_t count = std::min(rows.size(), m_rows.size());
    char *at = out.room(std::size_t(m_head.size()) + NumberRoom + 64 + count * m_rowRoom);
    at = put(at, m_head);
    if (verdict.matched) {
        at = put(at, "true,\"rms\":");
        at = numbers.put(at, verdict.ASS);
    } else {
        // The deviation of a grade that does not match is no deviation: a 0
        // would read as a perfect fit.
        at = put(at, "false,\"rms\":null");
    }
    at = put(at, ",\"rows\":[");
    for (std::size_t i = 0; i < count; ++i) {
        const RowParts &parts = m_rows[i];
        if (i > 0)
            *at++ = ',';
        at = parts.beforeValue.copyTo(at);
        at = numbers.put(at, rows[i].Conc);
        at = parts.afterValue.copyTo(at);
        at = rowEnd(rows[i].CompYes, rows[i].CompInConc, parts.ratio).copyTo(at);
    }
    at = put(at, "]}");
    out.advanceTo(at);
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
    m_gradesText.clear();
}

void IdentifyJson::grade(const GradeEntry &, const std::vector<GradeComparison::RowVerdict> &rows,
                         const GradeVerdict &verdict)
{
    if (m_next >= m_grades.size())
        return;
    if (m_next > 0) {
        char *at = m_gradesText.room(1);
        *at = ',';
        m_gradesText.advanceTo(at + 1);
    }
    m_grades[m_next++].write(m_gradesText, m_numbers, rows, verdict);
}

void IdentifyJson::write(QByteArray &head, QByteArray &grades, QByteArray &tail,
                         const FileOutcome &outcome)
{
    this->head(head, outcome);
    if (outcome.status != FileOutcome::Status::Unusable)
        m_gradesText.swapOut(grades);
    else
        grades.resize(0);
    this->tail(tail);
}

void IdentifyJson::head(QByteArray &out, const FileOutcome &outcome) const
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
    json.beginArray("tied_types");
    for (const QString &type : outcome.tiedTypes)
        json.value(nullptr, type);
    json.endArray();
    json.value("conc", outcome.conc);
    const QString time = outcome.isoAnalysisTime();
    textOrNull(json, "analysis_time", time, !time.isEmpty());
    textOrNull(json, "operator", outcome.operatorName, outcome.headerRead);
    textOrNull(json, "sample_place", outcome.samplePlace, outcome.headerRead);
    textOrNull(json, "sample", outcome.sample, outcome.headerRead);
    textOrNull(json, "format", outcome.format, !outcome.format.isEmpty());
    if (const ResultRow *closest = outcome.closestMatch())
        match(json, "closest", *closest);
    else
        json.null("closest");
    json.beginArray("matches");
    for (const ResultRow &row : outcome.matches)
        match(json, nullptr, row);
    json.endArray();
    json.beginArray("nearest");
    for (const NearMiss::NearGrade &grade : outcome.nearest)
        nearGrade(json, grade);
    json.endArray();
    json.beginArray("fitting_types");
    for (const FileOutcome::FittingType &fitting : outcome.fittingTypes) {
        json.beginObject();
        json.value("type", fitting.type);
        match(json, "closest", fitting.closest);
        json.endObject();
    }
    json.endArray();
    out += ",\"grades\":[";
}

void IdentifyJson::tail(QByteArray &out) const
{
    out += "],\"run\":";
    out += m_run;
    out += "}\n";
}
