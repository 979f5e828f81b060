#pragma once
// DataDispatcher: posts a service's archived sessions to its collection endpoint block by
// block, deletes each session once every event is delivered, drops sessions that expired on
// the device, and posts again after a failure once the configured delay has passed.
// Its jobs run on the service's scheduler worker; the frame step and the outcome of a post
// run on the main thread and only schedule jobs or touch the delay.
// States: 0 closed, 3 ready or stopped, 1 started, 2 paused.
#include "Runtime/CloudWebServices/Container/SessionContainer.h"
#include "Runtime/CloudWebServices/Session/SessionEventManager.h"
#include "Runtime/CloudWebServices/WebRequest/RestDownloader.h"

#include <atomic>
#include <map>
#include <string>

class ICloudJobScheduler;
class WWWRestClient;
struct CloudServiceConfig;

class DataDispatcher final : public IDataProducerListener, public IRestDownloaderListener
{
public:
    enum State : int
    {
        kClosed = 0,
        kStarted = 1,
        kPaused = 2,
        kReady = 3,
    };

    explicit DataDispatcher(WWWRestClient& client) : m_RestClient(client) {}

    bool Initialize(const std::string& archiveFolder, char* buffer, size_t bufferSize, ICloudJobScheduler* scheduler);
    bool Close();
    bool Start(const CloudServiceConfig& config);
    bool Pause();
    bool Stop();
    void ResetNetworkRetryIndex();
    // Main thread, each frame.
    void PlayerLoopHandler();

    void OnSessionContainerArchived(SessionContainer& container) override;
    void OnSessionContainerArchivedAndReady(SessionContainer& container) override;
    void OnRestDownloaderDone(RestDownloader& downloader) override;

    int GetState() const { return m_State.load(); }
    int GetPendingDelay() const { return m_PendingDelay.load(); }
    int GetNetworkRetryIndex() const { return m_NetworkRetryIndex; }
    bool IsReady() const { return m_Ready.load(); }

private:
    bool IsActive() const
    {
        const int state = m_State.load();
        return state == kStarted || state == kPaused;
    }
    void SetupSessionContainerToDispatch();
    bool PrepareContainerToDispatch(SessionContainer& container);
    int PrepareBlock();
    void SetupRequest();
    void PostOrWait();
    void PreformWebDispatch();
    void BlockConsumedJob();
    void ReportDeleteFailure(SessionContainer& container);
    SessionContainer* FindSessionContainerToDispatch();
    void DeleteFolderForSearch(const std::string& name);
    void ReleaseCurrentContainer();

    std::atomic<int> m_State{kClosed};
    const CloudServiceConfig* m_Config = nullptr;
    std::string m_ArchiveFolder;
    ICloudJobScheduler* m_Scheduler = nullptr;
    std::string m_OpenSessionName;
    std::atomic<bool> m_Ready{true};
    char* m_Buffer = nullptr;
    size_t m_BufferSize = 0;
    int m_BlockEventCount = 0;
    int m_BlockFlaggedCount = 0;
    int m_PostAttempts = 0;
    int m_NetworkRetryIndex = 0;
    std::atomic<double> m_FailureTime{0.0};
    std::atomic<int> m_PendingDelay{0};
    int m_ContinuousRequests = 0;
    int m_ExpiredSessionsDropped = 0;
    WWWRestClient& m_RestClient;
    RestDownloader m_Downloader;
    std::string m_BlockBody;
    std::atomic<SessionContainer*> m_CurrentContainer{nullptr};
    SessionContainer m_OwnContainer;
    std::map<std::string, int> m_DeleteFailures;
};
