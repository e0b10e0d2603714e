// Taking a chromatogram of another data system (an ANDI/AIA file or a peak
// table) into the module's records.

#include "andireader.h"
#include "peaktablereader.h"
#include "recordfields.h"
#include "tchrommodule.h"

#include <QIODevice>

#include <new>

void TChromModule::loadForeign(QIODevice &Stream, ChromFormat format, bool SignalLoad)
{
    OldChrom = false;
    m_chromReadFailed = false;
    m_methodReadFailed = false;
    m_chromRefused = false;
    m_chromForeign = false; // the codes of the *.chr reader: this refusal has its own
    m_chromCut = false;
    m_problems.clear();
    m_refusalCode.clear();
    try {
        if (Stream.size() > MaxForeignFileBytes)
            throw ForeignChromError(QStringLiteral("damaged"),
                                    QStringLiteral("Файл слишком велик для хроматограммы"),
                                    QStringLiteral("%1 байт").arg(Stream.size()));
        const QByteArray bytes = Stream.readAll();
        if (bytes.size() != Stream.size())
            throw ForeignChromError(QStringLiteral("damaged"),
                                    QStringLiteral("Файл не прочитан до конца"),
                                    Stream.errorString());
        takeForeign(format == ChromFormat::Andi ? ReadAndi(bytes, SignalLoad)
                                                : ReadPeakTable(bytes));
    } catch (const ForeignChromError &error) {
        // Refused before anything was changed: the chromatogram held before stays.
        m_chromReadFailed = true;
        m_chromRefused = true;
        m_refusalCode = error.code();
        m_problems.append(VelmarError(error.message(), error.detail(), VelmarError::Kind::Damaged));
    } catch (const std::bad_alloc &) {
        m_chromReadFailed = true;
        m_chromRefused = true;
        m_refusalCode = QStringLiteral("damaged");
        m_problems.append(VelmarError(QStringLiteral("Файл не прочитан"),
                                      QStringLiteral("not enough memory"),
                                      VelmarError::Kind::Damaged));
    }
}

void TChromModule::takeForeign(ForeignChrom &&chrom)
{
    Chrom = INFORM_CHROM{};
    for (int c = 0; c < 10; ++c) // by index: the record is packed
        Chrom.iChrom_NP[c] = -1;
    SetRecordText(Chrom.szProba, chrom.sample);
    SetRecordText(Chrom.szNameMan, chrom.operatorName);
    SetRecordText(Chrom.szNameChrom, chrom.title);
    if (chrom.analysisDate.isValid())
        Chrom.dtDateTime = ToRecordDateTime(QDateTime(chrom.analysisDate, chrom.analysisTime));
    clearSignal();
    CalcInfo.clear();
    ChromJournal.clear();

    // The peak names are the method: component i is identified as itself.
    method = TYPE_METHOD{};
    const int count = int(std::min<std::size_t>(chrom.peaks.size(), MaxIdents));
    method.iMax_Comp = count;
    method.iMax_Group = 0;
    for (int i = 0; i < count; ++i) {
        const ForeignChrom::Peak &peak = chrom.peaks[std::size_t(i)];
        methCOMPS[i] = TChromComp{};
        SetRecordText(methCOMPS[i].CompInfo.szComp_Name, peak.name);
        INFORM_IDENT ident{};
        ident.dConc1 = peak.conc[0];
        ident.dConc2 = peak.conc[1];
        ident.dConc3 = peak.conc[2];
        ident.dConc4 = peak.conc[3];
        ident.iComp_Index = i;
        ChromIdent[i] = ident;
    }
    Chrom.iChrom_Ident = count - 1;
    Chrom.iChrom_Group = -1;
    Source = std::move(chrom.source);
}

QString ChromFileCaption(const TChromModule &chrom)
{
    if (chrom.Source.amountUnit.isEmpty())
        return chrom.LoadChromFileName;
    return chrom.LoadChromFileName + QStringLiteral(" (концентрации в ") + chrom.Source.amountUnit
           + QLatin1Char(')');
}
