#pragma once

#include "chromload.h"
#include "clicontext.h"

#include <QString>

#include <functional>

class TChromModule;

// The input files of the chrom, method and identify commands.
namespace InputFiles {

// The chromatogram and method readers pass over a missing file in silence; the
// commands treat it as an input that cannot be used. True when path names a
// file (or something else that is not a folder, which the readers refuse with
// their own message); otherwise "velmarident: PATH: reason" goes to stderr,
// the reason is put into reason when given, and the result is false.
bool require(CliContext &context, const QString &path, QString *reason = nullptr);

// Why a chromatogram cannot be used as it was read; empty when it can.
struct Problem {
    QString text;   // the system's message
    QString detail; // what exactly went wrong, when known
    bool isEmpty() const { return text.isEmpty(); }
};

// Reads a chromatogram with its embedded method and identification records,
// the signal only when asked. Whatever the reader met (a file that cannot be
// opened, an obsolete version, a damaged chromatogram, a method that failed to
// load) goes to stderr, each on its own lines; the last comes back as the problem.
Problem loadChrom(CliContext &context, TChromModule &chrom, const QString &path, bool withSignal);
// The same with the reader's problems handed to report (text, detail) instead.
Problem loadChrom(TChromModule &chrom, const QString &path, bool withSignal,
                  const std::function<void(const QString &, const QString &)> &report);
// The same for a chromatogram already read (IdentificationSession::load).
Problem report(CliContext &context, const ChromLoad &load);
Problem report(const ChromLoad &load,
               const std::function<void(const QString &, const QString &)> &report);

} // namespace InputFiles
