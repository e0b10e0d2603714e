#include "batchidentifier.h"

#include "tchrommodule.h"

namespace {

// The names of the method's entries as the file stores them, with their
// counts: equal keys mean equal names of every entry.
QByteArray methodKey(const TChromModule &chrom)
{
    const int comps = chrom.MethodCompCount();
    const int groups = chrom.MethodGroupCount();
    QByteArray key;
    key.reserve((comps + groups) * 52 + 16);
    key.append(QByteArray::number(comps)).append(';').append(QByteArray::number(groups));
    key.append(';');
    for (int i = 0; i < comps; ++i)
        key.append(chrom.methCOMPS[i].CompInfo.szComp_Name,
                   sizeof chrom.methCOMPS[i].CompInfo.szComp_Name);
    for (int i = 0; i < groups; ++i)
        key.append(chrom.methGROUPS[i].GroupInfo.szGroup_Name,
                   sizeof chrom.methGROUPS[i].GroupInfo.szGroup_Name);
    return key;
}

} // namespace

BatchIdentifier::BatchIdentifier(GradeSet grades)
{
    setGrades(std::move(grades));
}

void BatchIdentifier::setGrades(GradeSet grades)
{
    m_grades = std::move(grades);
    numberMethodEntries();
}

void BatchIdentifier::numberMethodEntries()
{
    m_componentIds.clear();
    m_groupIds.clear();
    m_known = ChromLookup::knownNames(m_grades.names, m_method);
    for (const QString &name : m_entryNames.components)
        m_componentIds.push_back(m_grades.names.find(name));
    for (const QString &name : m_entryNames.groups)
        m_groupIds.push_back(m_grades.names.find(name));
}

void BatchIdentifier::load(const TChromModule &chrom, int concNumber, InMixTable &inMix,
                           MethodNames &method)
{
    QByteArray key = methodKey(chrom);
    if (!m_haveMethod || key != m_methodKey) {
        m_methodKey = std::move(key);
        m_haveMethod = true;
        m_method = ChromIdents::methodNames(chrom);
        m_entryNames = ChromIdents::methodEntryNames(chrom);
        numberMethodEntries();
    }
    inMix.assign(ChromIdents::rows(chrom, concNumber, m_entryNames, &m_entryIndexes));
    method = m_method;
}

bool BatchIdentifier::asLoaded(const InMixTable &inMix, const MethodNames &method) const
{
    if (!m_haveMethod || std::size_t(inMix.count()) != m_entryIndexes.size()
        || method.components() != m_method.components() || method.groups() != m_method.groups())
        return false;
    for (int r = 0; r < inMix.count(); ++r) {
        const InMixRow &row = inMix.at(r);
        const int index = m_entryIndexes[std::size_t(r)];
        const std::vector<QString> &names =
            row.Group ? m_entryNames.groups : m_entryNames.components;
        const bool named = index >= 0 && std::size_t(index) < names.size();
        if (row.Name != (named ? names[std::size_t(index)] : QString()))
            return false;
    }
    return true;
}

int BatchIdentifier::compare(const InMixTable &inMix, const MethodNames &method,
                             ResultMemoryTable &results, InDBTable &inDB,
                             const GradeComparison::GradeVisitor &visit) const
{
    if (!asLoaded(inMix, method))
        return GradeComparison::compareAll(m_grades, ChromLookup(m_grades.names, inMix, method),
                                           results, inDB, visit);
    std::vector<int> rowIds;
    rowIds.reserve(m_entryIndexes.size());
    for (int r = 0; r < inMix.count(); ++r) {
        const int index = m_entryIndexes[std::size_t(r)];
        const std::vector<int> &ids = inMix.at(r).Group ? m_groupIds : m_componentIds;
        rowIds.push_back(index >= 0 && std::size_t(index) < ids.size() ? ids[std::size_t(index)]
                                                                       : -1);
    }
    return GradeComparison::compareAll(m_grades,
                                       ChromLookup(inMix, rowIds, m_grades.names.count(), m_known),
                                       results, inDB, visit);
}
