/*
 * Hands each batch from the session's thread to one worker thread through a bounded deque, guarded
 * by one mutex and one condition variable that every change of state notifies. handleRecords()
 * blocks while the queue is full. run() pops and stores one batch at a time with m_busy set.
 * finish() waits for an empty queue and an idle worker. The inner handler's first failure is kept,
 * the queue is dropped and the worker ends; both waiting calls then rethrow it.
 */
#include "ios/BackgroundSyncHandler.h"

// A maxQueued below 1 becomes 1, so a batch can always be queued. m_thread is the last member
// declared, so the thread starts only after the mutex, queue and flags it reads are built.
BackgroundSyncHandler::BackgroundSyncHandler(IOSSyncHandler &inner, int maxQueued)
    : m_inner(inner)
    , m_maxQueued(maxQueued < 1 ? 1 : maxQueued)
    , m_thread([this] { run(); })
{
}

BackgroundSyncHandler::~BackgroundSyncHandler()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_changed.notify_all();
    m_thread.join();
}

void BackgroundSyncHandler::rethrowFailure()
{
    if (m_failure) {
        const std::exception_ptr failure = m_failure;
        std::rethrow_exception(failure);
    }
}

void BackgroundSyncHandler::handleRecords(PlistValue records)
{
    // The thread works on the batch after this returns: it needs a tree that lives that long,
    // the session's own message when the batch keeps it alive, else a copy.
    PlistValue batch = records.keepsNodeAlive() ? records : records.copy(true);
    std::unique_lock lock(m_mutex);
    // With the default of 4, a fifth batch waits here until the worker pops one, or until a
    // failure is set.
    m_changed.wait(lock, [this] { return m_failure || qsizetype(m_queue.size()) < m_maxQueued; });
    rethrowFailure();
    m_queue.push_back(std::move(batch));
    lock.unlock();
    m_changed.notify_all();
}

void BackgroundSyncHandler::finish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_failure || (m_queue.empty() && !m_busy); });
    rethrowFailure();
}

void BackgroundSyncHandler::run()
{
    for (;;) {
        PlistValue batch;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            batch = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
        }
        std::exception_ptr failure;
        try {
            m_inner.handleRecords(batch);
        } catch (...) {
            failure = std::current_exception();
        }
        batch = PlistValue(); // freed here, not under the lock
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
            if (failure) {
                m_failure = failure;
                m_queue.clear();
            }
        }
        m_changed.notify_all();
        if (failure)
            return;
    }
}
