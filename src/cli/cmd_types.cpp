// velmarident types [--json] [--grades]: the catalogue's types in the order of
// the types page, each a standard or a user type with its number of grades, and
// on request the grades themselves with their "№ сорта" (their place in the
// type's grade list).
#include "commands.h"
#include "printabletext.h"

#include "catalogueerror.h"
#include "cataloguestore.h"
#include "jsonwriter.h"
#include "stdoutwriter.h"

#include <algorithm>
#include <vector>

namespace {

struct TypeEntry {
    QString name;
    bool user = false;
    QStringList grades;
};

// Types and grades from one view of the catalogue, in key order as the lists
// show them; names without surrounding blanks.
std::vector<TypeEntry> readTypes(const CatalogueStore &store)
{
    std::vector<TypeEntry> types;
    for (const StoredTypeGrades &stored : store.typesAndGrades()) {
        TypeEntry type{stored.type.name.trimmed(), stored.type.user, {}};
        for (const StoredGrade &grade : stored.grades)
            type.grades << grade.name.trimmed();
        types.push_back(type);
    }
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
        width = std::max(width, printableText(type.name).size());
    for (const TypeEntry &type : types) {
        out +=
            printableText(type.name).leftJustified(width) + QStringLiteral("  ")
            + (type.user ? QStringLiteral("user    ") : QStringLiteral("standard"))
            + QStringLiteral("  ") + QString::number(type.grades.size())
            + (type.grades.size() == 1 ? QStringLiteral(" grade\n") : QStringLiteral(" grades\n"));
        if (!withGrades)
            continue;
        const int numberWidth = int(QString::number(type.grades.size()).size());
        for (qsizetype i = 0; i < type.grades.size(); ++i)
            out += QStringLiteral("  ") + QString::number(i + 1).rightJustified(numberWidth)
                   + QStringLiteral("  ") + printableText(type.grades.at(i)) + QLatin1Char('\n');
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
        const CatalogueStore store(context.dbPath, context.busyTimeoutMs);
        // The types listed and the fingerprint named with them: one view.
        const CatalogueStore::View view(store);
        types = readTypes(store);
        if (json)
            fingerprint = store.fingerprint();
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
