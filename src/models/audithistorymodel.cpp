#include "audithistorymodel.h"

#include "columnheadings.h"
#include "numberformat.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QString actionText(const QString &action)
{
    if (action == QLatin1String("INSERT"))
        return QStringLiteral("Добавление");
    if (action == QLatin1String("UPDATE"))
        return QStringLiteral("Изменение");
    if (action == QLatin1String("DELETE"))
        return QStringLiteral("Удаление");
    if (action == QLatin1String("UPGRADE"))
        return QStringLiteral("Обновление каталога");
    return action;
}

QVariant valueOf(const std::optional<AuditHistory::Values> &values, const QString &column)
{
    if (!values)
        return {};
    for (const auto &[name, value] : *values)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// The row's own value, after the change where there is one.
QVariant current(const AuditHistory::Entry &entry, const QString &column)
{
    const QVariant after = valueOf(entry.newValues, column);
    return after.isValid() ? after : valueOf(entry.oldValues, column);
}

// The columns whose 0 and 1 mean no and yes, shown as the grids' boxes read.
bool isFlag(const QString &column)
{
    for (const char *flag : {"IsGroup", "Enabled", "GostTheme"})
        if (column.compare(QLatin1String(flag), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString shownValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("—");
    // Numbers with the decimal comma and every digit they need.
    if (value.typeId() == QMetaType::Double)
        return NumberFormat::formatExact(value.toDouble());
    return value.toString();
}

// withType: a row of another type than its table's own row names it after.
QString whatText(const AuditHistory::Entry &entry, bool withType = true)
{
    const QString name = current(entry, QStringLiteral("Name")).toString();
    const QString type = entry.typeName.isEmpty() || !withType
                             ? QString()
                             : QStringLiteral(" (тип «%1»)").arg(entry.typeName);
    if (entry.table == QLatin1String("Themes"))
        return QStringLiteral("Тип «%1»").arg(name);
    if (entry.table == QLatin1String("Mixs"))
        return QStringLiteral("Сорт «%1»").arg(name) + type;
    if (entry.table == QLatin1String("Components"))
        return QStringLiteral("Компонент «%1»").arg(name) + type;
    if (entry.table == QLatin1String("Divides"))
        return QStringLiteral("Соотношение %1").arg(entry.key) + type;
    if (entry.action == QLatin1String("UPGRADE"))
        return QStringLiteral("Схема каталога");
    return QStringLiteral("%1 %2").arg(entry.table).arg(entry.key);
}

QString changesText(const AuditHistory::Entry &entry)
{
    // An added or deleted row is told by its values: its key and the keys of
    // the rows above it are named in "Что" already.
    static const QStringList keys{QStringLiteral("Theme"), QStringLiteral("Mix"),
                                  QStringLiteral("Component"), QStringLiteral("Divide")};
    const bool whole =
        entry.action == QLatin1String("INSERT") || entry.action == QLatin1String("DELETE");
    // The schema's own columns of a catalogue upgrade are not the grids'.
    const bool upgrade = entry.action == QLatin1String("UPGRADE");
    QStringList parts;
    for (const QString &column : AuditHistory::changedColumns(entry)) {
        if (whole && keys.contains(column, Qt::CaseInsensitive))
            continue;
        const QString caption = upgrade ? column : ColumnHeadings::of(entry.table, column);
        const auto shown = [&](const QVariant &value) {
            if (!upgrade && isFlag(column) && value.isValid() && !value.isNull())
                return value.toInt() != 0 ? QStringLiteral("да") : QStringLiteral("нет");
            return shownValue(value);
        };
        if (entry.action == QLatin1String("UPDATE") || upgrade)
            parts << QStringLiteral("%1: %2 → %3")
                         .arg(caption, shown(valueOf(entry.oldValues, column)),
                              shown(valueOf(entry.newValues, column)));
        else
            parts << QStringLiteral("%1: %2").arg(caption, shown(current(entry, column)));
    }
    return parts.join(QStringLiteral("; "));
}

QDate dateOf(const AuditHistory::Entry &entry)
{
    return QDate::fromString(entry.changedAt.left(10), Qt::ISODate);
}

QByteArray csvField(const QString &text)
{
    QString field = text;
    // A text a spreadsheet would take for a formula stays text.
    if (!field.isEmpty() && QStringLiteral("=+-@").contains(field.at(0)))
        field.prepend(QLatin1Char('\''));
    if (field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))) {
        field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field.toUtf8();
}

QString rowText(const AuditHistory::Entry &entry, int column, bool withType = true)
{
    switch (column) {
    case AuditHistoryModel::Time:
        return entry.changedAt.left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
    case AuditHistoryModel::Login:
        return entry.login.isEmpty() ? QStringLiteral("?") : entry.login;
    case AuditHistoryModel::Action:
        return actionText(entry.action);
    case AuditHistoryModel::What:
        return whatText(entry, withType);
    case AuditHistoryModel::Changes:
        return changesText(entry);
    default:
        return {};
    }
}

QString quotedList(const QStringList &names)
{
    constexpr qsizetype shown = 3;
    QStringList quoted;
    for (const QString &name : names.mid(0, shown))
        quoted << QStringLiteral("«%1»").arg(name);
    QString text = quoted.join(QStringLiteral(", "));
    if (names.size() > shown)
        text += QStringLiteral(" и ещё %1").arg(names.size() - shown);
    return text;
}

} // namespace

AuditHistoryModel::AuditHistoryModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void AuditHistoryModel::setEntries(const QList<AuditHistory::Entry> &entries)
{
    beginResetModel();
    m_rows = entries;
    m_groups.clear();
    // The rows of a set come together as read; a hash keeps them together
    // whatever the order.
    QHash<qint64, int> groupOf;
    for (int i = 0; i < m_rows.size(); ++i) {
        const qint64 key = m_rows.at(i).entry();
        const auto found = groupOf.constFind(key);
        if (found == groupOf.constEnd()) {
            groupOf.insert(key, int(m_groups.size()));
            m_groups.append(Group{i});
        } else {
            m_groups[*found].append(i);
        }
    }
    for (Group &group : m_groups)
        std::sort(group.begin(), group.end(),
                  [this](int a, int b) { return m_rows.at(a).id < m_rows.at(b).id; });
    // Newest first: a set's number is the key of its first row.
    std::sort(m_groups.begin(), m_groups.end(), [this](const Group &a, const Group &b) {
        return m_rows.at(a.first()).entry() > m_rows.at(b.first()).entry();
    });
    m_oneType.clear();
    for (const Group &group : m_groups) {
        QSet<QString> types;
        for (const int index : group)
            if (!m_rows.at(index).typeName.isEmpty())
                types.insert(m_rows.at(index).typeName);
        m_oneType << (types.size() <= 1);
    }
    apply();
    endResetModel();
}

void AuditHistoryModel::setFilter(const Filter &filter)
{
    beginResetModel();
    m_filter = filter;
    apply();
    endResetModel();
}

bool AuditHistoryModel::matches(const AuditHistory::Entry &row) const
{
    if (!m_filter.typeName.isEmpty() && row.typeName != m_filter.typeName)
        return false;
    if (!m_filter.login.isEmpty() && row.login != m_filter.login)
        return false;
    const QDate date = dateOf(row);
    if (m_filter.from.isValid() && date < m_filter.from)
        return false;
    if (m_filter.to.isValid() && date > m_filter.to)
        return false;
    return true;
}

void AuditHistoryModel::apply()
{
    m_shown.clear();
    for (int i = 0; i < m_groups.size(); ++i) {
        const Group &group = m_groups.at(i);
        if (std::any_of(group.begin(), group.end(),
                        [this](int row) { return matches(m_rows.at(row)); }))
            m_shown << i;
    }
}

QStringList AuditHistoryModel::typeNames() const
{
    QSet<QString> names;
    for (const AuditHistory::Entry &entry : m_rows)
        if (!entry.typeName.isEmpty())
            names.insert(entry.typeName);
    QStringList sorted(names.begin(), names.end());
    sorted.sort(Qt::CaseInsensitive);
    return sorted;
}

QStringList AuditHistoryModel::logins() const
{
    QSet<QString> names;
    for (const AuditHistory::Entry &entry : m_rows)
        if (!entry.login.isEmpty())
            names.insert(entry.login);
    QStringList sorted(names.begin(), names.end());
    sorted.sort(Qt::CaseInsensitive);
    return sorted;
}

QDate AuditHistoryModel::firstDate() const
{
    QDate first;
    for (const AuditHistory::Entry &entry : m_rows)
        if (const QDate date = dateOf(entry); date.isValid() && (!first.isValid() || date < first))
            first = date;
    return first;
}

QDate AuditHistoryModel::lastDate() const
{
    QDate last;
    for (const AuditHistory::Entry &entry : m_rows)
        if (const QDate date = dateOf(entry); date.isValid() && date > last)
            last = date;
    return last;
}

QString AuditHistoryModel::groupText(const Group &group, int column) const
{
    const AuditHistory::Entry &first = m_rows.at(group.first());
    if (group.size() == 1 || column == Time || column == Login)
        return rowText(first, column);
    QStringList actions;
    QStringList types;
    int inserted = 0;
    int updated = 0;
    int deleted = 0;
    for (const int index : group) {
        const AuditHistory::Entry &row = m_rows.at(index);
        const QString action = actionText(row.action);
        if (!actions.contains(action))
            actions << action;
        if (!row.typeName.isEmpty() && !types.contains(row.typeName))
            types << row.typeName;
        inserted += row.action == QLatin1String("INSERT");
        updated += row.action == QLatin1String("UPDATE");
        deleted += row.action == QLatin1String("DELETE");
    }
    switch (column) {
    case Action:
        // Rows deleted and written again (an import replacing a type's
        // content, an undone deletion of rows that came back) are one replacement.
        if (deleted > 0 && inserted > 0)
            return QStringLiteral("Замена");
        for (qsizetype i = 1; i < actions.size(); ++i)
            actions[i] = actions.at(i).toLower();
        return actions.join(QStringLiteral(", "));
    case What:
        if (types.isEmpty())
            return rowText(first, What);
        return (types.size() == 1 ? QStringLiteral("Тип ") : QStringLiteral("Типы "))
               + quotedList(types);
    case Changes: {
        QStringList counts;
        if (inserted)
            counts << QStringLiteral("добавлено %1").arg(inserted);
        if (updated)
            counts << QStringLiteral("изменено %1").arg(updated);
        if (deleted)
            counts << QStringLiteral("удалено %1").arg(deleted);
        return QStringLiteral("Записей: %1").arg(group.size())
               + (counts.isEmpty() ? QString()
                                   : QStringLiteral("; ") + counts.join(QStringLiteral(", ")));
    }
    default:
        return {};
    }
}

QString AuditHistoryModel::text(int row, int column) const
{
    return groupText(m_groups.at(m_shown.at(row)), column);
}

int AuditHistoryModel::rowsOf(int row) const
{
    return int(m_groups.at(m_shown.at(row)).size());
}

QString AuditHistoryModel::childText(int row, int child, int column) const
{
    // Below an entry of one type the rows need not name it again.
    const int shown = m_shown.at(row);
    return rowText(m_rows.at(m_groups.at(shown).at(child)), column, !m_oneType.at(shown));
}

qint64 AuditHistoryModel::entryNumber(int row) const
{
    return m_rows.at(m_groups.at(m_shown.at(row)).first()).entry();
}

QByteArray AuditHistoryModel::csv() const
{
    QByteArray out("\xEF\xBB\xBF");
    QList<QByteArray> titles{csvField(QStringLiteral("Изменение №"))};
    for (int column = 0; column < ColumnCount; ++column)
        titles << csvField(headerData(column, Qt::Horizontal).toString());
    out += titles.join(';') + "\r\n";
    for (int row = 0; row < m_shown.size(); ++row) {
        const QByteArray number = QByteArray::number(entryNumber(row));
        for (const int index : m_groups.at(m_shown.at(row))) {
            QList<QByteArray> fields{number};
            for (int column = 0; column < ColumnCount; ++column)
                fields << csvField(rowText(m_rows.at(index), column));
            out += fields.join(';') + "\r\n";
        }
    }
    return out;
}

// An entry's index has the internal id 0; a row below an entry the entry's
// place among those shown plus one.
QModelIndex AuditHistoryModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < m_shown.size() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || parent.row() >= m_shown.size())
        return {};
    if (rowsOf(parent.row()) < 2 || row >= rowsOf(parent.row()))
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex AuditHistoryModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int AuditHistoryModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_shown.size());
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    const int rows = rowsOf(parent.row());
    return rows > 1 ? rows : 0;
}

int AuditHistoryModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant AuditHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (index.internalId() == 0)
        return text(index.row(), index.column());
    return childText(int(index.internalId() - 1), index.row(), index.column());
}

QVariant AuditHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Time:
        return QStringLiteral("Время (UTC)");
    case Login:
        return QStringLiteral("Пользователь");
    case Action:
        return QStringLiteral("Действие");
    case What:
        return QStringLiteral("Что");
    case Changes:
        return QStringLiteral("Изменения");
    default:
        return {};
    }
}
