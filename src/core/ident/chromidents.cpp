#include "chromidents.h"

#include "recordfields.h"
#include "tchrommodule.h"

#include <cmath>

namespace ChromIdents {

double concentration(const INFORM_IDENT &record, int concNumber)
{
    double value = 0;
    switch (concNumber) {
    case 2:
        value = record.dConc2;
        break;
    case 3:
        value = record.dConc3;
        break;
    case 4:
        value = record.dConc4;
        break;
    default:
        value = record.dConc1;
        break;
    }
    return std::isfinite(value) ? value : 0.0;
}

MethodEntryNames methodEntryNames(const TChromModule &chrom)
{
    MethodEntryNames names;
    names.components.reserve(std::size_t(chrom.MethodCompCount()));
    for (int i = 0; i < chrom.MethodCompCount(); ++i)
        names.components.push_back(chrom.MethodCompName(i));
    names.groups.reserve(std::size_t(chrom.MethodGroupCount()));
    for (int i = 0; i < chrom.MethodGroupCount(); ++i)
        names.groups.push_back(chrom.MethodGroupName(i));
    return names;
}

std::vector<InMixRow> rows(const TChromModule &chrom, int concNumber)
{
    return rows(chrom, concNumber, methodEntryNames(chrom));
}

std::vector<InMixRow> rows(const TChromModule &chrom, int concNumber, const MethodEntryNames &names,
                           std::vector<int> *entryIndexes)
{
    std::vector<InMixRow> result;
    const int idents = chrom.IdentCount();
    const int groups = chrom.GroupCount();
    result.reserve(std::size_t(idents + groups));
    if (entryIndexes) {
        entryIndexes->clear();
        entryIndexes->reserve(std::size_t(idents + groups));
    }
    const auto add = [&](const INFORM_IDENT &record, int number,
                         const std::vector<QString> &entries, bool group) {
        const int index = record.iComp_Index; // a copy: the record is packed
        const bool inside = index >= 0 && std::size_t(index) < entries.size();
        result.push_back({number, inside ? entries[std::size_t(index)] : QString(),
                          concentration(record, concNumber), group});
        if (entryIndexes)
            entryIndexes->push_back(inside ? index : -1);
    };
    for (int i = 0; i < idents; ++i)
        add(chrom.ChromIdent[i], i + 1, names.components, false);
    for (int j = 0; j < groups; ++j)
        add(chrom.ChromGroup[j], j + 1, names.groups, true);
    return result;
}

MethodNames methodNames(const TChromModule &chrom)
{
    QStringList components;
    QStringList groups;
    for (int i = 0; i < chrom.MethodCompCount(); ++i)
        components << RecordText(chrom.methCOMPS[i].CompInfo.szComp_Name);
    for (int i = 0; i < chrom.MethodGroupCount(); ++i)
        groups << RecordText(chrom.methGROUPS[i].GroupInfo.szGroup_Name);
    return MethodNames(components, groups);
}

QString probeText(const QString &place, const QString &description)
{
    QString text;
    if (!place.isEmpty())
        text = QStringLiteral("Место отбора: ") + place;
    if (!description.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += description;
    }
    return text;
}

QString probeText(const TChromModule &chrom)
{
    return probeText(RecordText(chrom.Chrom.szProbaPlace), RecordText(chrom.Chrom.szProba));
}

} // namespace ChromIdents
