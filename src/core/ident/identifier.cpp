#include "identifier.h"

#include "batchidentifier.h"
#include "cataloguestore.h"
#include "chromidents.h"
#include "recordfields.h"
#include "tchrommodule.h"
#include "typegrades.h"
#include "version.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

QString sha256Of(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// The grades of the type in the grade list's order (by key).
std::vector<TypeGrades::Grade> gradesOf(const CatalogueStore &store, int typeKey)
{
    std::vector<TypeGrades::Grade> grades;
    for (const StoredGrade &grade : store.grades(typeKey))
        grades.push_back({grade.key, grade.name});
    return grades;
}

} // namespace

Identifier::Identifier(const CatalogueStore &store, QString location)
    : m_store(store)
    , m_location(std::move(location))
{
}

IdentifiedChromatogram Identifier::facts(const TChromModule &chrom, const QString &path)
{
    IdentifiedChromatogram facts;
    facts.path = path;
    facts.sha256 = sha256Of(path);
    facts.analysisTime = RecordDateTimeText(chrom.Chrom.dtDateTime);
    facts.operatorName = RecordText(chrom.Chrom.szNameMan);
    facts.sample = ChromIdents::probeText(chrom);
    facts.format = QFileInfo(path).suffix().toLower();
    return facts;
}

IdentificationResult Identifier::identify(const TChromModule &chrom,
                                          const IdentifiedChromatogram &facts, int typeKey,
                                          int concNumber,
                                          const std::optional<MethodNames> &method) const
{
    BatchIdentifier batch;
    InMixTable inMix;
    MethodNames names;
    batch.load(chrom, concNumber, inMix, names);
    if (method)
        names = *method;
    // The grades and what the result says of the catalogue as one moment.
    const CatalogueStore::View view(m_store);
    batch.setGrades(TypeGrades::read(m_store, gradesOf(m_store, typeKey)));
    return identify(batch, inMix, names, facts, typeKey, concNumber);
}

IdentificationResult Identifier::identify(const BatchIdentifier &batch, const InMixTable &inMix,
                                          const MethodNames &method,
                                          const IdentifiedChromatogram &facts, int typeKey,
                                          int concNumber) const
{
    IdentificationResult result;
    result.chromatogram = facts;
    result.typeKey = typeKey;
    result.concNumber = concNumber;
    result.catalogueLocation = m_location;
    result.programVersion = GetExeVersion();
    result.methodComponents = method.components();
    result.methodGroups = method.groups();
    {
        const CatalogueStore::View view(m_store);
        const std::optional<StoredType> type = m_store.type(typeKey);
        result.typeName = type ? type->name.trimmed() : QString();
        result.revision = m_store.revision();
        result.schemaVersion = m_store.schemaVersion();
        result.login = m_store.login();
    }

    ResultMemoryTable matches;
    InDBTable lastRows;
    const int closestRow = batch.compare(
        inMix, method, matches, lastRows,
        [&](const GradeEntry &entry, const std::vector<GradeComparison::RowVerdict> &verdicts,
            const GradeVerdict &verdict) {
            IdentifiedGrade grade;
            grade.key = entry.Mix;
            grade.name = entry.Name;
            grade.number = entry.Position;
            grade.rows = entry.grade.rows;
            for (std::size_t i = 0; i < grade.rows.size() && i < verdicts.size(); ++i) {
                grade.rows[i].Conc = verdicts[i].Conc;
                grade.rows[i].CompYes = verdicts[i].CompYes;
                grade.rows[i].CompInConc = verdicts[i].CompInConc;
            }
            grade.matched = verdict.matched;
            grade.rms = verdict.ASS;
            if (verdict.matched)
                result.matching.push_back(result.grades.size());
            result.grades.push_back(std::move(grade));
        });
    if (closestRow != NoClosestGrade && closestRow <= int(result.matching.size()))
        result.closest = result.matching[std::size_t(closestRow - 1)];
    if (result.matching.empty()) {
        std::vector<NearMiss::NearGrade> near;
        for (const IdentifiedGrade &grade : result.grades)
            near.push_back(NearMiss::nearGrade(grade.key, grade.name, grade.number,
                                               NearMiss::failedDemands(grade.rows, inMix, method)));
        result.nearest = NearMiss::rank(std::move(near), IdentificationResult::NearestShown);
    }
    result.computedAt = QDateTime::currentDateTime();
    return result;
}
