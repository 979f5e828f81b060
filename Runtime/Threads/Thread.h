#pragma once
// The engine's thread object. A Thread starts one POSIX thread on an entry function, gives it
// its per-thread memory-manager state, its name and its priority, and is joined by its owner.
// Threads are never detached: every started thread must be joined with WaitForExit (the
// destructor joins a thread its owner forgot, so the system thread never outlives the object
// it reads).
#include <atomic>
#include <pthread.h>

// Levels a thread can run at. There is no level 3; any other value is applied as the minimum.
enum ThreadPriority : int
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

class Thread;

// The POSIX half of a Thread.
class PlatformThread
{
public:
    PlatformThread() = default;

    // Starts the system thread on Thread::RunThreadWrapper; false when the system refuses.
    bool Create(Thread* thread, unsigned int stackSize, int processor);
    void UpdatePriority(Thread* thread);
    void Enter(Thread* thread);
    void Exit(Thread* thread, void* result);
    void Join(Thread* thread);
    static pthread_t GetCurrentThreadID() { return pthread_self(); }

    bool HasHandle() const { return m_HasHandle.load(std::memory_order_acquire); }
    pthread_t GetHandle() const { return m_Thread; }
    int GetCreationPriority() const { return m_DefaultPriority; }
    int GetProcessor() const { return m_Processor; }

private:
    pthread_t m_Thread{};
    // pthread_t has no portable "no thread" value; this flag is the "handle 0" state.
    std::atomic<bool> m_HasHandle{false};
    int m_DefaultPriority = 0;
    int m_Processor = 0;
};

class Thread
{
public:
    using ThreadID = pthread_t;
    using EntryFunction = void* (*)(void* userData);

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread (stack size 0 = system default, processor -1 = any). Returns false and
    // logs when the system cannot create the thread; the object is then idle again and
    // WaitForExit returns at once.
    bool Run(EntryFunction entry, void* userData, unsigned int stackSize = 0, int processor = -1);
    // Joins the thread; with signalQuit, requests quit first. Returns at once for a thread that
    // was never started.
    void WaitForExit(bool signalQuit = true);
    void SignalQuit();

    bool IsRunning() const { return m_Running.load(std::memory_order_seq_cst); }
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_seq_cst); }

    // Applied at once to a running thread; set before Run, applied at creation.
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }

    // The name is copied. Linux names hold 15 characters: longer names are shortened there.
    void SetName(const char* name);
    const char* GetName() const { return m_Name[0] != '\0' ? m_Name : nullptr; }

    PlatformThread& GetPlatformThread() { return m_Thread; }
    const PlatformThread& GetPlatformThread() const { return m_Thread; }

    static void Sleep(double seconds);
    static ThreadID GetCurrentThreadID() { return PlatformThread::GetCurrentThreadID(); }
    static bool EqualsCurrentThreadID(ThreadID id) { return pthread_equal(id, GetCurrentThreadID()) != 0; }
    static bool CurrentThreadIsMainThread() { return EqualsCurrentThreadID(mainThreadId); }

    // The start routine handed to the system; its argument is the Thread.
    static void* RunThreadWrapper(void* thread);

    // The identifier of the thread that ran static initialisation (the main thread);
    // runtime initialisation may set it again before any other thread exists.
    static ThreadID mainThreadId;

private:
    enum
    {
        kMaxNameLength = 63
    };

    PlatformThread m_Thread;
    void* m_UserData = nullptr;
    EntryFunction m_EntryPoint = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    ThreadPriority m_Priority = kNormalPriority;
    char m_Name[kMaxNameLength + 1] = {};
};

// No native test runner is part of the system.
inline bool IsExecutingNativeTests()
{
    return false;
}

// The per-platform hooks of the thread layer.
namespace ThreadHelper
{
// Names the calling thread after thread->GetName(); names beyond 15 characters are shortened.
void SetThreadName(const Thread* thread);
// Threads are never pinned on this platform.
void SetThreadProcessor(const Thread* thread, int processor);
void Sleep(double seconds);

// The whole seconds and nanoseconds Sleep waits for (microsecond resolution); false when the
// duration is negative or not a number, in which case Sleep returns at once.
bool SleepDuration(double seconds, long long& wholeSeconds, long& nanoseconds);
// The scheduler priority a level maps to, given the thread's creation priority and the
// minimum and maximum of its scheduling policy.
int TargetSchedulerPriority(int level, int creationPriority, int policyMin, int policyMax);
// The name the system is given: at most 15 characters of the engine's name.
void ShortenThreadName(const char* name, char (&out)[16]);
} // namespace ThreadHelper
