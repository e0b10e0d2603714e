#include "fileidentifier.h"

#include "filedigest.h"
#include "fileintake.h"
#include "identifytable.h"
#include "tchrommodule.h"

namespace {

// The grades nearest to matching shown for a file that matches none.
constexpr std::size_t NearestShown = 3;

} // namespace

FileIdentifier::FileIdentifier(const BatchTypes &types)
    : m_types(types)
    , m_chrom(std::make_unique<TChromModule>())
    , m_near(m_inMix, m_method)
{
    for (const BatchTypes::Type &type : types.compared) {
        Compared compared{BatchIdentifier(*type.grades), nullptr};
        if (types.json)
            compared.json = std::make_unique<IdentifyJson>(*type.grades, types.runJson);
        m_compared.push_back(std::move(compared));
    }
    for (const BatchTypes::Type &type : types.others)
        m_others.emplace_back(*type.grades);
}

FileIdentifier::~FileIdentifier() = default;

int FileIdentifier::compare(BatchIdentifier &batch, const GradeComparison::GradeVisitor &visit)
{
    batch.load(*m_chrom, m_types.conc, m_inMix, m_method);
    return batch.compare(m_inMix, m_method, m_results, m_inDB, visit);
}

std::vector<FileOutcome::FittingType> FileIdentifier::fittingTypes(const QString &asked)
{
    std::vector<FileOutcome::FittingType> fitting;
    for (std::size_t t = 0; t < m_others.size(); ++t) {
        const QString &name = m_types.others[t].name;
        if (name == asked.trimmed())
            continue;
        const int closest = compare(m_others[t]);
        if (closest != NoClosestGrade)
            fitting.push_back({name, m_results.rows()[std::size_t(closest - 1)]});
    }
    return fitting;
}

void FileIdentifier::identify(const QString &path, FileResult &result)
{
    result.head.resize(0);
    result.grades.resize(0); // its memory is the next line's
    result.tail.resize(0);
    result.messages.clear();
    FileOutcome &outcome = result.outcome;
    outcome = FileOutcome();
    outcome.type = m_types.allTypes ? QString() : m_types.compared.front().name;
    outcome.conc = m_types.conc;
    const FileIntake::Report report = [&](const QString &text, const QString &detail) {
        result.messages.push_back({text, detail});
    };
    Compared *json = nullptr;
    // The SHA-256 is taken over the bytes as the reader reads them: the file
    // is read once.
    if (m_types.digest && m_digest.begin())
        m_chrom->SetFileBytesConsumer(
            [this](const char *data, qint64 size) { m_digest.add(data, size); });
    else
        m_chrom->SetFileBytesConsumer(nullptr);
    const bool intake = FileIntake::read(report, *m_chrom, path, outcome);
    if (m_types.digest && m_chrom->LastFileBytesWhole())
        outcome.sha256 = m_digest.hex();
    if (intake) {
        // Of several types the one whose closest grade is closest; it is
        // compared once more below, so its results are the ones kept.
        Compared *chosen = &m_compared.front();
        std::size_t chosenIndex = 0;
        if (m_types.allTypes) {
            chosen = nullptr;
            double best = 0;
            for (std::size_t t = 0; t < m_compared.size(); ++t) {
                const int closest = compare(m_compared[t].batch);
                if (closest == NoClosestGrade)
                    continue;
                const double deviation = m_results.rows()[std::size_t(closest - 1)].ASS;
                if (!chosen || deviation < best) {
                    chosen = &m_compared[t];
                    chosenIndex = t;
                    best = deviation;
                    outcome.tiedTypes.clear();
                } else if (deviation == best) {
                    outcome.tiedTypes << m_types.compared[t].name;
                }
            }
        }
        if (chosen) {
            outcome.type = m_types.compared[chosenIndex].name;
            if (chosen->json) {
                json = chosen;
                json->json->beginFile();
            }
            m_near.clear();
            outcome.closest =
                compare(chosen->batch, [&](const GradeEntry &entry,
                                           const std::vector<GradeComparison::RowVerdict> &rows,
                                           const GradeVerdict &verdict) {
                    if (json)
                        json->json->grade(entry, rows, verdict);
                    m_near.add(entry, rows, verdict);
                });
            outcome.matches = m_results.rows();
            outcome.nearest = m_near.nearest(NearestShown);
            if (outcome.matches.empty() && !m_types.allTypes)
                outcome.fittingTypes = fittingTypes(outcome.type);
        }
        outcome.status =
            outcome.matches.empty() ? FileOutcome::Status::NoGrade : FileOutcome::Status::Graded;
        if (!m_types.json)
            writeText(path, chosen != nullptr, result);
    }
    if (!m_types.json)
        return;
    if (!json) { // no grades to show: those of another file must not
        json = &m_compared.front();
        json->json->beginFile();
    }
    json->json->write(result.head, result.grades, result.tail, outcome);
}

void FileIdentifier::writeText(const QString &path, bool typeChosen, FileResult &result) const
{
    const FileOutcome &outcome = result.outcome;
    QString note;
    if (m_types.allTypes && typeChosen)
        note = QStringLiteral("Тип: ") + outcome.type;
    if (!outcome.tiedTypes.isEmpty())
        note += QStringLiteral(" (так же близки: %1)")
                    .arg(outcome.tiedTypes.join(QStringLiteral("; ")));
    QStringList whyNot;
    if (!outcome.nearest.empty())
        whyNot << QStringLiteral("Ближайший сорт: ") + NearMiss::describe(outcome.nearest.front());
    for (const FileOutcome::FittingType &fitting : outcome.fittingTypes)
        whyNot << NearMiss::fittingType(fitting.type, fitting.closest.MixName, fitting.closest.ASS);
    IdentifyTable::append(result.head, path, outcome.matches, outcome.closest, note, whyNot);
}
