#include "cataloguedamage.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace CatalogueDamage {

namespace {

struct Layout {
    int pageSize = 0;
    int rootPage = 0;
};

Layout layoutOf(const QString &path, const QString &table)
{
    const QString name = QStringLiteral("catalogue-damage");
    Layout layout;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
            qFatal("checkpoint: %s", qPrintable(query.lastError().text()));
        query.finish();
        if (!query.exec(QStringLiteral("PRAGMA page_size")) || !query.next())
            qFatal("page_size: %s", qPrintable(query.lastError().text()));
        layout.pageSize = query.value(0).toInt();
        query.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name=?"));
        query.addBindValue(table);
        if (!query.exec() || !query.next())
            qFatal("no table %s", qPrintable(table));
        layout.rootPage = query.value(0).toInt();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return layout;
}

quint32 bigEndian32(const QByteArray &bytes, int at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16)
           | (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

} // namespace

int overwriteLastLeaf(const QString &path, const QString &table)
{
    const Layout layout = layoutOf(path, table);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        qFatal("cannot write %s", qPrintable(path));

    // An interior table page (type 5) names its right-most child at bytes
    // 8..11 of its header; page 1 has the 100-byte file header first.
    constexpr char InteriorTablePage = 0x05;
    int page = layout.rootPage;
    for (;;) {
        file.seek(qint64(page - 1) * layout.pageSize);
        const QByteArray bytes = file.read(layout.pageSize);
        const int header = page == 1 ? 100 : 0;
        if (bytes.size() != layout.pageSize)
            qFatal("page %d lies beyond the end of %s", page, qPrintable(path));
        if (bytes[header] != InteriorTablePage)
            break;
        page = int(bigEndian32(bytes, header + 8));
    }
    file.seek(qint64(page - 1) * layout.pageSize);
    file.write(QByteArray(layout.pageSize, char(0xA5)));
    file.close();
    return page;
}

} // namespace CatalogueDamage
