#include "chromwriter.h"

#include "recordfields.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace ChromWriter {

void appendRecord(QByteArray &out, const void *record, int defined, qint64 stored)
{
    if (stored <= 0)
        return;
    const qint64 taken = std::min<qint64>(defined, stored);
    out.append(static_cast<const char *>(record), taken);
    if (stored > taken)
        out.append(stored - taken, FillByte);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

MethodImage::MethodImage()
{
    method.bMet_Version = 1;
    SetRecordText(method.szKey_Method, QStringLiteral("METHOD"));
    method.iLong_Method = int(sizeof(TYPE_METHOD));
    method.iLong_Comp = int(sizeof(TYPE_COMP));
    method.iLong_Group = int(sizeof(TYPE_GROUP));
    method.iLong_Comp_Grad = int(sizeof(TYPE_COMP_GRAD));
    method.iLong_Group_Grad = int(sizeof(TYPE_GROUP_GRAD));
    method.iLong_Comp_Point = int(sizeof(TYPE_COMP_POINT));
    method.iLong_Group_Point = int(sizeof(TYPE_GROUP_POINT));
    method.bNum_BasWrk = 1;
}

MethodImage::Comp &MethodImage::addComp(const QString &name, int points)
{
    Comp &comp = comps.emplace_back();
    SetRecordText(comp.info.szComp_Name, name);
    comp.info.dComp_Time = double(comps.size());
    for (int p = 0; p < points; ++p)
        comp.points.emplace_back().dGrad_Conc = p + 1;
    comp.grad.iNum_PointAll = points;
    method.iMax_Comp = int(comps.size());
    return comp;
}

MethodImage::Group &MethodImage::addGroup(const QString &name, int points)
{
    Group &group = groups.emplace_back();
    SetRecordText(group.info.szGroup_Name, name);
    for (int p = 0; p < points; ++p)
        group.points.emplace_back().dGrad_Conc = p + 1;
    group.grad.iNum_PointAll = points;
    method.iMax_Group = int(groups.size());
    return group;
}

void MethodImage::syncCounts()
{
    method.iMax_Comp = int(comps.size());
    method.iMax_Group = int(groups.size());
    for (Comp &comp : comps)
        comp.grad.iNum_PointAll = int(comp.points.size());
    for (Group &group : groups)
        group.grad.iNum_PointAll = int(group.points.size());
}

QByteArray MethodImage::write() const
{
    QByteArray out;
    appendRecord(out, method, method.iLong_Method);
    for (const Comp &comp : comps) {
        appendRecord(out, comp.info, method.iLong_Comp);
        appendRecord(out, comp.grad, method.iLong_Comp_Grad);
        for (const TYPE_COMP_POINT &point : comp.points)
            appendRecord(out, point, method.iLong_Comp_Point);
    }
    for (const Group &group : groups) {
        appendRecord(out, group.info, method.iLong_Group);
        appendRecord(out, group.grad, method.iLong_Group_Grad);
        for (const TYPE_GROUP_POINT &point : group.points)
            appendRecord(out, point, method.iLong_Group_Point);
    }
    return out;
}

ChromImage::ChromImage()
{
    header.bChrom_Version = 14;
    SetRecordText(header.szKey_Chrom, QStringLiteral("CHROM"));
    header.iLong_DatChrom = int(sizeof(INFORM_CHROM));
    header.iLong_Peak = int(sizeof(INFORM_PEAK));
    header.iLong_Ident = int(sizeof(INFORM_IDENT));
    header.iLong_Group = int(sizeof(INFORM_IDENT));
    header.iLong_Static = int(sizeof(INFORM_STATIC));
    header.iLong_Journal = int(sizeof(INFORM_JOURNAL));
    for (int c = 0; c < 10; ++c)
        header.iChrom_NP[c] = -1;
    header.iChrom_Ident = -1;
    header.iChrom_Group = -1;
}

namespace {
INFORM_IDENT identRecord(int index, double conc1, double conc2, double conc3, double conc4)
{
    INFORM_IDENT ident{};
    ident.dConc1 = conc1;
    ident.dConc2 = conc2;
    ident.dConc3 = conc3;
    ident.dConc4 = conc4;
    ident.iComp_Index = index;
    return ident;
}
} // namespace

INFORM_IDENT &ChromImage::addIdent(int compIndex, double conc1, double conc2, double conc3,
                                   double conc4)
{
    idents.push_back(identRecord(compIndex, conc1, conc2, conc3, conc4));
    header.iChrom_Ident = int(idents.size()) - 1;
    return idents.back();
}

INFORM_IDENT &ChromImage::addGroup(int groupIndex, double conc1, double conc2, double conc3,
                                   double conc4)
{
    groups.push_back(identRecord(groupIndex, conc1, conc2, conc3, conc4));
    header.iChrom_Group = int(groups.size()) - 1;
    return groups.back();
}

void ChromImage::syncCounts()
{
    header.bNum_BasWrk = rec::Byte(signal.size());
    size_t samples = 0;
    for (const std::vector<rec::Integer> &channel : signal)
        samples = std::max(samples, channel.size());
    header.lChrom_Long = int(samples);
    header.lSize_Method = int(methodBytes.size());
    header.iLong_Calc = int(calc.size());
    for (size_t c = 0; c < peaks.size(); ++c)
        header.iChrom_NP[c] = int(peaks[c].size()) - 1;
    header.iChrom_Ident = int(idents.size()) - 1;
    header.iChrom_Group = int(groups.size()) - 1;
    header.bOut_Static = statics.empty() ? 0 : 1;
    header.iNum_Journal = int(journal.size());
}

QByteArray ChromImage::write() const
{
    QByteArray out;
    appendRecord(out, header, header.iLong_DatChrom);

    const qint64 channels = header.bNum_BasWrk;
    const qint64 samples = std::max(qint64(header.lChrom_Long), qint64(0));
    const qint64 signalStart = out.size();
    out.resize(signalStart + 4 * channels * samples);
    char *sample = out.data() + signalStart;
    for (qint64 i = 0; i < samples; ++i) {
        for (qint64 c = 0; c < channels; ++c) {
            const rec::Integer value =
                size_t(c) < signal.size() && size_t(i) < signal[c].size() ? signal[c][i] : 0;
            std::memcpy(sample, &value, sizeof value);
            sample += sizeof value;
        }
    }

    out.append(methodBytes);
    out.append(calc);
    for (const std::vector<INFORM_PEAK> &channel : peaks)
        for (const INFORM_PEAK &peak : channel)
            appendRecord(out, peak, header.iLong_Peak);
    for (const INFORM_IDENT &ident : idents)
        appendRecord(out, ident, header.iLong_Ident);
    for (const INFORM_IDENT &group : groups)
        appendRecord(out, group, header.iLong_Group);
    for (const INFORM_STATIC &stat : statics)
        appendRecord(out, stat, header.iLong_Static);
    for (const INFORM_JOURNAL &entry : journal)
        appendRecord(out, entry, header.iLong_Journal);
    return out;
}

} // namespace ChromWriter
