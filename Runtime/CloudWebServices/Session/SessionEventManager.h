#pragma once
// SessionEventManager: turns the stream of script events into sessions. Four containers take
// events on the scheduler's worker; a container is closed when it holds max events, on an
// event with flag 1, when its timer runs out, on a flushing pause or at stop, then written to
// the archive folder and offered to the listener (the data dispatcher).
// States: 0 closed, 3 ready or stopped, 1 started, 2 paused.
#include "Runtime/CloudWebServices/Container/SessionContainer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class ICloudJobScheduler;
struct CloudEventInfo;

class IDataProducerListener
{
public:
    virtual void OnSessionContainerArchived(SessionContainer& container) = 0;
    virtual void OnSessionContainerArchivedAndReady(SessionContainer& container) = 0;
    virtual ~IDataProducerListener() = default;
};

class SessionEventManager
{
public:
    enum State : int
    {
        kClosed = 0,
        kStarted = 1,
        kPaused = 2,
        kReady = 3,
    };
    enum : int
    {
        kContainerCount = 4,
        kNoContainer = 4,
    };

    bool Initialize(const std::string& archiveFolder, ICloudJobScheduler* scheduler);
    bool Close();
    bool Start(const std::string& sessionInfo, int maxEvents, int timeoutSeconds);
    bool Pause(bool flush);
    bool Stop();
    bool QueueEvent(CloudEventInfo* event);
    // Main thread, each frame: the archive timer.
    void PlayerLoopHandler();

    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
    int GetState() const { return m_State.load(); }
    SessionContainer& GetContainer(int index) { return m_Containers[index]; }
    int GetPendingEventCount() const { return m_PendingEvents.load(); }

private:
    void ProcessEventQueueJob(CloudEventInfo* event);
    void TimerJob(int index);
    void FlushJob();
    void StopJob();
    bool ActivateNextContainer();
    void ArchiveAndResetContainer(SessionContainer& container);
    void StopTimer() { m_TimerRunning.store(0); }
    bool IsAccepting() const
    {
        const int state = m_State.load();
        return state == kStarted || state == kPaused;
    }

    std::atomic<int> m_State{kClosed};
    std::atomic<int> m_MaxEvents{0};
    std::atomic<int> m_TimeoutSeconds{0};
    std::string m_SessionInfo; // written by the main thread, read by the worker
    std::mutex m_SessionInfoLock;
    ICloudJobScheduler* m_Scheduler = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    SessionContainer m_Containers[kContainerCount];
    std::atomic<int> m_ActiveIndex{kNoContainer};
    std::atomic<int> m_PendingEvents{0};
    std::atomic<int> m_TimerRunning{0};
    std::atomic<uint64_t> m_TimedDataId{0};
    uint64_t m_LastSeenDataId = 0;
    double m_LastSeenTime = 0.0;
};
