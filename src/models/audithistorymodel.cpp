#include "audithistorymodel.h"

#include "numberformat.h"

#include <QDateTime>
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

QString shownValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("—");
    // Numbers with the decimal comma and every digit they need.
    if (value.typeId() == QMetaType::Double)
        return NumberFormat::formatExact(value.toDouble());
    return value.toString();
}

QString whatText(const AuditHistory::Entry &entry)
{
    const QString name = current(entry, QStringLiteral("Name")).toString();
    const QString type =
        entry.typeName.isEmpty() ? QString() : QStringLiteral(" (тип «%1»)").arg(entry.typeName);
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
    QStringList parts;
    for (const QString &column : AuditHistory::changedColumns(entry)) {
        if (whole && keys.contains(column, Qt::CaseInsensitive))
            continue;
        if (entry.action == QLatin1String("UPDATE") || entry.action == QLatin1String("UPGRADE"))
            parts << QStringLiteral("%1: %2 → %3")
                         .arg(column, shownValue(valueOf(entry.oldValues, column)),
                              shownValue(valueOf(entry.newValues, column)));
        else
            parts << QStringLiteral("%1: %2").arg(column, shownValue(current(entry, column)));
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

} // namespace

AuditHistoryModel::AuditHistoryModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void AuditHistoryModel::setEntries(const QList<AuditHistory::Entry> &entries)
{
    beginResetModel();
    m_entries = entries;
    std::reverse(m_entries.begin(), m_entries.end());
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

void AuditHistoryModel::apply()
{
    m_shown.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const AuditHistory::Entry &entry = m_entries.at(i);
        if (!m_filter.typeName.isEmpty() && entry.typeName != m_filter.typeName)
            continue;
        if (!m_filter.login.isEmpty() && entry.login != m_filter.login)
            continue;
        const QDate date = dateOf(entry);
        if (m_filter.from.isValid() && date < m_filter.from)
            continue;
        if (m_filter.to.isValid() && date > m_filter.to)
            continue;
        m_shown << i;
    }
}

QStringList AuditHistoryModel::typeNames() const
{
    QSet<QString> names;
    for (const AuditHistory::Entry &entry : m_entries)
        if (!entry.typeName.isEmpty())
            names.insert(entry.typeName);
    QStringList sorted(names.begin(), names.end());
    sorted.sort(Qt::CaseInsensitive);
    return sorted;
}

QStringList AuditHistoryModel::logins() const
{
    QSet<QString> names;
    for (const AuditHistory::Entry &entry : m_entries)
        if (!entry.login.isEmpty())
            names.insert(entry.login);
    QStringList sorted(names.begin(), names.end());
    sorted.sort(Qt::CaseInsensitive);
    return sorted;
}

QDate AuditHistoryModel::firstDate() const
{
    return m_entries.isEmpty() ? QDate() : dateOf(m_entries.last());
}

QDate AuditHistoryModel::lastDate() const
{
    return m_entries.isEmpty() ? QDate() : dateOf(m_entries.first());
}

QString AuditHistoryModel::text(int row, int column) const
{
    const AuditHistory::Entry &entry = m_entries.at(m_shown.at(row));
    switch (column) {
    case Time:
        return entry.changedAt.left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
    case Login:
        return entry.login.isEmpty() ? QStringLiteral("?") : entry.login;
    case Action:
        return actionText(entry.action);
    case What:
        return whatText(entry);
    case Changes:
        return changesText(entry);
    default:
        return {};
    }
}

QByteArray AuditHistoryModel::csv() const
{
    QByteArray out("\xEF\xBB\xBF");
    QList<QByteArray> titles;
    for (int column = 0; column < ColumnCount; ++column)
        titles << csvField(headerData(column, Qt::Horizontal).toString());
    out += titles.join(';') + "\r\n";
    for (int row = 0; row < m_shown.size(); ++row) {
        QList<QByteArray> fields;
        for (int column = 0; column < ColumnCount; ++column)
            fields << csvField(text(row, column));
        out += fields.join(';') + "\r\n";
    }
    return out;
}

int AuditHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int AuditHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AuditHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return text(index.row(), index.column());
    return {};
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
