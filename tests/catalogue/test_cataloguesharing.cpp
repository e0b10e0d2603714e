// One catalogue shared by several logins of a lab: a folder of the lab's group
// (setgid, group-writable), two editors in the group (one with umask 077) and an
// operator outside it who may only read. Every login is a process of its own
// (cataloguepeer) running as its own user. The operator sees every committed
// change at the next reading, the editors are never locked out, and what the
// rights do not allow is said with the file and the right that is missing.
// The cases with several users need root; the others run as any user.
#include "catalogueconnection.h"
#include "catalogueschema.h"
#include "sqlstatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A login: its user, its groups and its umask. The ids are throw-away ones;
// nothing needs them in the user database.
struct Login {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
    mode_t umask;
};

constexpr gid_t LabGroup = 64200;
const Login maintainer{64201, 64201, {LabGroup}, 022};
const Login secondEditor{64202, 64202, {LabGroup}, 077};
const Login operatorLogin{64203, 64203, {}, 022};

bool isRoot()
{
    return ::geteuid() == 0;
}

// A cataloguepeer process holding the catalogue open as one login (as this
// process's own user when no login is given).
class Peer
{
public:
    Peer(const QString &exe, const QString &db, const std::optional<Login> &login = {})
    {
        if (login) {
            const Login who = *login;
            m_process.setChildProcessModifier([who] {
                if (::setgroups(who.groups.size(), who.groups.data()) != 0 || ::setgid(who.gid) != 0
                    || ::setuid(who.uid) != 0)
                    ::_exit(127);
                ::umask(who.umask);
            });
        }
        m_process.start(exe, {db});
        m_opened = answer();
    }

    ~Peer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            kill();
    }

    // "open rw", "open ro" or "error <message>".
    QString opened() const { return m_opened; }

    QString ask(const QString &command)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        return answer();
    }

    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QString answer()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return QStringLiteral("no answer: ")
                       + QString::fromUtf8(m_process.readAllStandardError());
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess m_process;
    QString m_opened;
};

void chownTo(const QString &path, uid_t uid, gid_t gid)
{
    if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        qFatal("chown %s failed", qPrintable(path));
}

void chmodTo(const QString &path, mode_t mode)
{
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        qFatal("chmod %s failed", qPrintable(path));
}

struct stat statOf(const QString &path)
{
    struct stat info {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// The lab's shared folder with a catalogue of one type and one grade "Старое",
// and a copy of cataloguepeer that every login may run.
class Lab
{
public:
    Lab()
    {
        m_folder = m_base.filePath(QStringLiteral("lab"));
        m_db = m_folder + QStringLiteral("/velmarbase2.db");
        m_peer = m_base.filePath(QStringLiteral("cataloguepeer"));
        QDir().mkdir(m_folder);
        QFile::copy(QStringLiteral(CATALOGUEPEER_EXE), m_peer);
        chmodTo(m_peer, 0755);
        chmodTo(m_base.path(), 0755);
        CatalogueSchema::createFile(m_db);
        const QString name = CatalogueConnection::uniqueName();
        {
            QSqlDatabase db = CatalogueConnection::open(m_db, name);
            SqlStatement::execute(
                db, QStringLiteral("INSERT INTO Themes (Name, GostTheme) VALUES ('Бензины', 1)"),
                {});
            SqlStatement::execute(
                db, QStringLiteral("INSERT INTO Mixs (Name, Theme) VALUES ('Старое', 1)"), {});
        }
        CatalogueConnection::close(name);
    }

    ~Lab()
    {
        // Whatever the case took away, the temporary folder can be removed again.
        chmodTo(m_folder, 0700);
    }

    // Kept as a lab keeps it: the folder belongs to the maintainer and the lab's
    // group, setgid and group-writable; the catalogue is group-writable; others
    // may read both.
    void shareAsALab()
    {
        chownTo(m_folder, maintainer.uid, LabGroup);
        chmodTo(m_folder, 02775);
        chownTo(m_db, maintainer.uid, LabGroup);
        chmodTo(m_db, 0664);
    }

    // Gives the one who opens (the operator as root, this user otherwise) the
    // rights rwx (0..7) on the folder and the file.
    void grant(int folderRights, int fileRights)
    {
        if (isRoot()) {
            shareAsALab();
            chmodTo(m_db, 0660 | fileRights);
            chmodTo(m_folder, 02770 | folderRights);
        } else {
            chmodTo(m_db, mode_t(fileRights) << 6);
            chmodTo(m_folder, mode_t(folderRights) << 6);
        }
    }

    // Leaves the catalogue in WAL mode, as an earlier version kept it.
    void switchToWal()
    {
        const QString name = CatalogueConnection::uniqueName();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_db);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
        }
        QSqlDatabase::removeDatabase(name);
    }

    QStringList files() const
    {
        return QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QString folder() const { return m_folder; }
    QString db() const { return m_db; }
    QString peer() const { return m_peer; }

private:
    QTemporaryDir m_base;
    QString m_folder;
    QString m_db;
    QString m_peer;
};

} // namespace

class TestCatalogueSharing : public QObject
{
    Q_OBJECT

private slots:
    void operatorSeesEveryChangeAndEditorsKeepSaving();
    void interruptedChangeIsNamedAndUndoneByAnEditor();
    void missingRightIsNamed_data();
    void missingRightIsNamed();
};

// The operator opens first and keeps the catalogue open; the maintainer and a
// second editor (umask 077) save one after the other; each reading of the
// operator shows the last committed name. No side file is left behind and the
// catalogue keeps the lab's group and rights.
void TestCatalogueSharing::operatorSeesEveryChangeAndEditorsKeepSaving()
{
    if (!isRoot())
        QSKIP("the logins are other users: needs root");
    Lab lab;
    lab.shareAsALab();

    Peer reader(lab.peer(), lab.db(), operatorLogin);
    QCOMPARE(reader.opened(), QStringLiteral("open ro"));
    QCOMPARE(reader.ask(QStringLiteral("read")), QStringLiteral("names Старое"));
    {
        Peer keeper(lab.peer(), lab.db(), maintainer);
        QCOMPARE(keeper.opened(), QStringLiteral("open rw"));
        QCOMPARE(keeper.ask(QStringLiteral("rename Новое")), QStringLiteral("ok"));
        QCOMPARE(reader.ask(QStringLiteral("read")), QStringLiteral("names Новое"));
        {
            Peer second(lab.peer(), lab.db(), secondEditor);
            QCOMPARE(second.opened(), QStringLiteral("open rw"));
            QCOMPARE(second.ask(QStringLiteral("rename Третье")), QStringLiteral("ok"));
            QCOMPARE(reader.ask(QStringLiteral("read")), QStringLiteral("names Третье"));
            QCOMPARE(keeper.ask(QStringLiteral("rename Четвёртое")), QStringLiteral("ok"));
            QCOMPARE(second.ask(QStringLiteral("rename Пятое")), QStringLiteral("ok"));
        }
        QCOMPARE(keeper.ask(QStringLiteral("rename Шестое")), QStringLiteral("ok"));
    }
    // Still open after the editors have gone, the operator reads on.
    QCOMPARE(reader.ask(QStringLiteral("read")), QStringLiteral("names Шестое"));

    const QString refused = reader.ask(QStringLiteral("rename Чужое"));
    QVERIFY2(
        refused.startsWith(QStringLiteral("error Каталог %1 открыт только для чтения: изменения не "
                                          "сохраняются. Нет права записи в файл %1.")
                               .arg(lab.db())),
        qPrintable(refused));

    QCOMPARE(lab.files(), QStringList{QStringLiteral("velmarbase2.db")});
    const struct stat info = statOf(lab.db());
    QCOMPARE(info.st_mode & 07777, mode_t(0664));
    QCOMPARE(info.st_gid, LabGroup);
}

// An editor with umask 077 is stopped in the middle of a change. The operator
// cannot undo it and is told so, naming the file and the folder; the maintainer
// opens the catalogue, which undoes it, and everyone reads and saves again.
void TestCatalogueSharing::interruptedChangeIsNamedAndUndoneByAnEditor()
{
    if (!isRoot())
        QSKIP("the logins are other users: needs root");
    Lab lab;
    lab.shareAsALab();
    Peer reader(lab.peer(), lab.db(), operatorLogin);
    QCOMPARE(reader.ask(QStringLiteral("read")), QStringLiteral("names Старое"));
    {
        Peer second(lab.peer(), lab.db(), secondEditor);
        QCOMPARE(second.ask(QStringLiteral("spill Прерванное")), QStringLiteral("ok"));
        second.kill();
    }
    // The journal left behind has the catalogue's group and rights, whatever the
    // umask of the editor who wrote it, and must be rolled back.
    const QString journal = lab.db() + QStringLiteral("-journal");
    QFile journalFile(journal);
    QVERIFY(journalFile.open(QIODevice::ReadOnly));
    QVERIFY2(journalFile.read(8) != QByteArray(8, '\0'), "no change to roll back was left");
    QCOMPARE(statOf(journal).st_mode & 0777, mode_t(0664));
    QCOMPARE(statOf(journal).st_gid, LabGroup);

    const QString interrupted =
        QStringLiteral("Последнее изменение каталога было прервано (остался журнал "
                       "%1-journal), а отменить его может только программа с правом записи в "
                       "файл %1 и в папку %2.")
            .arg(lab.db(), lab.folder());
    const QString failed = reader.ask(QStringLiteral("read"));
    QVERIFY2(failed.startsWith(QStringLiteral("error ") + interrupted), qPrintable(failed));
    {
        Peer late(lab.peer(), lab.db(), operatorLogin);
        QVERIFY2(late.opened().contains(interrupted), qPrintable(late.opened()));
    }

    Peer keeper(lab.peer(), lab.db(), maintainer);
    QCOMPARE(keeper.opened(), QStringLiteral("open rw"));
    QCOMPARE(keeper.ask(QStringLiteral("read")), QStringLiteral("names Старое"));
    QCOMPARE(keeper.ask(QStringLiteral("rename Новое")), QStringLiteral("ok"));
    QCOMPARE(reader.ask(QStringLiteral("read")), QStringLiteral("names Новое"));
    QVERIFY(!QFileInfo::exists(journal));
}

void TestCatalogueSharing::missingRightIsNamed_data()
{
    QTest::addColumn<int>("folderRights");
    QTest::addColumn<int>("fileRights");
    QTest::addColumn<bool>("wal");
    QTest::addColumn<QString>("opened");  // the start of the first answer
    QTest::addColumn<QString>("rename");  // the start of the answer to a rename
    QTest::addColumn<QString>("message"); // in the first answer or the rename's; %1 file, %2 folder

    QTest::newRow("file not readable")
        << 05 << 02 << false << "error Невозможно открыть базу данных : " << QString()
        << "Нет права чтения файла %1.";
    QTest::newRow("folder not to be entered")
        << 04 << 04 << false << "error Невозможно открыть базу данных : " << QString()
        << "Нет права входа в папку %2.";
    QTest::newRow("WAL catalogue, folder not writable")
        << 05 << 04 << true << "error Невозможно открыть базу данных : " << QString()
        << "Каталог в режиме WAL, а права записи в папку %2 нет";
    QTest::newRow("folder not writable")
        << 05 << 06 << false << "open ro"
        << "error Каталог %1 открыт только для чтения: изменения не сохраняются."
        << "Нет права записи в папку %2 (в ней на время каждого изменения создаётся журнал "
           "каталога).";
    QTest::newRow("file not writable")
        << 07 << 04 << false << "open ro"
        << "error Каталог %1 открыт только для чтения: изменения не сохраняются."
        << "Нет права записи в файл %1.";
    QTest::newRow("file and folder writable") << 07 << 06 << false << "open rw"
                                              << "ok" << QString();
}

// What the rights of the folder and the file allow, each case once as the one
// who opens: the operator when run as root, this user otherwise.
void TestCatalogueSharing::missingRightIsNamed()
{
    QFETCH(int, folderRights);
    QFETCH(int, fileRights);
    QFETCH(bool, wal);
    QFETCH(QString, opened);
    QFETCH(QString, rename);
    QFETCH(QString, message);

    Lab lab;
    if (wal)
        lab.switchToWal();
    lab.grant(folderRights, fileRights);
    if (!isRoot() && ::access(QFile::encodeName(lab.db()).constData(), R_OK) == 0
        && (fileRights & 04) == 0)
        QSKIP("this user reads files without the right to");
    const QStringList before = lab.files();
    const std::optional<Login> who = isRoot() ? std::optional<Login>(operatorLogin) : std::nullopt;
    const auto filled = [&](QString text) {
        return text.replace(QLatin1String("%1"), lab.db())
            .replace(QLatin1String("%2"), lab.folder());
    };
    const QString expected = filled(message);
    {
        Peer peer(lab.peer(), lab.db(), who);
        QVERIFY2(peer.opened().startsWith(opened), qPrintable(peer.opened()));
        if (rename.isEmpty()) {
            QVERIFY2(peer.opened().contains(expected), qPrintable(peer.opened()));
        } else {
            const QString answer = peer.ask(QStringLiteral("rename Новое"));
            QVERIFY2(answer.startsWith(filled(rename)), qPrintable(answer));
            QVERIFY2(answer.contains(expected), qPrintable(answer));
        }
    }
    QCOMPARE(lab.files(), before);
}

QTEST_GUILESS_MAIN(TestCatalogueSharing)
#include "test_cataloguesharing.moc"
