/*
 * Passes read and close commands from calling threads to one worker thread. A caller queues its
 * command under the mutex and signals a semaphore; the worker takes the queue, performs the
 * commands in order and publishes each status, waking the caller if it waits. Close requests
 * travel through the same queue, so the file cache needs no lock. The free functions reach the
 * manager through s_Manager, which has no lock either: set it up before other threads make
 * requests and clean it up after they stop.
 */
#include "Runtime/File/AsyncReadManager.h"

#include "Runtime/File/OpenFileCache.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
class AsyncReadManagerThreaded
{
public:
    AsyncReadManagerThreaded() : m_Pending(kMemFile)
    {
        m_Pending.reserve(16);
        m_RequestSemaphore.Create();
        m_Thread.SetName("AsyncReadManager");
        m_Thread.Run(&ThreadEntry, this);
    }

    ~AsyncReadManagerThreaded()
    {
        // The thread handles whatever is still pending, then exits.
        m_Thread.SignalQuit();
        // Comes after the quit flag. In the other order the worker could use up this signal, see
        // no quit and sleep again, and WaitForExit would not return.
        m_RequestSemaphore.Signal();
        m_Thread.WaitForExit(false);
        // The worker has exited by now, so this thread may touch the cache.
        m_Cache.ForceCloseAll();
    }

    void Request(AsyncReadCommand* command)
    {
        {
            Mutex::AutoLock lock(m_Mutex);
            // Set before the command is visible to the worker, so its result cannot be overwritten
            // by this value.
            command->status = AsyncReadCommand::kReadInProgress;
            m_Pending.push_back(command);
        }
        m_RequestSemaphore.Signal();
    }

    void WaitDone(AsyncReadCommand* command)
    {
        if (command->status != AsyncReadCommand::kReadInProgress)
            return;
        {
            Mutex::AutoLock lock(m_Mutex);
            // Checked again because the worker may have finished since the first, unlocked check.
            // With waiting set under the same mutex, Complete either has published the status
            // already or will see the flag and signal.
            if (command->status != AsyncReadCommand::kReadInProgress)
                return;
            command->waiting = true;
        }
        command->doneSignal.WaitForSignal();
        // Complete signals while it holds the mutex, so taking it here keeps the caller from
        // destroying the command before Complete has let go of it.
        Mutex::AutoLock lock(m_Mutex);
        command->waiting = false;
    }

private:
    static void* ThreadEntry(void* userData)
    {
        static_cast<AsyncReadManagerThreaded*>(userData)->Run();
        return nullptr;
    }

    void Run()
    {
        dynamic_array<AsyncReadCommand*> work(kMemFile);
        work.reserve(16);
        for (;;)
        {
            m_RequestSemaphore.WaitForSignal();
            {
                Mutex::AutoLock lock(m_Mutex);
                // Copied out so that files are read without the mutex and callers can go on
                // queueing. One pass may take several commands: after three quick requests the
                // first pass can handle all three, and the two signals left over find an empty
                // queue.
                work.assign(m_Pending.begin(), m_Pending.end());
                m_Pending.clear();
            }
            for (AsyncReadCommand* command : work)
                Complete(command, Perform(*command));
            work.clear();
            if (m_Thread.IsQuitSignaled())
            {
                // Requests queued after the last wake-up still finish.
                Mutex::AutoLock lock(m_Mutex);
                if (m_Pending.empty())
                    break;
            }
        }
    }

    AsyncReadCommand::Status Perform(AsyncReadCommand& command)
    {
        switch (command.requestKind)
        {
        case AsyncReadCommand::kRequestCloseAllFiles:
            m_Cache.ForceCloseAll();
            return AsyncReadCommand::kReadDone;
        case AsyncReadCommand::kRequestCloseFile:
            m_Cache.ForceClose(command.fileName);
            return AsyncReadCommand::kReadDone;
        case AsyncReadCommand::kRequestRead:
        {
            File* file = m_Cache.OpenCached(command.fileName);
            if (file == nullptr)
                return AsyncReadCommand::kReadFailed;
            const uint64_t got = file->Read(command.offset, command.buffer, command.size);
            // A short read counts as failed, though the bytes that were read stay in the buffer.
            return got == command.size ? AsyncReadCommand::kReadDone : AsyncReadCommand::kReadFailed;
        }
        default:
            return AsyncReadCommand::kReadFailed;
        }
    }

    void Complete(AsyncReadCommand* command, AsyncReadCommand::Status status)
    {
        Mutex::AutoLock lock(m_Mutex);
        // Read before the status changes: a caller that sees the new status without the
        // mutex may destroy the command at once.
        const bool waiting = command->waiting;
        command->status = status;
        if (waiting)
            command->doneSignal.Signal();
    }

    dynamic_array<AsyncReadCommand*> m_Pending;
    Mutex m_Mutex;
    Thread m_Thread;
    PlatformSemaphore m_RequestSemaphore;
    OpenFileCache m_Cache; // the worker's alone
};

AsyncReadManagerThreaded* s_Manager = nullptr;

void RequestAndWait(AsyncReadCommand::RequestKind kind, const std::string& path)
{
    // The command can live on the stack because the wait returns only once it has finished. With
    // no manager the request fails at once and the wait returns directly.
    AsyncReadCommand command;
    command.fileName = path;
    command.requestKind = kind;
    AsyncReadRequest(&command);
    AsyncReadWaitDone(&command);
}
} // namespace

void InitializeAsyncReadManager()
{
    if (s_Manager == nullptr)
        s_Manager = new AsyncReadManagerThreaded();
}

void CleanupAsyncReadManager()
{
    delete s_Manager;
    s_Manager = nullptr;
}

bool IsAsyncReadManagerRunning()
{
    return s_Manager != nullptr;
}

void AsyncReadRequest(AsyncReadCommand* command)
{
    if (s_Manager == nullptr)
    {
        command->status = AsyncReadCommand::kReadFailed; // no reader to hand it to
        return;
    }
    s_Manager->Request(command);
}

void AsyncReadWaitDone(AsyncReadCommand* command)
{
    if (s_Manager != nullptr)
        s_Manager->WaitDone(command);
}

void AsyncReadForceCloseFile(const std::string& path)
{
    RequestAndWait(AsyncReadCommand::kRequestCloseFile, path);
}

void AsyncReadForceCloseAllFiles()
{
    RequestAndWait(AsyncReadCommand::kRequestCloseAllFiles, std::string());
}
