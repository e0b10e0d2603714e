#pragma once

#include "stderrdialogs.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// Exit codes of every velmarident command.
enum ExitCode : int {
    ExitDone = 0,     // done
    ExitUsage = 1,    // wrong usage: message and usage on stderr
    ExitBadInput = 2, // an input could not be used: the system's message on stderr
};

// What every command gets: the catalogue file (--db, or the one the
// catalogue search finds), the dialogs and the two output streams.
struct CliContext {
    // Every line the tool writes to stderr starts with it, the boxes of the
    // core included.
    static constexpr const char *Prefix = "velmarident: ";

    QString dbPath;
    // The tool's arguments as given (without the program name).
    QStringList arguments;
    // The command being run, once it is known ("identify").
    QString command;
    StderrDialogs dialogs;
    QTextStream out;
    QTextStream err;

    CliContext();

    // A line on stderr: the prefix, then the message.
    void message(const QString &text);
    // The message, and ExitBadInput to return.
    int fail(const QString &text);

    // Sets dbPath to the catalogue the programs' common search finds, and says
    // on stderr when that is the user's personal catalogue. Throws VelmarError
    // naming the places looked when there is none.
    void locateCatalogue();
};
