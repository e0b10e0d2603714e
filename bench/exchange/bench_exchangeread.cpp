// Reading exchange files: a valid file of about 200 MB is read into the type
// tree (time and peak memory of this process, from getrusage's ru_maxrss), then
// imported into a new catalogue by velmarident import-type (time and the child's
// peak memory); and the hostile inputs are timed until they are refused: 100,000
// nested elements, a FIFO without a writer, /dev/zero. Passes when the read's
// peak memory stays under three times the file's size and every refusal takes
// less than a second.
//
// bench_exchangeread [FOLDER]: with a folder, the files are written there and
// kept; otherwise into a temporary folder.
#include "exchangeerror.h"
#include "exchangexml.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

constexpr qint64 TargetBytes = qint64(200) * 1000 * 1000;
constexpr int GradesPerType = 1000;
constexpr int ComponentsPerGrade = 95;

qint64 peakKb(int who)
{
    struct rusage usage;
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// Written as text, a grade at a time, so that the writing itself does not raise
// this process's peak memory.
qint64 writeBigFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("<USER>");
    qint64 total = 6;
    for (int type = 0; total < TargetBytes; ++type) {
        QByteArray chunk = "<Theme><Name>Тип " + QByteArray::number(type)
                           + "</Name><Comment>Для замера</Comment><GostTheme>true</GostTheme>";
        for (int g = 0; g < GradesPerType && total < TargetBytes; ++g) {
            chunk += "<Mix><Name>Сорт " + QByteArray::number(g) + "</Name><Comment/>";
            for (int c = 0; c < ComponentsPerGrade; ++c)
                chunk += "<Component><MinConc>0,5</MinConc><MaxConc>12,25</MaxConc><Name>C"
                         + QByteArray::number(c) + "</Name><GostName>Компонент "
                         + QByteArray::number(c)
                         + "</GostName><Enabled>false</Enabled><IsGroup>false</IsGroup>"
                           "</Component>";
            chunk += "<Divide><MinConc>0,1</MinConc><MaxConc>2</MaxConc><Name1>C1</Name1>"
                     "<Name2>C2</Name2><Enabled>false</Enabled><IsGroup1>false</IsGroup1>"
                     "<IsGroup2>false</IsGroup2></Divide></Mix>";
            total += chunk.size();
            file.write(chunk);
            chunk.clear();
        }
        file.write("</Theme>");
        total += 8;
    }
    file.write("</USER>");
    return file.size();
}

// Milliseconds until reading the file was refused; -1 when it was read.
qint64 refusalMs(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    try {
        ExchangeXml::readFile(path);
        return -1;
    } catch (const ExchangeError &) {
        return timer.elapsed();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(folder);
    bool ok = true;

    // Hostile inputs first, while this process is still small.
    const QString nested = folder + QStringLiteral("/nested.xml");
    {
        QFile file(nested);
        file.open(QIODevice::WriteOnly);
        file.write("<USER><Theme><Mix><Name>");
        for (int i = 0; i < 100000; ++i)
            file.write("<a>");
    }
    const QString fifo = folder + QStringLiteral("/fifo.xml");
    QFile::remove(fifo);
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    const struct {
        const char *what;
        QString path;
    } hostile[] = {{"100,000 nested elements", nested},
                   {"FIFO without a writer", fifo},
                   {"/dev/zero", QStringLiteral("/dev/zero")},
                   {"/dev/urandom", QStringLiteral("/dev/urandom")}};
    for (const auto &input : hostile) {
        const qint64 ms = refusalMs(input.path);
        std::printf("%-26s refused after %lld ms\n", input.what, static_cast<long long>(ms));
        ok = ok && ms >= 0 && ms < 1000;
    }

    const QString big = folder + QStringLiteral("/big.xml");
    QElapsedTimer timer;
    timer.start();
    const qint64 size = writeBigFile(big);
    std::printf("exchange file              %.1f MB written in %lld ms\n", size / 1e6,
                static_cast<long long>(timer.elapsed()));

    const qint64 before = peakKb(RUSAGE_SELF);
    timer.restart();
    qint64 components = 0;
    {
        const QList<ExchangeTheme> themes = ExchangeXml::readFile(big);
        for (const ExchangeTheme &theme : themes)
            for (const ExchangeMix &mix : theme.mixes)
                components += mix.components.size();
    }
    const qint64 readMs = timer.elapsed();
    const qint64 peak = peakKb(RUSAGE_SELF);
    const double ratio = double(peak) * 1024 / double(size);
    std::printf("read into the type tree    %lld ms, %lld components, peak memory %.1f MB "
                "(%.2f x the file; %.1f MB before reading)\n",
                static_cast<long long>(readMs), static_cast<long long>(components), peak / 1024.0,
                ratio, before / 1024.0);
    ok = ok && ratio < 3.0;

    const QString db = folder + QStringLiteral("/import.db");
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(db + QLatin1String(suffix));
    QProcess::execute(QStringLiteral(VELMARIDENT_EXE), {QStringLiteral("init-db"), db});
    timer.restart();
    const int exitCode =
        QProcess::execute(QStringLiteral(VELMARIDENT_EXE),
                          {QStringLiteral("--db"), db, QStringLiteral("import-type"), big});
    const qint64 importMs = timer.elapsed();
    const qint64 childPeak = peakKb(RUSAGE_CHILDREN);
    std::printf("velmarident import-type    exit %d, %lld ms, peak memory %.1f MB (%.2f x the "
                "file)\n",
                exitCode, static_cast<long long>(importMs), childPeak / 1024.0,
                double(childPeak) * 1024 / double(size));
    ok = ok && exitCode == 0;

    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
