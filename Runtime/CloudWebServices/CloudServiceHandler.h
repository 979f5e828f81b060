#pragma once
// CloudServiceHandler: one cloud service (analytics): its folders under the persistent data
// path, its scheduler thread, the session event manager that archives script events, the
// dispatcher that posts them, and the files it saves, restores and fetches from a server.
// Reference counted; the service manager owns one reference.
#include "Runtime/CloudWebServices/CloudJobScheduler.h"
#include "Runtime/CloudWebServices/CloudServiceConfig.h"
#include "Runtime/CloudWebServices/Dispatcher/DataDispatcher.h"
#include "Runtime/CloudWebServices/Session/SessionEventManager.h"
#include "Runtime/CloudWebServices/WebRequest/WWW/WWWRestClient.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class WebFileDownloader;
struct CloudEventInfo;

class ICloudServiceHandlerListener
{
public:
    virtual void OnServerFileDownloaded(const std::string& fileName, const std::string& etag, bool modified,
                                        unsigned status) = 0;
    virtual void OnRestoreFileDone(const std::string& fileName, const std::string& text, bool result) = 0;
    virtual ~ICloudServiceHandlerListener() = default;
};

class CloudServiceHandler
{
public:
    enum ServiceType : int
    {
        kUnknownType = 0,
        kAnalytics = 1,
        kEditorAnalytics = 2,
    };
    static const char* GetServiceName(int type);

    CloudServiceHandler();
    ~CloudServiceHandler();
    CloudServiceHandler(const CloudServiceHandler&) = delete;
    CloudServiceHandler& operator=(const CloudServiceHandler&) = delete;

    void SetServiceInfo(int type);
    void SetICloudServiceHandlerListener(ICloudServiceHandlerListener* listener) { m_Listener = listener; }
    bool Initialize(const std::string& projectId);
    bool CloseService();
    void Retain() { m_RefCount.fetch_add(1); }
    void Release();

    bool StartEventHandler(const std::string& sessionInfo, int maxEvents, int timeoutSeconds);
    bool PauseEventHandler(bool flush) { return m_SessionEventManager.Pause(flush); }
    bool StopEventHandler() { return m_SessionEventManager.Stop(); }
    bool StartEventDispatcher(const CloudServiceConfig& config, const WWWRestHeaderMap& headers);
    // The script's flat name, value, name, value array.
    bool StartEventDispatcher(const CloudServiceConfig& config, const std::vector<std::string>& headerArray);
    bool PauseEventDispatcher() { return m_Dispatcher.Pause(); }
    bool StopEventDispatcher() { return m_Dispatcher.Stop(); }
    void ResetNetworkRetryIndex() { m_Dispatcher.ResetNetworkRetryIndex(); }
    bool QueueEvent(CloudEventInfo* event) { return m_SessionEventManager.QueueEvent(event); }

    bool SaveFileFromServer(const std::string& fileName, const std::string& url,
                            const std::vector<std::string>& headerArray, ScriptingObjectPtr callback,
                            const std::string& methodName);
    bool SaveFileFromServer(const std::string& fileName, const std::string& url, const WWWRestHeaderMap& headers);
    bool SaveFile(const std::string& fileName, const std::string& text);
    bool SaveFile(const std::string& fileName, const void* bytes, size_t length);
    bool RestoreDataFile(const std::string& fileName, std::string& text);
    bool RestoreDataFileAsync(const std::string& fileName);

    // Main thread, each frame; true asks to leave the per-frame list.
    bool PlayerLoopHandler();

    int GetServiceType() const { return m_ServiceType; }
    const std::string& GetServiceFolder() const { return m_ServiceFolder; }
    const std::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    bool IsInitialized() const { return m_Initialized.load(); }
    SessionEventManager& GetSessionEventManager() { return m_SessionEventManager; }
    DataDispatcher& GetDispatcher() { return m_Dispatcher; }
    CloudJobScheduler& GetScheduler() { return m_Scheduler; }
    const CloudServiceConfig& GetConfig() const { return m_Config; }
    static WWWRestHeaderMap HeadersFromArray(const std::vector<std::string>& headerArray);

private:
    bool PrepareFolders();
    bool CanUseFile(const std::string& fileName) const;
    void ServiceDownloadQueue();
    bool StartDispatcherChecked(const WWWRestHeaderMap& headers, const CloudServiceConfig& config);
    bool QueueDownload(std::unique_ptr<WebFileDownloader> download);

    int m_ServiceType = kUnknownType;
    std::string m_ProjectId;
    std::string m_ServiceName;
    std::string m_ServiceFolder;
    std::string m_ArchiveFolder;
    CloudServiceConfig m_Config;
    CloudJobScheduler m_Scheduler;
    SessionEventManager m_SessionEventManager;
    WWWRestClient m_RestClient;
    DataDispatcher m_Dispatcher;
    std::unique_ptr<char[]> m_Buffer;
    std::atomic<bool> m_Initialized{false};
    std::atomic<int> m_RefCount{1};
    std::deque<std::unique_ptr<WebFileDownloader>> m_Downloads;
    ICloudServiceHandlerListener* m_Listener = nullptr;
};

// Whether a script's file name or project id may be joined to the service folder.
bool IsSafeCloudFileName(const std::string& name);
