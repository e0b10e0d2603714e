#include "helpmanual.h"

#include "buildinfo.h"
#include "dialogs.h"
#include "helpwindow.h"
#include "tmainidentform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace HelpManual {

QString fileName()
{
    // Beside the executable in the build folder and a portable copy; in the
    // documentation folder of an installed program.
    const QDir appDir(QCoreApplication::applicationDirPath());
    const QString beside = appDir.absoluteFilePath(QStringLiteral("help/index.html"));
    const QString installed = QDir::cleanPath(
        appDir.absoluteFilePath(QStringLiteral(VELMAR_DOCDIR_FROM_BINDIR "/index.html")));
    if (!QFileInfo::exists(beside) && QFileInfo::exists(installed))
        return installed;
    return beside;
}

QString sectionOfPage(int page)
{
    switch (page) {
    case TMainIdentForm::TypePage:
        return QStringLiteral("types");
    case TMainIdentForm::MixPage:
        return QStringLiteral("mixes");
    case TMainIdentForm::ComponentPage:
        return QStringLiteral("components");
    case TMainIdentForm::DividesPage:
        return QStringLiteral("divides");
    case TMainIdentForm::GraphPage:
        return QStringLiteral("chart");
    case TMainIdentForm::TabSheet5:
        return QStringLiteral("inchrom");
    case TMainIdentForm::ResultPage:
        return QStringLiteral("result");
    case TMainIdentForm::EndingPage:
        return QStringLiteral("ending");
    default:
        return QString();
    }
}

HelpWindow *open(Dialogs &dialogs, HelpWindow *window, QWidget *parent, const QString &section,
                 const QString &file)
{
    if (!QFileInfo(file).isFile()) {
        dialogs.error(QStringLiteral("Не найден файл справки : ") + QDir::toNativeSeparators(file));
        return nullptr;
    }
    if (!window) {
        window = new HelpWindow(file, parent);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    window->showSection(section);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace HelpManual
