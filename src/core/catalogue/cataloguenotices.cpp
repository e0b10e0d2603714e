/*
 * Keeps one listener for the whole process behind a mutex. setListener swaps it under the lock,
 * while publish copies it under the lock and then logs and calls it outside the lock, so a
 * listener may itself call setListener or publish.
 */
#include "cataloguenotices.h"

#include "systemlog.h"

#include <QMutex>

namespace CatalogueNotices {

namespace {

QMutex listenerMutex;
Listener currentListener;

} // namespace

void setListener(Listener listener)
{
    QMutexLocker lock(&listenerMutex);
    currentListener = std::move(listener);
}

void publish(const QString &text)
{
    Listener listener;
    {
        QMutexLocker lock(&listenerMutex);
        listener = currentListener;
    }
    SystemLog::notice(text);
    if (listener)
        listener(text);
}

} // namespace CatalogueNotices
