#include "cli/Interruption.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> g_signal{0};

extern "C" void onSignal(int signal)
{
    // Only a store: the work notices it at its next step. SA_RESETHAND makes a second one fatal.
    g_signal.store(signal, std::memory_order_relaxed);
}

} // namespace

namespace interruption {

void install()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool requested()
{
    return g_signal.load(std::memory_order_relaxed) != 0;
}

int signalNumber()
{
    return g_signal.load(std::memory_order_relaxed);
}

} // namespace interruption
