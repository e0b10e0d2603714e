#include "reporttemplate.h"

namespace {

template <typename Visit> bool visitBands(ReportBand *band, Visit &visit)
{
    if (!band)
        return false;
    if (visit(*band))
        return true;
    if (visitBands(band->header.get(), visit) || visitBands(band->footer.get(), visit))
        return true;
    for (const auto &detail : band->details)
        if (visitBands(detail.get(), visit))
            return true;
    return false;
}

template <typename Visit> void visitAll(ReportTemplate &report, Visit visit)
{
    if (visitBands(report.title.get(), visit) || visitBands(report.pageFooter.get(), visit))
        return;
    for (const auto &band : report.bands)
        if (visitBands(band.get(), visit))
            return;
}

} // namespace

ReportCell *ReportTemplate::findObject(const QString &objectName)
{
    ReportCell *found = nullptr;
    visitAll(*this, [&](ReportBand &band) {
        for (ReportCell &cell : band.cells) {
            if (cell.name == objectName) {
                found = &cell;
                return true;
            }
        }
        return false;
    });
    return found;
}

QStringList ReportTemplate::fontFamilies() const
{
    QStringList families;
    visitAll(const_cast<ReportTemplate &>(*this), [&](ReportBand &band) {
        for (const ReportCell &cell : band.cells)
            if (cell.kind == ReportCell::Kind::Text && !families.contains(cell.style.font.family))
                families << cell.style.font.family;
        return false;
    });
    return families;
}
