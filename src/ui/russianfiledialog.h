#pragma once

#include <QFileDialog>

// Qt's own file dialog, wholly in Russian: the file list's columns (size,
// type, date) are written here, since Qt's translation leaves the file-system
// model's texts («Folder», «KiB») in English, and they are wide enough for
// their texts at any scale. Used for every file the window asks for.
class RussianFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    RussianFileDialog(QWidget *parent, const QString &caption, const QString &folder,
                      const QString &filter);

    // A file size as the list writes it: «512 байт», «2,0 КБ», «1,5 МБ».
    static QString sizeText(qint64 bytes);

protected:
    void showEvent(QShowEvent *event) override;
};
