#pragma once

#include <QByteArray>
#include <QString>

// What the main window remembers between runs, kept with QSettings under the
// group "MainForm" of the organisation "Orvikon" and the application
// "VelmarIdent" (on Windows the registry key Software\Orvikon\VelmarIdent).
namespace MainFormSettings {

QByteArray geometry();
void setGeometry(const QByteArray &value);
QByteArray state();
void setState(const QByteArray &value);

// The last files chosen in the chromatogram and the method open dialogs.
QString chromFileName();
void setChromFileName(const QString &value);
QString methodFileName();
void setMethodFileName(const QString &value);

// The name of the type that was current when the window closed; empty when absent.
QString type();
void setType(const QString &value);

} // namespace MainFormSettings
