#include "pagepictures.h"

#include "bmpwriter.h"
#include "checkedsavefile.h"
#include "filewriteerror.h"
#include "gifwriter.h"
#include "reporterror.h"
#include "reportrenderer.h"
#include "stagedfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutex>
#include <QtConcurrent/QtConcurrentMap>
#include <atomic>
#include <exception>
#include <numeric>

namespace PagePictures {

namespace {

void writeWithQt(const QImage &image, CheckedSaveFile &file, const char *format, int quality)
{
    QImageWriter writer(&file, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (writer.write(image))
        return;
    // A failed write of the file itself is reported by the checked save,
    // with the system's reason.
    if (!file.failure().isEmpty())
        return;
    throw ReportError(QStringLiteral("Рисунок не записан: %1").arg(writer.errorString()));
}

} // namespace

QImage render(const PreparedPage &page)
{
    return ReportRenderer::pageImage(page, Dpi);
}

void forEachPage(int count, const std::function<void(int)> &work)
{
    std::vector<int> pages(std::size_t(std::max(0, count)));
    std::iota(pages.begin(), pages.end(), 0);
    std::atomic<bool> failed = false;
    std::exception_ptr failure;
    QMutex lock;
    QtConcurrent::blockingMap(pages, [&](int page) {
        if (failed)
            return;
        try {
            work(page);
        } catch (...) {
            const QMutexLocker locker(&lock);
            if (!failure)
                failure = std::current_exception();
            failed = true;
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

void write(const PreparedReport &report, ExportFormat format, const QString &fileName)
{
    QStringList targets;
    for (int page = 1; page <= report.pageCount(); ++page)
        targets << ExportFormats::pageFileName(fileName, page);
    StagedFiles files(targets);
    forEachPage(report.pageCount(), [&](int page) {
        const QImage image = render(report.pages[std::size_t(page)]);
        files.write(page, [&](CheckedSaveFile &file) {
            switch (format) {
            case ExportFormat::Bmp:
                BmpWriter::write(image, file);
                break;
            case ExportFormat::Jpeg:
                writeWithQt(image, file, "jpeg", JpegQuality);
                break;
            default:
                GifWriter::write(image, file);
                break;
            }
        });
    });
    files.commit();
    removeLaterPages(fileName, report.pageCount());
}

void removeLaterPages(const QString &fileName, int pages)
{
    for (int page = std::max(1, pages) + 1;; ++page) {
        const QString later = ExportFormats::pageFileName(fileName, page);
        const QFileInfo info(later);
        if (!info.exists() || info.isSymLink() || !info.isFile())
            return;
        QFile file(later);
        if (!file.remove())
            throw FileWriteError(
                QStringLiteral("Невозможно удалить файл \"%1\" прежней выгрузки: %2")
                    .arg(QDir::toNativeSeparators(later), file.errorString()));
    }
}

} // namespace PagePictures
