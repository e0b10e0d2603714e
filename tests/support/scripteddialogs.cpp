#include "scripteddialogs.h"

void ScriptedDialogs::warning(const QString &text)
{
    shown.append({Kind::Warning, text});
}

void ScriptedDialogs::error(const QString &text, const QString &detail)
{
    shown.append({Kind::Error, text, detail});
}

void ScriptedDialogs::information(const QString &text)
{
    shown.append({Kind::Information, text});
}

bool ScriptedDialogs::confirm(const QString &text)
{
    shown.append({Kind::Confirm, text});
    return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::input(const QString &caption, const QString &prompt,
                                              const QString &initial)
{
    shown.append({Kind::Input, caption + QLatin1Char('|') + prompt + QLatin1Char('|') + initial});
    return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.dequeue();
}

QString ScriptedDialogs::openFile(const QString &caption, const QString &, const QString &)
{
    shown.append({Kind::OpenFile, caption});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedDialogs::saveFile(const QString &caption, const QString &, const QString &)
{
    shown.append({Kind::SaveFile, caption});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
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
