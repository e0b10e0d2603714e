#include "identifier.h"

#include "audittrail.h"
#include "batchidentifier.h"
#include "cataloguecolumns.h"
#include "cataloguerevision.h"
#include "catalogueschema.h"
#include "chromidents.h"
#include "readsnapshot.h"
#include "recordfields.h"
#include "serverschema.h"
#include "sqlstatement.h"
#include "tchrommodule.h"
#include "typegrades.h"
#include "version.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

namespace Column = CatalogueColumns;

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
std::vector<TypeGrades::Grade> gradesOf(const QSqlDatabase &db, int typeKey)
{
    QSqlQuery query = SqlStatement::execute(
        db,
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4=:Type ORDER BY %1")
            .arg(Column::Mix, Column::Name, CatalogueTables::Mixs, Column::Theme),
        {{QStringLiteral("Type"), typeKey}});
    std::vector<TypeGrades::Grade> grades;
    while (query.next())
        grades.push_back({query.value(0).toInt(), query.value(1).toString()});
    SqlStatement::checkEnd(db, query);
    return grades;
}

std::optional<QString> typeNameOf(const QSqlDatabase &db, int typeKey)
{
    QSqlQuery query =
        SqlStatement::execute(db,
                              QStringLiteral("SELECT %1 FROM %2 WHERE %3=:Type")
                                  .arg(Column::Name, CatalogueTables::Themes, Column::Theme),
                              {{QStringLiteral("Type"), typeKey}});
    std::optional<QString> name;
    if (query.next())
        name = query.value(0).toString().trimmed();
    SqlStatement::checkEnd(db, query);
    return name;
}

} // namespace

Identifier::Identifier(QSqlDatabase db, QString location)
    : m_db(std::move(db))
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

QString Identifier::login(const QSqlDatabase &db)
{
    if (!ServerSchema::isServer(db))
        return AuditTrail::osLogin();
    QSqlQuery query = SqlStatement::execute(db, QStringLiteral("SELECT session_user::text"), {});
    QString login;
    if (query.next())
        login = query.value(0).toString();
    SqlStatement::checkEnd(db, query);
    return login;
}

std::optional<qint64> Identifier::currentRevision(const QSqlDatabase &db)
{
    return CatalogueRevision::read(db);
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
    const ReadSnapshot snapshot(m_db);
    batch.setGrades(TypeGrades::read(m_db, gradesOf(m_db, typeKey)));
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
        const ReadSnapshot snapshot(m_db);
        result.typeName = typeNameOf(m_db, typeKey).value_or(QString());
        result.revision = CatalogueRevision::read(m_db);
        result.schemaVersion = CatalogueSchema::readVersion(m_db);
        result.login = login(m_db);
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
    result.computedAt = QDateTime::currentDateTime();
    return result;
}
