/*
 * Starts, names, prioritises and joins one POSIX thread per Thread object. Run fills in the entry
 * point and flags, then PlatformThread::Create hands the object to pthread_create, and the new
 * thread goes through RunThreadWrapper, which sets up per-thread state, calls the entry function
 * and tears the state down again. Two atomics track progress separately: m_Running covers the span
 * of the entry function, while m_HasHandle stays set until Join. The owner therefore has to join
 * before the object can run again, even when the work finished long ago.
 */
#include "Runtime/Threads/Thread.h"

#include "Platform/CrashReports/CrashCapture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>
#include <sched.h>

// ---------------------------------------------------------------------------------------------
// Thread

Thread::Thread() = default;

Thread::~Thread()
{
    // A started thread reads this object until it ends; never let the object go first.
    if (m_Thread.HasHandle())
        WaitForExit(true);
}

bool Thread::Run(EntryFunction entry, void* userData, unsigned int stackSize, int processor)
{
    // Tests the handle and not IsRunning: a thread whose entry function has returned still holds
    // its handle until it is joined.
    if (m_Thread.HasHandle())
    {
        char message[160];
        std::snprintf(message, sizeof(message), "Thread '%s' is already running; join it before running it again",
                      GetName() != nullptr ? GetName() : "");
        ErrorString(message);
        return false;
    }

    // Everything the new thread reads is written before Create. A quit requested before Run is
    // dropped here.
    m_QuitRequested.store(false, std::memory_order_seq_cst);
    m_EntryPoint = entry;
    m_UserData = userData;
    // Raised before creation: a short entry function could otherwise finish and clear the flag
    // first, and a later store of true would leave it stuck.
    m_Running.store(true, std::memory_order_seq_cst);
    if (m_Thread.Create(this, stackSize, processor))
        return true;

    m_Running.store(false, std::memory_order_seq_cst);
    return false;
}

void Thread::WaitForExit(bool signalQuit)
{
    // Quitting is cooperative: this only raises a flag, so the join below lasts until the entry
    // function notices it and returns.
    if (IsRunning() && signalQuit)
        SignalQuit();
    m_Thread.Join(this);
    m_Running.store(false, std::memory_order_seq_cst);
}

void Thread::SignalQuit()
{
    m_QuitRequested.store(true, std::memory_order_seq_cst);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (priority == m_Priority)
        return;
    // Without a running thread the level is only stored, and Create applies it after the next
    // start.
    m_Priority = priority;
    if (IsRunning())
        m_Thread.UpdatePriority(this);
}

// Cuts the name to 63 characters. The system is told the name only once, in RunThreadWrapper, so a
// later change shows in GetName alone.
void Thread::SetName(const char* name)
{
    if (name == nullptr)
    {
        m_Name[0] = '\0';
        return;
    }
    std::snprintf(m_Name, sizeof(m_Name), "%s", name);
}

void* Thread::RunThreadWrapper(void* threadPtr)
{
    Thread* thread = static_cast<Thread*>(threadPtr);
    CrashCapture::PrepareThread();
    GetMemoryManager().ThreadInitialize(0);
    thread->m_Thread.Enter(thread);
    ThreadHelper::SetThreadName(thread);

    void* result = thread->m_EntryPoint(thread->m_UserData);

    // Cleared before the cleanup, so IsRunning can be false while this thread still uses the
    // object; only a join proves that it has ended.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    GetMemoryManager().ThreadCleanup();
    thread->m_Thread.Exit(thread, result);
    return result;
}

// ---------------------------------------------------------------------------------------------
// PlatformThread

bool PlatformThread::Create(Thread* thread, unsigned int stackSize, int processor)
{
    m_DefaultPriority = 0;
    m_Processor = processor;

    pthread_attr_t attr;
    pthread_attr_t* attrPtr = nullptr;
    if (stackSize != 0 && pthread_attr_init(&attr) == 0)
    {
        // A refused stack size (below the system minimum) leaves the default.
        pthread_attr_setstacksize(&attr, stackSize);
        attrPtr = &attr;
    }

    // The handle is stored by pthread_create itself, before the new thread can look at it.
    m_HasHandle.store(true, std::memory_order_release);
    const int result = pthread_create(&m_Thread, attrPtr, Thread::RunThreadWrapper, thread);
    if (attrPtr != nullptr)
        pthread_attr_destroy(attrPtr);
    if (result != 0)
    {
        // Takes back the flag raised before pthread_create, so that Join returns at once and Run
        // can be tried again.
        m_HasHandle.store(false, std::memory_order_release);
        char message[192];
        std::snprintf(message, sizeof(message), "Failed to create thread '%s': %d",
                      thread->GetName() != nullptr ? thread->GetName() : "", result);
        ErrorString(message);
        return false;
    }

    // The priority the system gave the thread is the base for later levels, so repeated changes do
    // not build on each other.
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;

    if (thread->GetPriority() != kNormalPriority)
        UpdatePriority(thread);
    return true;
}

void PlatformThread::UpdatePriority(Thread* thread)
{
    if (!HasHandle())
        return;
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
        return;
    const int policyMin = sched_get_priority_min(policy);
    const int policyMax = sched_get_priority_max(policy);
    const int target =
        ThreadHelper::TargetSchedulerPriority(thread->GetPriority(), m_DefaultPriority, policyMin, policyMax);
    // Under Linux's default policy the minimum and maximum are both 0, so each level ends here.
    if (target == param.sched_priority)
        return;
    param.sched_priority = target;
    pthread_setschedparam(m_Thread, policy, &param); // refused changes are ignored
}

void PlatformThread::Enter(Thread* thread)
{
    ThreadHelper::SetThreadProcessor(thread, m_Processor);
}

void PlatformThread::Exit(Thread*, void*) {}

void PlatformThread::Join(Thread* thread)
{
    const char* name = thread->GetName() != nullptr ? thread->GetName() : "";
    if (HasHandle() && pthread_equal(m_Thread, pthread_self()))
    {
        char message[160];
        std::snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***", name);
        ErrorString(message);
    }
    if (!HasHandle())
        return;

    const int result = pthread_join(m_Thread, nullptr);
    if (result != 0)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Error joining threads: %d", result);
        ErrorString(message);
    }
    // From here on Run accepts the object again, and a second Join returns early.
    m_HasHandle.store(false, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// ThreadHelper

void ThreadHelper::ShortenThreadName(const char* name, char (&out)[16])
{
    // Cut to what the system keeps (15 characters and the terminator).
    const char* text = name != nullptr ? name : "";
    // Reads at most 15 characters: "RenderingThreadPool" becomes "RenderingThread".
    const size_t length = strnlen(text, sizeof(out) - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

void ThreadHelper::SetThreadName(const Thread* thread)
{
    const char* name = thread->GetName();
    if (name == nullptr)
        return;
    char shortName[16];
    ShortenThreadName(name, shortName);
    pthread_setname_np(pthread_self(), shortName);
}

void ThreadHelper::SetThreadProcessor(const Thread*, int) {}

// With a policy range of 0 to 10 and a creation priority of 5, low gives 0, below normal 0 + 5 / 2
// = 2, normal 5 and high 10.
int ThreadHelper::TargetSchedulerPriority(int level, int creationPriority, int policyMin, int policyMax)
{
    switch (level)
    {
    case kBelowNormalPriority:
        return policyMin + (creationPriority - policyMin) / 2; // C++ division truncates toward zero
    case kNormalPriority:
        return creationPriority;
    case kHighPriority:
        return policyMax;
    default:
        return policyMin;
    }
}
