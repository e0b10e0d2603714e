#include "emptyviewnote.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>

EmptyViewNote::EmptyViewNote(QAbstractItemView *view, const QString &text)
    : QObject(view)
    , m_view(view)
    , m_label(new QLabel(text, view->viewport()))
{
    m_label->setObjectName(QStringLiteral("EmptyViewNote"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_label->font();
    font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() + 2 : 14);
    font.setBold(true);
    m_label->setFont(font);
    m_label->setForegroundRole(QPalette::PlaceholderText);
    view->viewport()->installEventFilter(this);
    if (QAbstractItemModel *model = view->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &EmptyViewNote::update);
        connect(model, &QAbstractItemModel::layoutChanged, this, &EmptyViewNote::update);
        connect(model, &QAbstractItemModel::rowsInserted, this, &EmptyViewNote::update);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &EmptyViewNote::update);
    }
    update();
}

bool EmptyViewNote::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        m_label->setGeometry(m_view->viewport()->rect());
    return QObject::eventFilter(watched, event);
}

void EmptyViewNote::update()
{
    const QAbstractItemModel *model = m_view->model();
    m_label->setGeometry(m_view->viewport()->rect());
    m_label->setVisible(model && model->rowCount() == 0);
}
