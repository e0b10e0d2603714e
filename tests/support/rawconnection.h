#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// A plain connection to a catalogue, opened without any of the program's
// checks (no upgrade, no pragmas, no session settings): another program's view
// of it. A file is opened by SQLite; a server address (postgresql://…) by Qt's
// PostgreSQL driver with the address's host, port, user and database. Fails
// the test (qFatal) when a statement fails, except where tryExec is used.
class RawConnection
{
public:
    explicit RawConnection(const QString &path);
    ~RawConnection();

    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    QSqlDatabase db() const;
    void exec(const QString &sql);
    bool tryExec(const QString &sql);
    // The first column of the first row.
    QVariant value(const QString &sql);

private:
    QString m_name;
};
