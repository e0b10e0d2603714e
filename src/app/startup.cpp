#include "startup.h"

#include "common/dialogs.h"
#include "previnstunit.h"
#include "tmainidentform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

QString DatabaseFileName()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("velmarbase2.db"));
}

int RunProgram(QApplication &app, Dialogs &dialogs)
{
    // The file check comes first: it is made even when another copy runs.
    const QString dbFile = DatabaseFileName();
    if (!QFileInfo::exists(dbFile)) {
        dialogs.error(QStringLiteral("Не найден файл базы данных : ")
                      + QDir::toNativeSeparators(dbFile));
        return 0;
    }

    PrevInstUnit guard;
    if (!guard.IsFirstInstance())
        return 0;

    TMainIdentForm mainForm;
    QObject::connect(&guard, &PrevInstUnit::activationRequested, &mainForm,
                     &TMainIdentForm::BringToFront);
    mainForm.show();

    // Lets tests start the whole program and see it come up without a person:
    // the caption goes to stdout and the program ends once the loop runs.
    if (qEnvironmentVariableIsSet("VELMAR_EXIT_AFTER_START")) {
        QTimer::singleShot(0, &app, [&app, &mainForm] {
            QTextStream(stdout) << mainForm.windowTitle() << Qt::endl;
            app.quit();
        });
    }
    return app.exec();
}
