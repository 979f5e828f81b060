#pragma once
// Retries an operation that may fail for a moment (a file another process is still
// writing): max(attempts, 1) tries, sleeping between them. No prompt is ever shown.
#include "Runtime/Threads/Thread.h"

namespace RetriableOperation
{
enum PromptKind
{
    kNoPrompt = 0,
    kDefaultPrompt = 1,
};

// What waits between tries: the thread's sleep, or for tests a function that records the
// waits (and may change the world between tries) so no test times a real sleep.
using WaitFunction = void (*)(double seconds);
inline WaitFunction g_WaitForTests = nullptr;

inline void Wait(double seconds)
{
    if (g_WaitForTests != nullptr)
        g_WaitForTests(seconds);
    else
        Thread::Sleep(seconds);
}

template<class Operation>
bool Perform(Operation& operation, int attempts, double delaySeconds, PromptKind promptKind)
{
    bool succeeded = operation.Run();
    while (!succeeded && attempts >= 2)
    {
        Wait(delaySeconds);
        --attempts;
        succeeded = operation.Run();
    }
    return succeeded;
}
} // namespace RetriableOperation
