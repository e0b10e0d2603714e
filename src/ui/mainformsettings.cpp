/*
 * Reads and writes the main window's remembered values, each under its own key in the MainForm
 * group. Every accessor opens a fresh QSettings, so no settings object is held between calls.
 */
#include "mainformsettings.h"

#include <QSettings>
#include <QVariant>

namespace MainFormSettings {

namespace {

QVariant read(const char *key)
{
    QSettings settings(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"));
    settings.beginGroup(QStringLiteral("MainForm"));
    // A key never written gives an invalid QVariant, which the accessors turn into an empty byte
    // array or string.
    return settings.value(QString::fromLatin1(key));
}

// A value already stored is not written again: every write rewrites the
// settings file and syncs it to disk.
void write(const char *key, const QVariant &value)
{
    QSettings settings(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"));
    settings.beginGroup(QStringLiteral("MainForm"));
    const QString name = QString::fromLatin1(key);
    // Compared as QVariants, an unchanged geometry, state, file name or type returns here without
    // touching the settings.
    if (settings.contains(name) && settings.value(name) == value)
        return;
    settings.setValue(name, value);
}

} // namespace

QByteArray geometry()
{
    return read("Geometry").toByteArray();
}

void setGeometry(const QByteArray &value)
{
    write("Geometry", value);
}

QByteArray state()
{
    return read("State").toByteArray();
}

void setState(const QByteArray &value)
{
    write("State", value);
}

QString chromFileName()
{
    return read("ChromFileName").toString();
}

void setChromFileName(const QString &value)
{
    write("ChromFileName", value);
}

QString methodFileName()
{
    return read("MethodFileName").toString();
}

void setMethodFileName(const QString &value)
{
    write("MethodFileName", value);
}

QString type()
{
    return read("Type").toString();
}

void setType(const QString &value)
{
    write("Type", value);
}

} // namespace MainFormSettings
