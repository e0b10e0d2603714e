#pragma once

#include "cataloguestore.h"

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

// The window's own committed catalogue edits, each one step, undone and redone
// in reverse order through the store's checked write path. A step keeps the
// rows it changed as they were and as they became; undoing it puts the first
// back provided the catalogue still holds the second (and redoing the other
// way round), in one transaction, so a row another program changed since is
// refused with the lost-update message and nothing is written. The audit
// trail records an undo as any other change.
class CatalogueUndo : public QObject
{
    Q_OBJECT

public:
    explicit CatalogueUndo(CatalogueStore &store, QObject *parent = nullptr);

    // A step named name ("Максимал. Бензол 6 → 5") from the rows read before
    // and after an edit: only the rows that differ are kept; nothing is kept
    // when nothing changed. The steps undone before are dropped.
    void record(const QString &name, const CatalogueRows &before, const CatalogueRows &after);

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    // The names of the steps Undo and Redo would take; empty when none.
    QString undoName() const;
    QString redoName() const;

    // Undo or redo one step. Throws CatalogueError when the catalogue refuses
    // (another program changed a row of the step): the step stays where it is.
    void undo();
    void redo();
    // Forgets every step (another catalogue was opened).
    void clear();

    // The rows that differ between two readings of the same part of the
    // catalogue: those of before that changed or went, those of after that
    // changed or came.
    static std::pair<CatalogueRows, CatalogueRows> changedRows(const CatalogueRows &before,
                                                               const CatalogueRows &after);

signals:
    // The steps or the position among them changed.
    void changed();

private:
    struct Step {
        QString name;
        CatalogueRows before;
        CatalogueRows after;
    };

    CatalogueStore &m_store;
    QList<Step> m_steps;
    qsizetype m_done = 0; // steps done; those from here on can be redone
};
