#include "cataloguecopy.h"
#include "catalogueerror.h"
#include "catalogueschema.h"
#include "cliargs.h"
#include "commands.h"
#include "examplecatalogue.h"
#include "exchangeerror.h"
#include "serveraddress.h"
#include "serverconnection.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The example catalogue on a server: made as a file in a temporary folder
// first, so a fault of the example is found before the server is touched, then
// the schema is created and the file copied in, keys and all, in one
// transaction the copy checks row by row before it commits.
void createExampleOnServer(const QString &location)
{
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw CatalogueError(QStringLiteral("Не удалось создать временную папку для примера: %1")
                                 .arg(folder.errorString()));
    const QString example = folder.filePath(QStringLiteral("example.db"));
    ExampleCatalogue::create(example);
    ServerConnection::createCatalogue(location);
    CatalogueCopy::copy(example, location, false);
}

} // namespace

// velmarident init-db PATH [--example]: creates an empty catalogue with the schema,
// or with --example one holding the example catalogue. PATH may be a server
// address (postgresql://…): the schema (and the example) is made in that
// existing, empty database.
int runInitDb(CliContext &context, CliArgs &args)
{
    const bool example = args.takeFlag(QStringLiteral("--example"));
    const QString path = args.positional(1, 1, QStringLiteral("init-db needs PATH")).first();
    if (ServerAddress::isServer(path)) {
        try {
            if (example)
                createExampleOnServer(path);
            else
                ServerConnection::createCatalogue(path);
        } catch (const VelmarError &error) {
            return context.fail(error);
        }
        context.out << "created " << ServerAddress::withoutPassword(path) << "\n";
        context.out.flush();
        return ExitDone;
    }
    try {
        if (example)
            ExampleCatalogue::create(path);
        else
            CatalogueSchema::createFile(path);
    } catch (const VelmarError &error) {
        return context.fail(error);
    }
    // A catalogue made in a folder its group may write to (the lab's setgid
    // folder /var/lib/velmarident) is the group's to change too.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (folder.permission(QFile::WriteGroup))
        QFile::setPermissions(path,
                              QFile::permissions(path) | QFile::ReadGroup | QFile::WriteGroup);
    context.out << "created " << path << "\n";
    context.out.flush();
    return ExitDone;
}
