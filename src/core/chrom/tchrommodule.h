#pragma once

#include "chromrecords.h"
#include "foreignchrom.h"
#include "methodrecords.h"
#include "recordarray.h"
#include "velmarerror.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QIODevice;

// Allocator that leaves new elements uninitialised, so that a signal channel
// can be sized without first being filled with zeros it is about to overwrite.
template <typename T> struct DefaultInitAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <typename U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

// The samples of one signal channel.
using SignalChannel = std::vector<rec::Integer, DefaultInitAllocator<rec::Integer>>;

// One component of a method with its calibration.
struct TChromComp {
    TYPE_COMP CompInfo{};
    TYPE_COMP_GRAD GradInfo{};
    std::vector<TYPE_COMP_POINT> GradPointList;
};

// One component group of a method with its calibration.
struct TChromGroup {
    TYPE_GROUP GroupInfo{};
    TYPE_GROUP_GRAD GradInfo{};
    std::vector<TYPE_GROUP_POINT> GradPointList;
};

// A file could not be opened; what() and message() carry the system's text.
class ChromFileError : public VelmarError
{
public:
    explicit ChromFileError(const QString &message, const QString &detail = {});
};

// The chromatogram module: reads chromatogram files (*.chr) and method files
// (*.met) and holds the last chromatogram and the last method read.
//
// It shows nothing: what went wrong while reading (a file that cannot be
// opened, an obsolete format, damaged data) is kept as VelmarErrors in
// LoadProblems(), and the window or the tool presents them.
//
// Counts in the files are not trusted. The module holds at most the capacities
// below; records past a capacity are read past (the positions of everything
// after them stay right) and dropped, and the count in Chrom or method is then
// lowered to what is held. So every count in Chrom and method can be used as a
// loop bound over the arrays. Indexes found inside records (iComp_Index) are
// not checked by the reader: use MethodCompName/MethodGroupName, or the checked
// operator[] of the arrays, which answers an all-zero record outside them.
class TChromModule
{
public:
    static constexpr int MaxChannels = 10;
    static constexpr int MaxPeaks = 1000;
    static constexpr int MaxIdents = 1000;
    static constexpr int MaxGroups = 600;
    static constexpr int MaxStatics = 1000;
    static constexpr int MaxMethodComps = 1000;
    static constexpr int MaxMethodGroups = 600;
    static constexpr int MaxCalcInfo = 15000;
    // A concentration of larger magnitude is no measurement in any unit a
    // chromatography system reports (percent, ppm, mg/m³): damaged data.
    static constexpr double MaxConcentration = 1e9;

    // Defined sizes of the records.
    static constexpr int ChromHeadSize = int(sizeof(INFORM_CHROM));
    static constexpr int ChromHeadPrefixSize = 35; // bChrom_Version … iLong_Calc
    static constexpr int MethodPrefixSize = 43;    // bMet_Version … iLong_Group_Point

    TChromModule();
    ~TChromModule();
    TChromModule(const TChromModule &) = delete;
    TChromModule &operator=(const TChromModule &) = delete;

    QString LoadChromFileName; // name without folder of the file last opened by LoadChromFile
    QString LoadChromFilePath; // its folder, with a trailing separator

    RecordArray<SignalChannel, MaxChannels> Signal; // 0 … ChannelCount() - 1
    INFORM_CHROM Chrom{};
    RecordArray<INFORM_IDENT, MaxIdents> ChromIdent; // 0 … Chrom.iChrom_Ident
    RecordArray<INFORM_PEAK, MaxPeaks> ChromPeak;    // 0 … PeakCount() - 1
    RecordArray<INFORM_IDENT, MaxGroups> ChromGroup; // 0 … Chrom.iChrom_Group
    RecordArray<INFORM_STATIC, MaxStatics> ChromCompStat;
    std::vector<INFORM_JOURNAL> ChromJournal;

    TYPE_METHOD method{};
    RecordArray<TChromComp, MaxMethodComps> methCOMPS;    // 0 … method.iMax_Comp - 1
    RecordArray<TChromGroup, MaxMethodGroups> methGROUPS; // 0 … method.iMax_Group - 1

    // The format of the chromatogram held and what a file of another data
    // system brought besides its records (defaults for a *.chr).
    ChromSource Source;

    QByteArray CalcInfo;   // calculation text, at most MaxCalcInfo bytes, zeros included
    bool OldChrom = false; // the last chromatogram read has an obsolete format version

    // Reads one record of defined size FullSize stored with ActualSize bytes:
    // zero-fills FullSize bytes of Buffer, reads min(FullSize, ActualSize, bytes
    // left) bytes, then moves to the start position + ActualSize but no further
    // than the last byte of the stream. A negative ActualSize counts as 0.
    // Stream errors are absorbed; always true.
    static bool ReadStruct(QIODevice &Stream, void *Buffer, int FullSize, int ActualSize);
    template <typename Record>
    static bool ReadStruct(QIODevice &Stream, Record &Buffer, int ActualSize)
    {
        return ReadStruct(Stream, &Buffer, int(sizeof(Record)), ActualSize);
    }
    // The same with the stream's size given by the caller. A file answers
    // size() with a system call, so the readers take the size once per load
    // instead of once per record.
    static bool ReadStruct(QIODevice &Stream, qint64 StreamSize, void *Buffer, int FullSize,
                           int ActualSize);
    template <typename Record>
    static bool ReadStruct(QIODevice &Stream, qint64 StreamSize, Record &Buffer, int ActualSize)
    {
        return ReadStruct(Stream, StreamSize, &Buffer, int(sizeof(Record)), ActualSize);
    }

    // Reads a method from the stream's current position into method, methCOMPS
    // and methGROUPS. A damaged method adds the problem "Ошибка загрузки
    // метода" (kind Damaged) with the reason as its detail; what was read stays.
    void LoadMethodFromStream(QIODevice &Stream);
    // Reads a method file. A missing file changes nothing; a file that exists
    // but cannot be opened (a folder, a FIFO, a device included) throws
    // ChromFileError. The file is opened for reading only.
    void LoadMethodFile(const QString &FileName);

    // Opens and reads a chromatogram file: an ANDI/AIA file (*.cdf) or a peak
    // table (*.csv, *.txt) as well as the data system's own (ChromFormatOf).
    // The other formats fill the same records: the named peaks become the
    // identified components (concentration 1, or the table's columns) and the
    // method's components, with no groups; a file refused leaves the
    // chromatogram held before, with a problem of kind Damaged and
    // LastRefusalCode() set.
    //
    // False when the file is missing (no
    // problem), cannot be opened (a problem of kind File; anything but a
    // regular file is refused by RegularFile) or has an obsolete version (a
    // problem of kind Obsolete when OldMessage).
    bool LoadChromFile(const QString &AFileName, bool SignalLoad, bool MethodLoad, bool OldMessage);
    // Reads a chromatogram that starts at position 0 of the stream. A damaged
    // file adds the problem "Ошибка приема хроматограммы" (kind Damaged) with
    // the reason as its detail and keeps what was read; a concentration that
    // is not a finite number, or an absurd one, is damage naming its
    // component. A file whose header is no chromatogram header of this format
    // (an unknown version, sizes or counts below zero or out of reach) adds
    // "Файл не является хроматограммой" with the reason, and is refused before
    // anything is read. A file that ends before
    // the sections its header describes ("файл обрывается на байте N из M") is
    // refused before anything is read: the chromatogram held before stays. True.
    //
    // Signal holds the samples of this file only: channels that were not read
    // (the signal skipped, the header's channels past its count, a read that
    // failed) are left empty. Walk a channel by SignalSampleCount, not by the
    // header's lChrom_Long.
    bool LoadChromFromStream(QIODevice &Stream, bool SignalLoad, bool MethodLoad, bool OldMessage);
    // Reads the signal from the current position, channels 0 … bNum_BasWrk - 1,
    // lChrom_Long samples each; the other channels are emptied. Throws
    // ChromReadError (below) when the stream cannot hold the samples the header
    // claims or fails to give them; every channel is empty then.
    void LoadChromSignalFromStream(QIODevice &Stream);

    // Puts the module into its initial state (run by the constructor).
    void DataModuleCreate();

    // Checked lookups for indexes taken from files: the trimmed name of the
    // method component or group at index, or an empty string when index is not
    // one of the method's entries (0 … iMax_Comp - 1 / iMax_Group - 1).
    QString MethodCompName(int index) const;
    QString MethodGroupName(int index) const;

    // Valid entries after the last read, never above the capacities.
    int ChannelCount() const; // signal channels the header describes
    // Samples held for a channel (0 for a channel not read or out of range):
    // what a chart may walk.
    qint64 SignalSampleCount(int channel) const;
    int PeakCount() const;       // peaks of all channels
    int IdentCount() const;      // Chrom.iChrom_Ident + 1, at least 0
    int GroupCount() const;      // Chrom.iChrom_Group + 1, at least 0
    int MethodCompCount() const; // method.iMax_Comp, at least 0
    int MethodGroupCount() const;

    // True when the last LoadChromFromStream / LoadMethodFromStream stopped on
    // damaged data (its problem is in LoadProblems()).
    bool LastChromReadFailed() const { return m_chromReadFailed; }
    bool LastMethodReadFailed() const { return m_methodReadFailed; }
    // The tool's word for why the last file of another format was refused
    // ("not_a_chromatogram", "damaged"); empty after any other load.
    const QString &LastRefusalCode() const { return m_refusalCode; }
    // True when the last LoadChromFromStream refused the file before taking
    // anything from it (the chromatogram read before is still held): its
    // header is no chromatogram header of this format (LastChromForeign(),
    // problem "Файл не является хроматограммой"), or the file ends before the
    // sections its header describes (LastChromCut()).
    bool LastChromRefused() const { return m_chromRefused; }
    bool LastChromForeign() const { return m_chromForeign; }
    bool LastChromCut() const { return m_chromCut; }

    // What went wrong in the last load (LoadChromFile, LoadChromFromStream,
    // LoadMethodFromStream), in the order it happened; empty when nothing did.
    // A front end shows them: an Obsolete one as a warning, the others as errors.
    const QList<VelmarError> &LoadProblems() const { return m_problems; }

    // While set, LoadChromFile hands every byte of each file it opens to
    // consumer once, in the order of the file and to its end, from the same
    // reads the chromatogram is read with, also when the file is refused or
    // damaged (a batch hashes its files this way without reading them twice).
    // LastFileBytesWhole() tells whether a file was handed over whole since
    // the consumer was set: false when none was opened or a read failed.
    using FileBytesConsumer = std::function<void(const char *data, qint64 size)>;
    void SetFileBytesConsumer(FileBytesConsumer consumer)
    {
        m_fileBytes = std::move(consumer);
        m_fileBytesWhole = false;
    }
    bool LastFileBytesWhole() const { return m_fileBytesWhole; }
    // The format LoadChromFile took the last file for (ChromFormatOf, from its
    // name and first bytes); nothing when it opened none.
    std::optional<ChromFormat> LastFileFormat() const { return m_fileFormat; }

private:
    // The readers proper; StreamSize is the stream's size, taken once per load.
    void loadMethod(QIODevice &Stream, qint64 StreamSize);
    void readMethod(QIODevice &Stream, qint64 StreamSize);
    void readChrom(QIODevice &Stream, qint64 StreamSize, bool SignalLoad, bool MethodLoad,
                   bool OldMessage);
    void readSignal(QIODevice &Stream, qint64 StreamSize);
    void readFrames(QIODevice &Stream, qint64 start, qint64 samples);
    void reserveMemory(qint64 bytes);
    void clearSignal(int fromChannel = 0);
    void loadForeign(QIODevice &Stream, ChromFormat format, bool SignalLoad);
    void takeForeign(ForeignChrom &&chrom);
    // Refuse the file before anything is taken from it: as no chromatogram
    // (when fault is not empty), or as cut off.
    void refuseForeign(const QString &fault);
    // Throws ChromReadError naming the first identified component or group
    // (through the method) with a concentration that is not a finite number
    // or exceeds MaxConcentration in magnitude.
    void checkConcentrations() const;
    [[noreturn]] void refuseCut(const QString &reason);

    QList<VelmarError> m_problems;
    bool m_chromReadFailed = false;
    bool m_chromRefused = false; // the last chromatogram was refused before any change
    bool m_chromForeign = false; // … as no chromatogram of this format
    bool m_chromCut = false;     // … as cut off
    bool m_methodReadFailed = false;
    QString m_refusalCode;
    // The entries of methCOMPS and methGROUPS from these on hold no point
    // list: only the method reader fills the lists, and it moves these past
    // every entry it reads into.
    int m_compListsEnd = 0;
    int m_groupListsEnd = 0;
    FileBytesConsumer m_fileBytes;
    bool m_fileBytesWhole = false;
    std::optional<ChromFormat> m_fileFormat;
    qint64 m_memoryBudget = 0; // bytes a load may still allocate for lists
    bool m_inChromLoad = false;
};

// Damaged data that stops a read (for example a count the file cannot hold).
// what() tells the reason: which part, and where the file ends.
class ChromReadError : public VelmarError
{
public:
    explicit ChromReadError(const QString &reason)
        : VelmarError(reason, {}, Kind::Damaged)
    {
    }
};

// Where a chromatogram with this header ends at least: the header and every
// section it describes (signal, method, calculation text, peaks, identified
// components and groups, statistics, journal) with their stored sizes. A file
// that is shorter is cut off. Saturates at the largest qint64.
qint64 ChromFileLength(const INFORM_CHROM &header);

// The name of the chromatogram file last opened as the window and the reports
// show it: with the unit of its amounts when the file names one other than %
// ("проба.cdf (концентрации в mg/m3)"); the catalogue's limits hold no unit,
// so the reader names it instead of converting.
QString ChromFileCaption(const TChromModule &chrom);

// The reason of an error that stopped a read, for the error's detail.
QString ChromReadReason(const std::exception &error);
