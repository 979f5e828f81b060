#include "Runtime/CloudWebServices/Session/SessionEventManager.h"

#include "Runtime/CloudWebServices/CloudClock.h"
#include "Runtime/CloudWebServices/CloudJobScheduler.h"
#include "Runtime/CloudWebServices/Session/CloudEventInfo.h"

bool SessionEventManager::Initialize(const std::string& archiveFolder, ICloudJobScheduler* scheduler)
{
    if (m_State.load() != kClosed)
        return false;
    m_Scheduler = scheduler;
    m_ActiveIndex.store(kNoContainer);
    for (int i = 0; i < kContainerCount; ++i)
    {
        SessionContainer& container = m_Containers[i];
        container.ResetData();
        container.SetIndex(static_cast<uint16_t>(i));
        container.m_Owner = this;
        container.m_ArchiveFolder = archiveFolder;
    }
    m_State.store(kReady);
    return true;
}

bool SessionEventManager::Close()
{
    return m_State.exchange(kClosed) != kClosed;
}

bool SessionEventManager::Start(const std::string& sessionInfo, int maxEvents, int timeoutSeconds)
{
    const int state = m_State.load();
    if (state == kClosed)
        return false;
    if (state == kStarted)
        return true;
    {
        std::lock_guard<std::mutex> guard(m_SessionInfoLock);
        m_SessionInfo = sessionInfo;
    }
    m_MaxEvents = maxEvents;
    m_TimeoutSeconds = timeoutSeconds;
    m_TimerRunning.store(0);
    m_TimedDataId.store(0);
    m_LastSeenDataId = 0;
    m_State.store(kStarted);
    return true;
}

bool SessionEventManager::Pause(bool flush)
{
    if (m_State.load() != kStarted)
        return false;
    m_State.store(kPaused);
    if (flush)
        ScheduleCloudJob(m_Scheduler, [this] { FlushJob(); });
    return true;
}

bool SessionEventManager::Stop()
{
    const int state = m_State.load();
    if (state != kStarted && state != kPaused)
        return false;
    m_State.store(kReady);
    StopTimer();
    // The session is archived on the worker, after every event job queued before the stop. Read
    // from here, the pending count and the active container could belong to a last event job still
    // deciding: it may see the manager started and leave the session open while this thread sees
    // it pending and leaves it too, or archive it between this thread's two reads, which then
    // archive and reset it a second time. With a stop job, the two run one after the other: the
    // last event job archives the session when it sees the manager stopped, and otherwise the
    // stop job does.
    if (ScheduleCloudJob(m_Scheduler, [this] { StopJob(); }))
        return true;
    // No worker runs, so no event job is pending either.
    StopJob();
    return true;
}

void SessionEventManager::StopJob()
{
    // Every event of the stopped session was added before this runs; events queued after a
    // restart come later and start a session of their own.
    const int active = m_ActiveIndex.load();
    if (active != kNoContainer)
        ArchiveAndResetContainer(m_Containers[active]);
}

bool SessionEventManager::QueueEvent(CloudEventInfo* event)
{
    if (!IsAccepting())
        return false;
    m_PendingEvents.fetch_add(1);
    event->m_Owner = this;
    event->Retain();
    if (!ScheduleCloudJob(m_Scheduler, [this, event] { ProcessEventQueueJob(event); }))
    {
        event->Release();
        m_PendingEvents.fetch_sub(1);
        return false;
    }
    return true;
}

bool SessionEventManager::ActivateNextContainer()
{
    for (int i = 0; i < kContainerCount; ++i)
    {
        SessionContainer& container = m_Containers[i];
        if (container.m_InUse)
            continue;
        container.m_InUse = true;
        {
            std::lock_guard<std::mutex> guard(m_SessionInfoLock);
            container.m_SessionHeader.Set(m_SessionInfo);
        }
        m_ActiveIndex.store(i);
        return true;
    }
    m_ActiveIndex.store(kNoContainer);
    return false;
}

void SessionEventManager::ProcessEventQueueJob(CloudEventInfo* event)
{
    const bool lastPending = m_PendingEvents.load() == 1;
    if (m_ActiveIndex.load() == kNoContainer && !ActivateNextContainer())
    {
        // Every container is still in use: the event is dropped.
        event->Release();
        m_PendingEvents.fetch_sub(1);
        return;
    }
    SessionContainer& container = m_Containers[m_ActiveIndex.load()];
    container.AddEvent(event);
    bool archiveNow = false;
    if (IsAccepting())
    {
        if ((event->m_Flags & kCloudEventFlagHighPriority) != 0)
            archiveNow = true;
        else
        {
            if ((event->m_Flags & kCloudEventFlagCacheImmediately) != 0)
            {
                container.Archive();
                if (m_Listener != nullptr && container.m_Events.GetEventCount() == 1)
                    m_Listener->OnSessionContainerArchived(container);
            }
            if (!container.m_TimerStarted)
            {
                m_TimedDataId.store(container.m_DataId);
                container.m_TimerStarted = true;
                container.m_TimerExpired = false;
                m_TimerRunning.store(1);
            }
        }
    }
    else if (lastPending)
    {
        archiveNow = true;
    }
    const size_t count = container.m_Events.GetEventCount();
    if (archiveNow || count >= static_cast<size_t>(std::max(m_MaxEvents.load(), 0)))
    {
        StopTimer();
        ArchiveAndResetContainer(container);
    }
    event->Release();
    m_PendingEvents.fetch_sub(1);
}

void SessionEventManager::ArchiveAndResetContainer(SessionContainer& container)
{
    int expected = static_cast<int>(SessionContainer::GetIndexFromDataId(container.m_DataId));
    m_ActiveIndex.compare_exchange_strong(expected, kNoContainer);
    container.m_TimerStarted = false;
    container.m_TimerExpired = false;
    if (container.m_Dirty)
        container.Archive();
    if (IsAccepting() && m_Listener != nullptr)
        m_Listener->OnSessionContainerArchivedAndReady(container);
    if (!container.m_Held)
        container.ResetData();
}

void SessionEventManager::PlayerLoopHandler()
{
    if (m_State.load() != kStarted || m_TimerRunning.load() == 0)
        return;
    const double now = CloudClock::TimeSinceStartup();
    const uint64_t timed = m_TimedDataId.load();
    if (timed != m_LastSeenDataId)
    {
        m_LastSeenDataId = timed;
        m_LastSeenTime = now;
    }
    if (static_cast<int>(now - m_LastSeenTime) < m_TimeoutSeconds)
        return;
    StopTimer();
    const int index = SessionContainer::GetIndexFromDataId(m_LastSeenDataId);
    if (index >= kContainerCount)
        return;
    m_Containers[index].m_TimerExpired = true;
    ScheduleCloudJob(m_Scheduler, [this, index] { TimerJob(index); });
}

void SessionEventManager::TimerJob(int index)
{
    SessionContainer& container = m_Containers[index];
    if (container.m_TimerStarted && container.m_TimerExpired && IsAccepting())
        ArchiveAndResetContainer(container);
}

void SessionEventManager::FlushJob()
{
    const int active = m_ActiveIndex.load();
    if (active == kNoContainer)
        return;
    StopTimer();
    ArchiveAndResetContainer(m_Containers[active]);
}
