#include "fileintake.h"

#include "chromload.h"
#include "inputfiles.h"
#include "recordfields.h"
#include "tchrommodule.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace FileIntake {

namespace {

void markUnusable(FileOutcome &outcome, const QString &code, const QString &error,
                  const QString &detail = {})
{
    outcome.status = FileOutcome::Status::Unusable;
    outcome.code = code;
    outcome.error = error;
    outcome.detail = detail;
}

// Why a path that is not there as a file cannot be used.
bool checkPath(const QString &path, FileOutcome &outcome)
{
    const QFileInfo info(path);
    if (info.isFile())
        return true;
    if (!info.exists() && !info.isSymLink()) {
        QFile probe(path);
        probe.open(QIODevice::ReadOnly);
        markUnusable(outcome, QStringLiteral("missing"), probe.errorString());
    } else if (info.isDir()) {
        markUnusable(outcome, QStringLiteral("not_a_file"), QStringLiteral("it is a directory"));
    } else if (info.exists()) {
        return true; // a pipe or device: the reader refuses it with its own message
    } else {
        markUnusable(outcome, QStringLiteral("missing"),
                     QStringLiteral("the link points to nothing"));
    }
    return false;
}

QByteArray fileHead(const QString &path, qint64 *size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    *size = file.size();
    return file.read(qint64(sizeof(INFORM_CHROM)));
}

void takeHeader(const TChromModule &chrom, FileOutcome &outcome)
{
    const INFORM_CHROM &h = chrom.Chrom;
    outcome.headerRead = true;
    if (!RecordDateAndTime(h.dtDateTime, outcome.analysisDate, outcome.analysisTime)) {
        outcome.analysisDate = {};
        outcome.analysisTime = {};
    }
    outcome.operatorName = RecordTextTrimmed(h.szNameMan);
    outcome.samplePlace = RecordTextTrimmed(h.szProbaPlace);
    outcome.sample = RecordTextTrimmed(h.szProba);
}

} // namespace

QString damageCode(const QByteArray &head, qint64 fileSize)
{
    constexpr qint64 prefix = TChromModule::ChromHeadPrefixSize;
    if (head.size() < prefix)
        return QStringLiteral("not_a_chromatogram");
    INFORM_CHROM h{};
    std::memcpy(&h, head.constData(), std::min<std::size_t>(sizeof h, std::size_t(head.size())));
    const qint64 headerSize = h.iLong_DatChrom;
    if (headerSize < prefix || headerSize > qint64(sizeof h))
        return QStringLiteral("not_a_chromatogram");
    // A header of a size this format has, cut before its end, is a cut file,
    // as the reader says.
    if (headerSize > fileSize)
        return QStringLiteral("truncated");
    if (headerSize < qint64(sizeof h)) // the rest of a shorter stored header is zero
        std::memset(reinterpret_cast<char *>(&h) + headerSize, 0,
                    sizeof h - std::size_t(headerSize));
    const auto positive = [](qint64 value) { return std::max<qint64>(value, 0); };
    qint64 peaks = 0;
    for (int c = 0; c < 10; ++c) // by index: the record is packed
        peaks += positive(qint64(h.iChrom_NP[c]) + 1);
    const qint64 idents = positive(qint64(h.iChrom_Ident) + 1);
    const qint64 groups = positive(qint64(h.iChrom_Group) + 1);
    // Every term is at most about 2^31 × 2^31: the sum stays far inside qint64.
    const qint64 end = headerSize + 4 * qint64(h.bNum_BasWrk) * positive(h.lChrom_Long)
                       + positive(h.lSize_Method) + positive(h.iLong_Calc)
                       + peaks * positive(h.iLong_Peak) + idents * positive(h.iLong_Ident)
                       + groups * positive(h.iLong_Group)
                       + (h.bOut_Static != 0 ? idents * positive(h.iLong_Static) : 0)
                       + positive(h.iNum_Journal) * positive(h.iLong_Journal);
    return end > fileSize ? QStringLiteral("truncated") : QStringLiteral("damaged");
}

QString withoutFileName(QString text, const QString &path)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!path.isEmpty())
        text.replace(path, QString());
    const QString name = QFileInfo(path).fileName();
    if (!name.isEmpty())
        text.replace(name, QString());
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    text.replace(blanks, QStringLiteral(" "));
    return text.trimmed();
}

bool read(BatchConsole &console, TChromModule &chrom, const QString &path, FileOutcome &outcome)
{
    outcome.file = path;
    if (!checkPath(path, outcome)) {
        console.message(path + QStringLiteral(": ") + outcome.error);
        return false;
    }
    if (QFileInfo(path).isFile()) { // a pipe is not opened: it would wait for a writer
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            outcome.format = ChromFormatKey(ChromFormatOf(path, file.read(8)));
    }
    const InputFiles::Problem problem =
        InputFiles::loadChrom(chrom, path, false, [&](const QString &text, const QString &detail) {
            console.message(text, detail);
        });
    if (problem.isEmpty()) {
        takeHeader(chrom, outcome);
        // A file of another system may hold fewer concentration sources.
        if (const QString absent = ChromLoad::absentConcentration(chrom, outcome.conc);
            !absent.isEmpty()) {
            console.message(path + QStringLiteral(": ") + absent);
            markUnusable(outcome, QStringLiteral("no_concentration"), absent);
            console.message(path + QStringLiteral(": not identified"));
            return false;
        }
        return true;
    }
    const QString error = withoutFileName(problem.text, path);
    if (!chrom.LastRefusalCode().isEmpty()) {
        // An ANDI file or a peak table the reader refused: its code says why.
        markUnusable(outcome, chrom.LastRefusalCode(), error, problem.detail);
        console.message(path + QStringLiteral(": not identified"));
        return false;
    }
    if (chrom.LoadChromFileName.isEmpty()) {
        markUnusable(outcome,
                     QFileInfo(path).isFile() ? QStringLiteral("unreadable")
                                              : QStringLiteral("not_a_file"),
                     error, problem.detail);
    } else {
        qint64 size = 0;
        const QByteArray head = fileHead(path, &size);
        const QString damage = damageCode(head, size);
        QString code = QStringLiteral("method_failed");
        if (damage == QLatin1String("not_a_chromatogram") || chrom.LastChromReadFailed())
            code = damage;
        else if (chrom.OldChrom) // the version of a file that holds no header means nothing
            code = QStringLiteral("obsolete");
        // A damaged or cut file is refused before its header is taken: the
        // module still holds the previous file's, which must not pass for its.
        if (code == QLatin1String("obsolete") || code == QLatin1String("method_failed"))
            takeHeader(chrom, outcome);
        if (code == QLatin1String("not_a_chromatogram")) // what the reader made of it misleads
            markUnusable(outcome, code, QStringLiteral("the file is not a chromatogram"),
                         QStringLiteral("no chromatogram header fits into its %1 bytes")
                             .arg(QFileInfo(path).size()));
        else
            markUnusable(outcome, code, error, problem.detail);
    }
    console.message(path + QStringLiteral(": not identified"));
    return false;
}

} // namespace FileIntake
