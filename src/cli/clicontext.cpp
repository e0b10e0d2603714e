#include "clicontext.h"

#include "cataloguelocation.h"
#include "systemlog.h"

#include <QDir>

CliContext::CliContext()
    : dialogs(QString::fromLatin1(Prefix))
    , out(stdout)
    , err(stderr)
{
}

void CliContext::message(const QString &text, const QString &detail)
{
    StderrDialogs::writeLines(err, QString::fromLatin1(Prefix), text, detail);
}

int CliContext::fail(const QString &text, const QString &detail)
{
    message(text, detail);
    // What the tool refused or failed at, for IT: the command and the reason.
    SystemLog::warning(QStringLiteral("%1: %2%3")
                           .arg(command.isEmpty() ? QStringLiteral("velmarident") : command, text,
                                detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
    return ExitBadInput;
}

void CliContext::locateCatalogue()
{
    const CatalogueLocation::Found found =
        CatalogueLocation::find(CatalogueLocation::standardPlaces());
    dbPath = found.path;
    if (!found.notice.isEmpty())
        message(found.notice);
    if (found.created)
        message(QStringLiteral("личный каталог создан из примера: ")
                + QDir::toNativeSeparators(found.path));
    const QString note = found.personalNote();
    if (!note.isEmpty())
        message(note);
}
