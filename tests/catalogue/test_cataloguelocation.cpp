// The catalogue search of both programs, on temporary folders standing for the
// executable's folder, the two settings files, the lab's folder and the user's
// data folder.
#include "cataloguelocation.h"
#include "catalogueschema.h"
#include "moduletables.h"
#include "scripteddialogs.h"
#include "tdbmodule.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using CatalogueLocation::Found;
using CatalogueLocation::Places;
using CatalogueLocation::Source;

namespace {

// The places of one test, all under one temporary folder; nothing exists
// until the test makes it.
class Machine
{
public:
    Machine()
    {
        m_places.besideExecutable = path(QStringLiteral("bin/velmarbase2.db"));
        m_places.installed = true;
        m_places.userSettings = path(QStringLiteral("home/.config/Orvikon/VelmarIdent.conf"));
        m_places.systemSettings = path(QStringLiteral("etc/xdg/Orvikon/VelmarIdent.conf"));
        m_places.labCatalogue = path(QStringLiteral("var/lib/velmarident/velmarbase2.db"));
        m_places.personalFolder = path(QStringLiteral("home/.local/share/Orvikon/VelmarIdent"));
    }

    Places &places() { return m_places; }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString personal() const { return m_places.personalFolder + QStringLiteral("/velmarbase2.db"); }

    // An empty catalogue at `file`.
    void catalogue(const QString &file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        CatalogueSchema::createFile(file);
    }

    void setting(const QString &file, const QString &key, const QVariant &value)
    {
        QSettings settings(file, QSettings::NativeFormat);
        settings.setValue(key, value);
        settings.sync();
    }

    Found find() { return CatalogueLocation::find(m_places); }

    // The message of the refusal, or a failure when there was none.
    QString refusal()
    {
        try {
            find();
        } catch (const VelmarError &e) {
            return e.message();
        }
        return QStringLiteral("(not refused)");
    }

private:
    QTemporaryDir m_dir;
    Places m_places;
    ScriptedDialogs m_dialogs;
};

QByteArray checksum(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestCatalogueLocation : public QObject
{
    Q_OBJECT

private slots:
    void firstPlaceWins_data();
    void firstPlaceWins();
    void relativePathFromSettingsFolder();
    void namedButMissingIsRefused();
    void serverFromSettings_data();
    void serverFromSettings();
    void badServerAddressIsRefused_data();
    void badServerAddressIsRefused();
    void portableCopyLooksNowhereElse();
    void personalMadeOnceFromExample();
    void personalForbiddenNamesEachPlace();
    void onlySystemSettingsForbidPersonal();
    void personalFolderThatCannotBeMade();
    void lockedSystemSettingsWin_data();
    void lockedSystemSettingsWin();
};

// Each row makes some of the catalogues; the first in the search order is used.
void TestCatalogueLocation::firstPlaceWins_data()
{
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("userPath");
    QTest::addColumn<bool>("systemPath");
    QTest::addColumn<bool>("lab");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("expected");

    const int besideSource = int(Source::BesideExecutable);
    const int settings = int(Source::Settings);
    const int lab = int(Source::Lab);
    QTest::newRow("beside the executable before all")
        << true << true << true << true << besideSource << "bin/velmarbase2.db";
    QTest::newRow("user's settings before the system's")
        << false << true << true << true << settings << "user.db";
    QTest::newRow("system's settings before the lab's")
        << false << false << true << true << settings << "system.db";
    QTest::newRow("the lab's catalogue")
        << false << false << false << true << lab << "var/lib/velmarident/velmarbase2.db";
}

void TestCatalogueLocation::firstPlaceWins()
{
    QFETCH(bool, beside);
    QFETCH(bool, userPath);
    QFETCH(bool, systemPath);
    QFETCH(bool, lab);
    QFETCH(int, source);
    QFETCH(QString, expected);

    Machine machine;
    if (beside)
        machine.catalogue(machine.places().besideExecutable);
    if (userPath) {
        machine.catalogue(machine.path(QStringLiteral("user.db")));
        machine.setting(machine.places().userSettings, QStringLiteral("Catalogue/Path"),
                        machine.path(QStringLiteral("user.db")));
    }
    if (systemPath) {
        machine.catalogue(machine.path(QStringLiteral("system.db")));
        machine.setting(machine.places().systemSettings, QStringLiteral("Catalogue/Path"),
                        machine.path(QStringLiteral("system.db")));
    }
    if (lab)
        machine.catalogue(machine.places().labCatalogue);

    const Found found = machine.find();
    QCOMPARE(int(found.source), source);
    QCOMPARE(found.path, machine.path(expected));
    QVERIFY(found.personalNote().isEmpty());
    QVERIFY(!QFileInfo::exists(machine.personal()));
}

void TestCatalogueLocation::relativePathFromSettingsFolder()
{
    Machine machine;
    const QString settingsFolder = QFileInfo(machine.places().systemSettings).absolutePath();
    machine.catalogue(settingsFolder + QStringLiteral("/lab.db"));
    machine.setting(machine.places().systemSettings, QStringLiteral("Catalogue/Path"),
                    QStringLiteral("lab.db"));
    const Found found = machine.find();
    QCOMPARE(found.path, settingsFolder + QStringLiteral("/lab.db"));
    QCOMPARE(found.settingsFile, machine.places().systemSettings);
}

// A named catalogue that is not there is said; the search does not fall back
// to the lab's or a personal catalogue the user would take for it.
void TestCatalogueLocation::namedButMissingIsRefused()
{
    Machine machine;
    machine.catalogue(machine.places().labCatalogue);
    const QString missing = machine.path(QStringLiteral("share/gone.db"));
    machine.setting(machine.places().userSettings, QStringLiteral("Catalogue/Path"), missing);
    const QString message = machine.refusal();
    QVERIFY2(message.startsWith(QStringLiteral("Не найден файл базы данных : ")
                                + QDir::toNativeSeparators(missing)),
             qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(machine.places().userSettings)),
             qPrintable(message));
    QVERIFY(!QFileInfo::exists(machine.personal()));
}

// Catalogue/Url names a server catalogue; it comes before a Path of the same
// settings file, and the user's settings still come before the system's.
void TestCatalogueLocation::serverFromSettings_data()
{
    QTest::addColumn<QString>("userKey");
    QTest::addColumn<QString>("systemKey");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("fromSystem");

    const QString url = QStringLiteral("postgresql://lab@db.lab/velmar?sslmode=verify-full");
    QTest::newRow("set once per machine by IT") << ""
                                                << "Url" << url << true;
    QTest::newRow("the user's address") << "Url"
                                        << "" << url << false;
    QTest::newRow("the user's file before the system's address") << "Path"
                                                                 << "Url"
                                                                 << "user.db" << false;
    QTest::newRow("the user's address before the system's file") << "Url"
                                                                 << "Path" << url << false;
}

void TestCatalogueLocation::serverFromSettings()
{
    QFETCH(QString, userKey);
    QFETCH(QString, systemKey);
    QFETCH(QString, expected);
    QFETCH(bool, fromSystem);

    Machine machine;
    machine.catalogue(machine.places().labCatalogue);
    machine.catalogue(machine.path(QStringLiteral("user.db")));
    machine.catalogue(machine.path(QStringLiteral("system.db")));
    const QString url = QStringLiteral("postgresql://lab@db.lab/velmar?sslmode=verify-full");
    const auto set = [&](const QString &file, const QString &key, const QString &db) {
        if (key == QLatin1String("Url"))
            machine.setting(file, QStringLiteral("Catalogue/Url"), url);
        else if (key == QLatin1String("Path"))
            machine.setting(file, QStringLiteral("Catalogue/Path"), machine.path(db));
    };
    set(machine.places().userSettings, userKey, QStringLiteral("user.db"));
    set(machine.places().systemSettings, systemKey, QStringLiteral("system.db"));
    // A Path beside the Url of the same file does not win over it.
    if (systemKey == QLatin1String("Url"))
        set(machine.places().systemSettings, QStringLiteral("Path"), QStringLiteral("system.db"));

    const Found found = machine.find();
    QCOMPARE(found.source, Source::Settings);
    QCOMPARE(found.path,
             expected.startsWith(QLatin1String("postgresql:")) ? expected : machine.path(expected));
    QCOMPARE(found.settingsFile,
             fromSystem ? machine.places().systemSettings : machine.places().userSettings);
    QVERIFY(!QFileInfo::exists(machine.personal()));
}

// An address with a password, or one that cannot be read, is refused with the
// settings file that holds it; the password shows nowhere, and no other
// catalogue is taken instead.
void TestCatalogueLocation::badServerAddressIsRefused_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("password in the user part") << "postgresql://lab:Secret42@db.lab/velmar"
                                               << "~/.pgpass";
    QTest::newRow("password parameter") << "postgresql://lab@db.lab/velmar?password=Secret42"
                                        << "PGPASSWORD";
    QTest::newRow("ssl key's password") << "postgresql://lab@db.lab/velmar?sslpassword=Secret42"
                                        << "pg_service.conf";
    QTest::newRow("unknown sslmode") << "postgresql://db.lab/velmar?sslmode=on"
                                     << "sslmode=on";
}

void TestCatalogueLocation::badServerAddressIsRefused()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    Machine machine;
    machine.catalogue(machine.places().labCatalogue);
    machine.setting(machine.places().systemSettings, QStringLiteral("Catalogue/Url"), url);
    const QString message = machine.refusal();
    QVERIFY2(message.contains(expected), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Catalogue/Url"))
                 && message.contains(QDir::toNativeSeparators(machine.places().systemSettings)),
             qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("Secret42")), qPrintable(message));
    QVERIFY(!QFileInfo::exists(machine.personal()));
}

// The build folder and a portable copy: the file beside the executable or
// nothing, even where an installed program would find one.
void TestCatalogueLocation::portableCopyLooksNowhereElse()
{
    Machine machine;
    machine.places().installed = false;
    machine.catalogue(machine.places().labCatalogue);
    QCOMPARE(machine.refusal(), QStringLiteral("Не найден файл базы данных : ")
                                    + QDir::toNativeSeparators(machine.places().besideExecutable));
    QVERIFY(!QFileInfo::exists(machine.personal()));
}

void TestCatalogueLocation::personalMadeOnceFromExample()
{
    Machine machine;
    const Found first = machine.find();
    QCOMPARE(first.source, Source::Personal);
    QCOMPARE(first.path, machine.personal());
    QVERIFY(first.created);
    QCOMPARE(first.personalNote(),
             QStringLiteral("личный каталог ") + QDir::toNativeSeparators(machine.personal()));
    {
        ScriptedDialogs dialogs;
        TDBModule module(first.path);
        QVERIFY(ThemeTable(module).recordCount() > 0);
    }
    // Nothing but the catalogue is left in the folder.
    QCOMPARE(QDir(machine.places().personalFolder).entryList(QDir::Files),
             QStringList{QStringLiteral("velmarbase2.db")});

    // Later starts use it as it is, and still say it is personal.
    machine.catalogue(machine.path(QStringLiteral("other.db")));
    const QByteArray before = checksum(first.path);
    const Found again = machine.find();
    QCOMPARE(again.path, first.path);
    QVERIFY(!again.created);
    QVERIFY(!again.personalNote().isEmpty());
    QCOMPARE(checksum(first.path), before);
}

void TestCatalogueLocation::personalForbiddenNamesEachPlace()
{
    Machine machine;
    machine.setting(machine.places().systemSettings, QStringLiteral("Catalogue/AllowPersonal"),
                    false);
    const QString message = machine.refusal();
    for (const QString &place : {machine.places().besideExecutable, machine.places().labCatalogue,
                                 machine.places().userSettings, machine.places().systemSettings})
        QVERIFY2(message.contains(QDir::toNativeSeparators(place)), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Catalogue/AllowPersonal")), qPrintable(message));
    QVERIFY(!QFileInfo::exists(machine.personal()));

    // The lab's catalogue, once IT makes it, is used.
    machine.catalogue(machine.places().labCatalogue);
    QCOMPARE(machine.find().source, Source::Lab);
}

// A user cannot lift what IT forbade, nor forbid for everybody.
void TestCatalogueLocation::onlySystemSettingsForbidPersonal()
{
    Machine machine;
    machine.setting(machine.places().userSettings, QStringLiteral("Catalogue/AllowPersonal"),
                    false);
    QCOMPARE(machine.find().source, Source::Personal);

    Machine forbidden;
    forbidden.setting(forbidden.places().systemSettings, QStringLiteral("Catalogue/AllowPersonal"),
                      false);
    forbidden.setting(forbidden.places().userSettings, QStringLiteral("Catalogue/AllowPersonal"),
                      true);
    QVERIFY(forbidden.refusal().startsWith(QStringLiteral("Не найден файл базы данных")));
}

void TestCatalogueLocation::personalFolderThatCannotBeMade()
{
    Machine machine;
    // A file stands where the data folder's parent should be.
    const QString parent = QFileInfo(machine.places().personalFolder).absolutePath();
    QDir().mkpath(QFileInfo(parent).absolutePath());
    QFile blocker(parent);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(machine.refusal().contains(QDir::toNativeSeparators(machine.places().personalFolder)));
}

// The user's and the system's settings files under the temporary folder's
// home/.config and etc/xdg: with Catalogue/Locked=true in the system's, the
// system's Path, Url and AllowPersonal win, and a differing user setting is
// named once, with both files.
void TestCatalogueLocation::lockedSystemSettingsWin_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("userKey");
    QTest::addColumn<QString>("userValue");
    QTest::addColumn<bool>("systemPath");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("ignored"); // the key the notice names; empty: no notice

    const QString path = QStringLiteral("Catalogue/Path");
    const QString url = QStringLiteral("Catalogue/Url");
    const QString system = QStringLiteral("system.db");
    QTest::newRow("locked: the user's Path ignored")
        << true << path << "user.db" << true << system << path;
    QTest::newRow("locked: the user's server ignored")
        << true << url << "postgresql://anna@db/velmar" << true << system << url;
    QTest::newRow("locked: the user's Path ignored where the system names none")
        << true << path << "user.db" << false << "var/lib/velmarident/velmarbase2.db" << path;
    QTest::newRow("locked: the user's setting the same as the system's")
        << true << path << "system.db" << true << system << QString();
    QTest::newRow("not locked: the user's Path wins")
        << false << path << "user.db" << true << "user.db" << QString();
}

void TestCatalogueLocation::lockedSystemSettingsWin()
{
    QFETCH(bool, locked);
    QFETCH(QString, userKey);
    QFETCH(QString, userValue);
    QFETCH(bool, systemPath);
    QFETCH(QString, expected);
    QFETCH(QString, ignored);

    Machine machine;
    machine.catalogue(machine.path(QStringLiteral("user.db")));
    machine.catalogue(machine.path(QStringLiteral("system.db")));
    machine.catalogue(machine.places().labCatalogue);
    const QString userFile = machine.places().userSettings;
    const QString systemFile = machine.places().systemSettings;
    machine.setting(userFile, userKey,
                    userValue.startsWith(QLatin1String("postgresql:")) ? userValue
                                                                       : machine.path(userValue));
    machine.setting(systemFile, QStringLiteral("Catalogue/Locked"), locked);
    if (systemPath)
        machine.setting(systemFile, QStringLiteral("Catalogue/Path"),
                        machine.path(QStringLiteral("system.db")));

    const Found found = machine.find();
    QCOMPARE(found.path, machine.path(expected));
    if (ignored.isEmpty()) {
        QCOMPARE(found.notice, QString());
        return;
    }
    QVERIFY2(found.notice.contains(ignored), qPrintable(found.notice));
    QVERIFY2(found.notice.contains(userFile), qPrintable(found.notice));
    QVERIFY2(found.notice.contains(systemFile), qPrintable(found.notice));
    QVERIFY2(!found.notice.contains(QStringLiteral("anna")), qPrintable(found.notice));
}

QTEST_GUILESS_MAIN(TestCatalogueLocation)
#include "test_cataloguelocation.moc"
