#pragma once

#include <QString>

#include <optional>

#include <libpq-events.h>
#include <libpq-fe.h>

// The functions of libpq the catalogue calls beside Qt's driver (the probe's
// non-blocking connect, the connection's state and socket, its notices and
// events), taken from the library when first needed: a run that opens no
// catalogue on a server does not load libpq and everything it depends on.
// Qt's PostgreSQL driver loads the same library for a server catalogue.
struct LibPq {
    decltype(&::PQconnectStart) PQconnectStart = nullptr;
    decltype(&::PQconnectPoll) PQconnectPoll = nullptr;
    decltype(&::PQfinish) PQfinish = nullptr;
    decltype(&::PQstatus) PQstatus = nullptr;
    decltype(&::PQtransactionStatus) PQtransactionStatus = nullptr;
    decltype(&::PQerrorMessage) PQerrorMessage = nullptr;
    decltype(&::PQsocket) PQsocket = nullptr;
    decltype(&::PQconninfo) PQconninfo = nullptr;
    decltype(&::PQconninfoFree) PQconninfoFree = nullptr;
    decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor = nullptr;
    decltype(&::PQregisterEventProc) PQregisterEventProc = nullptr;

    // The libpq this program was built with, loaded on the first call (once
    // for the process, whichever thread asks first); nullptr when it cannot
    // be loaded.
    static const LibPq *get();
    // Why get() gives nullptr: a text for the user naming the library.
    static QString loadError();

    // libpq by the file name the dynamic linker finds it by; nothing, and
    // the reason in error, when that library cannot be loaded or lacks a
    // function.
    static std::optional<LibPq> load(const QString &soname, QString &error);
    // The file name get() loads.
    static QString soname();
};
