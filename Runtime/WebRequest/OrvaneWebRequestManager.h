#pragma once
// The web requests' process-wide service: the pool of 16 workers that run sent requests,
// the list of live requests (so that clean-up can abort them) and the per-frame feeding of
// script download handlers. Requests cannot be made before Initialize.
#include "Runtime/Jobs/JobFence.h"

class OrvaneWebRequest;
class DownloadHandlerScript;
class JobQueue;

class OrvaneWebRequestManager
{
public:
    static constexpr int kWorkerCount = 16;

    static void Initialize();
    static void Cleanup();
    static bool IsInitialized();
    // True from the start of Cleanup until the next Initialize: workers finishing then do not
    // wait for the main thread.
    static bool IsShuttingDown();

    // Makes the job queue (the engine's graphics-initialised callback).
    static void InitializationCallback();
    static void ScriptsChangedCallback();

    // A new request holding one reference, or null (logged) before Initialize.
    static OrvaneWebRequest* CreateOrvaneWebRequest();
    static void Register(OrvaneWebRequest* request);
    static void Unregister(OrvaneWebRequest* request);
    static void RegisterDownloadScriptHandler(DownloadHandlerScript* handler);
    static void UnregisterDownloadScriptHandler(DownloadHandlerScript* handler);

    // False when there is no job queue yet (the request is then refused).
    static bool ScheduleJob(JobFunc* function, void* data);
    // Per frame, on the main thread.
    static void InvokeScriptHandlers();

    static int GetLiveRequestCountForTests();
    static JobQueue* GetJobQueueForTests();
};

// The module's registration: initialisation, the per-frame entry and clean-up.
void RegisterModule_OrvaneWebRequest();
void InitializeOrvaneWebRequestModule();
void CleanupOrvaneWebRequestModule();
