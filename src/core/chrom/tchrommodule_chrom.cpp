// Reading a chromatogram: header, signal, embedded method, calculation text,
// peaks, identified components and groups, statistics and journal.

#include "chromheadercheck.h"
#include "langtext.h"
#include "recordstream.h"
#include "tchrommodule.h"

#include <QIODevice>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

using namespace RecordStream;

namespace {

// Blocks of the signal that stay in the processor's cache while they are
// spread over the channels, and large enough (whole frames of up to ten
// channels) to be read from the file straight into the block.
constexpr qint64 signalBlockBytes = qint64(512) << 10;

const QString oldVersionText = QStringLiteral(
    "Версия формата хроматограммы не совпадает(устарел), необходима переобработка в Pelorin\r\n"
    "Format version is not the same chromatogram (obsolete), requires reprocessing in Pelorin");

// Adds count records of size bytes each to total, stopping at the largest
// qint64: counts and sizes come from the file and may be anything.
void addBytes(qint64 &total, qint64 count, qint64 size)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    if (count <= 0 || size <= 0)
        return;
    total = count > (most - total) / size ? most : total + count * size;
}

const QString notChromText = QStringLiteral("Файл не является хроматограммой\r\n"
                                            "The file is not a chromatogram");

QString truncatedReason(qint64 size, qint64 length)
{
    return QStringLiteral("файл обрывается на байте %1 из %2").arg(size).arg(length);
}

// Records of one section: the first ones (up to capacity) are read into items,
// the rest are stepped over. Returns how many were read.
template <typename Record>
qint64 readSection(QIODevice &stream, qint64 size, Record *items, qint64 count, qint64 capacity,
                   int stored)
{
    if (count <= 0)
        return 0;
    const qint64 kept = std::min(count, capacity);
    readRecords(stream, size, items, kept, stored);
    skipRecords(stream, size, count - kept, stored);
    return kept;
}

} // namespace

qint64 ChromFileLength(const INFORM_CHROM &header)
{
    // By index: no reference into a packed record.
    qint64 peaks = 0;
    for (int c = 0; c < 10; ++c)
        peaks += std::max<qint64>(qint64(header.iChrom_NP[c]) + 1, 0);
    const qint64 idents = std::max<qint64>(qint64(header.iChrom_Ident) + 1, 0);
    const qint64 groups = std::max<qint64>(qint64(header.iChrom_Group) + 1, 0);

    qint64 length =
        std::max<qint64>(storedSize(header.iLong_DatChrom), TChromModule::ChromHeadPrefixSize);
    addBytes(length, qint64(header.bNum_BasWrk) * storedSize(header.lChrom_Long), 4);
    addBytes(length, 1, header.lSize_Method);
    addBytes(length, 1, header.iLong_Calc);
    addBytes(length, peaks, header.iLong_Peak);
    addBytes(length, idents, header.iLong_Ident);
    addBytes(length, groups, header.iLong_Group);
    if (header.bOut_Static != 0)
        addBytes(length, idents, header.iLong_Static);
    addBytes(length, header.iNum_Journal, header.iLong_Journal);
    return length;
}

bool TChromModule::LoadChromFromStream(QIODevice &Stream, bool SignalLoad, bool MethodLoad,
                                       bool OldMessage)
{
    OldChrom = false;
    m_chromReadFailed = false;
    m_problems.clear();
    m_chromRefused = false;
    m_chromCut = false;
    m_chromForeign = false;
    m_inChromLoad = true;
    // The size is taken once for the whole load, not at every record.
    const qint64 size = Stream.size();
    m_memoryBudget = 2 * std::max<qint64>(size, 0) + (qint64(1) << 20);
    try {
        readChrom(Stream, size, SignalLoad, MethodLoad, OldMessage);
    } catch (const std::exception &error) {
        m_chromReadFailed = true;
        m_problems.append(VelmarError(
            GetLangText(m_chromForeign ? notChromText
                                       : QStringLiteral("Ошибка приема хроматограммы\r\n"
                                                        "Error of reception chromatogram")),
            ChromReadReason(error), VelmarError::Kind::Damaged));
    }
    m_inChromLoad = false;
    return true;
}

void TChromModule::readChrom(QIODevice &Stream, qint64 size, bool SignalLoad, bool MethodLoad,
                             bool OldMessage)
{
    // A file of another kind is told from a chromatogram by its header: a
    // version this reader knows and sections that fit together. A sound
    // header whose file ends before its sections is a cut file (a copy that
    // stopped, a full disk): its records are not there, and reading it as far
    // as it goes would identify what is left. Either is refused before
    // anything the module holds is changed, so the chromatogram read before
    // stays whole.
    if (size <= 0)
        refuseForeign(QStringLiteral("файл пуст"));
    INFORM_CHROM prefix{};
    ReadStruct(Stream, size, &prefix, ChromHeadPrefixSize, ChromHeadPrefixSize);
    refuseForeign(ChromHeaderCheck::versionFault(prefix.bChrom_Version));
    if (size < ChromHeadPrefixSize)
        refuseCut(truncatedReason(size, ChromHeadPrefixSize));
    // Known from here on: a file cut below still reports an old format.
    OldChrom = prefix.bChrom_Version < ChromHeaderCheck::CurrentVersion;
    refuseForeign(ChromHeaderCheck::headerSizeFault(prefix.iLong_DatChrom));
    // Of a cut header only its size is known, not what it describes.
    if (size < prefix.iLong_DatChrom)
        refuseCut(truncatedReason(size, prefix.iLong_DatChrom));
    seekTo(Stream, size, 0);
    // Sizes and counts as stored; the ones in Chrom become what is held, which
    // is nothing until a section has been read.
    INFORM_CHROM stored{};
    ReadStruct(Stream, size, stored, prefix.iLong_DatChrom);
    refuseForeign(ChromHeaderCheck::structureFault(stored));
    if (const qint64 length = ChromFileLength(stored); size < length)
        refuseCut(truncatedReason(size, length));
    Chrom = stored;
    for (int c = 0; c < 10; ++c) // by index: no reference into a packed record
        Chrom.iChrom_NP[c] = std::min(rec::Integer(Chrom.iChrom_NP[c]), -1);
    Chrom.iChrom_Ident = std::min(rec::Integer(Chrom.iChrom_Ident), -1);
    Chrom.iChrom_Group = std::min(rec::Integer(Chrom.iChrom_Group), -1);
    Chrom.iNum_Journal = std::min(rec::Integer(Chrom.iNum_Journal), 0);

    const qint64 signalStart = storedSize(stored.iLong_DatChrom);
    const qint64 methodStart =
        signalStart + 4 * qint64(stored.bNum_BasWrk) * storedSize(stored.lChrom_Long);
    if (SignalLoad) {
        seekTo(Stream, size, signalStart);
        readSignal(Stream, size);
    } else {
        // The signal of an earlier file must not pass for this file's.
        clearSignal();
        seekTo(Stream, size, methodStart);
    }
    if (MethodLoad)
        loadMethod(Stream, size);

    if (OldChrom && OldMessage)
        m_problems.append(
            VelmarError(LoadChromFileName + QStringLiteral("\r\n") + GetLangText(oldVersionText),
                        {}, VelmarError::Kind::Obsolete));

    seekTo(Stream, size, methodStart + storedSize(stored.lSize_Method));
    if (stored.iLong_Calc > 0) {
        QByteArray calc(std::min(rec::Integer(stored.iLong_Calc), rec::Integer(MaxCalcInfo)), '\0');
        ReadStruct(Stream, size, calc.data(), int(calc.size()), stored.iLong_Calc);
        CalcInfo = calc;
    }

    // Peaks: channel 0 first. Each channel keeps what fits below the capacity.
    qint64 peaks = 0;
    qint64 room = MaxPeaks;
    for (int c = 0; c < 10; ++c) {
        const qint64 count = std::max<qint64>(qint64(stored.iChrom_NP[c]) + 1, 0);
        peaks += count;
        const qint64 kept = std::min(count, room);
        room -= kept;
        Chrom.iChrom_NP[c] = count > 0 ? rec::Integer(kept - 1) : stored.iChrom_NP[c];
    }
    readSection(Stream, size, ChromPeak.begin(), peaks, MaxPeaks, stored.iLong_Peak);

    const qint64 idents = qint64(stored.iChrom_Ident) + 1;
    const qint64 keptIdents =
        readSection(Stream, size, ChromIdent.begin(), idents, MaxIdents, stored.iLong_Ident);
    Chrom.iChrom_Ident = idents > 0 ? rec::Integer(keptIdents - 1) : stored.iChrom_Ident;

    const qint64 groups = qint64(stored.iChrom_Group) + 1;
    const qint64 keptGroups =
        readSection(Stream, size, ChromGroup.begin(), groups, MaxGroups, stored.iLong_Group);
    Chrom.iChrom_Group = groups > 0 ? rec::Integer(keptGroups - 1) : stored.iChrom_Group;

    checkConcentrations();

    if (idents > 0 && stored.bOut_Static != 0)
        readSection(Stream, size, ChromCompStat.begin(), idents, MaxStatics, stored.iLong_Static);

    if (stored.iNum_Journal > 0) {
        const qint64 entries = qint64(stored.iNum_Journal) + 5;
        reserveMemory(entries * qint64(sizeof(INFORM_JOURNAL)));
        ChromJournal.resize(size_t(entries));
        readRecords(Stream, size, ChromJournal.data(), stored.iNum_Journal, stored.iLong_Journal);
        Chrom.iNum_Journal = stored.iNum_Journal;
    }
}

void TChromModule::checkConcentrations() const
{
    const auto check = [this](const INFORM_IDENT &ident, int number, bool group) {
        // Copies: no reference into a packed record.
        const double conc[4] = {ident.dConc1, ident.dConc2, ident.dConc3, ident.dConc4};
        for (int k = 0; k < 4; ++k) {
            const double value = conc[k];
            if (std::isfinite(value) && std::abs(value) <= MaxConcentration)
                continue;
            const int index = ident.iComp_Index;
            const QString name = group ? MethodGroupName(index) : MethodCompName(index);
            const QString what =
                name.isEmpty()
                    ? QStringLiteral("%1 №%2")
                          .arg(group ? QStringLiteral("группы") : QStringLiteral("компонента"))
                          .arg(number)
                    : QStringLiteral("%1 «%2»").arg(
                        group ? QStringLiteral("группы") : QStringLiteral("компонента"), name);
            const QString said =
                std::isnan(value) ? QStringLiteral("не является числом")
                : std::isinf(value)
                    ? QStringLiteral("бесконечна")
                    : QStringLiteral("равна %1, а по модулю не бывает больше %2")
                          .arg(value, 0, 'g', QLocale::FloatingPointShortest)
                          .arg(MaxConcentration, 0, 'g', QLocale::FloatingPointShortest);
            throw ChromReadError(
                QStringLiteral("концентрация %1 %2 %3").arg(k + 1).arg(what, said));
        }
    };
    for (int i = 0; i < IdentCount(); ++i)
        check(ChromIdent[i], i + 1, false);
    for (int i = 0; i < GroupCount(); ++i)
        check(ChromGroup[i], i + 1, true);
}

void TChromModule::refuseForeign(const QString &fault)
{
    if (fault.isEmpty())
        return;
    m_chromRefused = true;
    m_chromForeign = true;
    throw ChromReadError(fault);
}

void TChromModule::refuseCut(const QString &reason)
{
    m_chromRefused = true;
    m_chromCut = true;
    throw ChromReadError(reason);
}

void TChromModule::LoadChromSignalFromStream(QIODevice &Stream)
{
    readSignal(Stream, Stream.size());
}

void TChromModule::readSignal(QIODevice &Stream, qint64 StreamSize)
{
    const qint64 channels = Chrom.bNum_BasWrk;
    const qint64 samples = storedSize(Chrom.lChrom_Long);
    const qint64 kept = std::min<qint64>(channels, MaxChannels);
    // Channels this file has no samples for are emptied; so are all of them
    // when the read stops below, so no channel holds an earlier file's samples.
    clearSignal(int(kept));
    if (channels == 0)
        return;
    const qint64 frameBytes = 4 * channels;
    const qint64 bytes = frameBytes * samples;
    const qint64 start = Stream.pos();
    if (bytes > StreamSize - start) {
        clearSignal();
        throw ChromReadError(
            QStringLiteral("the signal of %1 channels × %2 samples needs %3 bytes from byte %4, "
                           "the file ends at byte %5")
                .arg(channels)
                .arg(samples)
                .arg(bytes)
                .arg(start)
                .arg(StreamSize));
    }

    try {
        for (qint64 c = 0; c < kept; ++c)
            Signal[c].resize(size_t(samples));
        readFrames(Stream, start, samples);
    } catch (...) {
        clearSignal();
        throw;
    }
}

void TChromModule::readFrames(QIODevice &Stream, qint64 start, qint64 samples)
{
    const qint64 channels = Chrom.bNum_BasWrk;
    const qint64 kept = std::min<qint64>(channels, MaxChannels);
    const qint64 frameBytes = 4 * channels;

    // Large blocks of whole frames, spread over the channels; channels past
    // the capacity are read over.
    const qint64 framesPerBlock = std::max<qint64>(signalBlockBytes / frameBytes, 1);
    std::vector<rec::Integer> block(size_t(framesPerBlock * channels));
    char *raw = reinterpret_cast<char *>(block.data());
    for (qint64 first = 0; first < samples; first += framesPerBlock) {
        const qint64 frames = std::min(framesPerBlock, samples - first);
        const qint64 want = frames * frameBytes;
        qint64 got = 0;
        qint64 n = 0;
        while (got < want) {
            n = Stream.read(raw + got, want - got);
            if (n <= 0)
                break;
            got += n;
        }
        if (got < want) // the file shrank meanwhile, or the system failed to read it
            throw ChromReadError(
                QStringLiteral("reading the signal stopped at byte %1: %2")
                    .arg(start + first * frameBytes + got)
                    .arg(n < 0 ? Stream.errorString() : QStringLiteral("the file ends there")));
        // Frame by frame: the block is read once, in order, and each channel
        // written in order; a pass per channel would read the block again
        // for every channel.
        rec::Integer *out[MaxChannels];
        for (qint64 c = 0; c < kept; ++c)
            out[c] = Signal[c].data() + first;
        const rec::Integer *in = block.data();
        if (kept == 1 && channels == 1) {
            std::memcpy(out[0], in, size_t(frames) * sizeof(rec::Integer));
        } else {
            for (qint64 i = 0; i < frames; ++i, in += channels)
                for (qint64 c = 0; c < kept; ++c)
                    out[c][i] = in[c];
        }
    }
}
