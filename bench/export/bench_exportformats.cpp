// The catalogue report of 100 and of 1,000 grades x 20 components written to
// every export format the way the tool writes it: the pages handed to the
// format's writer as the report engine completes them (ExportDocument). Each
// format against PDF, which draws each page as it comes and keeps none: the
// time of the whole run, preparing included (median of three), and the peak
// memory of the process. Every format and size runs in a process of its own,
// so each peak is that run's alone. The growth of a format's peak from 100 to
// 1,000 grades is shown beside the PDF's.
//
// Passes when at 1,000 grades no format takes more than 3 times the PDF's time
// and none needs more than 1.5 times the PDF's peak, and no format's peak
// grows from 100 to 1,000 grades by more than the PDF's does (give or take
// 3 MB, the spread of a peak from run to run).
//
// usage: bench_exportformats [KEEP_FOLDER [SUFFIX...]]
//          keeps the files to look at; SUFFIX... measures only those formats
//          (and the PDF, which the others are measured against)
//        bench_exportformats --child DB FORMAT FOLDER   (one format; used by the above)
#include "benchmedian.h"
#include "exportdocument.h"
#include "exportformats.h"
#include "moduletables.h"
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
#include <map>
#include <sys/resource.h>

namespace {

constexpr int Runs = 3;
constexpr double TimeLimit = 3.0;
constexpr double MemoryLimit = 1.5;
constexpr double GrowthSpreadMb = 3.0;
const int Sizes[] = {100, BigCatalogue::Grades};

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
    if (!ThemeTable(module).locate(QStringLiteral("Name"), QStringLiteral("Большой тип")))
        return 2;
    TChromModule chrom;
    TReportVisibe switches;
    TDBReports reports(module, switches);
    PrintReports printing(reports, chrom);
    printing.Settings.PrintTypeSelect = 1;
    printing.Settings.MixDetailBox = {true, false, true};

    const TExportMod exports;
    const QString fileName = folder + QStringLiteral("/catalogue.") + suffix;
    std::vector<double> times;
    int pages = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        ExportDocument document(exports, *format, fileName);
        printing.PrintMixReport(
            [&document](PreparedPage &&page) { document.addPage(std::move(page)); });
        pages = document.commit();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf(
        "ms=%.1f peak=%ld pages=%d bytes=%lld\n", median(times), peakKilobytes(), pages,
        static_cast<long long>(outputBytes(fileName, ExportFormats::filter(*format), pages)));
    return 0;
}

struct Result {
    double ms = 0;
    double peakMb = 0;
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
        QStringLiteral("ms=([\\d.]+) peak=(\\d+) pages=(\\d+) bytes=(\\d+)"));
    const QRegularExpressionMatch match =
        line.match(QString::fromLatin1(child.readAllStandardOutput()));
    if (!match.hasMatch())
        return std::nullopt;
    return Result{match.captured(1).toDouble(), match.captured(2).toDouble() / 1024,
                  match.captured(3).toInt(), match.captured(4).toDouble() / (1024 * 1024)};
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--child"))
        return runChild(arguments.at(2), arguments.at(3), arguments.at(4));

    const QStringList chosen = arguments.mid(2);
    // By size, then format: the results.
    std::map<int, std::map<QString, Result>> results;
    bool pass = true;
    for (const int grades : Sizes) {
        TempCatalogue catalogue;
        {
            TDBModule module(catalogue.path());
            std::printf("building %d grades x %d components...\n", grades,
                        BigCatalogue::ComponentsPerGrade);
            BigCatalogue::fill(module, grades);
        }
        const QString folder = (arguments.size() > 1 ? arguments.at(1) : catalogue.folder())
                               + QStringLiteral("/%1").arg(grades);
        QDir().mkpath(folder);
        for (const ExportFilter &filter : ExportFormats::all()) {
            const QString suffix = filter.suffixes.first();
            if (filter.format != ExportFormat::Pdf && !chosen.isEmpty() && !chosen.contains(suffix))
                continue;
            const std::optional<Result> result = runFormat(catalogue.path(), suffix, folder);
            if (!result) {
                std::printf("%-5s failed\n", qPrintable(suffix));
                pass = false;
                continue;
            }
            results[grades][suffix] = *result;
        }
    }

    const int small = Sizes[0];
    const int big = Sizes[1];
    std::printf("\n%-5s | %-36s | %-36s | %s\n", "",
                qPrintable(QStringLiteral("%1 grades: ms (x PDF)  peak MB (x PDF)").arg(small)),
                qPrintable(QStringLiteral("%1 grades: ms (x PDF)  peak MB (x PDF)").arg(big)),
                "peak growth MB, pages, size MB");
    const auto &pdfSmall = results[small][QStringLiteral("pdf")];
    const auto &pdfBig = results[big][QStringLiteral("pdf")];
    for (const auto &[suffix, at] : results[big]) {
        const Result &s = results[small][suffix];
        const double time = pdfBig.ms > 0 ? at.ms / pdfBig.ms : 0;
        const double memory = pdfBig.peakMb > 0 ? at.peakMb / pdfBig.peakMb : 0;
        std::printf("%-5s | %8.0f (%4.2f) %9.1f (%4.2f)      | %8.0f (%4.2f) %9.1f (%4.2f)      | "
                    "%+6.1f (PDF %+6.1f), %d, %.1f\n",
                    qPrintable(suffix), s.ms, pdfSmall.ms > 0 ? s.ms / pdfSmall.ms : 0, s.peakMb,
                    pdfSmall.peakMb > 0 ? s.peakMb / pdfSmall.peakMb : 0, at.ms, time, at.peakMb,
                    memory, at.peakMb - s.peakMb, pdfBig.peakMb - pdfSmall.peakMb, at.pages,
                    at.sizeMb);
        if (time > TimeLimit || memory > MemoryLimit)
            pass = false;
        if (at.peakMb - s.peakMb > pdfBig.peakMb - pdfSmall.peakMb + GrowthSpreadMb)
            pass = false;
    }
    std::printf("limits at %d grades: time %.0fx the PDF's, peak memory %.1fx the PDF's, growth "
                "from %d grades the PDF's (+%.0f MB): %s\n",
                big, TimeLimit, MemoryLimit, small, GrowthSpreadMb, pass ? "met" : "NOT met");
    return pass ? 0 : 1;
}
