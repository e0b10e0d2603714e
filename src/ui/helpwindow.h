#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QToolButton;

// The operator's guide in the program's own window: the guide's sections as
// contents on the left, the text on the right with its links followed inside
// the window (back and forward), and a search field that finds the next
// place a word stands. No external browser is needed. One window serves the
// whole session; F1 brings it forward at the section of the page in use.
class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HelpWindow(const QString &guideFile, QWidget *parent = nullptr);

    // Shows the guide at a section (an anchor of the guide, "result"); an
    // empty or unknown anchor shows the guide's beginning.
    void showSection(const QString &anchor);

    QTextBrowser *browser() const { return m_browser; }
    QListWidget *contents() const { return m_contents; }
    QLineEdit *searchField() const { return m_search; }
    // Finds the next place (after the selection) where the search text stands,
    // round the end; false when it stands nowhere.
    bool findNext();

private:
    void fillContents();
    void followContents();

    QString m_guideFile;
    QTextBrowser *m_browser = nullptr;
    QListWidget *m_contents = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
};
