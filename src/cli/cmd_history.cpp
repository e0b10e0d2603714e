// velmarident history [--since DATE] [--type NAME] [--json]: the catalogue's
// audit trail, oldest first: when, who, what, which row, and what changed.
// The rows one command wrote (a change set) come together: in the text under
// one "CHANGE SET n" line, indented; in JSON each with "change_set": n.
#include "audithistory.h"
#include "catalogueerror.h"
#include "cataloguestore.h"
#include "commands.h"
#include "jsonwriter.h"
#include "printabletext.h"
#include "stdoutwriter.h"

#include <optional>

namespace {

QString shownValue(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QString:
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    default:
        return value.toString();
    }
}

QString valueOf(const AuditHistory::Values &values, const QString &column)
{
    for (const auto &[name, value] : values)
        if (name == column)
            return shownValue(value);
    return QStringLiteral("null");
}

// "MaxConc: 1 → 2" for an update; "Name="Бензол", …" for an insert or a delete.
QString changes(const AuditHistory::Entry &entry)
{
    QStringList parts;
    const QStringList columns = AuditHistory::changedColumns(entry);
    for (const QString &column : columns) {
        if (entry.oldValues && entry.newValues)
            parts << QStringLiteral("%1: %2 → %3")
                         .arg(column, valueOf(*entry.oldValues, column),
                              valueOf(*entry.newValues, column));
        else
            parts << column + QLatin1Char('=')
                         + valueOf(entry.newValues ? *entry.newValues : *entry.oldValues, column);
    }
    return parts.join(QStringLiteral(", "));
}

QString loginOf(const AuditHistory::Entry &entry)
{
    return entry.login.isEmpty() ? QStringLiteral("?") : entry.login;
}

// A row of a change set of several rows is indented under the set's line.
QByteArray textLine(const AuditHistory::Entry &entry, bool inSet)
{
    const QString login = loginOf(entry);
    QString line = (inSet ? QStringLiteral("    ") : QString()) + entry.changedAt
                   + QStringLiteral("  ") + login + QStringLiteral("  ") + entry.action
                   + QStringLiteral("  ") + entry.table + QLatin1Char(' ')
                   + QString::number(entry.key);
    if (!entry.typeName.isEmpty())
        line += QStringLiteral(" (%1)").arg(entry.typeName);
    line += QStringLiteral("  ") + changes(entry);
    return (printableText(line) + QLatin1Char('\n')).toUtf8();
}

// "2026-12-13T09:15:02.125Z  anna  CHANGE SET 57": when and by whom the set began.
QByteArray setLine(const AuditHistory::Entry &first)
{
    return (printableText(first.changedAt + QStringLiteral("  ") + loginOf(first)
                          + QStringLiteral("  CHANGE SET ") + QString::number(first.entry()))
            + QLatin1Char('\n'))
        .toUtf8();
}

void jsonValues(JsonWriter &json, const char *key,
                const std::optional<AuditHistory::Values> &values)
{
    if (!values) {
        json.null(key);
        return;
    }
    json.beginObject(key);
    for (const auto &[column, value] : *values) {
        const QByteArray name = column.toUtf8();
        if (value.isNull())
            json.null(name.constData());
        else if (value.typeId() == QMetaType::QString)
            json.value(name.constData(), value.toString());
        else if (value.typeId() == QMetaType::Bool)
            json.value(name.constData(), value.toBool());
        else if (value.typeId() == QMetaType::Double)
            json.value(name.constData(), value.toDouble());
        else
            json.value(name.constData(), value.toLongLong());
    }
    json.endObject();
}

QByteArray jsonLine(const AuditHistory::Entry &entry)
{
    QByteArray out;
    JsonWriter json(out);
    json.beginObject();
    json.value("schema", 1);
    json.value("time", entry.changedAt);
    if (entry.login.isEmpty())
        json.null("login");
    else
        json.value("login", entry.login);
    json.value("action", entry.action);
    json.value("table", entry.table);
    json.value("key", entry.key);
    json.value("change_set", entry.entry());
    if (entry.typeName.isEmpty())
        json.null("type");
    else
        json.value("type", entry.typeName);
    json.beginArray("changed");
    for (const QString &column : AuditHistory::changedColumns(entry))
        json.value(nullptr, column);
    json.endArray();
    jsonValues(json, "old", entry.oldValues);
    jsonValues(json, "new", entry.newValues);
    json.endObject();
    out += '\n';
    return out;
}

} // namespace

int runHistory(CliContext &context, CliArgs &args)
{
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const std::optional<QString> sinceText = args.takeOption(QStringLiteral("--since"));
    const std::optional<QString> typeName = args.takeOption(QStringLiteral("--type"));
    args.positional(0, 0, {});
    QString since;
    if (sinceText) {
        since = AuditHistory::sinceBound(*sinceText);
        if (since.isEmpty())
            throw UsageError(QStringLiteral("--since needs a date YYYY-MM-DD or a time "
                                            "YYYY-MM-DDTHH:MM[:SS] (UTC), not '%1'")
                                 .arg(*sinceText));
    }
    if (typeName && typeName->trimmed().isEmpty())
        throw UsageError(QStringLiteral("--type needs a type name"));

    // Each entry is written out as it is read: the trail may hold millions.
    StdoutWriter out;
    struct OutputFailed {
    };
    // A row is held back until the next shows whether it begins a set of
    // several rows (the rows of a set come together) or stands alone.
    std::optional<AuditHistory::Entry> held;
    bool inSet = false;
    const auto write = [&](const QByteArray &bytes) {
        out.write(bytes);
        if (out.failed()) // nobody takes the rest (a closed pipe)
            throw OutputFailed{};
    };
    const auto take = [&](const AuditHistory::Entry &entry) {
        if (json) {
            write(jsonLine(entry));
            return;
        }
        if (held && held->entry() == entry.entry()) {
            if (!inSet) {
                write(setLine(*held));
                write(textLine(*held, true));
                inSet = true;
            }
            write(textLine(entry, true));
        } else {
            if (held && !inSet)
                write(textLine(*held, false));
            inSet = false;
        }
        held = entry;
    };
    const auto finish = [&] {
        if (held && !inSet)
            write(textLine(*held, false));
        held.reset();
    };
    try {
        const CatalogueStore store(context.dbPath, context.busyTimeoutMs);
        store.history(since, typeName.value_or(QString()), take);
        finish();
    } catch (const OutputFailed &) {
        return context.fail(out.failure());
    } catch (const VelmarError &error) {
        try {
            finish();
        } catch (const OutputFailed &) {
            return context.fail(out.failure());
        }
        out.flush(); // what was read before the failure, then the message
        return context.fail(error);
    }

    if (!out.flush())
        return context.fail(out.failure());
    return ExitDone;
}
