#include "Runtime/CloudWebServices/CloudServiceHandler.h"

#include "Runtime/CloudWebServices/CloudWebServicesManager.h"
#include "Runtime/CloudWebServices/Session/CloudEventInfo.h"
#include "Runtime/CloudWebServices/WebRequest/WWW/WebFileDownloader.h"
#include "Runtime/File/DataPaths.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
constexpr size_t kReadBufferSize = 2048;

bool IsAbsoluteHttpUrl(const std::string& url)
{
    for (const char* scheme : {"http://", "https://"})
    {
        const size_t length = std::char_traits<char>::length(scheme);
        if (url.size() > length && url.compare(0, length, scheme) == 0)
            return true;
    }
    return false;
}
} // namespace

bool IsSafeCloudFileName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

const char* CloudServiceHandler::GetServiceName(int type)
{
    switch (type)
    {
    case kAnalytics:
        return "Analytics";
    case kEditorAnalytics:
        return "EditorAnalytics";
    default:
        return "UnknownType";
    }
}

CloudServiceHandler::CloudServiceHandler() : m_Dispatcher(m_RestClient) {}

CloudServiceHandler::~CloudServiceHandler()
{
    CloseService();
    if (CloudWebServicesManager* manager = CloudWebServicesManager::GetIfExists())
        manager->RemoveCloudServiceHandler(this);
}

void CloudServiceHandler::SetServiceInfo(int type)
{
    m_ServiceType = type;
    m_ServiceName = GetServiceName(type);
}

bool CloudServiceHandler::PrepareFolders()
{
    const std::string base = GetPersistentDataPathApplicationSpecific();
    m_ServiceFolder.clear();
    m_ArchiveFolder.clear();
    // Without a persistent data path the folders would land at the file system's root.
    if (base.empty())
        return false;
    m_ServiceFolder =
        Format("%s%c%s%c%s%c%s", base.c_str(), '/', "Orvane", '/', m_ProjectId.c_str(), '/', m_ServiceName.c_str());
    m_ArchiveFolder = m_ServiceFolder + "/ArchivedEvents";
    std::error_code error;
    if (fs::is_directory(m_ArchiveFolder, error))
        return true;
    const std::string legacy = Format("%s%c%s%c%s%c%s%c%s", base.c_str(), '/', "Orvane", '/', m_ProjectId.c_str(), '/',
                                      "Cloud", '/', m_ServiceName.c_str());
    if (fs::is_directory(legacy, error) && !fs::exists(m_ServiceFolder, error))
        fs::rename(legacy, m_ServiceFolder, error);
    fs::create_directories(m_ArchiveFolder, error);
    return !error;
}

bool CloudServiceHandler::Initialize(const std::string& projectId)
{
    if (m_Initialized.load())
        return false;
    // The id becomes a folder name under the persistent data path.
    if (!IsSafeCloudFileName(projectId))
    {
        ErrorString(Format("The cloud service's project id \"%s\" cannot name a folder.", projectId.c_str()).c_str());
        return false;
    }
    m_ProjectId = projectId;
    PrepareFolders(); // a service without folders still runs; archiving then fails
    m_Scheduler.Initialize();
    m_Buffer = std::make_unique<char[]>(kReadBufferSize);
    m_SessionEventManager.Initialize(m_ArchiveFolder, &m_Scheduler);
    m_Dispatcher.Initialize(m_ArchiveFolder, m_Buffer.get(), kReadBufferSize, &m_Scheduler);
    m_SessionEventManager.SetListener(&m_Dispatcher);
    if (CloudWebServicesManager* manager = CloudWebServicesManager::GetIfExists())
        manager->RegisterPlayerLoopHandler(this);
    m_Initialized.store(true);
    return true;
}

bool CloudServiceHandler::CloseService()
{
    if (!m_Initialized.exchange(false))
        return false;
    if (CloudWebServicesManager* manager = CloudWebServicesManager::GetIfExists())
        manager->UnregisterPlayerLoopHandler(this);
    m_SessionEventManager.Close();
    m_Dispatcher.Close();
    m_Scheduler.Close();
    m_RestClient.Cleanup();
    m_Buffer.reset();
    m_Downloads.clear(); // each download releases its request
    return true;
}

void CloudServiceHandler::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
    {
        CloseService();
        delete this;
    }
}

bool CloudServiceHandler::StartEventHandler(const std::string& sessionInfo, int maxEvents, int timeoutSeconds)
{
    return m_SessionEventManager.Start(sessionInfo, maxEvents, timeoutSeconds);
}

WWWRestHeaderMap CloudServiceHandler::HeadersFromArray(const std::vector<std::string>& headerArray)
{
    WWWRestHeaderMap headers;
    for (size_t i = 0; i + 1 < headerArray.size(); i += 2)
        headers[headerArray[i]] = headerArray[i + 1];
    return headers;
}

bool CloudServiceHandler::StartDispatcherChecked(const WWWRestHeaderMap& headers, const CloudServiceConfig& config)
{
    // Nothing leaves the device unless a script names a real collection endpoint.
    if (!IsAbsoluteHttpUrl(config.eventsEndPoint))
    {
        ErrorString(Format("The events end point \"%s\" is not an absolute http or https URL; the dispatcher "
                           "stays stopped.",
                           config.eventsEndPoint.c_str())
                        .c_str());
        return false;
    }
    // The worker's dispatch jobs read the configuration and the request headers: replace them
    // only between jobs.
    m_Scheduler.WaitForIdle();
    m_Config = config;
    m_RestClient.GetEditableHeaders() = headers;
    return m_Dispatcher.Start(m_Config);
}

bool CloudServiceHandler::StartEventDispatcher(const CloudServiceConfig& config, const WWWRestHeaderMap& headers)
{
    return StartDispatcherChecked(headers, config);
}

bool CloudServiceHandler::StartEventDispatcher(const CloudServiceConfig& config,
                                               const std::vector<std::string>& headerArray)
{
    return StartDispatcherChecked(HeadersFromArray(headerArray), config);
}

// ---- files ---------------------------------------------------------------------------------

bool CloudServiceHandler::QueueDownload(std::unique_ptr<WebFileDownloader> download)
{
    m_Downloads.push_back(std::move(download));
    if (m_Downloads.size() == 1)
        m_Downloads.front()->GetRestClient().PerformGet();
    return true;
}

bool CloudServiceHandler::CanUseFile(const std::string& fileName) const
{
    return m_Initialized.load() && !m_ServiceFolder.empty() && IsSafeCloudFileName(fileName);
}

bool CloudServiceHandler::SaveFileFromServer(const std::string& fileName, const std::string& url,
                                             const std::vector<std::string>& headerArray, ScriptingObjectPtr callback,
                                             const std::string& methodName)
{
    if (!CanUseFile(fileName))
        return false;
    auto download = std::make_unique<WebFileDownloader>();
    if (!download->Initialize(m_ServiceFolder, fileName, url))
        return false;
    download->GetRestClient().GetEditableHeaders() = HeadersFromArray(headerArray);
    download->SetScriptCallback(callback, methodName);
    return QueueDownload(std::move(download));
}

bool CloudServiceHandler::SaveFileFromServer(const std::string& fileName, const std::string& url,
                                             const WWWRestHeaderMap& headers)
{
    if (!CanUseFile(fileName))
        return false;
    auto download = std::make_unique<WebFileDownloader>();
    if (!download->Initialize(m_ServiceFolder, fileName, url))
        return false;
    download->GetRestClient().GetEditableHeaders() = headers;
    return QueueDownload(std::move(download));
}

bool CloudServiceHandler::SaveFile(const std::string& fileName, const std::string& text)
{
    return SaveFile(fileName, text.data(), text.size());
}

bool CloudServiceHandler::SaveFile(const std::string& fileName, const void* bytes, size_t length)
{
    if (!CanUseFile(fileName))
        return false;
    RestFileDownloader writer;
    if (!writer.Initialize(m_ServiceFolder + "/" + fileName))
        return false;
    const size_t written = writer.OnReceiveData(bytes, length);
    writer.OnCompleteContent();
    return written == length && !writer.StoreFailed();
}

bool CloudServiceHandler::RestoreDataFile(const std::string& fileName, std::string& text)
{
    if (!CanUseFile(fileName))
        return false;
    FILE* file = std::fopen((m_ServiceFolder + "/" + fileName).c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    bool ok = length > 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok)
    {
        text.assign(static_cast<size_t>(length), '\0');
        ok = std::fread(text.data(), 1, text.size(), file) == text.size();
    }
    std::fclose(file);
    return ok;
}

bool CloudServiceHandler::RestoreDataFileAsync(const std::string& fileName)
{
    if (!m_Initialized.load())
        return false;
    return ScheduleCloudJob(&m_Scheduler,
                            [this, fileName]
                            {
                                std::string text;
                                const bool result = RestoreDataFile(fileName, text);
                                if (m_Listener != nullptr)
                                    m_Listener->OnRestoreFileDone(fileName, text, result);
                            });
}

// ---- the frame -----------------------------------------------------------------------------

void CloudServiceHandler::ServiceDownloadQueue()
{
    if (m_Downloads.empty())
        return;
    WebFileDownloader& download = *m_Downloads.front();
    download.GetRestClient().PlayerLoopHandler();
    if (!download.IsDone())
        return;
    download.ExtractResponseEtagValue();
    download.InvokeScriptingDownloadDoneCallback();
    if (m_Listener != nullptr)
        m_Listener->OnServerFileDownloaded(download.GetFileName(), download.GetEtag(), download.IsModified(),
                                           download.GetRestClient().GetResponseStatus());
    m_Downloads.pop_front();
    if (!m_Downloads.empty())
        m_Downloads.front()->GetRestClient().PerformGet();
}

bool CloudServiceHandler::PlayerLoopHandler()
{
    if (!m_Initialized.load() || m_ServiceType == kEditorAnalytics)
        return true;
    ServiceDownloadQueue();
    m_SessionEventManager.PlayerLoopHandler();
    m_Dispatcher.PlayerLoopHandler();
    return false;
}
