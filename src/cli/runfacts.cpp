#include "runfacts.h"

#include "audittrail.h"
#include "jsonwriter.h"
#include "serveraddress.h"
#include "version.h"

#include <QFileInfo>
#include <QRegularExpression>

RunFacts RunFacts::collect(const QString &catalogue, const QStringList &arguments)
{
    RunFacts facts;
    facts.programVersion = GetExeVersion();
    // A file by its full path; a server's address as written (it holds no
    // password: such an address never gets this far), not made into a path.
    facts.catalogue = ServerAddress::isServer(catalogue) ? ServerAddress::withoutPassword(catalogue)
                                                         : QFileInfo(catalogue).absoluteFilePath();
    facts.login = AuditTrail::osLogin();
    const QDateTime now = QDateTime::currentDateTime();
    facts.started = now.addMSecs(-now.time().msec());
    facts.commandLine = quotedCommandLine(QStringList{QStringLiteral("velmarident")} + arguments);
    return facts;
}

QString RunFacts::quotedCommandLine(const QStringList &arguments)
{
    static const QRegularExpression plain(QStringLiteral("^[\\p{L}\\p{N}_@%+=:,./-]+$"));
    QStringList quoted;
    for (const QString &argument : arguments) {
        if (plain.match(argument).hasMatch()) {
            quoted << argument;
        } else {
            QString text = argument;
            text.replace(QLatin1Char('\''), QLatin1String("'\\''"));
            quoted << QLatin1Char('\'') + text + QLatin1Char('\'');
        }
    }
    return quoted.join(QLatin1Char(' '));
}

QList<RunFacts::Fact> RunFacts::captioned() const
{
    return {
        {QStringLiteral("Версия программы"), programVersion},
        {QStringLiteral("Каталог"), catalogue},
        {QStringLiteral("Ревизия каталога"),
         catalogueRevision ? QString::number(*catalogueRevision) : QString()},
        {QStringLiteral("Отпечаток каталога"), catalogueFingerprint},
        {QStringLiteral("Пользователь"), login},
        {QStringLiteral("Начало"), started.toString(Qt::ISODate)},
        {QStringLiteral("Командная строка"), commandLine},
    };
}

QByteArray RunFacts::json() const
{
    QByteArray out;
    JsonWriter json(out);
    json.beginObject();
    json.value("program_version", programVersion);
    json.value("catalogue", catalogue);
    if (catalogueRevision)
        json.value("catalogue_revision", *catalogueRevision);
    else
        json.null("catalogue_revision");
    if (catalogueFingerprint.isEmpty())
        json.null("catalogue_fingerprint");
    else
        json.value("catalogue_fingerprint", catalogueFingerprint);
    json.value("login", login);
    json.value("started", started.toString(Qt::ISODate));
    json.value("command_line", commandLine);
    json.endObject();
    return out;
}
