#include "fileintake.h"

#include "chromload.h"
#include "inputfiles.h"
#include "recordfields.h"
#include "tchrommodule.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

bool read(const Report &report, TChromModule &chrom, const QString &path, FileOutcome &outcome)
{
    const auto message = [&](const QString &text) { report(text, {}); };
    outcome.file = path;
    if (!checkPath(path, outcome)) {
        message(path + QStringLiteral(": ") + outcome.error);
        return false;
    }
    const InputFiles::Problem problem = InputFiles::loadChrom(chrom, path, false, report);
    // The format the reader took the file for: one that was not opened (a
    // pipe, a file that cannot be read) has none.
    if (const std::optional<ChromFormat> format = chrom.LastFileFormat())
        outcome.format = ChromFormatKey(*format);
    if (problem.isEmpty()) {
        takeHeader(chrom, outcome);
        // A file of another system may hold fewer concentration sources.
        if (const QString absent = ChromLoad::absentConcentration(chrom, outcome.conc);
            !absent.isEmpty()) {
            message(path + QStringLiteral(": ") + absent);
            markUnusable(outcome, QStringLiteral("no_concentration"), absent);
            message(path + QStringLiteral(": not identified"));
            return false;
        }
        return true;
    }
    const QString error = withoutFileName(problem.text, path);
    if (!chrom.LastRefusalCode().isEmpty()) {
        // An ANDI file or a peak table the reader refused: its code says why.
        markUnusable(outcome, chrom.LastRefusalCode(), error, problem.detail);
        message(path + QStringLiteral(": not identified"));
        return false;
    }
    const QList<VelmarError> &problems = chrom.LoadProblems();
    if (!problems.isEmpty() && problems.first().kind() == VelmarError::Kind::File) {
        // Not opened: nothing of it was read.
        markUnusable(outcome,
                     QFileInfo(path).isFile() ? QStringLiteral("unreadable")
                                              : QStringLiteral("not_a_file"),
                     error, problem.detail);
    } else {
        QString code = QStringLiteral("method_failed");
        if (chrom.LastChromForeign())
            code = QStringLiteral("not_a_chromatogram");
        else if (chrom.LastChromCut())
            code = QStringLiteral("truncated");
        else if (chrom.LastChromReadFailed())
            code = QStringLiteral("damaged");
        else if (chrom.OldChrom)
            code = QStringLiteral("obsolete");
        // A damaged or refused file gives no header facts: a refused one
        // changed nothing, and the module still holds the previous file's
        // header, which must not pass for its.
        if (code == QLatin1String("obsolete") || code == QLatin1String("method_failed"))
            takeHeader(chrom, outcome);
        markUnusable(outcome, code, error, problem.detail);
    }
    message(path + QStringLiteral(": not identified"));
    return false;
}

} // namespace FileIntake
