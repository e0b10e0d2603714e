#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What a quality system asks of a batch result besides the result itself:
// which program, which catalogue, who ran it, when, and how.
struct RunFacts {
    QString programVersion;
    QString catalogue; // absolute path of the catalogue file, or its server address
    std::optional<qint64> catalogueRevision; // none while the catalogue keeps no revision
    QString catalogueFingerprint;            // the content fingerprint, read with the revision
    QString login;
    QDateTime started; // local time, to the second
    QString commandLine;

    // The facts of this run: the catalogue as named, the tool's arguments.
    static RunFacts collect(const QString &catalogue, const QStringList &arguments);

    // Arguments joined with blanks, each quoted as a POSIX shell would need it.
    static QString quotedCommandLine(const QStringList &arguments);

    // The facts as captions and texts, in the order every output lists them.
    struct Fact {
        QString caption;
        QString text;
    };
    QList<Fact> captioned() const;

    // The JSON object {"program_version":…,…,"command_line":…}.
    QByteArray json() const;
};
