#pragma once
// WebFileDownloader: one server file fetched into the service folder with its own REST
// client, the response's ETag, and a script callback told (file name, ETag, modified, status)
// when the download ends. A request carrying "If-None-Match" learns whether the file changed.
#include "Runtime/CloudWebServices/WebRequest/RestDownloader.h"
#include "Runtime/CloudWebServices/WebRequest/WWW/WWWRestClient.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <string>

class WebFileDownloader : public RestFileDownloader
{
public:
    WebFileDownloader() = default;
    ~WebFileDownloader() override;

    bool Initialize(const std::string& serviceFolder, const std::string& fileName, const std::string& url);
    // Holds the object by a strong handle while the download exists.
    void SetScriptCallback(ScriptingObjectPtr target, const std::string& methodName);

    void ExtractResponseEtagValue();
    void InvokeScriptingDownloadDoneCallback();

    WWWRestClient& GetRestClient() { return m_Client; }
    const std::string& GetFileName() const { return m_FileName; }
    const std::string& GetEtag() const { return m_Etag; }
    bool IsModified() const { return m_Modified; }

private:
    using RestFileDownloader::Initialize;

    WWWRestClient m_Client;
    std::string m_Etag;
    bool m_Modified = true;
    uint32_t m_CallbackHandle = 0;
    std::string m_CallbackMethod;
    std::string m_FileName;
};
