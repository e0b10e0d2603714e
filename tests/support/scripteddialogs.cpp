#include "scripteddialogs.h"

#include <QTest>

#include <algorithm>

namespace {

QString kindName(ScriptedDialogs::Kind kind)
{
    switch (kind) {
    case ScriptedDialogs::Kind::Warning:
        return QStringLiteral("warning");
    case ScriptedDialogs::Kind::Error:
        return QStringLiteral("error");
    case ScriptedDialogs::Kind::Information:
        return QStringLiteral("information");
    case ScriptedDialogs::Kind::Confirm:
        return QStringLiteral("confirmation");
    case ScriptedDialogs::Kind::Input:
        return QStringLiteral("input box");
    case ScriptedDialogs::Kind::OpenFile:
        return QStringLiteral("open-file dialog");
    case ScriptedDialogs::Kind::SaveFile:
        return QStringLiteral("save-file dialog");
    }
    return QString();
}

} // namespace

void ScriptedDialogs::failUnexpected(Kind kind, const QString &text)
{
    unexpected.append({kind, text});
    const QByteArray message =
        QStringLiteral("unexpected %1: \"%2\"").arg(kindName(kind), text).toUtf8();
    if (QTest::currentTestFunction())
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    else
        qFatal("%s", message.constData());
}

void ScriptedDialogs::showMessage(Kind kind, const QString &text, const QString &detail)
{
    shown.append({kind, text, detail});
    for (int i = 0; i < m_admitted.size(); ++i) {
        const Admitted &admitted = m_admitted.at(i);
        if (admitted.kind == kind && (admitted.text.isNull() || admitted.text == text)) {
            m_admitted.removeAt(i);
            return;
        }
    }
    failUnexpected(kind, text);
}

template <typename Queue>
typename Queue::value_type ScriptedDialogs::answer(Queue &queue, Kind kind, const QString &text,
                                                   typename Queue::value_type cancel)
{
    shown.append({kind, text});
    if (queue.isEmpty()) {
        failUnexpected(kind, text);
        return cancel;
    }
    return queue.dequeue();
}

void ScriptedDialogs::warning(const QString &text)
{
    showMessage(Kind::Warning, text);
}

void ScriptedDialogs::error(const QString &text, const QString &detail)
{
    showMessage(Kind::Error, text, detail);
}

void ScriptedDialogs::information(const QString &text)
{
    showMessage(Kind::Information, text);
}

bool ScriptedDialogs::confirm(const QString &text)
{
    return answer(confirmAnswers, Kind::Confirm, text, false);
}

std::optional<QString> ScriptedDialogs::input(const QString &caption, const QString &prompt,
                                              const QString &initial)
{
    return answer(inputAnswers, Kind::Input,
                  caption + QLatin1Char('|') + prompt + QLatin1Char('|') + initial,
                  std::optional<QString>());
}

QString ScriptedDialogs::openFile(const QString &caption, const QString &, const QString &)
{
    return answer(fileAnswers, Kind::OpenFile, caption, QString());
}

QString ScriptedDialogs::saveFile(const QString &caption, const QString &, const QString &initial)
{
    proposedPaths << initial;
    return answer(fileAnswers, Kind::SaveFile, caption, QString());
}

void ScriptedDialogs::expect(Kind kind, const QString &text)
{
    m_admitted.append({kind, text, true});
}

void ScriptedDialogs::allow(Kind kind, const QString &text)
{
    m_admitted.append({kind, text, false});
}

int ScriptedDialogs::pendingExpectations() const
{
    return int(std::count_if(m_admitted.cbegin(), m_admitted.cend(),
                             [](const Admitted &a) { return a.required; }));
}

QStringList ScriptedDialogs::texts(Kind kind) const
{
    QStringList result;
    for (const Shown &s : shown)
        if (s.kind == kind)
            result.append(s.text);
    return result;
}

QStringList ScriptedDialogs::errorDetails() const
{
    QStringList result;
    for (const Shown &s : shown)
        if (s.kind == Kind::Error)
            result.append(s.detail);
    return result;
}

void ScriptedDialogs::clear()
{
    shown.clear();
    proposedPaths.clear();
    unexpected.clear();
    m_admitted.clear();
    confirmAnswers.clear();
    inputAnswers.clear();
    fileAnswers.clear();
}
