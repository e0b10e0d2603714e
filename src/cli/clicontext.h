#pragma once

#include "catalogueconnection.h"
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
// catalogue search finds) and how long to wait for another program's write,
// the dialogs and the two output streams.
struct CliContext {
    // Every line the tool writes to stderr starts with it, the boxes of the
    // core included.
    static constexpr const char *Prefix = "velmarident: ";

    QString dbPath;
    // The tool's arguments as given (without the program name).
    QStringList arguments;
    // The command being run, once it is known ("identify").
    QString command;
    // How long a command waits for another program's write (--busy-timeout).
    int busyTimeoutMs = CatalogueConnection::DefaultBusyTimeoutMs;
    StderrDialogs dialogs;
    QTextStream out;
    QTextStream err;

    CliContext();

    // The message on stderr, every line of it after the prefix; the detail,
    // when given, after ": " on the last line.
    void message(const QString &text, const QString &detail = {});
    // The message, and ExitBadInput to return.
    int fail(const QString &text, const QString &detail = {});
    // An error of the core, presented as the message with its detail.
    int fail(const VelmarError &error) { return fail(error.message(), error.detail()); }

    // Sets dbPath to the catalogue the programs' common search finds, and says
    // on stderr when that is the user's personal catalogue. Throws VelmarError
    // naming the places looked when there is none.
    void locateCatalogue();
};
