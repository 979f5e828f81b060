/*
 * Fetches one server file through its own REST client and reports the end of the download to a
 * script object. Initialize ties client and downloader to each other; ExtractResponseEtagValue has
 * to run before the callback is invoked, so that the script gets this response's ETag and modified
 * flag.
 */
#include "Runtime/CloudWebServices/WebRequest/WWW/WebFileDownloader.h"

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"

WebFileDownloader::~WebFileDownloader()
{
    // The client still points at this object as its downloader, so it is cleaned up first.
    m_Client.Cleanup();
    if (m_CallbackHandle != 0)
        scripting_gchandle_free(m_CallbackHandle);
}

bool WebFileDownloader::Initialize(const std::string& serviceFolder, const std::string& fileName,
                                   const std::string& url)
{
    m_Client.SetUrl(url);
    m_Client.SetDownloader(this);
    m_FileName = fileName;
    return RestFileDownloader::Initialize(serviceFolder + "/" + fileName);
}

void WebFileDownloader::SetScriptCallback(ScriptingObjectPtr target, const std::string& methodName)
{
    if (m_CallbackHandle != 0)
        scripting_gchandle_free(m_CallbackHandle);
    // A null target leaves handle 0, which turns the callback off.
    m_CallbackHandle = target != nullptr ? scripting_gchandle_new(target) : 0;
    m_CallbackMethod = methodName;
}

void WebFileDownloader::ExtractResponseEtagValue()
{
    // Without an ETag in the response or a sent If-None-Match the file counts as modified. Sent
    // "a1" and received "a1" gives false; received "b2" gives true.
    m_Modified = true;
    const std::string* etag = m_Client.GetResponseHeader("ETag");
    if (etag == nullptr)
        return;
    m_Etag = *etag;
    if (const std::string* sent = m_Client.GetRequestHeader("If-None-Match"))
        m_Modified = *sent != m_Etag;
}

void WebFileDownloader::InvokeScriptingDownloadDoneCallback()
{
    if (m_CallbackHandle == 0 || m_CallbackMethod.empty())
        return;
    ScriptingObjectPtr target = scripting_gchandle_get_target(m_CallbackHandle);
    if (target == nullptr)
        return;
    ScriptingInvocation invocation(target, m_CallbackMethod.c_str());
    invocation.arguments.AddString(m_FileName);
    invocation.arguments.AddString(m_Etag);
    invocation.arguments.AddBoolean(m_Modified);
    invocation.arguments.AddInt(static_cast<int>(m_Client.GetResponseStatus()));
    // A raised exception is logged by the invocation and changes nothing else.
    invocation.logException = true;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}
