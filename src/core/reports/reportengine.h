#pragma once

#include "preparedreport.h"
#include "reportexpressions.h"
#include "textlayouter.h"

#include <QDateTime>
#include <QHash>
#include <functional>

class ReportTemplate;
struct ReportBand;
struct ReportCell;
class ReportDataset;

// Prepares a report template into pages: walks the bands over their datasets
// (moving each dataset's cursor, then calling its handler, then printing the
// band and its details), breaks pages, and places the page footer on every
// page. Two passes: the first counts the pages for [TOTALPAGES] and keeps
// none of them.
class ReportEngine
{
public:
    // Takes every page of the report as soon as it is complete.
    using PageSink = std::function<void(PreparedPage &&page)>;

    // Throws ReportError when a font the template names is missing.
    PreparedReport prepare(ReportTemplate &report,
                           const QDateTime &preparedAt = QDateTime::currentDateTime());
    // The same, each page handed to sink when it is complete instead of being
    // kept: memory does not grow with the report's length. Returns the number
    // of pages. An exception from sink ends preparing.
    int prepare(ReportTemplate &report, const PageSink &sink,
                const QDateTime &preparedAt = QDateTime::currentDateTime());

    TextLayouter &layouter() { return m_layouter; }

    // Told as every page is begun, in both passes: the page (from 1) and the
    // report's page count, 0 while the first pass counts them. An exception
    // from it ends preparing.
    using Progress = std::function<void(int page, int pages)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

private:
    // A cell of a band row with its text laid out and its height known.
    struct LaidCell {
        const ReportCell *cell = nullptr;
        QString text;
        const TextLayouter::Block *block = nullptr;
        QRectF rect; // in the band
        int firstLine = 0;
    };
    struct LaidBand {
        std::vector<LaidCell> cells;
        double height = 0;
    };

    void runPass(ReportTemplate &report, int totalPages, const PageSink *sink);
    void walk(ReportBand &band);
    LaidBand layBand(const ReportBand &band);
    void printBand(const ReportBand &band);
    void place(LaidBand &laid, bool allowSplit);
    void output(const LaidBand &laid, double top, double height);
    void newPage();
    void finishPage();
    double spaceLeft() const { return m_limit - m_y; }
    bool pageEmpty() const { return m_y <= m_bodyTop + 0.001; }

    TextLayouter m_layouter;
    ReportExpressions m_expressions;
    QHash<ReportDataset *, int> m_startRows;
    ReportTemplate *m_report = nullptr;
    const PageSink *m_sink = nullptr; // none: pages are only counted
    Progress m_progress;
    PreparedPage m_page;  // the page being filled
    int m_pages = 0;      // pages begun in this pass
    double m_y = 0;       // where the next band goes, units from the page top
    double m_bodyTop = 0; // top of the page body (below the title on page 1)
    double m_limit = 0;   // lowest y a band may reach (above the page footer)
};
