// How the simulated servers end: SIGINT and SIGTERM are blocked in every thread before the
// server starts its own, and the main thread waits for one of them, so a stop always reaches
// it (a handler with pause() misses a signal that a server thread takes) and the process ends
// with status 0 after its destructors ran.
#pragma once

#include <csignal>
#include <pthread.h>

namespace StopSignals
{
// Call first in main, before any thread exists: threads inherit the blocked set.
inline sigset_t Block()
{
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    return stop;
}

// Returns when SIGINT or SIGTERM arrives.
inline void Wait(const sigset_t& stop)
{
    int signal = 0;
    sigwait(&stop, &signal);
}
} // namespace StopSignals
