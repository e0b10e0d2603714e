// The libraries opened on first use: libpq and netCDF are found by the names
// the build recorded, and a library that cannot be loaded, or that lacks a
// function, gives a reason naming it instead of a crash.
#include "libpq.h"
#include "netcdflibrary.h"

#include <QTest>

class TestRuntimeLibraries : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void loadedOnce();
};

namespace {

// Loads with the loader of the given library; true when it loaded.
bool loadWith(const QString &loader, const QString &soname, QString &error)
{
    if (loader == QLatin1String("libpq"))
        return LibPq::load(soname, error).has_value();
    return NetCdfLibrary::load(soname, error).has_value();
}

} // namespace

void TestRuntimeLibraries::load_data()
{
    QTest::addColumn<QString>("loader");
    QTest::addColumn<QString>("soname");
    // Empty: it loads; otherwise what the reason must name.
    QTest::addColumn<QStringList>("named");

    QTest::newRow("libpq") << "libpq" << LibPq::soname() << QStringList();
    QTest::newRow("netCDF") << "netcdf" << NetCdfLibrary::soname() << QStringList();
    QTest::newRow("libpq missing")
        << "libpq"
        << "libpq-velmar-absent.so.5"
        << QStringList{"libpq-velmar-absent.so.5", "PostgreSQL", "libpq"};
    QTest::newRow("netCDF missing") << "netcdf"
                                    << "libnetcdf-velmar-absent.so.19"
                                    << QStringList{"libnetcdf-velmar-absent.so.19", "netCDF"};
    // A library that loads but is not the one asked for: the first function
    // it lacks is named.
    QTest::newRow("libpq's name, netCDF's file")
        << "libpq" << NetCdfLibrary::soname()
        << QStringList{NetCdfLibrary::soname(), "PQconnectStart"};
    QTest::newRow("netCDF's name, libpq's file")
        << "netcdf" << LibPq::soname() << QStringList{LibPq::soname(), "nc_open_mem"};
}

void TestRuntimeLibraries::load()
{
    QFETCH(QString, loader);
    QFETCH(QString, soname);
    QFETCH(QStringList, named);

    QString error = QStringLiteral("left over");
    const bool loaded = loadWith(loader, soname, error);
    QCOMPARE(loaded, named.isEmpty());
    if (loaded)
        QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const QString &name : named)
        QVERIFY2(error.contains(name), qPrintable(error));
}

// The program's own copies: loaded once, the same for every caller.
void TestRuntimeLibraries::loadedOnce()
{
    const LibPq *pq = LibPq::get();
    QVERIFY2(pq, qPrintable(LibPq::loadError()));
    QCOMPARE(LibPq::get(), pq);
    QVERIFY(LibPq::loadError().isEmpty());
    QVERIFY(pq->PQregisterEventProc);

    const NetCdfLibrary *nc = NetCdfLibrary::get();
    QVERIFY2(nc, qPrintable(NetCdfLibrary::loadError()));
    QCOMPARE(NetCdfLibrary::get(), nc);
    QCOMPARE(QString::fromUtf8(nc->nc_strerror(NC_EBADID)),
             QString::fromUtf8(nc_strerror(NC_EBADID)));
}

QTEST_GUILESS_MAIN(TestRuntimeLibraries)
#include "test_runtimelibraries.moc"
