// velmarident chrom FILE... [--json] [--signal]: the header summary of
// each chromatogram (*.chr, an ANDI/AIA *.cdf, a peak table *.csv/*.txt), under its path as
// given, with its identified components and groups named through its method; --signal also
// reads the signal and sums up each channel.
#include "commands.h"

#include "inputfiles.h"
#include "jsonwriter.h"
#include "numberformat.h"
#include "printabletext.h"
#include "recordfields.h"
#include "tchrommodule.h"

#include <algorithm>
#include <cmath>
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

QStringList methodNames(const TChromModule &module, bool groups)
{
    QStringList list;
    const int count = groups ? module.MethodGroupCount() : module.MethodCompCount();
    for (int i = 0; i < count; ++i)
        list << (groups ? module.MethodGroupName(i) : module.MethodCompName(i));
    return list;
}

// The identified components (or groups): number, name through the method,
// the four concentrations.
struct Identified {
    int number = 0;
    QString name;
    double conc[4] = {};
};

std::vector<Identified> identified(const TChromModule &module, bool groups)
{
    std::vector<Identified> list;
    const int count = groups ? module.GroupCount() : module.IdentCount();
    for (int i = 0; i < count; ++i) {
        const INFORM_IDENT &ident = groups ? module.ChromGroup[i] : module.ChromIdent[i];
        const int index = ident.iComp_Index; // a copy: the record is packed
        list.push_back({i + 1,
                        groups ? module.MethodGroupName(index) : module.MethodCompName(index),
                        {ident.dConc1, ident.dConc2, ident.dConc3, ident.dConc4}});
    }
    return list;
}

// Every channel the header describes, walked by the samples actually held.
std::vector<ChannelSummary> summarise(const TChromModule &module)
{
    std::vector<ChannelSummary> channels;
    for (int c = 0; c < module.ChannelCount(); ++c) {
        const SignalChannel &samples = module.Signal[c];
        ChannelSummary summary;
        summary.channel = c + 1;
        summary.samples = module.SignalSampleCount(c);
        if (summary.samples > 0) {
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

// The detector signal of an ANDI file: one channel of real numbers.
struct RealSignal {
    qint64 samples = 0;
    double min = 0;
    double max = 0;
    double sum = 0;
};

RealSignal summariseReal(const ChromSource &source)
{
    RealSignal summary;
    summary.samples = qint64(source.signal.size());
    if (!source.signal.empty()) {
        const auto [low, high] = std::minmax_element(source.signal.begin(), source.signal.end());
        summary.min = *low;
        summary.max = *high;
    }
    for (double value : source.signal)
        summary.sum += value;
    return summary;
}

void writeNumberOrNull(JsonWriter &json, const char *key, double value)
{
    if (std::isnan(value))
        json.null(key);
    else
        json.value(key, value);
}

void writeIdentified(JsonWriter &json, const char *key, const std::vector<Identified> &list)
{
    json.beginArray(key);
    for (const Identified &entry : list) {
        json.beginObject();
        json.value("number", entry.number);
        json.value("name", entry.name);
        json.beginArray("conc");
        for (double conc : entry.conc)
            json.value(nullptr, conc);
        json.endArray();
        json.endObject();
    }
    json.endArray();
}

void writeNames(JsonWriter &json, const char *key, const QStringList &list)
{
    json.beginArray(key);
    for (const QString &name : list)
        json.value(nullptr, name);
    json.endArray();
}

QByteArray jsonLine(const TChromModule &module, const QString &fileName, bool withSignal,
                    const InputFiles::Problem &problem)
{
    const INFORM_CHROM &h = module.Chrom;
    QByteArray line;
    JsonWriter json(line);
    json.beginObject();
    const ChromSource &source = module.Source;
    const bool own = source.format == ChromFormat::Chr;
    json.value("file", fileName);
    json.value("format", ChromFormatKey(source.format));
    if (own)
        json.value("version", int(h.bChrom_Version));
    else
        json.null("version");
    json.value("obsolete", module.OldChrom);
    json.value("operator", RecordTextTrimmed(h.szNameMan));
    const QString time = isoTime(h.dtDateTime);
    if (time.isEmpty())
        json.null("analysis_time");
    else
        json.value("analysis_time", time);
    json.value("sample_place", RecordTextTrimmed(h.szProbaPlace));
    json.value("sample", RecordTextTrimmed(h.szProba));
    json.value("channels", int(h.bNum_BasWrk));
    json.value("samples_per_channel", qint64(h.lChrom_Long));
    json.value("peaks", module.PeakCount());
    json.beginObject("method");
    writeNames(json, "components", methodNames(module, false));
    writeNames(json, "groups", methodNames(module, true));
    json.endObject();
    writeIdentified(json, "components", identified(module, false));
    writeIdentified(json, "groups", identified(module, true));
    if (!own) {
        json.value("concentrations", source.concentrations);
        if (source.amountUnit.isEmpty())
            json.null("amount_unit");
        else
            json.value("amount_unit", source.amountUnit);
        json.value("unnamed_peaks_skipped", source.unnamedPeaks);
        json.value("peaks_without_amount_skipped", source.peaksWithoutAmount);
    }
    if (withSignal && !own) {
        const RealSignal s = summariseReal(source);
        json.beginArray("signal");
        if (s.samples > 0) {
            json.beginObject();
            json.value("channel", 1);
            json.value("samples", s.samples);
            json.value("min", s.min);
            json.value("max", s.max);
            json.value("sum", s.sum);
            writeNumberOrNull(json, "sampling_interval", source.samplingInterval);
            writeNumberOrNull(json, "delay", source.delayTime);
            json.value("retention_unit", source.retentionUnit);
            json.endObject();
        }
        json.endArray();
    } else if (withSignal) {
        json.beginArray("signal");
        for (const ChannelSummary &s : summarise(module)) {
            json.beginObject();
            json.value("channel", s.channel);
            json.value("samples", s.samples);
            if (s.samples == 0) {
                json.null("min");
                json.null("max");
            } else {
                json.value("min", s.min);
                json.value("max", s.max);
            }
            json.value("sum", s.sum);
            json.endObject();
        }
        json.endArray();
    }
    if (!problem.isEmpty()) {
        json.value("error", problem.text);
        if (!problem.detail.isEmpty())
            json.value("detail", problem.detail);
    }
    json.endObject();
    line += '\n';
    return line;
}

void printIdentified(QTextStream &out, const char *title, const std::vector<Identified> &list)
{
    out << title << " (" << list.size() << "):\n";
    for (const Identified &entry : list) {
        out << "  " << entry.number << "  " << printableText(entry.name);
        for (double conc : entry.conc)
            out << "  " << NumberFormat::formatGeneral(conc);
        out << "\n";
    }
}

void printText(QTextStream &out, const TChromModule &module, const QString &fileName,
               bool withSignal)
{
    const INFORM_CHROM &h = module.Chrom;
    const ChromSource &source = module.Source;
    const bool own = source.format == ChromFormat::Chr;
    out << "File: " << printableText(fileName) << "\n";
    out << "Format: " << ChromFormatKey(source.format) << "\n";
    if (own)
        out << "Version: " << int(h.bChrom_Version) << (module.OldChrom ? " (obsolete)" : "")
            << "\n";
    out << "Operator: " << printableText(RecordTextTrimmed(h.szNameMan)) << "\n";
    out << "Analysis time: " << isoTime(h.dtDateTime) << "\n";
    out << "Sample place: " << printableText(RecordTextTrimmed(h.szProbaPlace)) << "\n";
    out << "Sample: " << printableText(RecordTextTrimmed(h.szProba)) << "\n";
    out << "Channels: " << int(h.bNum_BasWrk) << "\n";
    out << "Samples per channel: " << h.lChrom_Long << "\n";
    out << "Peaks: " << module.PeakCount() << "\n";
    out << "Method components: "
        << printableText(methodNames(module, false).join(QStringLiteral(", "))) << "\n";
    out << "Method groups: " << printableText(methodNames(module, true).join(QStringLiteral(", ")))
        << "\n";
    printIdentified(out, "Components", identified(module, false));
    printIdentified(out, "Groups", identified(module, true));
    if (!own) {
        out << "Concentrations: " << source.concentrations << "\n";
        if (!source.amountUnit.isEmpty())
            out << "Amount unit: " << source.amountUnit << "\n";
        out << "Peaks skipped: " << source.unnamedPeaks << " without a name, "
            << source.peaksWithoutAmount << " without an amount\n";
    }
    if (withSignal && !own) {
        const RealSignal s = summariseReal(source);
        out << "Signal:\n";
        if (s.samples == 0) {
            out << "  no samples\n";
        } else {
            out << "  " << s.samples << " samples: min " << NumberFormat::formatGeneral(s.min)
                << ", max " << NumberFormat::formatGeneral(s.max) << ", sum "
                << NumberFormat::formatGeneral(s.sum) << "\n";
            if (!std::isnan(source.samplingInterval))
                out << "  sampling interval "
                    << NumberFormat::formatGeneral(source.samplingInterval) << " "
                    << source.retentionUnit << "\n";
            if (!std::isnan(source.delayTime))
                out << "  delay " << NumberFormat::formatGeneral(source.delayTime) << " "
                    << source.retentionUnit << "\n";
        }
    } else if (withSignal) {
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
    const QStringList paths = args.positional(
        1, -1, QStringLiteral("chrom needs at least one FILE.chr, FILE.cdf or FILE.csv"));

    // Boxes of the module (open failure, old version, damaged file) go to stderr.
    auto module = std::make_unique<TChromModule>();
    int result = ExitDone;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        if (!InputFiles::require(context, path)) {
            result = ExitBadInput;
            continue;
        }
        const InputFiles::Problem problem =
            InputFiles::loadChrom(context, *module, path, withSignal);
        if (module->LoadChromFileName.isEmpty() || module->LastChromRefused()) {
            // Not opened, or refused before anything was read from it (no
            // chromatogram, cut off): the message is out, and what the module
            // holds is the file before's.
            result = ExitBadInput;
            continue;
        }
        // What was read is shown even when the file is old or damaged; the exit
        // code (and in JSON the "error") tell that it could not be used as it is.
        if (json) {
            writeBytes(context.out, jsonLine(*module, path, withSignal, problem));
        } else {
            if (i > 0)
                context.out << "\n";
            printText(context.out, *module, path, withSignal);
        }
        context.out.flush();
        if (!problem.isEmpty())
            result = ExitBadInput;
    }
    return result;
}
