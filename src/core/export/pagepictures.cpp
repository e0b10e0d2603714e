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
#include <QThread>
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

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
    std::atomic<int> next = 0;
    std::atomic<bool> failed = false;
    std::exception_ptr failure;
    std::mutex lock;
    auto worker = [&] {
        for (;;) {
            const int page = next++;
            if (page >= count || failed)
                return;
            try {
                work(page);
            } catch (...) {
                const std::lock_guard<std::mutex> locker(lock);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
            }
        }
    };
    // Helpers beside this thread, as many as the machine has cores. A helper
    // the system cannot start (a limit on processes or on memory) is not
    // needed: this thread works through the pages the others do not take,
    // so the pages are done with one thread at the least and never waited
    // for.
    const int wanted = std::min(count, QThread::idealThreadCount()) - 1;
    std::vector<std::thread> helpers;
    for (int i = 0; i < wanted; ++i) {
        try {
            helpers.emplace_back(worker);
        } catch (const std::system_error &) {
            break;
        } catch (const std::bad_alloc &) {
            break;
        }
    }
    worker();
    for (std::thread &helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

void write(const PageSource &report, ExportFormat format, const QString &fileName,
           const ExportProgress &progress)
{
    QStringList targets;
    for (int page = 1; page <= report.pageCount(); ++page)
        targets << ExportFormats::pageFileName(fileName, page);
    StagedFiles files(targets);
    std::atomic<int> done = 0;
    const std::thread::id caller = std::this_thread::get_id();
    forEachPage(report.pageCount(), [&](int page) {
        const QImage image = render(*report.page(page));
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
        const int pages = ++done;
        // The caller hears of the pages on its own thread only.
        if (std::this_thread::get_id() == caller)
            progress.pageDone(pages, report.pageCount());
    });
    files.commit(laterPages(fileName, report.pageCount()));
}

void write(const PreparedReport &report, ExportFormat format, const QString &fileName,
           const ExportProgress &progress)
{
    write(ReportPages(report), format, fileName, progress);
}

QStringList laterPages(const QString &fileName, int pages)
{
    QStringList later;
    for (int page = std::max(1, pages) + 1;; ++page) {
        const QString name = ExportFormats::pageFileName(fileName, page);
        const QFileInfo info(name);
        if (!info.exists() || info.isSymLink() || !info.isFile())
            return later;
        later << name;
    }
}

} // namespace PagePictures
