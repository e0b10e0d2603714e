/*
 * Resolves the libpq entry points the catalogue calls directly, and hands them out through a load
 * cached for the whole process, together with the reason when that load fails.
 */
#include "libpq.h"

#include "runtimelibrary.h"

std::optional<LibPq> LibPq::load(const QString &soname, QString &error)
{
    RuntimeLibrary library(soname);
    LibPq pq;
    // Every function is resolved first; the error is checked once afterwards, so any failure makes
    // the whole load fail.
    library.resolve(pq.PQconnectStart, "PQconnectStart");
    library.resolve(pq.PQconnectPoll, "PQconnectPoll");
    library.resolve(pq.PQfinish, "PQfinish");
    library.resolve(pq.PQstatus, "PQstatus");
    library.resolve(pq.PQtransactionStatus, "PQtransactionStatus");
    library.resolve(pq.PQerrorMessage, "PQerrorMessage");
    library.resolve(pq.PQsocket, "PQsocket");
    library.resolve(pq.PQconninfo, "PQconninfo");
    library.resolve(pq.PQconninfoFree, "PQconninfoFree");
    library.resolve(pq.PQsetNoticeProcessor, "PQsetNoticeProcessor");
    library.resolve(pq.PQregisterEventProc, "PQregisterEventProc");
    if (!library.error().isEmpty()) {
        error = QStringLiteral("Не загружается библиотека клиента PostgreSQL %1 (libpq): %2")
                    .arg(soname, library.error());
        return std::nullopt;
    }
    // On success the caller's error text is cleared, so a stale reason is never left behind.
    error.clear();
    return pq;
}

QString LibPq::soname()
{
    // The file name is fixed when the program is built.
    return QStringLiteral(VELMAR_LIBPQ_SONAME);
}

const LibPq *LibPq::get()
{
    const LoadedOnce<LibPq> &once = LoadedOnce<LibPq>::get();
    // nullptr when the cached load failed; loadError() gives the reason.
    return once.functions ? &*once.functions : nullptr;
}

QString LibPq::loadError()
{
    return LoadedOnce<LibPq>::get().error;
}
