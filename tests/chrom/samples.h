#pragma once

// Small method and chromatogram images shared by the reader tests.

#include "chromwriter.h"

#include "recordfields.h"

#include <QBuffer>

inline ChromWriter::MethodImage sampleMethod()
{
    ChromWriter::MethodImage image;
    SetRecordText(image.method.szName, QStringLiteral("Газ природный"));
    image.addComp(QStringLiteral("Метан"), 2);
    image.addComp(QStringLiteral("Этан"), 0);
    image.addComp(QStringLiteral("Пропан"), 3);
    image.addGroup(QStringLiteral("Сумма C4"), 1);
    image.addGroup(QStringLiteral("Сумма C5+"), 0);
    // Values at the far end of each record show whether it was read whole.
    for (auto &comp : image.comps) {
        comp.info.dComp_CalorCoef = 7.5;
        comp.grad.dComp_CoefConstInt = 3.25;
        for (auto &point : comp.points)
            point.dGrad_Error[9] = 0.5;
    }
    for (auto &group : image.groups) {
        group.info.iGroup_NumC = 4;
        group.grad.dGroup_CoefConstInt = 1.75;
        for (auto &point : group.points)
            point.dGrad_Error[9] = 0.25;
    }
    image.method.bPrint_Econ = 1;
    return image;
}

// Two channels of 50 samples (channel c, sample i holds c * 1000 + i), the
// sample method, a calculation text, three peaks on channel 0 and one on
// channel 1, two identified components, one group, statistics and a journal.
inline ChromWriter::ChromImage sampleChrom()
{
    ChromWriter::ChromImage image;
    INFORM_CHROM &h = image.header;
    SetRecordText(h.szNameMan, QStringLiteral("Иванов И.И."));
    SetRecordText(h.szProba, QStringLiteral("Проба газа"));
    SetRecordText(h.szProbaPlace, QStringLiteral("Резервуар 3"));
    h.dtDateTime = 46037.4375; // 2026-01-15 10:30
    h.dWork456[1] = 9.5;       // last field of the header
    image.signal.resize(2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 50; ++i)
            image.signal[size_t(c)].push_back(c * 1000 + i);
    image.setMethod(sampleMethod());
    image.calc = QByteArray("calc\0text", 9);
    for (int p = 0; p < 3; ++p)
        image.peaks[0].emplace_back().lNbpp = 100 + p;
    image.peaks[1].emplace_back().lNbpp = 200;
    for (auto &channel : image.peaks)
        for (auto &peak : channel)
            peak.wGroup5 = 55;
    image.addIdent(0, 90.5, 90.6, 90.7, 90.8);
    image.addIdent(2, 3.5, 3.6, 3.7, 3.8);
    image.addGroup(0, 1.25, 1.5, 1.75, 2.0);
    for (int s = 0; s < 2; ++s)
        image.statics.push_back(ChromWriter::filledRecord<INFORM_STATIC>(0x30 + s));
    image.journal.emplace_back().lTime = 11;
    SetRecordText(image.journal.back().szName, QStringLiteral("Обработка"));
    image.journal.back().bType = 3;
    image.syncCounts();
    return image;
}

// A copy of a field of a packed record. QCOMPARE takes its arguments by
// reference, and a reference to a packed field may be misaligned.
template <typename T> T fieldValue(T value)
{
    return value;
}

// A read-only stream over bytes.
struct ByteStream {
    explicit ByteStream(const QByteArray &bytes)
        : data(bytes)
        , buffer(&data)
    {
        buffer.open(QIODevice::ReadOnly);
    }
    QByteArray data;
    QBuffer buffer;
};
