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

template<class Operation>
bool Perform(Operation& operation, int attempts, double delaySeconds, PromptKind promptKind)
{
    bool succeeded = operation.Run();
    while (!succeeded && attempts >= 2)
    {
        Thread::Sleep(delaySeconds);
        --attempts;
        succeeded = operation.Run();
    }
    return succeeded;
}
} // namespace RetriableOperation
