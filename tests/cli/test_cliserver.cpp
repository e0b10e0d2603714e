// velmarident with a catalogue on a PostgreSQL server the test starts itself.
#include "catalogueschema.h"
#include "chromwriter.h"
#include "rawconnection.h"
#include "recordfields.h"
#include "silentserver.h"
#include "testserver.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every row of the four tables of a catalogue file, as text, in key order.
QStringList dump(const QString &path)
{
    RawConnection connection(path);
    QStringList lines;
    for (const char *table : {"Themes", "Mixs", "Components", "Divides"}) {
        QSqlQuery query(connection.db());
        if (!query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table))))
            qFatal("cannot read %s", table);
        while (query.next()) {
            QStringList values{QLatin1String(table)};
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            lines << values.join(QLatin1Char('|'));
        }
    }
    return lines;
}

// The "Table: N rows, sha256 X" parts of copy-catalogue's output, and the
// "copied: …" parts apart.
QStringList sides(const QString &output, int side)
{
    static const QRegularExpression line(
        QStringLiteral("^(\\w+): (\\d+ rows, sha256 [0-9a-f]{64})(?:; copied: (\\d+ rows, "
                       "sha256 [0-9a-f]{64}))?$"),
        QRegularExpression::MultilineOption);
    QStringList parts;
    for (auto match = line.globalMatch(output); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        parts << m.captured(1) + QLatin1Char(' ') + m.captured(side);
    }
    return parts;
}

} // namespace

class TestCliServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    }

    // init-db makes the schema in an existing database once; a second time
    // is refused and changes nothing.
    void initDb()
    {
        const QString database = m_server->createDatabase();
        const QString url = m_server->url(database);
        Run run = velmarident({QStringLiteral("init-db"), url});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("created %1\n").arg(url));
        QCOMPARE(m_server->value(database, QStringLiteral("SELECT Version FROM SchemaVersion")),
                 QVariant(CatalogueSchema::CurrentVersion));

        run = velmarident({QStringLiteral("init-db"), url});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("уже содержит каталог")), qPrintable(run.err));
    }

    // init-db --example fills a server catalogue with the same example as a
    // file gets: the same types, grades, components and ratios; a second time
    // is refused and changes nothing.
    void initDbExample()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("example.db"));
        QCOMPARE(
            velmarident({QStringLiteral("init-db"), file, QStringLiteral("--example")}).exitCode,
            0);
        const QString database = m_server->createDatabase();
        const QString url = m_server->url(database);
        Run run = velmarident({QStringLiteral("init-db"), url, QStringLiteral("--example")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out, QStringLiteral("created %1\n").arg(url));

        const QStringList listing{QStringLiteral("types"), QStringLiteral("--grades"),
                                  QStringLiteral("--json")};
        const Run fromFile = velmarident(QStringList{QStringLiteral("--db"), file} + listing);
        const Run fromServer = velmarident(QStringList{QStringLiteral("--db"), url} + listing);
        QVERIFY2(fromServer.exitCode == 0, qPrintable(fromServer.err));
        QVERIFY(fromFile.out.count(QLatin1Char('\n')) > 3);
        QCOMPARE(fromServer.out, fromFile.out);
        // Keys, ratios and flags too: the copy's checksums of both sides agree.
        const QString back = dir.filePath(QStringLiteral("back.db"));

        run = velmarident({QStringLiteral("copy-catalogue"), url, back});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(dump(back), dump(file));

        const qint64 types =
            m_server->value(database, QStringLiteral("SELECT count(*) FROM Themes")).toLongLong();
        run = velmarident({QStringLiteral("init-db"), url, QStringLiteral("--example")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("уже содержит каталог")), qPrintable(run.err));
        QCOMPARE(
            m_server->value(database, QStringLiteral("SELECT count(*) FROM Themes")).toLongLong(),
            types);
    }

    // Refused before anything reaches a server: the message says why and
    // never shows the password.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("password in the user part")
            << QStringList{"init-db", "postgresql://lab:Secret42@/velmar?host=/nonexistent"} << 2
            << "~/.pgpass";
        QTest::newRow("password as a parameter")
            << QStringList{"init-db",
                           "postgresql://lab@/velmar?host=/nonexistent&password=Secret42"}
            << 2 << "PGPASSWORD";
        QTest::newRow("unknown sslmode")
            << QStringList{"init-db", "postgresql:///velmar?sslmode=on"} << 2 << "sslmode=on";
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        const Run run = velmarident(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(expected), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QLatin1String("Secret42")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }

    // A file's catalogue onto the server and back into a new file: the same
    // rows, the same counts and checksums on every side; the server's keys go
    // on after the copied ones; a target holding types is refused.
    void copyRoundTrip()
    {
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("original.db"));
        const QString back = dir.filePath(QStringLiteral("back.db"));
        QCOMPARE(velmarident({QStringLiteral("init-db"), original, QStringLiteral("--example")})
                     .exitCode,
                 0);
        const QString database = m_server->createDatabase();
        const QString url = m_server->url(database);
        QCOMPARE(velmarident({QStringLiteral("init-db"), url}).exitCode, 0);

        Run run = velmarident(
            {QStringLiteral("copy-catalogue"), original, url, QStringLiteral("--dry-run")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("nothing written")), qPrintable(run.out));
        const QStringList fileSide = sides(run.out, 2);
        QCOMPARE(fileSide.size(), 4);
        QCOMPARE(m_server->value(database, QStringLiteral("SELECT count(*) FROM Themes")),
                 QVariant(qint64(0)));

        run = velmarident({QStringLiteral("copy-catalogue"), original, url});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(sides(run.out, 2), fileSide);
        QCOMPARE(sides(run.out, 3), fileSide);

        // The copy does not carry the file's audit trail: the server's trail
        // is what the server saw, and it starts with the copy, one insert per
        // row under the login that copied. The file keeps its own trail.
        qint64 copiedRows = 0;
        for (const QString &table : fileSide)
            copiedRows += table.section(QLatin1Char(' '), 1, 1).toLongLong();
        QCOMPARE(m_server->value(database, QStringLiteral("SELECT count(*) FROM AuditTrail"))
                     .toLongLong(),
                 copiedRows);
        QCOMPARE(m_server
                     ->value(database, QStringLiteral("SELECT count(*) FROM AuditTrail WHERE"
                                                      " Action = 'INSERT' AND Login = 'postgres'"))
                     .toLongLong(),
                 copiedRows);

        run = velmarident({QStringLiteral("copy-catalogue"), url, back});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(sides(run.out, 2), fileSide);
        QCOMPARE(sides(run.out, 3), fileSide);
        const QStringList originalRows = dump(original);
        QVERIFY(originalRows.size() > 20);
        QCOMPARE(dump(back), originalRows);

        run = velmarident({QStringLiteral("copy-catalogue"), original, url});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("уже содержит типы")), qPrintable(run.err));
        QCOMPARE(m_server->value(database, QStringLiteral("SELECT count(*) FROM Themes")).toInt(),
                 fileSide.first().section(QLatin1Char(' '), 1, 1).toInt());

        const int lastKey =
            m_server->value(database, QStringLiteral("SELECT max(Theme) FROM Themes")).toInt();
        m_server->exec(database, QStringLiteral("INSERT INTO Themes (Name) VALUES ('Новый')"));
        QCOMPARE(m_server->value(database, QStringLiteral("SELECT max(Theme) FROM Themes")).toInt(),
                 lastKey + 1);
    }

    // history lists the trail of a file and of a server alike: one line (or
    // JSON object) per change, oldest first, each with its login; the rows of
    // one command (an import replacing a type) indented under one "CHANGE SET"
    // line (in JSON sharing change_set); --type and --since narrow it; a
    // --since that is no date is wrong usage.
    void history_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }
    void history()
    {
        QFETCH(bool, server);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lab.db"));
        QCOMPARE(
            velmarident({QStringLiteral("init-db"), file, QStringLiteral("--example")}).exitCode,
            0);
        // The example comes with an empty trail; an editor's imports fill it.
        const auto fileHistory =
            velmarident({QStringLiteral("--db"), file, QStringLiteral("history")});
        QCOMPARE(fileHistory.exitCode, 0);
        QCOMPARE(fileHistory.out, QString());
        const QString gas = dir.filePath(QStringLiteral("gas.xml"));
        const QString diesel = dir.filePath(QStringLiteral("diesel.xml"));
        for (const QStringList &arguments :
             {QStringList{QStringLiteral("export-type"), QStringLiteral("--type"),
                          QStringLiteral("Газы углеводородные сжиженные топливные"), gas},
              QStringList{QStringLiteral("import-type"), gas, QStringLiteral("--name"),
                          QStringLiteral("Газы лаборатории")},
              QStringList{QStringLiteral("export-type"), QStringLiteral("--type"),
                          QStringLiteral("Дизельное топливо"), diesel},
              QStringList{QStringLiteral("import-type"), diesel, QStringLiteral("--replace")}})
            QCOMPARE(velmarident(QStringList{QStringLiteral("--db"), file} + arguments).exitCode,
                     0);
        QString location = file;
        QString database;
        if (server) {
            database = m_server->createDatabase();
            location = m_server->url(database);
            QCOMPARE(velmarident({QStringLiteral("init-db"), location}).exitCode, 0);
            QCOMPARE(velmarident({QStringLiteral("copy-catalogue"), file, location}).exitCode, 0);
        }
        QCOMPARE(velmarident({QStringLiteral("--db"), location, QStringLiteral("import-type"),
                              diesel, QStringLiteral("--replace")})
                     .exitCode,
                 0);
        if (server) {
            m_server->exec(
                database, QStringLiteral("UPDATE Components SET MaxConc = 42 WHERE Component = 1"));
        } else {
            RawConnection(file).exec(
                QStringLiteral("UPDATE Components SET MaxConc = 42 WHERE Component = 1"));
        }
        const auto history = [&](QStringList arguments) {
            return velmarident(
                QStringList{QStringLiteral("--db"), location, QStringLiteral("history")}
                + arguments);
        };

        Run run = history({});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() > (server ? 20 : 5), qPrintable(run.out));
        static const QRegularExpression line(QStringLiteral(
            "^(    )?\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z  (\\S+)  "
            "(INSERT|UPDATE|DELETE)  (Themes|Mixs|Components|Divides) \\d+ \\((.*)\\)  .+$"));
        static const QRegularExpression setLine(QStringLiteral(
            "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z  (\\S+)  CHANGE SET (\\d+)$"));
        // Each command's rows: the set's line, then its rows indented.
        QList<QStringList> sets;
        int rows = 0;
        for (const QString &text : lines.mid(0, lines.size() - 1)) {
            if (const QRegularExpressionMatch set = setLine.match(text); set.hasMatch()) {
                QVERIFY2(sets.isEmpty() || sets.last().size() > 1, qPrintable(text));
                sets.append({text});
                continue;
            }
            const QRegularExpressionMatch match = line.match(text);
            QVERIFY2(match.hasMatch(), qPrintable(text));
            ++rows;
            if (match.capturedLength(1) > 0)
                sets.last() << text;
            else
                sets.append({text});
            if (server)
                QCOMPARE(match.captured(2), QStringLiteral("postgres"));
            else
                QVERIFY(match.captured(2) != QLatin1String("?"));
        }
        // The import replacing the diesel type is the last command but one:
        // its deletions and insertions under one line.
        const QStringList replaced = sets.last();
        QVERIFY2(replaced.size() > 4, qPrintable(replaced.join(QLatin1Char('\n'))));
        QVERIFY2(setLine.match(replaced.first()).hasMatch(), qPrintable(replaced.first()));
        QVERIFY(replaced.filter(QStringLiteral("  DELETE  Mixs ")).size() > 0);
        QVERIFY(replaced.filter(QStringLiteral("  INSERT  Mixs ")).size() > 0);
        for (const QString &text : replaced.mid(1)) {
            const QString typeName = line.match(text).captured(5);
            QVERIFY2(typeName.isEmpty() || typeName == QStringLiteral("Дизельное топливо"),
                     qPrintable(text));
        }
        // The last change, made by a program that names no login in a file.
        QVERIFY2(lines.last().contains(QStringLiteral("  UPDATE  Components 1 (")),
                 qPrintable(lines.last()));
        QVERIFY2(lines.last().endsWith(QStringLiteral("  MaxConc: 100 → 42")),
                 qPrintable(lines.last()));
        QVERIFY2(lines.last().contains(server ? QStringLiteral("Z  postgres  ")
                                              : QStringLiteral("Z  ?  ")),
                 qPrintable(lines.last()));

        run = history({QStringLiteral("--json")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QStringList objects = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(objects.size(), rows + 1);
        const QJsonObject last = QJsonDocument::fromJson(objects.last().toUtf8()).object();
        QCOMPARE(last.value(QStringLiteral("action")).toString(), QStringLiteral("UPDATE"));
        QCOMPARE(last.value(QStringLiteral("changed")).toArray(),
                 QJsonArray{QStringLiteral("MaxConc")});
        QCOMPARE(last.value(QStringLiteral("old")).toObject().value(QStringLiteral("MaxConc")),
                 QJsonValue(100));
        QCOMPARE(last.value(QStringLiteral("new")).toObject().value(QStringLiteral("MaxConc")),
                 QJsonValue(42));
        QCOMPARE(last.value(QStringLiteral("key")), QJsonValue(1));
        // The replacement's rows, just before, share the number of its line.
        const QString number = setLine.match(replaced.first()).captured(2);
        for (qsizetype i = objects.size() - replaced.size(); i < objects.size() - 1; ++i)
            QCOMPARE(QJsonDocument::fromJson(objects.at(i).toUtf8())
                         .object()
                         .value(QStringLiteral("change_set"))
                         .toVariant()
                         .toString(),
                     number);

        const QString type = QStringLiteral("Дизельное топливо");
        for (const QString &asked : {type, type.toUpper()}) {
            run = history({QStringLiteral("--type"), asked});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            const QStringList ofType = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QVERIFY(!ofType.isEmpty() && ofType.size() < lines.size());
            for (const QString &text : ofType)
                QVERIFY2(setLine.match(text).hasMatch()
                             || text.contains(QStringLiteral(" (%1)  ").arg(type)),
                         qPrintable(text));
        }

        run = history({QStringLiteral("--since"), QStringLiteral("2999-01-01")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.isEmpty());
        run = history({QStringLiteral("--since"), QStringLiteral("2000-01-01T00:00")});
        QCOMPARE(run.out.count(QLatin1Char('\n')), lines.size());
        run = history({QStringLiteral("--since"), QStringLiteral("вчера")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("--since needs a date")), qPrintable(run.err));
    }

    // backup on a server catalogue is refused, naming what copies one instead;
    // no file is written.
    void backupRefused()
    {
        const QString database = m_server->createDatabase();
        const QString url = m_server->url(database);
        QCOMPARE(velmarident({QStringLiteral("init-db"), url}).exitCode, 0);
        QTemporaryDir dir;
        const QString dest = dir.filePath(QStringLiteral("copy.db"));
        const Run run = velmarident({QStringLiteral("--db"), url, QStringLiteral("backup"), dest});
        QCOMPARE(run.exitCode, 2);
        for (const QString &named :
             {QStringLiteral("pg_dump"), QStringLiteral("copy-catalogue"), url, dest})
            QVERIFY2(run.err.contains(named), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Another connection holds what a command needs (the revision row every
    // change raises, a table): the command waits as long as --busy-timeout
    // allows and then ends with the busy catalogue's message, as on a file,
    // changing nothing. Without the limit it would wait for ever.
    void heldLockIsBusy_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("command");
        QTest::newRow("revision row, import") << "SELECT * FROM CatalogueRevision FOR UPDATE"
                                              << "import-type";
        QTest::newRow("type table, import") << "LOCK TABLE Themes IN SHARE MODE"
                                            << "import-type";
        QTest::newRow("grade table, export") << "LOCK TABLE Mixs IN ACCESS EXCLUSIVE MODE"
                                             << "export-type";
        QTest::newRow("grade table, types") << "LOCK TABLE Mixs IN ACCESS EXCLUSIVE MODE"
                                            << "types";
    }
    void heldLockIsBusy()
    {
        QFETCH(QString, held);
        QFETCH(QString, command);
        const QString database = m_server->createDatabase();
        const QString url = m_server->url(database);
        QTemporaryDir dir;
        const QString xml = dir.filePath(QStringLiteral("diesel.xml"));
        QVERIFY(exampleWithDieselExported(url, xml));
        const QString types = velmarident({"--db", url, "types"}).out;
        QStringList arguments{"--db", url, "--busy-timeout", "300", command};
        if (command == QLatin1String("import-type"))
            arguments << xml << "--name"
                      << "Дизельное топливо (копия)";
        else if (command == QLatin1String("export-type"))
            arguments << "--type"
                      << "Дизельное топливо" << dir.filePath(QStringLiteral("out.xml"));
        else
            arguments << "--grades";

        Run run;
        {
            RawConnection holder(url);
            holder.exec(QStringLiteral("BEGIN"));
            holder.exec(held);
            run = velmarident(arguments);
            holder.exec(QStringLiteral("ROLLBACK"));
        }
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("База данных занята другой программой: её запись "
                                                 "не закончилась за время ожидания")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("lock timeout")), qPrintable(run.err));
        QCOMPARE(velmarident({"--db", url, "types"}).out, types);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out.xml"))));
    }

    // Two user types of the same content tie for a chromatogram: --type all
    // names the first in the type list. Replacing that type by the same
    // content (its row rewritten, so stored elsewhere on the server) changes
    // nothing in the answer: the list is read in key order, not in the order
    // the server happens to hold the rows.
    void sameContentSameAnswerAfterReplace()
    {
        const QString database = m_server->createDatabase();
        const QString url = m_server->url(database);
        QCOMPARE(velmarident({QStringLiteral("init-db"), url}).exitCode, 0);
        m_server->exec(
            database, QStringLiteral("INSERT INTO Themes (Name, GostTheme) VALUES ('Первый', 1), "
                                     "('Второй', 1);"
                                     "INSERT INTO Mixs (Name, Theme) VALUES ('Сорт', 1), "
                                     "('Сорт', 2);"
                                     "INSERT INTO Components (Mix, Name, GostName, MinConc, "
                                     "MaxConc) VALUES (1, 'A', 'А', 0, 10), (2, 'A', 'А', 0, 10)"));
        QTemporaryDir dir;
        const QString chrom = dir.filePath(QStringLiteral("probe.chr"));
        {
            using namespace ChromWriter;
            MethodImage method;
            method.addComp(QStringLiteral("A"));
            ChromImage image;
            image.setMethod(method);
            image.signal = {std::vector<rec::Integer>(100, 7)};
            image.addIdent(0, 4, 4, 4, 4);
            image.syncCounts();
            QVERIFY(writeFile(chrom, image.write()));
        }
        const QStringList identify{"--db", url, "identify", "--type", "all", chrom};
        const Run before = velmarident(identify);
        QVERIFY2(before.exitCode == 0, qPrintable(before.err));
        QVERIFY2(before.out.contains(QStringLiteral("Тип: Первый (так же близки: Второй)")),
                 qPrintable(before.out));

        const QString xml = dir.filePath(QStringLiteral("first.xml"));
        QCOMPARE(velmarident({"--db", url, "export-type", "--type", "Первый", xml}).exitCode, 0);
        const Run replaced = velmarident({"--db", url, "import-type", xml, "--replace"});
        QVERIFY2(replaced.exitCode == 0, qPrintable(replaced.err));
        const Run after = velmarident(identify);
        QVERIFY2(after.exitCode == 0, qPrintable(after.err));
        QCOMPARE(after.out, before.out);
    }

    // The path to the server hangs while a command waits for an answer (a
    // proxy process stopped: its system still takes in and acknowledges what
    // the tool sends). The server's statement timeout cannot end that wait,
    // since its answer never arrives: the tool breaks the connection a margin
    // after the statement timeout, says the server did not answer, and the
    // catalogue is unchanged. Without the watchdog the tool waited for ever.
    void hungProxyEndsTheWait_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QByteArray>("freezeOn");
        QTest::newRow("read: types")
            << QStringList{"types", "--grades"} << QByteArray("FROM Themes");
        QTest::newRow("change: import-type")
            << QStringList{"import-type", "XML", "--name", "Дизельное топливо (копия)"}
            << QByteArray("INSERT INTO Mixs");
    }
    void hungProxyEndsTheWait()
    {
        QFETCH(QStringList, command);
        QFETCH(QByteArray, freezeOn);
        const QString database = m_server->createDatabase();
        const QString url = m_server->url(database);
        QTemporaryDir dir;
        const QString xml = dir.filePath(QStringLiteral("diesel.xml"));
        QVERIFY(exampleWithDieselExported(url, xml));
        command.replaceInStrings(QStringLiteral("XML"), xml);
        const QString types = velmarident({"--db", url, "types", "--grades"}).out;

        FrozenProxy proxy(m_server->socketFolder(), m_server->port(), FrozenProxy::Listen::Tcp);
        QVERIFY(proxy.isListening());
        proxy.freezeOn(freezeOn);
        // A statement timeout of its own in the address keeps the wait short.
        const QString through = proxy.url(database, TestServer::superuser())
                                + QStringLiteral("?options=-c%20statement_timeout%3D200");
        const Run run = velmarident(QStringList{"--db", through} + command);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("velmarident: ")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("не ответил за 11 с (statement_timeout и запас на "
                                                 "ответ): связь прервана")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("127.0.0.1")), qPrintable(run.err));
        QCOMPARE(velmarident({"--db", url, "types", "--grades"}).out, types);
    }

    void cleanupTestCase() { m_server.reset(); }

private:
    // The example catalogue on the server, with its diesel type written to
    // xml for a command to import.
    static bool exampleWithDieselExported(const QString &url, const QString &xml)
    {
        return velmarident({QStringLiteral("init-db"), url, QStringLiteral("--example")}).exitCode
                   == 0
               && velmarident({"--db", url, "export-type", "--type", "Дизельное топливо", xml})
                          .exitCode
                      == 0;
    }

    struct Run {
        int exitCode;
        QString out;
        QString err;
    };
    static Run velmarident(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral(VELMARIDENT_EXE), arguments);
        if (!process.waitForFinished(120000))
            return {-1, QString(), QStringLiteral("did not finish")};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    std::unique_ptr<TestServer> m_server;
};

QTEST_GUILESS_MAIN(TestCliServer)
#include "test_cliserver.moc"
