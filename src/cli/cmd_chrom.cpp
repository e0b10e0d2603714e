// velmarident chrom FILE.chr [--json] [--signal]: the header summary of a
// chromatogram with its identified components and groups named through its
// embedded method; --signal also reads the signal and sums up each channel.
#include "commands.h"

#include "numberformat.h"
#include "recordfields.h"
#include "tchrommodule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

struct ChannelSummary {
    int channel = 0; // 1-based
    qint64 samples = 0;
    qint64 min = 0;
    qint64 max = 0;
    qint64 sum = 0;
};

// The analysis time as the file holds it: not through a local QDateTime, which
// is invalid for a time the local zone skips.
QString isoTime(rec::TDateTimeValue value)
{
    QDate date;
    QTime time;
    if (!RecordDateAndTime(value, date, time))
        return {};
    return date.toString(Qt::ISODate) + QLatin1Char('T')
           + time.toString(QStringLiteral("HH:mm:ss"));
}

QJsonArray concs(const INFORM_IDENT &ident)
{
    return QJsonArray{ident.dConc1, ident.dConc2, ident.dConc3, ident.dConc4};
}

QJsonArray identified(const TChromModule &module, bool groups)
{
    QJsonArray list;
    const int count = groups ? module.GroupCount() : module.IdentCount();
    for (int i = 0; i < count; ++i) {
        const INFORM_IDENT &ident = groups ? module.ChromGroup[i] : module.ChromIdent[i];
        QJsonObject entry;
        entry.insert(QStringLiteral("number"), i + 1);
        entry.insert(QStringLiteral("name"), groups ? module.MethodGroupName(ident.iComp_Index)
                                                    : module.MethodCompName(ident.iComp_Index));
        entry.insert(QStringLiteral("conc"), concs(ident));
        list.append(entry);
    }
    return list;
}

QJsonArray methodNames(const TChromModule &module, bool groups)
{
    QJsonArray list;
    const int count = groups ? module.MethodGroupCount() : module.MethodCompCount();
    for (int i = 0; i < count; ++i)
        list.append(groups ? module.MethodGroupName(i) : module.MethodCompName(i));
    return list;
}

std::vector<ChannelSummary> summarise(const TChromModule &module)
{
    std::vector<ChannelSummary> channels;
    for (int c = 0; c < module.ChannelCount(); ++c) {
        const SignalChannel &samples = module.Signal[c];
        ChannelSummary summary;
        summary.channel = c + 1;
        summary.samples = qint64(samples.size());
        if (!samples.empty()) {
            const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
            summary.min = *low;
            summary.max = *high;
        }
        for (rec::Integer value : samples)
            summary.sum += value;
        channels.push_back(summary);
    }
    return channels;
}

QJsonObject toJson(const TChromModule &module, const QString &fileName, bool withSignal)
{
    const INFORM_CHROM &h = module.Chrom;
    QJsonObject result;
    result.insert(QStringLiteral("file"), fileName);
    result.insert(QStringLiteral("version"), int(h.bChrom_Version));
    result.insert(QStringLiteral("obsolete"), module.OldChrom);
    result.insert(QStringLiteral("operator"), RecordTextTrimmed(h.szNameMan));
    const QString time = isoTime(h.dtDateTime);
    result.insert(QStringLiteral("analysis_time"),
                  time.isEmpty() ? QJsonValue() : QJsonValue(time));
    result.insert(QStringLiteral("sample_place"), RecordTextTrimmed(h.szProbaPlace));
    result.insert(QStringLiteral("sample"), RecordTextTrimmed(h.szProba));
    result.insert(QStringLiteral("channels"), int(h.bNum_BasWrk));
    result.insert(QStringLiteral("samples_per_channel"), qint64(h.lChrom_Long));
    result.insert(QStringLiteral("peaks"), module.PeakCount());
    result.insert(QStringLiteral("method"),
                  QJsonObject{{QStringLiteral("components"), methodNames(module, false)},
                              {QStringLiteral("groups"), methodNames(module, true)}});
    result.insert(QStringLiteral("components"), identified(module, false));
    result.insert(QStringLiteral("groups"), identified(module, true));
    if (withSignal) {
        QJsonArray signal;
        for (const ChannelSummary &s : summarise(module)) {
            const bool empty = s.samples == 0;
            signal.append(
                QJsonObject{{QStringLiteral("channel"), s.channel},
                            {QStringLiteral("min"), empty ? QJsonValue() : QJsonValue(s.min)},
                            {QStringLiteral("max"), empty ? QJsonValue() : QJsonValue(s.max)},
                            {QStringLiteral("sum"), s.sum}});
        }
        result.insert(QStringLiteral("signal"), signal);
    }
    return result;
}

void printIdentified(QTextStream &out, const char *title, const QJsonArray &list)
{
    out << title << " (" << list.size() << "):\n";
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        out << "  " << entry.value(QLatin1String("number")).toInt() << "  "
            << entry.value(QLatin1String("name")).toString();
        for (const QJsonValue &conc : entry.value(QLatin1String("conc")).toArray())
            out << "  " << NumberFormat::formatGeneral(conc.toDouble());
        out << "\n";
    }
}

void printText(QTextStream &out, const TChromModule &module, const QString &fileName,
               bool withSignal)
{
    const QJsonObject r = toJson(module, fileName, false);
    const auto text = [&](const char *key) { return r.value(QLatin1String(key)).toString(); };
    const auto join = [](const QJsonArray &list) {
        QStringList names;
        for (const QJsonValue &name : list)
            names << name.toString();
        return names.join(QStringLiteral(", "));
    };
    const QJsonObject method = r.value(QLatin1String("method")).toObject();
    out << "File: " << fileName << "\n";
    out << "Version: " << module.Chrom.bChrom_Version << (module.OldChrom ? " (obsolete)" : "")
        << "\n";
    out << "Operator: " << text("operator") << "\n";
    out << "Analysis time: " << text("analysis_time") << "\n";
    out << "Sample place: " << text("sample_place") << "\n";
    out << "Sample: " << text("sample") << "\n";
    out << "Channels: " << module.Chrom.bNum_BasWrk << "\n";
    out << "Samples per channel: " << module.Chrom.lChrom_Long << "\n";
    out << "Peaks: " << module.PeakCount() << "\n";
    out << "Method components: " << join(method.value(QLatin1String("components")).toArray())
        << "\n";
    out << "Method groups: " << join(method.value(QLatin1String("groups")).toArray()) << "\n";
    printIdentified(out, "Components", r.value(QLatin1String("components")).toArray());
    printIdentified(out, "Groups", r.value(QLatin1String("groups")).toArray());
    if (withSignal) {
        out << "Signal:\n";
        for (const ChannelSummary &s : summarise(module)) {
            out << "  channel " << s.channel << ": ";
            if (s.samples == 0)
                out << "no samples\n";
            else
                out << "min " << s.min << ", max " << s.max << ", sum " << s.sum << "\n";
        }
    }
}

} // namespace

int runChrom(CliContext &context, CliArgs &args)
{
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const bool withSignal = args.takeFlag(QStringLiteral("--signal"));
    const QString path = args.positional(1, 1).first();

    if (!requireInputFile(context, path))
        return ExitBadInput;

    // Boxes of the module (open failure, old version, damaged file) go to stderr.
    auto module = std::make_unique<TChromModule>(context.dialogs);
    context.dialogs.resetProblems();
    const bool loaded = module->LoadChromFile(path, withSignal, true, true);
    context.err.flush();
    if (module->LoadChromFileName.isEmpty())
        return ExitBadInput; // could not be opened: the message is out

    // What was read is shown even when the file is old or damaged; the exit
    // code tells that it could not be used as it is.
    if (json)
        context.out << QString::fromUtf8(
            QJsonDocument(toJson(*module, module->LoadChromFileName, withSignal))
                .toJson(QJsonDocument::Indented));
    else
        printText(context.out, *module, module->LoadChromFileName, withSignal);
    context.out.flush();
    const bool damaged = module->LastChromReadFailed() || module->LastMethodReadFailed();
    return loaded && !damaged ? ExitDone : ExitBadInput;
}
