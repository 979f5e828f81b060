/*
 * Keeps the single process-wide foundation and routes the kit's memory, errors and call log
 * through it. Allocation goes to the foundation's allocator, so a foundation must exist before the
 * first allocation and until the last free. Errors go to its callback, or to a scene's queue while
 * the calling thread is stepping that scene. Light tasks count references: the last one removed
 * submits the task, and releasing a task drops one from its continuation.
 */
#include "Platform/Physics3D/PxFoundation.h"

#include "Platform/Physics3D/KitCore.h"
#include "Platform/Physics3D/KitHooks.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace physx
{
namespace
{
PxFoundation* s_Foundation = nullptr;
std::mutex s_CallLogMutex;
std::vector<std::string>* s_CallLog = nullptr;
std::atomic<unsigned> s_CreationFailures{0};
// Per thread, so errors raised on other threads during a step still go straight to the callback.
thread_local PxScene* t_SteppingScene = nullptr;
} // namespace

void kit::SetCallLog(std::vector<std::string>* log)
{
    std::lock_guard<std::mutex> lock(s_CallLogMutex);
    s_CallLog = log;
    kit::s_CallLogActive.store(log != nullptr, std::memory_order_release);
}

void kit::LogCall(const char* format, ...)
{
    // Without a log the usual answer costs no lock.
    if (!CallLogActive())
        return;
    std::lock_guard<std::mutex> lock(s_CallLogMutex);
    // The log can be detached between the unlocked test above and taking the lock.
    if (s_CallLog == nullptr)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 255 characters plus the terminator.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    s_CallLog->emplace_back(line);
}

void kit::SetCreationFailures(unsigned failures)
{
    s_CreationFailures.store(failures);
}

unsigned kit::GetCreationFailures()
{
    return s_CreationFailures.load();
}

void* kit::Allocate(size_t size, const char* typeName)
{
    void* memory = s_Foundation->getAllocatorCallback().allocate(size, typeName, __FILE__, __LINE__);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void kit::Free(void* ptr)
{
    s_Foundation->getAllocatorCallback().deallocate(ptr);
}

void kit::ReportError(PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    // This path skips the error level mask, which is tested only for direct reports.
    if (t_SteppingScene != nullptr)
    {
        QueueError(*t_SteppingScene, code, message, file, line);
        return;
    }
    if (s_Foundation != nullptr && (s_Foundation->getErrorLevel() & code) != 0)
        s_Foundation->getErrorCallback().reportError(code, message, file, line);
}

void kit::SetSteppingScene(PxScene* scene)
{
    t_SteppingScene = scene;
}

// ---- Tasks ----

void PxTaskManager::submitToDevice(PxBaseTask& task)
{
    if (m_Dispatcher != nullptr)
        m_Dispatcher->submitTask(task);
}

void PxLightCpuTask::setContinuation(PxTaskManager& tm, PxBaseTask* continuation)
{
    m_Tm = &tm;
    // The caller holds this first reference, so the task cannot start before the caller removes
    // it. With two light tasks continuing into this one the count is 3, and the third removal
    // submits it.
    m_RefCount.store(1, std::memory_order_release);
    m_Cont = continuation;
    if (auto* light = dynamic_cast<PxLightCpuTask*>(continuation))
        light->addReference();
}

void PxLightCpuTask::removeReference()
{
    // fetch_sub returns the count before the subtraction, so 1 means this call removed the last
    // reference.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_Tm != nullptr)
        m_Tm->submitToDevice(*this);
}

void PxLightCpuTask::release()
{
    if (auto* light = dynamic_cast<PxLightCpuTask*>(m_Cont))
        light->removeReference();
}

// ---- Foundation ----

PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator, PxErrorCallback& errors)
{
    kit::LogCall("PxCreateFoundation 0x%08x", version);
    if (version != PX_PHYSICS_VERSION)
    {
        // Reported through the argument, since no foundation holds a callback yet.
        errors.reportError(PxErrorCode::eINVALID_PARAMETER, "Wrong version: foundation version is 0x03030100", __FILE__,
                           __LINE__);
        return nullptr;
    }
    if (s_Foundation != nullptr)
    {
        errors.reportError(PxErrorCode::eINVALID_OPERATION,
                           "Foundation object exists already. Only one may be created.", __FILE__, __LINE__);
        return nullptr;
    }
    if ((kit::GetCreationFailures() & kit::kFailFoundation) != 0)
        return nullptr;
    void* memory = allocator.allocate(sizeof(PxFoundation), "PxFoundation", __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    s_Foundation = new (memory) PxFoundation(allocator, errors);
    return s_Foundation;
}

PxFoundation* PxGetFoundation()
{
    return s_Foundation;
}

void PxFoundation::release()
{
    kit::LogCall("PxFoundation::release");
    // Taken before the destructor runs, because the member cannot be read afterwards and the
    // memory must go back to the same allocator.
    PxAllocatorCallback& allocator = m_Allocator;
    s_Foundation = nullptr;
    this->~PxFoundation();
    allocator.deallocate(this);
}
} // namespace physx
