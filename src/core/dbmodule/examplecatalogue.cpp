#include "examplecatalogue.h"

#include "catalogueerror.h"
#include "catalogueschema.h"
#include "exchangexml.h"
#include "tdbmodule.h"

#include <QFile>

namespace ExampleCatalogue {

QString sourcePath()
{
    return QStringLiteral(":/examples/catalogue.xml");
}

void create(const QString &path)
{
    // Read first: a broken built-in file must not leave an empty catalogue.
    QFile source(sourcePath());
    if (!source.open(QIODevice::ReadOnly))
        throw CatalogueError(QStringLiteral("Нет встроенного файла каталога %1").arg(sourcePath()));
    const QList<ExchangeTheme> themes = ExchangeXml::read(source, sourcePath());
    CatalogueSchema::createFile(path);
    try {
        CatalogueStore store(path, CatalogueConnection::DefaultBusyTimeoutMs);
        TDBModule module(store);
        const QList<int> keys = module.ImportThemes(themes, false, QString());
        // The example is delivered data, not anyone's edits: its trail starts
        // empty, and names no login of the machine that built it.
        QList<std::pair<int, bool>> standard;
        for (int i = 0; i < keys.size(); ++i)
            standard.append({keys.at(i), themes.at(i).gostTheme});
        store.markDelivered(standard);
    } catch (...) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
        throw;
    }
}

} // namespace ExampleCatalogue
