// The test dialogs themselves: announced boxes and queued answers pass, any
// other box fails the running test.
#include "scripteddialogs.h"

#include <QTest>

using Kind = ScriptedDialogs::Kind;

// Each slot builds its own ScriptedDialogs, so no expectation or queued answer carries over from
// one case to the next.
class TestScriptedDialogs : public QObject
{
    Q_OBJECT

private slots:
    void announcedBoxesPass();
    void allowedBoxMayStayAway();
    void questionsTakeQueuedAnswers();
    void unexpectedMessageFails();
    void unansweredQuestionFails();

private:
    // The two failing cases run only when this variable is set, so the ordinary run passes and a
    // separate run shows what a stray or unanswered box does.
    static bool showUnexpected() { return qEnvironmentVariableIsSet("VELMAR_UNEXPECTED_BOXES"); }
};

void TestScriptedDialogs::announcedBoxesPass()
{
    ScriptedDialogs dialogs;
    // An expectation may name a text or not; the warning announced below names none, so a warning
    // with any text meets it.
    dialogs.expect(Kind::Error, QStringLiteral("нет файла"));
    dialogs.expect(Kind::Warning);
    QCOMPARE(dialogs.pendingExpectations(), 2);
    // The warning is shown before the error, the reverse of the order they were announced in, and
    // both still meet their expectations, taking the count from 2 to 0.
    dialogs.warning(QStringLiteral("любой текст"));
    dialogs.error(QStringLiteral("нет файла"));
    QCOMPARE(dialogs.pendingExpectations(), 0);
    QVERIFY(dialogs.unexpected.isEmpty());
    QCOMPARE(dialogs.texts(Kind::Error), QStringList{"нет файла"});
}

void TestScriptedDialogs::allowedBoxMayStayAway()
{
    ScriptedDialogs dialogs;
    // An allowed box is not a pending expectation, so it may never appear and the count stays at
    // 0.
    dialogs.allow(Kind::Error);
    QCOMPARE(dialogs.pendingExpectations(), 0);
    dialogs.clear();
    dialogs.allow(Kind::Information, QStringLiteral("готово"));
    dialogs.information(QStringLiteral("готово"));
    QVERIFY(dialogs.unexpected.isEmpty());
}

void TestScriptedDialogs::questionsTakeQueuedAnswers()
{
    ScriptedDialogs dialogs;
    dialogs.confirmAnswers << true << false;
    dialogs.inputAnswers << QStringLiteral("Новый") << std::nullopt;
    dialogs.fileAnswers << QStringLiteral("/tmp/a.chr") << QString();
    // Each box takes the front answer of its own queue: true and then false for confirm, «Новый»
    // and then a cancel for input, a path and then an empty string for the file boxes.
    QVERIFY(dialogs.confirm(QStringLiteral("Удалить запись?")));
    QVERIFY(!dialogs.confirm(QStringLiteral("Удалить запись?")));
    QCOMPARE(dialogs.input(QStringLiteral("Тип"), QStringLiteral("Имя"), QString()),
             std::optional<QString>(QStringLiteral("Новый")));
    QCOMPARE(dialogs.input(QStringLiteral("Тип"), QStringLiteral("Имя"), QString()), std::nullopt);
    QCOMPARE(dialogs.openFile(QStringLiteral("Открыть"), QString(), QString()),
             QStringLiteral("/tmp/a.chr"));
    QCOMPARE(dialogs.saveFile(QStringLiteral("Сохранить"), QString(), QString()), QString());
    QVERIFY(dialogs.unexpected.isEmpty());
}

void TestScriptedDialogs::unexpectedMessageFails()
{
    if (!showUnexpected())
        QSKIP("shown by the test_scripteddialogs_unexpected run");
    ScriptedDialogs dialogs;
    // The announced error names another text, so this error does not meet it and fails the test.
    dialogs.expect(Kind::Error, QStringLiteral("другой текст"));
    dialogs.error(QStringLiteral("Ошибка"));
}

void TestScriptedDialogs::unansweredQuestionFails()
{
    if (!showUnexpected())
        QSKIP("shown by the test_scripteddialogs_unexpected run");
    ScriptedDialogs dialogs;
    // No confirm answer is queued: the call returns false and the box fails the running test.
    QVERIFY(!dialogs.confirm(QStringLiteral("Удалить запись?")));
}

QTEST_GUILESS_MAIN(TestScriptedDialogs)
#include "test_scripteddialogs.moc"
