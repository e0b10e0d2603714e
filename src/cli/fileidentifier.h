#pragma once

#include "batchidentifier.h"
#include "filedigest.h"
#include "fileoutcome.h"
#include "identifyjson.h"
#include "identtables.h"
#include "methodnames.h"
#include "nearmiss.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TChromModule;

// What one file of an identify batch gives: its outcome (for the summary and
// the closing count), its text table or JSON line, and the messages for
// stderr in the order they came; written out in the order of the files.
struct FileResult {
    struct Message {
        QString text;
        QString detail;
    };

    FileOutcome outcome;
    // The output: head, then grades, then tail (JSON lines keep their grades,
    // the bulk of a line, apart, so they are never copied).
    QByteArray head;
    QByteArray grades;
    QByteArray tail;
    std::vector<Message> messages;
};

// The types a batch compares with, read once before the batch; every
// FileIdentifier reads them, none changes them.
struct BatchTypes {
    struct Type {
        QString name;
        const GradeSet *grades = nullptr;
    };
    // The type asked for, or with allTypes every type.
    std::vector<Type> compared;
    bool allTypes = false;
    // One type asked for: every type of the catalogue, to name those a
    // chromatogram without a grade of that one fits.
    std::vector<Type> others;
    int conc = 1;
    bool json = false;
    bool digest = false; // every file's SHA-256 (JSON lines, the summary table)
    QByteArray runJson;  // the run's facts as the JSON lines carry them
};

// Identifies the files of a batch one after another as the identify command
// reports them: reads a file's header, method and identification records,
// compares it with the grades, gathers the nearest grades when none matches
// and writes its table or JSON line. Each has its own reader and tables, so
// several work side by side, each on a thread of its own.
class FileIdentifier
{
public:
    explicit FileIdentifier(const BatchTypes &types);
    ~FileIdentifier();
    FileIdentifier(const FileIdentifier &) = delete;
    FileIdentifier &operator=(const FileIdentifier &) = delete;

    void identify(const QString &path, FileResult &result);

private:
    struct Compared {
        BatchIdentifier batch;
        std::unique_ptr<IdentifyJson> json;
    };

    // Compares the chromatogram read last with a type's grades; the closest
    // grade's row in m_results, or NoClosestGrade.
    int compare(BatchIdentifier &batch, const GradeComparison::GradeVisitor &visit = {});
    std::vector<FileOutcome::FittingType> fittingTypes(const QString &asked);
    // The text table, typeChosen when a type was found for the file.
    void writeText(const QString &path, bool typeChosen, FileResult &result) const;

    const BatchTypes &m_types;
    std::unique_ptr<TChromModule> m_chrom;
    std::vector<Compared> m_compared;
    std::vector<BatchIdentifier> m_others;
    InMixTable m_inMix;
    MethodNames m_method;
    ResultMemoryTable m_results;
    InDBTable m_inDB;
    NearMiss::Collector m_near;
    Sha256 m_digest;
};
