// The catalogue report of 1,000 grades x 20 components exported to every
// format, each against drawing the same prepared pages to PDF: the time of
// the export (median of three) and the peak memory of the whole run (the
// report prepared, then exported; the peak before the export is shown too). Every format runs in a
// process of its own, so each peak is that format's alone. Passes when no format takes more than 3
// times the PDF's time and none needs 2 times the PDF run's memory or more.
//
// usage: bench_exportformats [KEEP_FOLDER [SUFFIX...]]
//          keeps the files to look at; SUFFIX... measures only those formats
//          (and the PDF, which the others are measured against)
//        bench_exportformats --child DB FORMAT FOLDER   (one format; used by the above)
#include "benchmedian.h"
#include "exportformats.h"
#include "printreports.h"
#include "reports/bigcatalogue.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tdbreports.h"
#include "tempcatalogue.h"
#include "texportmod.h"
#include "treportvisibe.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int Runs = 3;
constexpr double TimeLimit = 3.0;
constexpr double MemoryLimit = 2.0;

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

qint64 outputBytes(const QString &fileName, const ExportFilter &filter, int pages)
{
    qint64 bytes = 0;
    for (int page = 1; page <= (filter.pagePictures ? pages : 1); ++page)
        bytes += QFileInfo(ExportFormats::pageFileName(fileName, page)).size();
    return bytes;
}

int runChild(const QString &db, const QString &suffix, const QString &folder)
{
    const std::optional<ExportFormat> format =
        ExportFormats::forFileName(QStringLiteral("x.") + suffix);
    if (!format)
        return 2;
    TDBModule module(db);
    if (!module.ThemeTable().locate(QStringLiteral("Name"), QStringLiteral("Большой тип")))
        return 2;
    TChromModule chrom;
    TReportVisibe switches;
    TDBReports reports(module, switches);
    PrintReports printing(reports, chrom);
    printing.Settings.PrintTypeSelect = 1;
    printing.Settings.MixDetailBox = {true, false, true};
    const PreparedReport report = printing.PrintMixReport();
    const long preparedPeak = peakKilobytes();

    const TExportMod exports;
    const QString fileName = folder + QStringLiteral("/catalogue.") + suffix;
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        exports.Export(report, *format, fileName);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("ms=%.1f peak=%ld prepared=%ld pages=%d bytes=%lld\n", median(times),
                peakKilobytes(), preparedPeak, report.pageCount(),
                static_cast<long long>(
                    outputBytes(fileName, ExportFormats::filter(*format), report.pageCount())));
    return 0;
}

struct Result {
    double ms = 0;
    double peakMb = 0;
    double preparedMb = 0; // the peak before the export: the report prepared
    int pages = 0;
    double sizeMb = 0;
};

std::optional<Result> runFormat(const QString &db, const QString &suffix, const QString &folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), db, suffix, folder});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return std::nullopt;
    static const QRegularExpression line(
        QStringLiteral("ms=([\\d.]+) peak=(\\d+) prepared=(\\d+) pages=(\\d+) bytes=(\\d+)"));
    const QRegularExpressionMatch match =
        line.match(QString::fromLatin1(child.readAllStandardOutput()));
    if (!match.hasMatch())
        return std::nullopt;
    return Result{match.captured(1).toDouble(), match.captured(2).toDouble() / 1024,
                  match.captured(3).toDouble() / 1024, match.captured(4).toInt(),
                  match.captured(5).toDouble() / (1024 * 1024)};
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--child"))
        return runChild(arguments.at(2), arguments.at(3), arguments.at(4));

    TempCatalogue catalogue;
    {
        TDBModule module(catalogue.path());
        std::printf("building %d grades x %d components...\n", BigCatalogue::Grades,
                    BigCatalogue::ComponentsPerGrade);
        BigCatalogue::fill(module);
    }
    const QString folder = arguments.size() > 1 ? arguments.at(1) : catalogue.folder();
    QDir().mkpath(folder);

    std::optional<Result> pdf;
    bool pass = true;
    std::printf("%-10s %9s %7s %9s %7s %11s %6s %9s\n", "format", "export ms", "x PDF", "peak MB",
                "x PDF", "prepared MB", "pages", "size MB");
    const QStringList chosen = arguments.mid(2);
    for (const ExportFilter &filter : ExportFormats::all()) {
        const QString suffix = filter.suffixes.first();
        if (filter.format != ExportFormat::Pdf && !chosen.isEmpty() && !chosen.contains(suffix))
            continue;
        const std::optional<Result> result = runFormat(catalogue.path(), suffix, folder);
        if (!result) {
            std::printf("%-10s failed\n", qPrintable(suffix));
            pass = false;
            continue;
        }
        if (filter.format == ExportFormat::Pdf)
            pdf = result;
        const double time = pdf ? result->ms / pdf->ms : 0;
        const double memory = pdf ? result->peakMb / pdf->peakMb : 0;
        std::printf("%-10s %9.1f %7.2f %9.1f %7.2f %11.1f %6d %9.1f\n", qPrintable(suffix),
                    result->ms, time, result->peakMb, memory, result->preparedMb, result->pages,
                    result->sizeMb);
        if (!pdf || time > TimeLimit || memory >= MemoryLimit)
            pass = false;
    }
    std::printf("limits: time %.0fx the PDF's, memory under %.0fx the PDF run's peak: %s\n",
                TimeLimit, MemoryLimit, pass ? "met" : "NOT met");
    return pass ? 0 : 1;
}
