#pragma once

#include <QObject>

class QTabWidget;
class QWidget;

// Keys that step through the visible pages of a page control from anywhere
// in its window, grids included (a grid keeps Tab for moving between its
// cells): Ctrl+Tab and Ctrl+PgDown to the next page, Ctrl+Shift+Tab and
// Ctrl+PgUp to the previous one, round the end. The page reached takes the
// focus on its main grid (else its first control), the current row in sight,
// so the keyboard can go on from there.
class PageKeys : public QObject
{
    Q_OBJECT
public:
    PageKeys(QTabWidget *pages, QWidget *window);

    // Shows the next (step 1) or previous (step -1) visible page.
    void step(int step);

private:
    QTabWidget *m_pages;
};
