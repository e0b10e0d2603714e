#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

// Lets a window take a chromatogram file (*.chr, *.cdf, *.csv, *.txt) dropped on it: the drag is
// accepted only for one local file of that kind, and the drop hands its path
// to the function given.
class ChromFileDrop : public QObject
{
    Q_OBJECT

public:
    ChromFileDrop(QWidget &AWindow, std::function<void(const QString &)> AOpen);

    // The chromatogram file a drag carries, or an empty string.
    static QString ChromFileOf(const QMimeData *AData);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QString &)> m_open;
};
