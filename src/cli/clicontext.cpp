#include "clicontext.h"

#include "cataloguelocation.h"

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
    return ExitBadInput;
}

void CliContext::locateCatalogue()
{
    const CatalogueLocation::Found found =
        CatalogueLocation::find(CatalogueLocation::standardPlaces());
    dbPath = found.path;
    if (found.created)
        message(QStringLiteral("личный каталог создан из примера: ")
                + QDir::toNativeSeparators(found.path));
    const QString note = found.personalNote();
    if (!note.isEmpty())
        message(note);
}
