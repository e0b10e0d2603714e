#include "chromfiledrop.h"

#include "chromformat.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

ChromFileDrop::ChromFileDrop(QWidget &AWindow, std::function<void(const QString &)> AOpen)
    : QObject(&AWindow)
    , m_open(std::move(AOpen))
{
    AWindow.setAcceptDrops(true);
    AWindow.installEventFilter(this);
}

QString ChromFileDrop::ChromFileOf(const QMimeData *AData)
{
    if (!AData || !AData->hasUrls())
        return QString();
    const QList<QUrl> urls = AData->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString path = urls.first().toLocalFile();
    return IsChromFileName(path) ? path : QString();
}

bool ChromFileDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (ChromFileOf(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = ChromFileOf(drop->mimeData());
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        m_open(path);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
