// bench_chromload [--channels N] [--samples N] [--runs N]
// Writes a chromatogram (by default 10 channels × 1,000,000 samples, 40 MB of
// signal) into a temporary folder, then, with the file in the page cache:
//  - times reading its bytes into memory with one read() loop,
//  - times TChromModule::LoadChromFile with signal and method,
//  - measures in a child process the peak memory a load adds.
// Each run allocates afresh (a new buffer, a new module), the median of the
// runs is reported. Exits 1 when the load takes more than 1.5 times the read
// loop or adds more than the signal size plus 30 MB.

#include "benchmedian.h"
#include "chromwriter.h"

#include "dialogs.h"
#include "tchrommodule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace ChromWriter;

namespace {

// A line of /proc/self/status in kB (VmRSS, VmHWM).
qint64 statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Reads the whole file into a new buffer with one read() loop; the bytes read.
qint64 readLoop(const QByteArray &path, qint64 size)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return -1;
    std::unique_ptr<char[]> buffer(new char[size_t(size)]);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer.get() + done, size_t(size - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    volatile char sink = buffer[size_t(done / 2)];
    (void)sink;
    return done;
}

bool load(const QString &path, TChromModule &module)
{
    return module.LoadChromFile(path, true, true, false) && !module.LastChromReadFailed();
}

// Child mode: the memory one load adds, printed as "peak_added_kb N".
int measureMemory(const QString &path)
{
    const qint64 before = statusKb("VmRSS");
    SilentDialogs dialogs;
    auto module = std::make_unique<TChromModule>();
    if (!load(path, *module))
        return 2;
    std::printf("peak_added_kb %lld\n", static_cast<long long>(statusKb("VmHWM") - before));
    return 0;
}

int option(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--measure-memory"))
        return measureMemory(args[2]);

    const int channels = std::clamp(option(args, QStringLiteral("--channels"), 10), 1, 10);
    const int samples = std::max(option(args, QStringLiteral("--samples"), 1000000), 1);
    const int runs = std::max(option(args, QStringLiteral("--runs"), 9), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.chr"));
    {
        MethodImage method;
        for (int i = 0; i < 40; ++i)
            method.addComp(QStringLiteral("Компонент %1").arg(i), 3);
        for (int i = 0; i < 5; ++i)
            method.addGroup(QStringLiteral("Группа %1").arg(i), 1);
        ChromImage image;
        image.signal.assign(size_t(channels), std::vector<rec::Integer>(size_t(samples)));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                image.signal[size_t(c)][size_t(i)] = c * 100000 + (i % 9973);
        image.setMethod(method);
        for (int c = 0; c < channels; ++c)
            image.peaks[size_t(c)].resize(40);
        for (int i = 0; i < 40; ++i)
            image.addIdent(i, i, i, i, i);
        image.journal.resize(10);
        image.syncCounts();
        if (!writeFile(path, image.write())) {
            std::fprintf(stderr, "bench_chromload: cannot write %s\n", qPrintable(path));
            return 2;
        }
    }
    const qint64 size = QFile(path).size();
    const double signalMb = 4.0 * channels * samples / 1e6;
    const QByteArray nativePath = QFile::encodeName(path);

    // Warm the page cache and check the file loads.
    readLoop(nativePath, size);
    {
        SilentDialogs dialogs;
        TChromModule module;
        if (!load(path, module)
            || module.Signal[channels - 1][samples - 1]
                   != (channels - 1) * 100000 + (samples - 1) % 9973) {
            std::fprintf(stderr, "bench_chromload: the file did not load right\n");
            return 2;
        }
    }

    std::vector<double> readMs, loadMs;
    QElapsedTimer timer;
    for (int r = 0; r < runs; ++r) {
        timer.start();
        if (readLoop(nativePath, size) != size)
            return 2;
        readMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        SilentDialogs dialogs;
        auto module = std::make_unique<TChromModule>();
        timer.start();
        load(path, *module);
        loadMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double read = median(readMs);
    const double loaded = median(loadMs);
    const double ratio = loaded / read;

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure-memory"), path});
    child.waitForFinished(120000);
    const QByteArray out = child.readAllStandardOutput().trimmed();
    const double addedMb =
        out.startsWith("peak_added_kb ") ? out.mid(14).toDouble() * 1024 / 1e6 : -1;
    const double memoryLimit = signalMb + 30.0;

    std::printf("file                %.1f MB (%d channels x %d samples, signal %.1f MB)\n",
                double(size) / 1e6, channels, samples, signalMb);
    std::printf("read loop           %.2f ms (median of %d)\n", read, runs);
    std::printf("LoadChromFile       %.2f ms (median of %d)\n", loaded, runs);
    std::printf("ratio               %.2f (limit 1.50)\n", ratio);
    std::printf("peak memory added   %.1f MB (limit %.1f MB)\n", addedMb, memoryLimit);
    return ratio <= 1.5 && addedMb >= 0 && addedMb <= memoryLimit ? 0 : 1;
}
