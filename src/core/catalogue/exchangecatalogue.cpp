#include "exchangecatalogue.h"

#include "cataloguecolumns.h"
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "exchangeerror.h"
#include "namematching.h"
#include "readsnapshot.h"
#include "sqlstatement.h"
#include "systemlog.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ExchangeCatalogue {

namespace {

using namespace CatalogueColumns;
namespace Table = CatalogueTables;
using CatalogueSql::list;

// Types, grades and components are never created without a name (the catalogue
// refuses an empty one): an absent or empty name becomes a single space.
QString nameOrBlank(const QString &name)
{
    return name.isEmpty() ? QStringLiteral(" ") : name;
}

[[noreturn]] void fail(const QSqlDatabase &db, const QSqlQuery &query)
{
    throw SqlStatement::errorOf(db, query);
}

QSqlQuery prepared(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(db, query);
    return query;
}

void run(const QSqlDatabase &db, QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        fail(db, query);
}

// The statements of an import, prepared once for all rows.
struct Inserts {
    QSqlQuery theme, mix, component, divide;

    explicit Inserts(const QSqlDatabase &db)
        : theme(prepared(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?,?,1)")
                                     .arg(Table::Themes, list({Name, Comment, GostTheme}))
                                 + SqlStatement::returning(Theme)))
        , mix(prepared(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?,?,?)")
                                   .arg(Table::Mixs, list({Name, Theme, Comment}))
                               + SqlStatement::returning(Mix)))
        , component(prepared(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?,?,?,?,?,?,?)")
                                         .arg(Table::Components, list({Mix, MinConc, MaxConc, Name,
                                                                       GostName, Enabled, IsGroup}))
                                     + SqlStatement::returning(Component)))
        , divide(prepared(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?,?,?,?,?,?)")
                                  .arg(Table::Divides, list({CompIndex1, CompIndex2, Mix, Enabled,
                                                             MinConc, MaxConc}))))
    {
    }

    // Ends every statement, so none is running when the transaction ends.
    void finish()
    {
        for (QSqlQuery *query : {&theme, &mix, &component, &divide})
            query->finish();
    }
};

int insertMix(const QSqlDatabase &db, Inserts &inserts, const ExchangeMix &mix, int theme)
{
    run(db, inserts.mix, {nameOrBlank(mix.name), theme, mix.comment});
    const int mixKey = SqlStatement::returnedKey(db, inserts.mix).toInt();

    // All components first, so a ratio finds its ends whatever the order of the
    // elements in the file. No range or duplicate check: values as read. The
    // first component of a name (ignoring letter case) is the one ratios use.
    QHash<QString, int> byName;
    for (const ExchangeComponent &c : mix.components) {
        const QString name = nameOrBlank(c.name);
        run(db, inserts.component,
            {mixKey, c.minConc, c.maxConc, name, c.gostName, int(c.enabled), int(c.isGroup)});
        const QString folded = name.toCaseFolded();
        const int key = SqlStatement::returnedKey(db, inserts.component).toInt();
        if (!byName.contains(folded))
            byName.insert(folded, key);
    }
    for (const ExchangeDivide &d : mix.divides) {
        const auto end1 = byName.constFind(nameOrBlank(d.name1).toCaseFolded());
        const auto end2 = byName.constFind(nameOrBlank(d.name2).toCaseFolded());
        if (end1 == byName.constEnd() || end2 == byName.constEnd())
            continue;
        run(db, inserts.divide, {*end1, *end2, mixKey, int(d.enabled), d.minConc, d.maxConc});
    }
    return mixKey;
}

QSqlQuery select(const QSqlDatabase &db, const QString &sql, int key)
{
    QSqlQuery query = prepared(db, sql);
    run(db, query, {key});
    return query;
}

// The types of the catalogue that carry the name, as the tool's --type finds them.
struct NamedType {
    int key = 0;
    bool user = false;
};
QList<NamedType> typesNamed(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery query = prepared(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                       .arg(list({Theme, Name, GostTheme}), Table::Themes, Theme));
    run(db, query, {});
    QList<NamedType> found;
    const QString wanted = name.trimmed();
    while (query.next())
        if (NameMatching::sameName(query.value(1).toString().trimmed(), wanted))
            found.append({query.value(0).toInt(), query.value(2).toBool()});
    SqlStatement::checkEnd(db, query);
    return found;
}

// The user type `key` emptied and given the name and comment of the file's type.
void clearType(const QSqlDatabase &db, int key, const QString &name, const QString &comment)
{
    QSqlQuery rename = prepared(db, QStringLiteral("UPDATE %1 SET %2=?, %3=? WHERE %4=?")
                                        .arg(Table::Themes, Name, Comment, Theme));
    run(db, rename, {name, comment, key});
    // Ratios and components by their grades first: the catalogue's own cascade
    // works only where foreign keys are switched on.
    QSqlQuery divides =
        prepared(db, QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %3 WHERE %4=?)")
                         .arg(Table::Divides, Mix, Table::Mixs, Theme));
    run(db, divides, {key});
    QSqlQuery components =
        prepared(db, QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %3 WHERE %4=?)")
                         .arg(Table::Components, Mix, Table::Mixs, Theme));
    run(db, components, {key});
    QSqlQuery mixes =
        prepared(db, QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(Table::Mixs, Theme));
    run(db, mixes, {key});
}

} // namespace

QList<ExchangeTheme> read(const QSqlDatabase &db, const QList<int> &themeKeys)
{
    // The four reads of every type from one view of the catalogue: a type
    // another program replaces meanwhile is exported as it was or as it is,
    // never the grades of one with the ratios of the other.
    const ReadSnapshot snapshot(db);
    QList<ExchangeTheme> themes;
    for (const int key : themeKeys) {
        ExchangeTheme theme;
        QSqlQuery row = select(db,
                               QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                   .arg(list({Name, Comment, GostTheme}), Table::Themes, Theme),
                               key);
        if (!row.next()) {
            SqlStatement::checkEnd(db, row);
            continue;
        }
        theme.name = row.value(0).toString();
        theme.comment = row.value(1).toString();
        theme.gostTheme = row.value(2).toBool();

        QHash<int, qsizetype> mixIndex;
        QSqlQuery mixes = select(db,
                                 QStringLiteral("SELECT %1 FROM %2 WHERE %3=? ORDER BY %4")
                                     .arg(list({Mix, Name, Comment}), Table::Mixs, Theme, Mix),
                                 key);
        while (mixes.next()) {
            mixIndex.insert(mixes.value(0).toInt(), theme.mixes.size());
            theme.mixes.append({mixes.value(1).toString(), mixes.value(2).toString(), {}, {}});
        }
        SqlStatement::checkEnd(db, mixes);
        QSqlQuery components =
            select(db,
                   QStringLiteral("SELECT %1 FROM %2 c JOIN %3 m ON m.%4 = c.%4 WHERE m.%5=? "
                                  "ORDER BY c.%4, c.%6")
                       .arg(list({Mix, MinConc, MaxConc, Name, GostName, Enabled, IsGroup},
                                 QStringLiteral("c")),
                            Table::Components, Table::Mixs, Mix, Theme, Component),
                   key);
        while (components.next())
            theme.mixes[mixIndex.value(components.value(0).toInt())].components.append(
                {components.value(1).toDouble(), components.value(2).toDouble(),
                 components.value(3).toString(), components.value(4).toString(),
                 components.value(5).toBool(), components.value(6).toBool()});
        SqlStatement::checkEnd(db, components);
        QSqlQuery divides =
            select(db,
                   QStringLiteral("SELECT %1 FROM %2 d JOIN %3 m ON m.%4 = d.%4 WHERE m.%5=? "
                                  "ORDER BY d.%4, d.%6")
                       .arg(list({Mix, MinConc, MaxConc, Name1, Name2, Enabled, IsGroup1, IsGroup2},
                                 QStringLiteral("d")),
                            Table::DivideFull, Table::Mixs, Mix, Theme, Divide),
                   key);
        while (divides.next())
            theme.mixes[mixIndex.value(divides.value(0).toInt())].divides.append(
                {divides.value(1).toDouble(), divides.value(2).toDouble(),
                 divides.value(3).toString(), divides.value(4).toString(),
                 divides.value(5).toBool(), divides.value(6).toBool(), divides.value(7).toBool()});
        SqlStatement::checkEnd(db, divides);
        themes.append(theme);
    }
    return themes;
}

namespace {

// Every type of the file created, or put in place of the one of its name.
QList<int> writeThemes(const QSqlDatabase &db, const QList<ExchangeTheme> &themes,
                       const std::optional<QString> &newName, std::optional<NameTaken> taken,
                       QList<int> *replaced)
{
    // A catalogue that cannot be changed says so before any name is looked at.
    if (taken && CatalogueConnection::isReadOnly(db))
        throw CatalogueError(CatalogueConnection::readOnlyText(db), 0, {},
                             VelmarError::Kind::ReadOnly);
    // The statements are prepared before the transaction and freed after its
    // end: a server frees a prepared statement only outside a failed one.
    Inserts inserts(db);
    // The write lock is taken at the start, waiting as long as the busy
    // timeout allows, so the import never fails half-way for a lock.
    QSqlQuery begin(db);
    if (!begin.exec(CatalogueConnection::beginWriteStatement(db)))
        fail(db, begin);
    QList<int> keys;
    QList<int> replacedKeys;
    try {
        for (const ExchangeTheme &theme : themes) {
            const QString name = nameOrBlank(newName.value_or(theme.name));
            int themeKey = 0;
            const QList<NamedType> named = taken ? typesNamed(db, name) : QList<NamedType>();
            if (named.isEmpty()) {
                run(db, inserts.theme, {name, theme.comment});
                themeKey = SqlStatement::returnedKey(db, inserts.theme).toInt();
            } else {
                using Reason = TypeNameTakenError::Reason;
                const QString shown = name.trimmed();
                if (*taken == NameTaken::Refuse)
                    throw TypeNameTakenError(Reason::Taken, shown);
                if (named.size() > 1)
                    throw TypeNameTakenError(Reason::Several, shown);
                if (!named.first().user)
                    throw TypeNameTakenError(Reason::Standard, shown);
                themeKey = named.first().key;
                if (replacedKeys.contains(themeKey) || keys.contains(themeKey))
                    throw TypeNameTakenError(Reason::TwiceInFile, shown);
                clearType(db, themeKey, name, theme.comment);
                replacedKeys.append(themeKey);
            }
            keys.append(themeKey);
            for (const ExchangeMix &mix : theme.mixes)
                insertMix(db, inserts, mix, themeKey);
        }
        inserts.finish();
        QSqlQuery commit(db);
        if (!commit.exec(QStringLiteral("COMMIT")))
            fail(db, commit);
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    if (replaced)
        *replaced = replacedKeys;
    if (taken) {
        QStringList names;
        for (const ExchangeTheme &theme : themes)
            names << nameOrBlank(newName.value_or(theme.name)).trimmed();
        SystemLog::info(QStringLiteral("импорт в каталог %1: %2 (%3)")
                            .arg(CatalogueConnection::fileOf(db), names.join(QStringLiteral(", ")),
                                 replacedKeys.isEmpty() ? QStringLiteral("новые типы")
                                                        : QStringLiteral("с заменой")));
    }
    return keys;
}

} // namespace

QList<int> write(const QSqlDatabase &db, const QList<ExchangeTheme> &themes,
                 const std::optional<QString> &newName)
{
    return writeThemes(db, themes, newName, std::nullopt, nullptr);
}

QList<int> write(const QSqlDatabase &db, const QList<ExchangeTheme> &themes,
                 const std::optional<QString> &newName, NameTaken taken, QList<int> *replaced)
{
    return writeThemes(db, themes, newName, taken, replaced);
}

int writeMix(const QSqlDatabase &db, const ExchangeMix &mix, int theme)
{
    Inserts inserts(db);
    return insertMix(db, inserts, mix, theme);
}

} // namespace ExchangeCatalogue
