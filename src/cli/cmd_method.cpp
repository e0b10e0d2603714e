// velmarident method FILE.met [--json]: the component and group names of a
// method file, in method order.
#include "commands.h"

#include "inputfiles.h"
#include "jsonwriter.h"
#include "printabletext.h"
#include "tchrommodule.h"

#include <QFileInfo>

#include <memory>

namespace {

// Gathers the group names when groups is true and the component names otherwise. It reads them by
// index from 0 up to the module's count, so the list keeps the method's order.
QStringList names(const TChromModule &module, bool groups)
{
    QStringList list;
    const int count = groups ? module.MethodGroupCount() : module.MethodCompCount();
    for (int i = 0; i < count; ++i)
        list << (groups ? module.MethodGroupName(i) : module.MethodCompName(i));
    return list;
}

// The text form is a title line with the count, such as "Components (3):", then one line per name.
// Each name is passed through printableText and numbered from 1, so element 0 prints as "1".
void printNames(QTextStream &out, const char *title, const QStringList &list)
{
    out << title << " (" << list.size() << "):\n";
    for (qsizetype i = 0; i < list.size(); ++i)
        out << "  " << (i + 1) << "  " << printableText(list[i]) << "\n";
}

// The JSON form is an array under key. Its elements are plain string values without names (the
// nullptr key), in list order.
void writeNames(JsonWriter &json, const char *key, const QStringList &list)
{
    json.beginArray(key);
    for (const QString &name : list)
        json.value(nullptr, name);
    json.endArray();
}

} // namespace

// Reading the method file can end three ways. A missing or unusable file, as InputFiles::require
// judges it, returns ExitBadInput before any loading. A ChromFileError thrown by LoadMethodFile
// goes to context.fail. A read that completes but is marked failed still prints its names and
// returns ExitBadInput.
int runMethod(CliContext &context, CliArgs &args)
{
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const QString path = args.positional(1, 1, QStringLiteral("method needs FILE.met")).first();

    if (!InputFiles::require(context, path))
        return ExitBadInput;

    auto module = std::make_unique<TChromModule>();
    try {
        module->LoadMethodFile(path);
    } catch (const ChromFileError &e) {
        return context.fail(e);
    }
    // Every problem recorded during loading is reported as a message before the listing is
    // written, even when the read as a whole did not fail.
    for (const VelmarError &problem : module->LoadProblems())
        context.message(problem.message(), problem.detail());

    // What was read is shown even when the method is damaged; the exit code
    // (and in JSON the "error") tell that it could not be used as it is.
    const QStringList comps = names(*module, false);
    const QStringList groups = names(*module, true);
    const QString file = QFileInfo(path).fileName();
    if (json) {
        QByteArray line;
        JsonWriter writer(line);
        writer.beginObject();
        writer.value("file", file);
        writeNames(writer, "components", comps);
        writeNames(writer, "groups", groups);
        // The error fields appear only when the read failed and at least one problem was recorded.
        // In that case the last recorded problem is the one named.
        if (module->LastMethodReadFailed() && !module->LoadProblems().isEmpty()) {
            writer.value("error", module->LoadProblems().last().message());
            writer.value("detail", module->LoadProblems().last().detail());
        }
        writer.endObject();
        // The whole object goes out as a single line ending in a newline.
        line += '\n';
        writeBytes(context.out, line);
    } else {
        context.out << "Method " << printableText(file) << "\n";
        printNames(context.out, "Components", comps);
        printNames(context.out, "Groups", groups);
    }
    context.out.flush();
    return module->LastMethodReadFailed() ? ExitBadInput : ExitDone;
}
