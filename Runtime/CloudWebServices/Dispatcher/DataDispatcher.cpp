#include "Runtime/CloudWebServices/Dispatcher/DataDispatcher.h"

#include "Runtime/CloudWebServices/CloudClock.h"
#include "Runtime/CloudWebServices/CloudJobScheduler.h"
#include "Runtime/CloudWebServices/CloudServiceConfig.h"
#include "Runtime/CloudWebServices/Session/CloudEventInfo.h"
#include "Runtime/CloudWebServices/WebRequest/WWW/WWWRestClient.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SpookyV2.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int kDefaultRetryDelay = 60;

std::string BlockId(const std::string& body)
{
    Hash128 hash;
    uint64_t h1 = 0;
    uint64_t h2 = 0;
    SpookyHash::Hash128(body.data(), body.size(), &h1, &h2);
    hash.hashData.u64[0] = h1;
    hash.hashData.u64[1] = h2;
    return Hash128ToString(hash);
}

// Seconds since 1970 of the entry's last change, 0 when unknown.
int64_t ModificationTime(const fs::directory_entry& entry)
{
    struct stat info;
    if (stat(entry.path().c_str(), &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_mtime);
}
} // namespace

bool DataDispatcher::Initialize(const std::string& archiveFolder, char* buffer, size_t bufferSize,
                                ICloudJobScheduler* scheduler)
{
    if (m_State.load() != kClosed)
        return false;
    m_ArchiveFolder = archiveFolder;
    m_Buffer = buffer;
    m_BufferSize = bufferSize;
    m_Scheduler = scheduler;
    m_CurrentContainer.store(nullptr);
    m_OwnContainer.ResetData();
    m_OwnContainer.m_ArchiveFolder = archiveFolder;
    m_OpenSessionName.clear();
    m_Downloader.SetListener(this);
    m_RestClient.SetDownloader(&m_Downloader);
    m_State.store(kReady);
    return true;
}

bool DataDispatcher::Close()
{
    return m_State.exchange(kClosed) != kClosed;
}

bool DataDispatcher::Start(const CloudServiceConfig& config)
{
    const int state = m_State.load();
    if (state == kClosed)
        return false;
    if (state == kStarted)
        return true;
    m_Config = &config;
    m_RestClient.SetUrl(config.eventsEndPoint);
    m_RestClient.SetRequestHeader("Accept", "*/*");
    m_RestClient.SetRequestHeader("Content-Type", "application/json");
    m_State.store(kStarted);
    if (m_CurrentContainer.load() == nullptr)
        ScheduleCloudJob(m_Scheduler, [this] { SetupSessionContainerToDispatch(); });
    return true;
}

bool DataDispatcher::Pause()
{
    int expected = kStarted;
    return m_State.compare_exchange_strong(expected, kPaused);
}

bool DataDispatcher::Stop()
{
    if (!IsActive())
        return false;
    m_State.store(kReady);
    return true;
}

void DataDispatcher::ResetNetworkRetryIndex()
{
    m_NetworkRetryIndex = 0;
    if (m_PendingDelay.load() == 0)
        return;
    const bool empty = m_Config == nullptr || m_Config->networkFailureRetryTimeoutInSec.empty();
    m_PendingDelay.store(empty ? kDefaultRetryDelay : m_Config->networkFailureRetryTimeoutInSec.front());
}

void DataDispatcher::OnSessionContainerArchived(SessionContainer& container)
{
    m_OpenSessionName = container.m_FolderName;
}

void DataDispatcher::OnSessionContainerArchivedAndReady(SessionContainer& container)
{
    m_OpenSessionName.clear();
    if (m_Ready.load())
        PrepareContainerToDispatch(container);
}

void DataDispatcher::PlayerLoopHandler()
{
    if (m_State.load() != kStarted)
        return;
    if (m_RestClient.NeedsPolling())
        m_RestClient.PlayerLoopHandler();
    const int delay = m_PendingDelay.load();
    if (delay != 0 && static_cast<int>(CloudClock::TimeSinceStartup() - m_FailureTime.load()) >= delay)
    {
        m_PendingDelay.store(0);
        ScheduleCloudJob(m_Scheduler, [this] { PreformWebDispatch(); });
    }
}

void DataDispatcher::OnRestDownloaderDone(RestDownloader& downloader)
{
    if (!IsActive())
        return;
    if (downloader.IsAborted())
    {
        int delay = kDefaultRetryDelay;
        if (m_Config != nullptr)
        {
            const std::vector<int>& delays = m_Config->networkFailureRetryTimeoutInSec;
            if (m_NetworkRetryIndex + 1 < static_cast<int>(delays.size()))
                ++m_NetworkRetryIndex;
            if (!delays.empty())
                delay = delays[static_cast<size_t>(m_NetworkRetryIndex)];
        }
        m_FailureTime.store(CloudClock::TimeSinceStartup());
        // A zero delay would read as "none pending" and the block would never be posted again.
        m_PendingDelay.store(delay > 0 ? delay : 1);
        return;
    }
    m_PendingDelay.store(0);
    m_NetworkRetryIndex = 0;
    ScheduleCloudJob(m_Scheduler, [this] { BlockConsumedJob(); });
}

// ---- jobs on the scheduler's worker --------------------------------------------------------

void DataDispatcher::SetupSessionContainerToDispatch()
{
    for (;;)
    {
        if (m_CurrentContainer.load() != nullptr)
            return;
        if (!IsActive())
            break;
        SessionContainer* found = FindSessionContainerToDispatch();
        if (found == nullptr)
            break;
        PrepareContainerToDispatch(*found);
    }
    m_Ready.store(true);
    m_ContinuousRequests = 0;
}

bool DataDispatcher::PrepareContainerToDispatch(SessionContainer& container)
{
    if (!IsActive())
        return false;
    m_Ready.store(false);
    container.m_InUse = true;
    container.m_Held = true;
    m_CurrentContainer.store(&container);
    if (PrepareBlock() > 0)
        return true;
    // A folder that stays would be restored and found empty again and again: the searches
    // only try to delete it from now on.
    if (!container.m_FolderName.empty() && !container.DeleteArchive(container.m_FolderName))
        ++m_DeleteFailures[container.m_FolderName];
    container.ResetData();
    m_CurrentContainer.store(nullptr);
    m_Ready.store(true);
    return false;
}

int DataDispatcher::PrepareBlock()
{
    SessionContainer* container = m_CurrentContainer.load();
    if (container == nullptr || m_Config == nullptr)
        return 0;
    size_t count = container->m_Events.GetEventCount();
    const int group = m_Config->maxNumberOfEventInGroup;
    if (group > 0 && static_cast<size_t>(group) < count)
        count = static_cast<size_t>(group);
    if (count == 0)
        return 0;
    size_t flagged = 0;
    if (!m_Config->eventsHeaderName.empty())
    {
        container->GetJsonDataBlock(count, m_Config->sessionHeaderName, m_Config->eventsHeaderName, m_BlockBody,
                                    flagged);
    }
    else
    {
        std::string url = m_Config->eventsEndPoint;
        if (!container->m_GroupData.IsEmpty())
            url = Format("%s/%s", url.c_str(), container->m_GroupData.Text().c_str());
        m_RestClient.SetUrl(url);
        const CloudEventInfo* first = container->m_Events.GetEvent(0);
        m_BlockBody = first->m_Data;
        flagged = (first->m_Flags & 1) != 0 ? 1 : 0;
        count = 1;
    }
    m_BlockEventCount = static_cast<int>(count);
    m_BlockFlaggedCount = static_cast<int>(flagged);
    SetupRequest();
    PostOrWait();
    return m_BlockEventCount;
}

void DataDispatcher::SetupRequest()
{
    m_PostAttempts = 0;
    m_RestClient.SetRequestHeader("event_count", Format("%d", m_BlockEventCount));
    m_RestClient.SetRequestHeader("data_block_id", BlockId(m_BlockBody));
    m_RestClient.SetRequestHeader("expired_session_dropped", Format("%d", m_ExpiredSessionsDropped));
    m_ExpiredSessionsDropped = 0;
    m_RestClient.SetData(m_BlockBody.data(), m_BlockBody.size());
}

void DataDispatcher::PostOrWait()
{
    ++m_ContinuousRequests;
    if (m_Config->maxContinuousRequest != 0 && m_ContinuousRequests > m_Config->maxContinuousRequest &&
        m_Config->maxContinuousRequestTimeoutInSec != 0)
    {
        m_FailureTime.store(CloudClock::TimeSinceStartup());
        m_PendingDelay.store(m_Config->maxContinuousRequestTimeoutInSec);
        m_ContinuousRequests = 1;
        return;
    }
    PreformWebDispatch();
}

void DataDispatcher::PreformWebDispatch()
{
    ++m_PostAttempts;
    m_RestClient.SetRequestHeader("data_retry_count", Format("%d", m_PostAttempts));
    m_RestClient.SetRequestHeader("continuous_request", Format("%d", m_ContinuousRequests));
    m_RestClient.PerformPost();
}

void DataDispatcher::ReleaseCurrentContainer()
{
    if (SessionContainer* container = m_CurrentContainer.exchange(nullptr))
        container->ResetData();
    m_Ready.store(true);
}

void DataDispatcher::BlockConsumedJob()
{
    SessionContainer* container = m_CurrentContainer.load();
    if (container != nullptr)
        container->PurgeEvents(static_cast<size_t>(m_BlockEventCount));
    if (!IsActive())
    {
        if (container != nullptr)
        {
            // Stopped mid-session: what is left stays on disk for a later run.
            if (container->m_Events.GetEventCount() == 0)
                container->DeleteArchive(container->m_FolderName);
            else if (container->m_Dirty)
                container->Archive();
        }
        ReleaseCurrentContainer();
        return;
    }
    if (container == nullptr)
    {
        SetupSessionContainerToDispatch();
        return;
    }
    if (PrepareBlock() > 0)
        return;
    if (!container->DeleteArchive(container->m_FolderName))
    {
        SessionContainer::MarkAsDispatched(m_ArchiveFolder, container->m_FolderName);
        ReportDeleteFailure(*container);
        return;
    }
    ReleaseCurrentContainer();
    SetupSessionContainerToDispatch();
}

void DataDispatcher::ReportDeleteFailure(SessionContainer& container)
{
    m_DeleteFailures[container.m_FolderName] = 1;
    container.GetDeleteErrorJsonDataBlock(m_Config->sessionHeaderName, m_Config->eventsHeaderName, m_BlockBody);
    m_BlockEventCount = 1;
    m_BlockFlaggedCount = 0;
    ReleaseCurrentContainer();
    m_RestClient.SetUrl(m_Config->eventsEndPoint);
    SetupRequest();
    PostOrWait();
}

void DataDispatcher::DeleteFolderForSearch(const std::string& name)
{
    if (m_OwnContainer.DeleteArchive(name))
        m_DeleteFailures.erase(name);
    else
        ++m_DeleteFailures[name];
}

SessionContainer* DataDispatcher::FindSessionContainerToDispatch()
{
    if (m_ArchiveFolder.empty())
        return nullptr;
    const int64_t now = CloudClock::SecondsSince1970();
    for (int listing = 0; listing < 2; ++listing)
    {
        std::vector<fs::directory_entry> entries;
        std::error_code error;
        for (fs::directory_iterator it(m_ArchiveFolder, error), end; !error && it != end; it.increment(error))
            entries.push_back(*it);
        if (entries.empty())
            return nullptr;
        for (const fs::directory_entry& entry : entries)
        {
            if (!IsActive())
                return nullptr;
            const std::string name = entry.path().filename().string();
            if (name == m_OpenSessionName)
                return nullptr;
            const int64_t modified = ModificationTime(entry);
            const int expiry = m_Config != nullptr ? m_Config->archivedSessionExpiryTimeInSec : 0;
            if (m_DeleteFailures.count(name) != 0)
            {
                DeleteFolderForSearch(name);
            }
            else if (expiry != 0 && modified != 0 && modified < now && now - modified > expiry)
            {
                ++m_ExpiredSessionsDropped;
                DeleteFolderForSearch(name);
            }
            else if (SessionContainer::IsDispatched(m_ArchiveFolder, name))
            {
                DeleteFolderForSearch(name);
            }
            else
            {
                m_OwnContainer.ResetData();
                if (m_OwnContainer.Restore(name, m_Buffer, m_BufferSize))
                    return &m_OwnContainer;
                DeleteFolderForSearch(name);
            }
        }
    }
    return nullptr;
}
