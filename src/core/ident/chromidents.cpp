#include "chromidents.h"

#include "chrom/recordfields.h"
#include "chrom/tchrommodule.h"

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

std::vector<InMixRow> rows(const TChromModule &chrom, int concNumber)
{
    std::vector<InMixRow> result;
    const int idents = chrom.IdentCount();
    const int groups = chrom.GroupCount();
    result.reserve(std::size_t(idents + groups));
    for (int i = 0; i < idents; ++i) {
        const INFORM_IDENT &record = chrom.ChromIdent[i];
        result.push_back({i + 1, chrom.MethodCompName(record.iComp_Index),
                          concentration(record, concNumber), false});
    }
    for (int j = 0; j < groups; ++j) {
        const INFORM_IDENT &record = chrom.ChromGroup[j];
        result.push_back({j + 1, chrom.MethodGroupName(record.iComp_Index),
                          concentration(record, concNumber), true});
    }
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
