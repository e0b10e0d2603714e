// velmarident types [--json] [--grades]: the catalogue's types in the order of
// the types page, each a standard or a user type with its number of grades, and
// on request the grades themselves with their "№ сорта" (their place in the
// type's grade list).
#include "commands.h"

#include "catalogueerror.h"
#include "cataloguefingerprint.h"
#include "jsonwriter.h"
#include "readsnapshot.h"
#include "sqlstatement.h"
#include "stdoutwriter.h"
#include "tdbmodule.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

struct TypeEntry {
    QString name;
    bool user = false;
    QStringList grades;
};

// Types and grades in two statements, both in key order as the lists show them.
std::vector<TypeEntry> readTypes(const QSqlDatabase &db)
{
    std::vector<TypeEntry> types;
    QHash<int, std::size_t> index;
    QSqlQuery themes(db);
    themes.setForwardOnly(true);
    if (!themes.exec(QStringLiteral("SELECT Theme, Name, GostTheme FROM Themes ORDER BY Theme")))
        throw SqlStatement::errorOf(db, themes);
    while (themes.next()) {
        index.insert(themes.value(0).toInt(), types.size());
        types.push_back({themes.value(1).toString().trimmed(), themes.value(2).toBool(), {}});
    }
    SqlStatement::checkEnd(db, themes);
    QSqlQuery mixes(db);
    mixes.setForwardOnly(true);
    if (!mixes.exec(QStringLiteral("SELECT Theme, Name FROM Mixs ORDER BY Theme, Mix")))
        throw SqlStatement::errorOf(db, mixes);
    while (mixes.next()) {
        const auto found = index.constFind(mixes.value(0).toInt());
        if (found != index.constEnd())
            types[*found].grades << mixes.value(1).toString().trimmed();
    }
    SqlStatement::checkEnd(db, mixes);
    return types;
}

QByteArray jsonLine(const TypeEntry &type, bool withGrades, const QString &fingerprint)
{
    QByteArray out;
    JsonWriter json(out);
    json.beginObject();
    json.value("schema", 1);
    json.value("name", type.name);
    json.value("user", type.user);
    json.value("grade_count", int(type.grades.size()));
    json.value("catalogue_fingerprint", fingerprint);
    if (withGrades) {
        json.beginArray("grades");
        for (qsizetype i = 0; i < type.grades.size(); ++i) {
            json.beginObject();
            json.value("number", int(i + 1));
            json.value("name", type.grades.at(i));
            json.endObject();
        }
        json.endArray();
    }
    json.endObject();
    out += '\n';
    return out;
}

QByteArray textLines(const std::vector<TypeEntry> &types, bool withGrades)
{
    QString out;
    qsizetype width = 0;
    for (const TypeEntry &type : types)
        width = std::max(width, type.name.size());
    for (const TypeEntry &type : types) {
        out +=
            type.name.leftJustified(width) + QStringLiteral("  ")
            + (type.user ? QStringLiteral("user    ") : QStringLiteral("standard"))
            + QStringLiteral("  ") + QString::number(type.grades.size())
            + (type.grades.size() == 1 ? QStringLiteral(" grade\n") : QStringLiteral(" grades\n"));
        if (!withGrades)
            continue;
        const int numberWidth = int(QString::number(type.grades.size()).size());
        for (qsizetype i = 0; i < type.grades.size(); ++i)
            out += QStringLiteral("  ") + QString::number(i + 1).rightJustified(numberWidth)
                   + QStringLiteral("  ") + type.grades.at(i) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

} // namespace

int runTypes(CliContext &context, CliArgs &args)
{
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const bool withGrades = args.takeFlag(QStringLiteral("--grades"));
    args.positional(0, 0, {});
    std::vector<TypeEntry> types;
    QString fingerprint;
    try {
        TDBModule module(context.dbPath, nullptr, context.busyTimeoutMs);
        // The types listed and the fingerprint named with them: one view.
        const ReadSnapshot snapshot(module.IdentConnect());
        types = readTypes(module.IdentConnect());
        if (json)
            fingerprint = CatalogueFingerprint::compute(module.IdentConnect());
    } catch (const VelmarError &error) {
        return context.fail(error);
    }
    StdoutWriter out;
    if (json) {
        for (const TypeEntry &type : types)
            out.write(jsonLine(type, withGrades, fingerprint));
    } else {
        out.write(textLines(types, withGrades));
    }
    if (!out.flush())
        return context.fail(out.failure());
    return ExitDone;
}
