// The content fingerprint: the same content gives the same fingerprint
// whatever the keys, the order of the rows and the place the catalogue is
// kept; any change of what a grade demands gives another.
#include "catalogueconnection.h"
#include "cataloguecopy.h"
#include "cataloguefingerprint.h"
#include "locatedcatalogue.h"
#include "rawconnection.h"
#include "tempcatalogue.h"

#include <QTest>

#include <algorithm>

namespace {

// How a case writes the small catalogue every case holds: two types, the
// first with two grades of three components and one ratio.
struct Writing {
    qint64 keyBase = 1;    // the first key of every table
    bool reversed = false; // every table's rows written last to first
    QString change;        // one edit of the content, see write()
};

QString text(const QString &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

void write(const QString &location, const Writing &how)
{
    RawConnection raw(location);
    const auto key = [&](int n) { return how.keyBase + n; };
    const auto is = [&](const char *name) { return how.change == QLatin1String(name); };

    QStringList themes{
        QStringLiteral(
            "INSERT INTO Themes (Theme, Name, Comment, GostTheme) VALUES (%1, %2, %3, 0)")
            .arg(key(0))
            .arg(text(QStringLiteral("Дизельное топливо")),
                 text(is("comment null") ? QString() : QStringLiteral(""))),
        QStringLiteral(
            "INSERT INTO Themes (Theme, Name, Comment, GostTheme) VALUES (%1, %2, NULL, %3)")
            .arg(key(1))
            .arg(text(QStringLiteral("Бензин")))
            .arg(is("user flag") ? 1 : 0)};
    QStringList mixs{
        QStringLiteral("INSERT INTO Mixs (Mix, Name, Theme, Comment) VALUES (%1, 'ДТ-Л', %2, NULL)")
            .arg(key(0))
            .arg(key(is("grade moved") ? 1 : 0)),
        QStringLiteral(
            "INSERT INTO Mixs (Mix, Name, Theme, Comment) VALUES (%1, 'ДТ-З', %2, 'зимнее')")
            .arg(key(1))
            .arg(key(0))};
    struct Component {
        int mix;
        QString name;
        double min;
        double max;
    };
    const QList<Component> components{
        {0, is("name case") ? QStringLiteral("гептан") : QStringLiteral("Гептан"),
         is("limit") ? 1.6 : 1.5, 2.5},
        {0, QStringLiteral("Октан"), 0.1, 0.30000000000000004},
        {1, QStringLiteral("Гептан"), 1.5, 2.5}};
    QStringList componentRows;
    for (int i = 0; i < components.size(); ++i) {
        const Component &c = components.at(i);
        componentRows << QStringLiteral("INSERT INTO Components (Component, Mix, Name, GostName,"
                                        " MinConc, MaxConc, IsGroup, Enabled)"
                                        " VALUES (%1, %2, %3, NULL, %4, %5, 0, %6)")
                             .arg(key(i))
                             .arg(key(c.mix))
                             .arg(text(c.name))
                             .arg(c.min, 0, 'g', 17)
                             .arg(c.max, 0, 'g', 17)
                             .arg(is("switched off") && i == 2 ? 1 : 0);
    }
    const bool swapped = is("ratio ends swapped");
    const QStringList divides{
        QStringLiteral("INSERT INTO Divides (Divide, Mix, CompIndex1, CompIndex2, MinConc,"
                       " MaxConc, Enabled) VALUES (%1, %2, %3, %4, 0.5, 4, 0)")
            .arg(key(0))
            .arg(key(0))
            .arg(key(swapped ? 1 : 0))
            .arg(key(swapped ? 0 : 1))};

    for (QStringList *rows : {&themes, &mixs, &componentRows}) {
        if (how.reversed)
            std::reverse(rows->begin(), rows->end());
        for (const QString &row : std::as_const(*rows))
            raw.exec(row);
    }
    for (const QString &row : divides)
        raw.exec(row);
}

QString fingerprintOf(const QString &location)
{
    const QString name = CatalogueConnection::uniqueName();
    QString fingerprint;
    {
        const QSqlDatabase db = CatalogueConnection::open(location, name);
        fingerprint = CatalogueFingerprint::compute(db);
    }
    CatalogueConnection::close(name);
    return fingerprint;
}

} // namespace

class TestCatalogueFingerprint : public QObject
{
    Q_OBJECT

private slots:
    void canonicalForm_data()
    {
        QTest::addColumn<qint64>("keyBase");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("same");

        QTest::newRow("keys renumbered") << qint64(100) << false << QString() << true;
        QTest::newRow("rows written in reverse") << qint64(1) << true << QString() << true;
        QTest::newRow("renumbered and reversed") << qint64(7) << true << QString() << true;
        QTest::newRow("one limit changed")
            << qint64(1) << false << QStringLiteral("limit") << false;
        QTest::newRow("ratio ends swapped")
            << qint64(1) << false << QStringLiteral("ratio ends swapped") << false;
        QTest::newRow("component switched off")
            << qint64(1) << false << QStringLiteral("switched off") << false;
        QTest::newRow("grade moved to the other type")
            << qint64(1) << false << QStringLiteral("grade moved") << false;
        QTest::newRow("empty comment made NULL")
            << qint64(1) << false << QStringLiteral("comment null") << false;
        QTest::newRow("letter case of a name")
            << qint64(1) << false << QStringLiteral("name case") << false;
        QTest::newRow("type made a user type")
            << qint64(1) << false << QStringLiteral("user flag") << false;
    }

    void canonicalForm()
    {
        QFETCH(qint64, keyBase);
        QFETCH(bool, reversed);
        QFETCH(QString, change);
        QFETCH(bool, same);

        TempCatalogue original;
        write(original.path(), {});
        TempCatalogue other;
        write(other.path(), {keyBase, reversed, change});

        const QString expected = fingerprintOf(original.path());
        const QString actual = fingerprintOf(other.path());
        QCOMPARE(expected.size(), 64);
        QCOMPARE(actual == expected, same);
    }

    // A file copied to a server holds the same content, and says so; one edit
    // on the server parts them.
    void fileAndItsServerCopy()
    {
        if (const QString why = LocatedCatalogue::unavailable(LocatedCatalogue::server());
            !why.isEmpty())
            QSKIP(qPrintable(why));
        TempCatalogue file;
        write(file.path(), {});
        LocatedCatalogue server(LocatedCatalogue::server());
        CatalogueCopy::copy(file.path(), server.path(), false);

        const QString original = fingerprintOf(file.path());
        QCOMPARE(fingerprintOf(server.path()), original);

        {
            RawConnection raw(server.path());
            raw.exec(QStringLiteral("UPDATE Components SET MaxConc = 2.6 WHERE Name = 'Октан'"));
        }
        QVERIFY(fingerprintOf(server.path()) != original);
    }

    void emptyCatalogues()
    {
        TempCatalogue one;
        TempCatalogue two;
        QCOMPARE(fingerprintOf(one.path()), fingerprintOf(two.path()));
        write(two.path(), {});
        QVERIFY(fingerprintOf(one.path()) != fingerprintOf(two.path()));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueFingerprint)
#include "test_cataloguefingerprint.moc"
