// velmarident method FILE.met [--json]: the component and group names of a
// method file, in method order.
#include "commands.h"

#include "tchrommodule.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

QJsonArray names(const TChromModule &module, bool groups)
{
    QJsonArray list;
    const int count = groups ? module.MethodGroupCount() : module.MethodCompCount();
    for (int i = 0; i < count; ++i)
        list.append(groups ? module.MethodGroupName(i) : module.MethodCompName(i));
    return list;
}

void printNames(QTextStream &out, const char *title, const QJsonArray &list)
{
    out << title << " (" << list.size() << "):\n";
    for (qsizetype i = 0; i < list.size(); ++i)
        out << "  " << (i + 1) << "  " << list[i].toString() << "\n";
}

} // namespace

int runMethod(CliContext &context, CliArgs &args)
{
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const QString path = args.positional(1, 1).first();

    if (!requireInputFile(context, path))
        return ExitBadInput;

    auto module = std::make_unique<TChromModule>(context.dialogs);
    try {
        module->LoadMethodFile(path);
    } catch (const ChromFileError &e) {
        context.err << "velmarident: " << e.message() << "\n";
        return ExitBadInput;
    }

    const QJsonArray comps = names(*module, false);
    const QJsonArray groups = names(*module, true);
    if (json) {
        QJsonObject result;
        result.insert(QStringLiteral("file"), QFileInfo(path).fileName());
        result.insert(QStringLiteral("components"), comps);
        result.insert(QStringLiteral("groups"), groups);
        context.out << QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Indented));
    } else {
        context.out << "Method " << QFileInfo(path).fileName() << "\n";
        printNames(context.out, "Components", comps);
        printNames(context.out, "Groups", groups);
    }
    context.out.flush();
    return module->LastMethodReadFailed() ? ExitBadInput : ExitDone;
}
