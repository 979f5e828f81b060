/*
 * Runs sent requests on a job queue and feeds script download handlers from the player loop, with
 * all state in one function-local static. Initialize registers engine callbacks, and one of them
 * later makes the queue; until then requests can be created but ScheduleJob refuses them. A
 * scheduled job is wrapped so that a counter covers it from before it is queued until its function
 * has returned. Cleanup relies on that counter: it aborts sent requests, stops the handlers and
 * waits for zero before it takes the queue down.
 */
#include "Runtime/WebRequest/OrvaneWebRequestManager.h"

#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandlerScript.h"
#include "Runtime/WebRequest/OrvaneWebRequest.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr int kCreateErrorMode = 17;
constexpr int kQueueFlags = 2;
constexpr int kNormalThreadPriority = 2;

// Shared by the main thread and the workers: the atomics may be read anywhere, live needs
// liveLock, and the remaining fields have no lock of their own.
struct ManagerState
{
    bool initialized = false;
    std::atomic<bool> shuttingDown{false};
    JobQueue* jobQueue = nullptr;
    MonoDomain* domain = nullptr;
    std::mutex liveLock;
    std::vector<OrvaneWebRequest*> live;
    std::vector<DownloadHandlerScript*> scriptHandlers; // main thread only
    // Sent requests whose job has not finished yet.
    std::atomic<int> runningJobs{0};
};

ManagerState& State()
{
    static ManagerState s_State;
    return s_State;
}

// The transport's diagnostics join the engine's log (URLs in them come without their query).
void LogTransportLine(const char* line)
{
    printf_console("%s\n", line);
}
} // namespace

bool OrvaneWebRequestManagerHelper::ScheduleJob(JobFunc* function, void* data)
{
    return OrvaneWebRequestManager::ScheduleJob(function, data);
}

bool OrvaneWebRequestManagerHelper::IsShuttingDown()
{
    return OrvaneWebRequestManager::IsShuttingDown();
}

// A repeated call does nothing, so the callbacks are registered once. Clearing shuttingDown lets
// the system start again after a Cleanup.
void OrvaneWebRequestManager::Initialize()
{
    ManagerState& state = State();
    if (state.initialized)
        return;
    URLLoading::SetLogHandler(&LogTransportLine);
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.didReloadMonoDomain.Register(&ScriptsChangedCallback);
    callbacks.initializedEngineGraphics.Register(&InitializationCallback);
    state.shuttingDown.store(false);
    state.initialized = true;
}

bool OrvaneWebRequestManager::IsInitialized()
{
    return State().initialized;
}

bool OrvaneWebRequestManager::IsShuttingDown()
{
    return State().shuttingDown.load(std::memory_order_acquire);
}

void OrvaneWebRequestManager::InitializationCallback()
{
    ManagerState& state = State();
    // The callback may fire more than once; a second queue would replace the pointer to the first
    // and leak it.
    if (state.jobQueue != nullptr)
        return;
    state.jobQueue =
        ORVANE_NEW(JobQueue, kMemWebRequest)(kWorkerCount, -1, kQueueFlags, "OrvaneWebRequestJobs", "Worker Thread");
    state.jobQueue->SetThreadPriority(kNormalThreadPriority);
}

void OrvaneWebRequestManager::ScriptsChangedCallback()
{
    DownloadHandlerScript::ResolveBaseMethods(true);
}

OrvaneWebRequest* OrvaneWebRequestManager::CreateOrvaneWebRequest()
{
    ManagerState& state = State();
    if (!state.initialized)
    {
        DebugStringToFile("Cannot create web request without initializing the system", 0, __FILE__, __LINE__,
                          kCreateErrorMode);
        return nullptr;
    }
    if (state.domain == nullptr)
        state.domain = scripting_domain_get();
    return ORVANE_NEW(OrvaneWebRequest, kMemWebRequest)();
}

void OrvaneWebRequestManager::Register(OrvaneWebRequest* request)
{
    ManagerState& state = State();
    std::lock_guard<std::mutex> lock(state.liveLock);
    state.live.push_back(request);
}

void OrvaneWebRequestManager::Unregister(OrvaneWebRequest* request)
{
    // Erases by pointer value under the lock, so a request that is not in the list is simply
    // ignored.
    ManagerState& state = State();
    std::lock_guard<std::mutex> lock(state.liveLock);
    state.live.erase(std::remove(state.live.begin(), state.live.end(), request), state.live.end());
}

void OrvaneWebRequestManager::RegisterDownloadScriptHandler(DownloadHandlerScript* handler)
{
    auto& handlers = State().scriptHandlers;
    // A handler is kept at most once, so InvokeScriptHandlers calls it once per pass however often
    // it is registered.
    if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
        handlers.push_back(handler);
}

void OrvaneWebRequestManager::UnregisterDownloadScriptHandler(DownloadHandlerScript* handler)
{
    auto& handlers = State().scriptHandlers;
    handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
}

namespace
{
// Heap-allocated by ScheduleJob and freed by RunCountedJob, which carries the caller's function
// and data across to the worker.
struct CountedJob
{
    JobFunc* function;
    void* data;
};

void RunCountedJob(void* data)
{
    // Copied out so that the block can be freed before the job runs, which may take as long as a
    // whole request.
    CountedJob job = *static_cast<CountedJob*>(data);
    ORVANE_FREE(kMemWebRequest, data);
    job.function(job.data);
    // Must stay last: once the count reaches zero, Cleanup stops waiting and goes on to tear down
    // what the job's function may use.
    State().runningJobs.fetch_sub(1, std::memory_order_acq_rel);
}
} // namespace

bool OrvaneWebRequestManager::ScheduleJob(JobFunc* function, void* data)
{
    ManagerState& state = State();
    // On false nothing was allocated or counted, and data stays with the caller because the
    // function will not run.
    if (state.jobQueue == nullptr || state.shuttingDown.load())
        return false;
    auto* job = static_cast<CountedJob*>(ORVANE_MALLOC(kMemWebRequest, sizeof(CountedJob)));
    job->function = function;
    job->data = data;
    // Counted before queuing. The other way round, a fast worker could decrement first, taking the
    // count from 0 to -1, and Cleanup could see no running job while one was still active.
    state.runningJobs.fetch_add(1, std::memory_order_acq_rel);
    state.jobQueue->ScheduleJob(&RunCountedJob, job);
    return true;
}

void OrvaneWebRequestManager::InvokeScriptHandlers()
{
    auto& handlers = State().scriptHandlers;
    // A script callback may make or drop handlers: walk a copy, drop finished ones after.
    std::vector<DownloadHandlerScript*> visiting(handlers);
    for (DownloadHandlerScript* handler : visiting)
    {
        // An earlier callback in this pass may have unregistered this handler and let it be
        // destroyed, so the copied pointer is only compared, not dereferenced, until it is found
        // in the current list. Handlers added during the pass wait for the next one.
        if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
            continue;
        // The script may dispose its request and handler from inside the callback, dropping
        // the handler's last references while the call still runs in it: it lives until then.
        handler->Retain();
        // True means the handler needs no further calls. It leaves the list before the Release
        // below, which may destroy it.
        if (handler->InvokeScript())
            UnregisterDownloadScriptHandler(handler);
        handler->Release();
    }
}

// Blocks the calling thread until the running jobs are finished. The order matters: refuse new
// jobs, abort and stop the current ones, wait, and only then remove the queue.
void OrvaneWebRequestManager::Cleanup()
{
    ManagerState& state = State();
    if (!state.initialized)
        return;
    // Set before the aborts, so that later ScheduleJob calls are refused and the count below can
    // run down.
    state.shuttingDown.store(true, std::memory_order_release);
    {
        // Unregister takes the same lock, so no request leaves the list during the walk. The mutex
        // is not recursive, so Abort must not lead back to Unregister on this thread. Requests not
        // in the sent state are left alone.
        std::lock_guard<std::mutex> lock(state.liveLock);
        for (OrvaneWebRequest* request : state.live)
            if (request->GetState() == kWebRequestSent)
                request->Abort();
    }
    // Script handlers stop consuming, so no worker waits for them; continuations already
    // scheduled for the main thread run here, so no worker waits for a thread that is busy
    // joining it.
    for (DownloadHandlerScript* handler : state.scriptHandlers)
        handler->Stop();
    while (state.runningJobs.load(std::memory_order_acquire) > 0)
    {
        // Repeated each round, so a handler registered since the last round is stopped too.
        for (DownloadHandlerScript* handler : state.scriptHandlers)
            handler->Stop();
        // One queued job per round, then a short sleep, so the wait neither spins nor starves the
        // workers of main-thread continuations.
        if (JobQueueCreated())
            ExecuteOneJobInMainThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.didReloadMonoDomain.Unregister(&ScriptsChangedCallback);
    callbacks.initializedEngineGraphics.Unregister(&InitializationCallback);
    // Still null when the graphics callback never ran.
    if (state.jobQueue != nullptr)
    {
        // The count drops just before RunCountedJob returns, so a worker may still be leaving it;
        // the queue is shut down before it is deleted.
        state.jobQueue->Shutdown(JobQueue::kShutdownWhenIdle);
        ORVANE_DELETE(state.jobQueue, kMemWebRequest);
    }
    state.scriptHandlers.clear();
    state.initialized = false;
    state.domain = nullptr;
}

int OrvaneWebRequestManager::GetLiveRequestCountForTests()
{
    ManagerState& state = State();
    std::lock_guard<std::mutex> lock(state.liveLock);
    return static_cast<int>(state.live.size());
}

JobQueue* OrvaneWebRequestManager::GetJobQueueForTests()
{
    return State().jobQueue;
}

// ---- the module --------------------------------------------------------------------------

void InitializeOrvaneWebRequestModule()
{
    OrvaneWebRequestManager::Initialize();
    gPlayerLoopCallbacks.OrvaneWebRequestUpdate = &OrvaneWebRequestManager::InvokeScriptHandlers;
}

void CleanupOrvaneWebRequestModule()
{
    // Detached first, so the player loop cannot call into the manager once Cleanup has begun.
    gPlayerLoopCallbacks.OrvaneWebRequestUpdate = nullptr;
    OrvaneWebRequestManager::Cleanup();
}

namespace
{
void RegisterModuleClasses_OrvaneWebRequest(ClassRegistrationContext&) {}
// The script-facing internal calls are registered with their script classes.
void RegisterModuleICalls_OrvaneWebRequest() {}
} // namespace

void RegisterModule_OrvaneWebRequest()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_OrvaneWebRequest, &RegisterModuleICalls_OrvaneWebRequest,
                                        &InitializeOrvaneWebRequestModule, &CleanupOrvaneWebRequestModule);
}
