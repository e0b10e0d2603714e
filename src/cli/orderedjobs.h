#pragma once

#include <QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Runs the jobs 0 … count - 1 of a batch on worker threads and hands their
// results back in the order of the jobs, so a batch's output reads as if one
// file followed the other. At most window results exist at a time, whatever
// the batch's size: a worker that gets that far ahead of the one reading
// the results waits. Each worker has its own state (made on its thread by
// makeWorker), and a result's slot is reused for a later job, so its memory
// serves the whole batch.
//
// The reader is woken when a few results in a row are ready (half the window,
// or all that are left), not for each one: a wake-up costs the workers'
// cores a switch to the reader's thread and back, and the reader then hands
// back the ready results without waiting.
//
// With one worker (or one job) the jobs run on the caller's thread, one by
// one as next() asks for them: no thread is started.
template <typename Worker, typename Result> class OrderedJobs
{
public:
    using MakeWorker = std::function<std::unique_ptr<Worker>()>;
    using Work = std::function<void(Worker &, qsizetype job, Result &)>;

    OrderedJobs(qsizetype count, int workers, MakeWorker makeWorker, Work work)
        : m_count(count)
        , m_makeWorker(std::move(makeWorker))
        , m_work(std::move(work))
    {
        const int threads = int(std::clamp<qsizetype>(workers, 1, std::max<qsizetype>(count, 1)));
        m_slots.resize(std::size_t(threads == 1 ? 1 : 4 * threads));
        if (threads == 1)
            return;
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([this] { run(); });
    }

    // Stops the workers after the jobs at hand and waits for them.
    ~OrderedJobs()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_freed.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }
    OrderedJobs(const OrderedJobs &) = delete;
    OrderedJobs &operator=(const OrderedJobs &) = delete;

    // The result of the next job, waiting for it; it stays valid until the
    // next call. Rethrows what the job threw.
    Result &next()
    {
        const qsizetype job = m_next++;
        Slot &slot = m_slots[std::size_t(job) % m_slots.size()];
        if (m_threads.empty()) {
            if (!m_inline)
                m_inline = m_makeWorker();
            m_work(*m_inline, job, slot.result);
            return slot.result;
        }
        std::unique_lock lock(m_mutex);
        m_released = job; // the slot of the job before is free again
        if (m_idleWorkers > 0)
            m_freed.notify_all();
        if (slot.job != job) {
            m_waitingFor = job;
            m_done.wait(lock, [&] { return handOverReady(); });
            m_waitingFor = -1;
        }
        if (slot.error)
            std::rethrow_exception(std::exchange(slot.error, nullptr));
        return slot.result;
    }

private:
    struct Slot {
        Result result;
        qsizetype job = -1; // the job whose result the slot holds, when done
        std::exception_ptr error;
    };

    void run()
    {
        std::unique_ptr<Worker> worker;
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idleWorkers;
            m_freed.wait(lock, [&] {
                return m_stop || m_claimed >= m_count
                       || m_claimed < m_released + qsizetype(m_slots.size());
            });
            --m_idleWorkers;
            if (m_stop || m_claimed >= m_count)
                return;
            const qsizetype job = m_claimed++;
            Slot &slot = m_slots[std::size_t(job) % m_slots.size()];
            lock.unlock();
            std::exception_ptr error;
            try {
                if (!worker)
                    worker = m_makeWorker();
                m_work(*worker, job, slot.result);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            slot.error = error;
            slot.job = job;
            if (m_waitingFor >= 0 && handOverReady())
                m_done.notify_one();
        }
    }

    // Whether the reader, waiting for the job m_waitingFor, gets going: that
    // job and the ones after it are done, half a window of them or all that
    // are left. Every one of them can be taken while the reader waits (the
    // window reaches past them), so the wait ends. Called with m_mutex held.
    bool handOverReady() const
    {
        const qsizetype batch = std::min(qsizetype(m_slots.size() / 2), m_count - m_waitingFor);
        for (qsizetype job = m_waitingFor; job < m_waitingFor + batch; ++job)
            if (m_slots[std::size_t(job) % m_slots.size()].job != job)
                return false;
        return true;
    }

    const qsizetype m_count;
    const MakeWorker m_makeWorker;
    const Work m_work;
    std::vector<Slot> m_slots;
    std::vector<std::thread> m_threads;
    std::unique_ptr<Worker> m_inline; // with no threads: the caller's worker
    qsizetype m_next = 0;             // the job next() hands back next

    std::mutex m_mutex;
    std::condition_variable m_freed; // a slot was let go, or the batch stops
    std::condition_variable m_done;  // a job is done
    // Guarded by m_mutex:
    qsizetype m_claimed = 0;     // jobs taken by the workers
    qsizetype m_released = 0;    // jobs whose results are let go
    qsizetype m_waitingFor = -1; // the job the reader waits for, if it waits
    int m_idleWorkers = 0;       // workers waiting for a free slot
    bool m_stop = false;
};
