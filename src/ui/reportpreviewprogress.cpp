#include "reportpreviewprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

ReportProgressWindow::ReportProgressWindow(QWidget *parent, QString what)
    : m_parent(parent)
    , m_what(std::move(what))
{
}

ReportProgressWindow::~ReportProgressWindow()
{
    close();
}

void ReportProgressWindow::open()
{
    m_window = new QProgressDialog(m_parent);
    m_window->setObjectName(QStringLiteral("ReportProgress"));
    m_window->setWindowTitle(m_what);
    m_window->setLabelText(m_what + QStringLiteral("…"));
    m_window->setCancelButtonText(QStringLiteral("Отмена"));
    m_window->setWindowModality(Qt::WindowModal);
    m_window->setMinimumDuration(400);
    m_window->setAutoReset(false);
    m_window->setAutoClose(false);
    m_window->setRange(0, 0);
    m_window->setValue(0);
}

void ReportProgressWindow::close()
{
    delete m_window;
    m_window = nullptr;
    m_closed = true;
}

bool ReportProgressWindow::step(int page, int pages)
{
    if (m_closed)
        return false;
    if (!m_window)
        open();
    if (pages > 0) {
        m_window->setLabelText(
            QStringLiteral("%1: страница %2 из %3").arg(m_what).arg(page).arg(pages));
        if (m_window->maximum() != pages)
            m_window->setRange(0, pages);
        m_window->setValue(std::min(page, pages));
    } else {
        m_window->setLabelText(QStringLiteral("%1: страница %2").arg(m_what).arg(page));
        m_window->setValue(0);
    }
    // A modal progress window lets events through in setValue(); one not
    // shown yet does not: the windows behind it repaint here.
    QCoreApplication::processEvents();
    return m_window && !m_window->wasCanceled();
}
