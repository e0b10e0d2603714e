#pragma once

#include "dialogs.h"

// Message boxes of the core become lines on stderr; questions get "Cancel".
// Every line starts with the prefix (the tool's "velmarident: "); an error's
// detail follows its text after ": ".
class StderrDialogs : public Dialogs
{
public:
    explicit StderrDialogs(QString prefix = {})
        : m_prefix(std::move(prefix))
    {
    }

    using Dialogs::error;
    void warning(const QString &text) override;
    void error(const QString &text, const QString &detail) override;
    void information(const QString &text) override;
    bool confirm(const QString &text) override;
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &initial) override;
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }

    // Number of warnings and errors shown since the last reset.
    int problems() const { return m_problems; }
    // The text and detail of the last warning or error since the last reset
    // (empty when there was none).
    QString lastProblem() const { return m_lastProblem; }
    QString lastProblemDetail() const { return m_lastDetail; }
    void resetProblems()
    {
        m_problems = 0;
        m_lastProblem.clear();
        m_lastDetail.clear();
    }

private:
    void print(const QString &text, const QString &detail = {}) const;
    void problem(const QString &text, const QString &detail);

    QString m_prefix;
    int m_problems = 0;
    QString m_lastProblem;
    QString m_lastDetail;
};
