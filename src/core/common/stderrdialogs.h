#pragma once

#include "dialogs.h"

class QTextStream;

// Message boxes become lines on stderr; questions get "Cancel". Every line
// starts with the prefix (the tool's "velmarident: "); an error's detail
// follows its text after ": ".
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

    // Writes text (lines end at CR LF, LF or CR) to stream, every line after
    // prefix, detail after ": " on the last line.
    static void writeLines(QTextStream &stream, const QString &prefix, const QString &text,
                           const QString &detail = {});

private:
    void print(const QString &text, const QString &detail = {}) const;

    QString m_prefix;
};
