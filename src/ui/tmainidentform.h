#pragma once

#include <QMainWindow>

class QTabWidget;

// The program's main window. For now it carries the caption, the page control
// and the status bar; the catalogue and identification pages grow into it.
class TMainIdentForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainIdentForm(QWidget *parent = nullptr);

    // Brings the window to the front: restores it when minimised, otherwise
    // shows, raises and activates it. A second start of the program asks for this.
    void BringToFront();

    QTabWidget *MainPageControl() const { return m_pages; }

private:
    QTabWidget *m_pages;
};
