#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>

// The progress window of a long report job (preparing a report, exporting
// one): "<what>: страница N из M" and «Отмена». It is made at the job's first
// step and appears when the job has run a moment; each step lets the
// window's events through, so the windows repaint while the job runs on
// their thread.
class ReportProgressWindow
{
public:
    ReportProgressWindow(QWidget *parent, QString what);
    ~ReportProgressWindow();

    ReportProgressWindow(const ReportProgressWindow &) = delete;
    ReportProgressWindow &operator=(const ReportProgressWindow &) = delete;

    // Page `page` of `pages` (0: not known yet) is under way; false once the
    // user has pressed «Отмена».
    bool step(int page, int pages);

    // Closes the window: the job is done.
    void close();

    QProgressDialog *window() const { return m_window; }

private:
    void open();

    QWidget *m_parent;
    QString m_what;
    QPointer<QProgressDialog> m_window;
    bool m_closed = false;
};
