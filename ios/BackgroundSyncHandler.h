#pragma once

#include "ios/IOSSyncHandler.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

// Runs another handler on a thread of its own, so that storing one batch overlaps with
// receiving the next: a pull then takes about as long as the slower of the two instead of their
// sum. At most `maxQueued` batches wait, which bounds the memory a fast phone can fill.
// A failure of the inner handler is raised by the next handleRecords() or by finish().
class BackgroundSyncHandler final : public IOSSyncHandler
{
public:
    explicit BackgroundSyncHandler(IOSSyncHandler &inner, int maxQueued = 4);
    // Stops without storing what is still queued (the pull failed); waits for the thread.
    ~BackgroundSyncHandler() override;

    void handleRecords(PlistValue records) override;
    // Waits until every queued batch is stored; raises the inner handler's failure.
    void finish();

private:
    void run();
    void rethrowFailure();

    IOSSyncHandler &m_inner;
    const int m_maxQueued;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PlistValue> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};
