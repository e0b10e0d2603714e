#pragma once

#include <QLabel>

class IdentificationSession;

// The plain note above a result page while the result shown no longer holds:
// the catalogue moved on since it was computed, or another type is chosen.
// Hidden while the result is current; follows the session by itself.
class StaleBanner : public QLabel
{
    Q_OBJECT
public:
    StaleBanner(const IdentificationSession &session, QWidget *parent = nullptr);

    // Shows the session's note now (or hides).
    void update();

private:
    const IdentificationSession &m_session;
};
