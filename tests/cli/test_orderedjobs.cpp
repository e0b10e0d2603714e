// The jobs of a batch on worker threads: results come back in the order of
// the jobs whatever order they finish in, no worker runs further ahead than
// the window of results, and a job's failure reaches the reader.
#include "orderedjobs.h"

#include <QTest>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

struct Worker {
    int made = 0;
};

} // namespace

class TestOrderedJobs : public QObject
{
    Q_OBJECT

private slots:
    void resultsInOrder_data();
    void resultsInOrder();
    void failureReachesReader();
    void stopsEarlyWithoutWaitingForAll();
};

void TestOrderedJobs::resultsInOrder_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("jobs");
    QTest::newRow("on the caller's thread") << 1 << 50;
    QTest::newRow("two workers") << 2 << 200;
    // The reader is woken for a few results at a time: the last ones are
    // fewer and must come back too.
    QTest::newRow("two workers, an uneven tail") << 2 << 203;
    QTest::newRow("three workers") << 3 << 61;
    QTest::newRow("more workers than jobs") << 8 << 3;
    QTest::newRow("one job") << 4 << 1;
    QTest::newRow("no job") << 2 << 0;
}

void TestOrderedJobs::resultsInOrder()
{
    QFETCH(int, workers);
    QFETCH(int, jobs);
    std::atomic<qsizetype> read{0};     // results handed back so far
    std::atomic<qsizetype> farthest{0}; // how far a job ran ahead of the reader
    std::atomic<int> made{0};
    // Every seventh job waits until the job after it has finished, so later
    // jobs finish first wherever a second worker can take them.
    std::vector<std::atomic<bool>> finished(std::size_t(std::max(jobs, 1)));
    const bool overtake = workers > 1;
    {
        OrderedJobs<Worker, qsizetype> batch(
            jobs, workers,
            [&] {
                ++made;
                return std::make_unique<Worker>();
            },
            [&](Worker &, qsizetype job, qsizetype &result) {
                if (overtake && job % 7 == 0 && job + 1 < jobs)
                    finished[std::size_t(job + 1)].wait(false);
                qsizetype ahead = job - read.load();
                qsizetype seen = farthest.load();
                while (ahead > seen && !farthest.compare_exchange_weak(seen, ahead)) {
                }
                result = job * 3;
                finished[std::size_t(job)] = true;
                finished[std::size_t(job)].notify_all();
            });
        for (qsizetype i = 0; i < jobs; ++i) {
            QCOMPARE(batch.next(), i * 3);
            read = i + 1;
        }
    }
    // Each worker is made once, on its own; the window of results holds
    // four per worker, so nothing ran further ahead than that.
    QVERIFY(made <= std::max(workers, 1));
    QVERIFY2(farthest <= 4 * workers, qPrintable(QString::number(farthest)));
}

void TestOrderedJobs::failureReachesReader()
{
    for (const int workers : {1, 2}) {
        OrderedJobs<Worker, int> batch(
            10, workers, [] { return std::make_unique<Worker>(); },
            [](Worker &, qsizetype job, int &result) {
                if (job == 4)
                    throw std::runtime_error("job 4 failed");
                result = int(job);
            });
        for (int i = 0; i < 4; ++i)
            QCOMPARE(batch.next(), i);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, batch.next());
        // The jobs after it still come back.
        QCOMPARE(batch.next(), 5);
    }
}

void TestOrderedJobs::stopsEarlyWithoutWaitingForAll()
{
    // A reader that gives up after a few results (a failed output) ends the
    // batch: the workers stop at the window instead of running every job.
    std::atomic<int> ran{0};
    {
        OrderedJobs<Worker, int> batch(
            100000, 2, [] { return std::make_unique<Worker>(); },
            [&](Worker &, qsizetype job, int &result) {
                ++ran;
                result = int(job);
            });
        QCOMPARE(batch.next(), 0);
        QCOMPARE(batch.next(), 1);
    }
    QVERIFY(ran < 100);
}

QTEST_GUILESS_MAIN(TestOrderedJobs)
#include "test_orderedjobs.moc"
