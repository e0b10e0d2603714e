#include "tchrommodule.h"

#include "dialogs.h"
#include "langtext.h"
#include "readaheadfile.h"
#include "recordfields.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cstring>

ChromFileError::ChromFileError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

TChromModule::TChromModule(Dialogs &dialogs)
    : m_dialogs(dialogs)
{
    DataModuleCreate();
}

TChromModule::~TChromModule() = default;

void TChromModule::DataModuleCreate()
{
    AllowErrorMessages = true;
    OldChrom = false;
    LoadChromFileName.clear();
    LoadChromFilePath.clear();
    Chrom = INFORM_CHROM{};
    method = TYPE_METHOD{};
    CalcInfo.clear();
    ChromJournal.clear();
    for (SignalChannel &channel : Signal)
        channel.clear();
    m_chromReadFailed = false;
    m_methodReadFailed = false;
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
    const qint64 count = std::min({full, stored, StreamSize - start});
    if (count > 0)
        Stream.read(static_cast<char *>(Buffer), count); // a short read leaves zeros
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
    QString reason;
    if (!info.isFile())
        reason = QStringLiteral("not a regular file");
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    else if (file.isSequential())
        reason = QStringLiteral("not a seekable file");
    if (!reason.isEmpty())
        throw ChromFileError(GetLangText(QStringLiteral(
                                 "Невозможно открыть файл \r\nIt is impossible to open a file"))
                             + FileName + QStringLiteral(": ") + reason);
    LoadMethodFromStream(file);
}

bool TChromModule::LoadChromFile(const QString &AFileName, bool SignalLoad, bool MethodLoad,
                                 bool OldMessage)
{
    LoadChromFileName.clear();
    const QFileInfo info(AFileName);
    if (!info.exists() || info.isDir())
        return false;
    // Shared read: the chromatography suite may keep the file open meanwhile.
    // Pipes, sockets and devices are refused without opening them: opening a
    // pipe would wait for a writer, and none of them can be positioned.
    ReadAheadFile file(AFileName);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly) || file.isSequential()) {
        if (AllowErrorMessages)
            m_dialogs.error(
                GetLangText(
                    QStringLiteral("Невозможно открыть файл \r\nIt is impossible to open a file"))
                + AFileName
                + GetLangText(QStringLiteral(" Возможно он используется другой программой "
                                             "(PelorinWin)\r\nProbably he is used "
                                             "by other program (PelorinWin)")));
        return false;
    }
    LoadChromFileName = info.fileName();
    LoadChromFilePath = info.absolutePath();
    if (!LoadChromFilePath.endsWith(QLatin1Char('/')))
        LoadChromFilePath += QLatin1Char('/');
    LoadChromFromStream(file, SignalLoad, MethodLoad, OldMessage);
    file.close();
    return !OldChrom;
}

QString TChromModule::MethodCompName(int index) const
{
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

int TChromModule::PeakCount() const
{
    qint64 count = 0;
    for (int c = 0; c < 10; ++c) // by index: the record is packed
        count += std::max<qint64>(qint64(Chrom.iChrom_NP[c]) + 1, 0);
    return int(std::min<qint64>(count, MaxPeaks));
}

int TChromModule::IdentCount() const
{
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
    if (bytes < 0 || bytes > m_memoryBudget)
        throw ChromReadError("the file cannot hold the records it claims");
    m_memoryBudget -= bytes;
}
