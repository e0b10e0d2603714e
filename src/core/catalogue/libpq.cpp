#include "libpq.h"

#include "runtimelibrary.h"

namespace {

struct Loaded {
    std::optional<LibPq> functions;
    QString error;
};

const Loaded &loaded()
{
    static const Loaded once = [] {
        Loaded result;
        result.functions = LibPq::load(LibPq::soname(), result.error);
        return result;
    }();
    return once;
}

} // namespace

std::optional<LibPq> LibPq::load(const QString &soname, QString &error)
{
    RuntimeLibrary library(soname);
    LibPq pq;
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
    error.clear();
    return pq;
}

QString LibPq::soname()
{
    return QStringLiteral(VELMAR_LIBPQ_SONAME);
}

const LibPq *LibPq::get()
{
    const Loaded &once = loaded();
    return once.functions ? &*once.functions : nullptr;
}

QString LibPq::loadError()
{
    return loaded().error;
}
