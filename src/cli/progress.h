#pragma once

#include <QElapsedTimer>
#include <QTextStream>

// Progress of a long batch on stderr ("velmarident: 120/1000"), only when stderr
// is a terminal and the batch is longer than a few files, at most five times
// a second; the line is wiped at the end.
class Progress
{
public:
    Progress(QTextStream &err, qsizetype total);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void step(qsizetype done);
    // Wipes the line, if shown, before a message; the next step draws it anew.
    void wipe();

private:
    QTextStream &m_err;
    qsizetype m_total;
    bool m_shown;
    qint64 m_drawn = 0;
    bool m_visible = false;
    QElapsedTimer m_timer;
};
