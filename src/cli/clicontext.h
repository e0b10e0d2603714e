#pragma once

#include "stderrdialogs.h"

#include <QString>
#include <QTextStream>

// Exit codes of every velmarident command.
enum ExitCode : int {
    ExitDone = 0,     // done
    ExitUsage = 1,    // wrong usage: message and usage on stderr
    ExitBadInput = 2, // an input could not be used: the system's message on stderr
};

// What every command gets: the catalogue file (--db or the one beside the
// executable), the dialogs and the two output streams.
struct CliContext {
    QString dbPath;
    StderrDialogs dialogs;
    QTextStream out;
    QTextStream err;

    CliContext();
};

// The catalogue beside the executable: <application dir>/velmarbase2.db.
QString defaultDatabasePath();

// The chromatogram and method readers pass over a missing file in silence; the
// commands treat it as an input that cannot be used. True when path names a file;
// otherwise "velmarident: PATH: reason" goes to stderr and the result is false.
bool requireInputFile(CliContext &context, const QString &path);
