#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// A plain SQLite connection to a catalogue file, opened without any of the
// program's code (no checks, no upgrade, no pragmas): another program's view
// of the file. Fails the test (qFatal) when a statement fails, except where
// tryExec is used.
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
