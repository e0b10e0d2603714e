/*
 * Opens chromatogram and method files and holds the record reader and checked counts that every
 * section reader builds on. LoadChromFile clears the last load's state, opens the file read-only
 * through ReadAheadFile, picks the format from the name and first eight bytes, and passes the
 * stream to the native reader or to loadForeign. ReadStruct zero-fills each record before reading,
 * so a short or stored-smaller record comes back zero-padded. The count accessors turn header
 * values, stored as count minus one, into bounds capped at the capacities. reserveMemory draws
 * list allocations from the budget LoadChromFromStream sets at the start of each load.
 */
#include "tchrommodule.h"

#include "langtext.h"
#include "readaheadfile.h"
#include "recordfields.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const QString cannotOpenText =
    QStringLiteral("Невозможно открыть файл \r\nIt is impossible to open a file");

} // namespace

QString ChromReadReason(const std::exception &error)
{
    // The library's what() text for bad_alloc is implementation-defined, so a fixed reason is
    // given instead.
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("not enough memory");
    return QString::fromStdString(error.what());
}

ChromFileError::ChromFileError(const QString &message, const QString &detail)
    : VelmarError(message, detail, Kind::File)
{
}

TChromModule::TChromModule()
{
    DataModuleCreate();
}

TChromModule::~TChromModule() = default;

void TChromModule::DataModuleCreate()
{
    OldChrom = false;
    m_problems.clear();
    LoadChromFileName.clear();
    LoadChromFilePath.clear();
    Chrom = INFORM_CHROM{};
    method = TYPE_METHOD{};
    CalcInfo.clear();
    ChromJournal.clear();
    clearSignal();
    m_chromReadFailed = false;
    m_chromRefused = false;
    m_chromForeign = false;
    m_chromCut = false;
    m_methodReadFailed = false;
    m_refusalCode.clear();
    Source = ChromSource{};
}

bool TChromModule::ReadStruct(QIODevice &Stream, void *Buffer, int FullSize, int ActualSize)
{
    return ReadStruct(Stream, Stream.size(), Buffer, FullSize, ActualSize);
}

bool TChromModule::ReadStruct(QIODevice &Stream, qint64 StreamSize, void *Buffer, int FullSize,
                              int ActualSize)
{
    const qint64 full = std::max(FullSize, 0);
    const qint64 stored = std::max(ActualSize, 0);
    if (full > 0)
        std::memset(Buffer, 0, size_t(full));
    const qint64 start = Stream.pos();
    // Example: FullSize 40, ActualSize 60, start 100, StreamSize 120 reads min(40, 60, 20) = 20
    // bytes, leaving the other 20 zero.
    const qint64 count = std::min({full, stored, StreamSize - start});
    if (count > 0)
        Stream.read(static_cast<char *>(Buffer), count); // a short read leaves zeros
    // Continuing the example: start + stored = 160 is held to the last byte, 119, so later records
    // read nothing and stay zero instead of seeking past the end.
    const qint64 next = std::max<qint64>(std::min(start + stored, StreamSize - 1), 0);
    if (Stream.pos() != next)
        Stream.seek(next);
    return true;
}

void TChromModule::LoadMethodFile(const QString &FileName)
{
    const QFileInfo info(FileName);
    if (!info.exists() || info.isDir())
        return;
    // Read only: a method on a read-only medium or a share must still load.
    ReadAheadFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ChromFileError(GetLangText(cannotOpenText) + FileName, file.errorString());
    LoadMethodFromStream(file);
}

bool TChromModule::LoadChromFile(const QString &AFileName, bool SignalLoad, bool MethodLoad,
                                 bool OldMessage)
{
    // Kept so that a refused file can hand the name and folder of the chromatogram still held
    // back.
    const QString previousName = LoadChromFileName;
    const QString previousPath = LoadChromFilePath;
    LoadChromFileName.clear();
    m_problems.clear();
    m_refusalCode.clear();
    // Reset on every call, so LastFileBytesWhole and LastFileFormat describe only this file,
    // including when it is missing or cannot be opened.
    m_fileBytesWhole = false;
    m_fileFormat.reset();
    const QFileInfo info(AFileName);
    if (!info.exists() || info.isDir())
        return false;
    // Shared read: the chromatography suite may keep the file open meanwhile.
    // Pipes, sockets and devices are refused without blocking (RegularFile):
    // opening a pipe would wait for a writer, and none of them can be positioned.
    ReadAheadFile file(AFileName);
    // Set before opening, so every byte any reader takes also reaches the consumer.
    file.setConsumer(m_fileBytes);
    if (!info.isFile()) {
        // Not a file at all: say what it is instead of blaming another program.
        m_problems.append(ChromFileError(GetLangText(cannotOpenText) + AFileName,
                                         RegularFile::notRegularReason(AFileName)));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_problems.append(ChromFileError(
            GetLangText(cannotOpenText) + AFileName
                + GetLangText(QStringLiteral(" Возможно он используется другой программой "
                                             "(PelorinWin)\r\nProbably he is used "
                                             "by other program (PelorinWin)")),
            file.errorString()));
        return false;
    }
    LoadChromFileName = info.fileName();
    LoadChromFilePath = info.absolutePath();
    if (!LoadChromFilePath.endsWith(QLatin1Char('/')))
        LoadChromFilePath += QLatin1Char('/');
    const ChromSource previousSource = Source;
    // peek leaves the position at 0, where both readers start.
    const ChromFormat format = ChromFormatOf(AFileName, file.peek(8));
    m_fileFormat = format;
    if (format != ChromFormat::Chr) {
        loadForeign(file, format, SignalLoad);
    } else {
        // Source holds what a foreign file brought, so a *.chr must drop the previous file's
        // values.
        Source = ChromSource{};
        LoadChromFromStream(file, SignalLoad, MethodLoad, OldMessage);
    }
    // The readers may stop early on refused or damaged data; reading the rest hands the consumer
    // the whole file, and the result tells whether that succeeded.
    if (m_fileBytes)
        m_fileBytesWhole = file.consumeRest();
    file.close();
    if (m_chromRefused) {
        // A cut file changed nothing: the chromatogram held before keeps its name.
        LoadChromFileName = previousName;
        LoadChromFilePath = previousPath;
        Source = previousSource;
    }
    // Still true for a refused or damaged file; only an obsolete version makes it false.
    return !OldChrom;
}

QString TChromModule::MethodCompName(int index) const
{
    // The index comes from a record and is not checked by the reader, hence the bound check here.
    if (index < 0 || index >= MethodCompCount())
        return {};
    return RecordTextTrimmed(methCOMPS[index].CompInfo.szComp_Name);
}

QString TChromModule::MethodGroupName(int index) const
{
    if (index < 0 || index >= MethodGroupCount())
        return {};
    return RecordTextTrimmed(methGROUPS[index].GroupInfo.szGroup_Name);
}

int TChromModule::ChannelCount() const
{
    return std::min(int(Chrom.bNum_BasWrk), MaxChannels);
}

qint64 TChromModule::SignalSampleCount(int channel) const
{
    if (channel < 0 || channel >= MaxChannels)
        return 0;
    return qint64(Signal[channel].size());
}

void TChromModule::clearSignal(int fromChannel)
{
    // Swapped out, not cleared: the memory of a large signal is let go.
    for (int c = std::max(fromChannel, 0); c < MaxChannels; ++c)
        SignalChannel().swap(Signal[c]);
}

int TChromModule::PeakCount() const
{
    qint64 count = 0;
    // Each entry stores a peak count minus one: -1 and below add nothing, so {4, -1, …} gives 5
    // peaks.
    for (int c = 0; c < 10; ++c) // by index: the record is packed
        count += std::max<qint64>(qint64(Chrom.iChrom_NP[c]) + 1, 0);
    return int(std::min<qint64>(count, MaxPeaks));
}

int TChromModule::IdentCount() const
{
    // Example: iChrom_Ident -1 gives 0 entries, 1999 is held to 1000.
    return int(std::clamp<qint64>(qint64(Chrom.iChrom_Ident) + 1, 0, MaxIdents));
}

int TChromModule::GroupCount() const
{
    return int(std::clamp<qint64>(qint64(Chrom.iChrom_Group) + 1, 0, MaxGroups));
}

int TChromModule::MethodCompCount() const
{
    return std::clamp(int(method.iMax_Comp), 0, MaxMethodComps);
}

int TChromModule::MethodGroupCount() const
{
    return std::clamp(int(method.iMax_Group), 0, MaxMethodGroups);
}

void TChromModule::reserveMemory(qint64 bytes)
{
    // The budget is twice the stream's size plus 1 MiB, so a 1 MiB file may allocate 3 MiB of
    // lists in total.
    if (bytes < 0 || bytes > m_memoryBudget)
        throw ChromReadError(
            QStringLiteral("the file cannot hold the records it claims (%1 bytes of lists)")
                .arg(bytes));
    m_memoryBudget -= bytes;
}
