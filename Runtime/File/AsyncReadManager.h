#pragma once
// Asynchronous reads: one thread, "AsyncReadManager", reads byte ranges of files for every
// other thread. A caller owns its command, requests it, and keeps it alive until it
// finished; it may then reuse it. The worker keeps the last five files it read open.
#include "PlatformDependent/CommonApple/PlatformSemaphore.h"

#include <atomic>
#include <cstdint>
#include <string>

struct AsyncReadCommand
{
    enum Status : int32_t
    {
        kReadDone = 0,
        kReadInProgress = 1,
        kReadFailed = 2,
        kReadNotRequested = 3,
    };
    enum RequestKind : int32_t
    {
        kRequestRead = 0,
        kRequestCloseFile = 1,     // close the cached file named fileName
        kRequestCloseAllFiles = 2, // close every cached file
    };

    AsyncReadCommand() { doneSignal.Create(); }
    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    std::string fileName; // resolved through the virtual file system
    void* buffer = nullptr;
    uint32_t size = 0;
    uint32_t offset = 0;
    // Changed under the manager's mutex; atomic so a caller may poll it without one.
    std::atomic<int32_t> status{kReadNotRequested};
    int32_t requestKind = kRequestRead;
    bool waiting = false;
    PlatformSemaphore doneSignal;
};

// Creates the manager and starts its thread; CleanupAsyncReadManager stops it (pending
// commands are still handled) and closes every cached file.
void InitializeAsyncReadManager();
void CleanupAsyncReadManager();
bool IsAsyncReadManagerRunning();

// Queues the command (status becomes in progress) and returns at once.
void AsyncReadRequest(AsyncReadCommand* command);
// Blocks until the command is no longer in progress; returns at once otherwise.
void AsyncReadWaitDone(AsyncReadCommand* command);
// Afterwards the worker no longer holds the file open.
void AsyncReadForceCloseFile(const std::string& path);
// Afterwards the worker holds no file open.
void AsyncReadForceCloseAllFiles();
