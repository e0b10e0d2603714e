#include "stalebanner.h"

#include "identificationsession.h"

StaleBanner::StaleBanner(const IdentificationSession &session, QWidget *parent)
    : QLabel(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("StaleBanner"));
    setWordWrap(true);
    setContentsMargins(6, 4, 6, 4);
    setStyleSheet(QStringLiteral("background: #fff3c0; color: #7a4b00; font-weight: bold"));
    connect(&session, &IdentificationSession::stalenessChanged, this, &StaleBanner::update);
    update();
}

void StaleBanner::update()
{
    const QString text = m_session.staleText();
    setText(text);
    setVisible(!text.isEmpty());
}
