#pragma once

#include <QDialog>

class AuditHistoryModel;
class Dialogs;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeView;
class CatalogueController;

// «Журнал изменений»: the catalogue's audit trail, newest first, narrowed by
// type, login and period (UTC dates), each change with its time, login,
// action, what was changed by name and old → new of every changed column; the
// rows one command wrote make one entry that opens to them (a click on its
// arrow, a double click, or the right arrow key); the rows shown can be
// exported to CSV, each with the number of its entry. Read-only for everyone: the trail is
// read once when the window opens.
class THistoryForm : public QDialog
{
    Q_OBJECT
public:
    THistoryForm(const CatalogueController &catalogue, Dialogs &dialogs, QWidget *parent = nullptr);

    QTreeView *Grid() const { return m_grid; }
    AuditHistoryModel *Model() const { return m_model; }
    QComboBox *TypeFilter() const { return m_type; }
    QComboBox *LoginFilter() const { return m_login; }
    QDateEdit *FromDate() const { return m_from; }
    QDateEdit *ToDate() const { return m_to; }
    QPushButton *ExportButton() const { return m_export; }

    // Reads the trail again; a catalogue without one is said in the window.
    void Reload();
    // Asks for a file and writes the rows shown as CSV (through a checked save).
    void ExportCsv();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyFilter();
    // The columns as wide as the entries shown need: "Что" up to three fifths
    // of what the fixed columns leave, "Изменения" the rest.
    void fitColumns();

    const CatalogueController &m_catalogue;
    Dialogs &m_dialogs;
    AuditHistoryModel *m_model;
    QTreeView *m_grid;
    QComboBox *m_type;
    QComboBox *m_login;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLabel *m_count;
    QPushButton *m_export;
};
