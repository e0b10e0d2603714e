// Undo and redo of the window's catalogue edits over the store's checked writes.
#include "catalogueundo.h"

#include <QHash>

namespace {

bool same(const StoredType &a, const StoredType &b)
{
    // The grade count is read with a type, not stored in its row.
    return a.key == b.key && a.name == b.name && a.comment == b.comment && a.user == b.user;
}

bool same(const StoredGrade &a, const StoredGrade &b)
{
    return a.key == b.key && a.type == b.type && a.name == b.name && a.comment == b.comment;
}

bool same(const StoredComponent &a, const StoredComponent &b)
{
    return a.key == b.key && a.grade == b.grade && a.name == b.name && a.gostName == b.gostName
           && a.minConc == b.minConc && a.maxConc == b.maxConc && a.enabled == b.enabled
           && a.isGroup == b.isGroup;
}

bool same(const StoredRatio &a, const StoredRatio &b)
{
    return a.key == b.key && a.grade == b.grade && a.dividend == b.dividend
           && a.divisor == b.divisor && a.minConc == b.minConc && a.maxConc == b.maxConc
           && a.enabled == b.enabled;
}

// Pairs rows by key within one kind. A row of before is kept when its key is gone from after or
// its fields differ, and a row of after when its key is new or its fields differ. Example: before
// {1:A, 2:B}, after {2:B′, 3:C} gives changedBefore {A, B} and changedAfter {B′, C}.
template <typename Row>
void keepChanged(const QList<Row> &before, const QList<Row> &after, QList<Row> &changedBefore,
                 QList<Row> &changedAfter)
{
    // The pointers point into the caller's lists, which outlive this call. When a key repeats, the
    // later row replaces the earlier one in the lookup.
    QHash<int, const Row *> beforeByKey;
    for (const Row &row : before)
        beforeByKey.insert(row.key, &row);
    QHash<int, const Row *> afterByKey;
    for (const Row &row : after)
        afterByKey.insert(row.key, &row);
    for (const Row &row : before) {
        const Row *now = afterByKey.value(row.key);
        if (!now || !same(row, *now))
            changedBefore.append(row);
    }
    for (const Row &row : after) {
        const Row *was = beforeByKey.value(row.key);
        if (!was || !same(row, *was))
            changedAfter.append(row);
    }
}

} // namespace

CatalogueUndo::CatalogueUndo(CatalogueStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

// The four kinds are compared separately, so keys are matched only among rows of the same kind.
std::pair<CatalogueRows, CatalogueRows> CatalogueUndo::changedRows(const CatalogueRows &before,
                                                                   const CatalogueRows &after)
{
    std::pair<CatalogueRows, CatalogueRows> changed;
    keepChanged(before.types, after.types, changed.first.types, changed.second.types);
    keepChanged(before.grades, after.grades, changed.first.grades, changed.second.grades);
    keepChanged(before.components, after.components, changed.first.components,
                changed.second.components);
    keepChanged(before.ratios, after.ratios, changed.first.ratios, changed.second.ratios);
    return changed;
}

void CatalogueUndo::record(const QString &name, const CatalogueRows &before,
                           const CatalogueRows &after)
{
    auto [was, became] = changedRows(before, after);
    // An edit that changed nothing leaves the steps and the position alone and emits no signal.
    if (was.isEmpty() && became.isEmpty())
        return;
    // Cutting the list at the position drops every step that was undone, so Redo has nothing left
    // after a new edit.
    m_steps.resize(m_done);
    m_steps.append({name, std::move(was), std::move(became)});
    m_done = m_steps.size();
    emit changed();
}

QString CatalogueUndo::undoName() const
{
    // The last step done sits just below m_done; the step Redo would take sits at m_done.
    return canUndo() ? m_steps.at(m_done - 1).name : QString();
}

QString CatalogueUndo::redoName() const
{
    return canRedo() ? m_steps.at(m_done).name : QString();
}

void CatalogueUndo::undo()
{
    if (!canUndo())
        return;
    const Step &step = m_steps.at(m_done - 1);
    // The rows the step produced are the ones the catalogue must still hold. m_done drops only
    // after replaceRows returns, so a throw leaves the position unchanged.
    m_store.replaceRows(step.after, step.before);
    --m_done;
    emit changed();
}

void CatalogueUndo::redo()
{
    if (!canRedo())
        return;
    const Step &step = m_steps.at(m_done);
    // Redo expects the step's earlier rows in the catalogue and writes its later rows.
    m_store.replaceRows(step.before, step.after);
    ++m_done;
    emit changed();
}

void CatalogueUndo::clear()
{
    m_steps.clear();
    m_done = 0;
    emit changed();
}
