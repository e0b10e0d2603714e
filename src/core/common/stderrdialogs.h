#pragma once

#include "dialogs.h"

// Message boxes of the core become lines on stderr; questions get "Cancel".
class StderrDialogs : public Dialogs
{
public:
    void warning(const QString &text) override;
    void error(const QString &text) override;
    void information(const QString &text) override;
    bool confirm(const QString &text) override;
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &initial) override;
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }

    // Number of warnings and errors shown since the last reset.
    int problems() const { return m_problems; }
    void resetProblems() { m_problems = 0; }

private:
    int m_problems = 0;
};
