#pragma once
// The engine's web request: a reference-counted HTTP request that the main thread
// configures (URL, method, headers, redirect limit, handlers), sends once and then polls.
// Sending hands it to a worker of the manager, which prepares the headers, runs each
// exchange through the transport, follows redirects itself and finally completes or aborts
// the download handler. The worker writes state, result and response records; the main
// thread reads the records only once the state says done.
#include "PlatformDependent/iPhonePlayer/WebRequest/Transports/TransportiPhone.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/WebRequest/Helpers/HttpHelper.h"
#include "Runtime/WebRequest/Helpers/JobFenceHelper.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class DownloadHandler;
class UploadHandler;
class OrvaneWebRequestAsyncOperation;

enum OrvaneWebRequestMethod : int
{
    kHttpVerbGET = 0,
    kHttpVerbPOST = 1,
    kHttpVerbPUT = 2,
    kHttpVerbHEAD = 3,
    kHttpVerbCUSTOM = 4,
};

enum OrvaneWebRequestState : int
{
    kWebRequestNew = 1,
    kWebRequestSent = 2,
    kWebRequestDone = 3,
    kWebRequestDoneWithError = 4,
};

struct AtomicRefCounter
{
    std::atomic<int32_t> count{1};
    void Retain() { count.fetch_add(1, std::memory_order_acq_rel); }
    // True when this was the last reference.
    bool Release() { return count.fetch_sub(1, std::memory_order_acq_rel) == 1; }
};

// What a request asks of the manager that runs it.
struct OrvaneWebRequestManagerHelper
{
    static bool ScheduleJob(JobFunc* function, void* data);
    static bool IsShuttingDown();
};

// The request logic over its policies (one instance on this platform).
template<class Transport, class MutexType, class RefCounter, class Redirect, class Response, class Download,
         class Upload, class Headers, class AsyncOperationType, class FenceHelper, class ManagerHelper>
class OrvaneWebRequestProto
{
public:
    virtual ~OrvaneWebRequestProto();

    void Retain() { m_RefCount.Retain(); }
    void Release();

    // ---- configuration (main thread, state 1 only) ----
    int SetUploadHandler(Upload* handler);
    int SetDownloadHandler(Download* handler);
    Upload* GetUploadHandler() const { return m_UploadHandler; }
    Download* GetDownloadHandler() const { return m_DownloadHandler; }
    int SetRequestHeader(const char* name, const char* value);
    const std::string* GetRequestHeader(const std::string& name) const;
    int SetUrl(const std::string& url);
    const std::string& GetUrl() const { return m_Url; }
    int SetMethod(int method);
    int SetCustomMethod(const std::string& method);
    int GetMethod() const { return m_Method; }
    const std::string& GetCustomMethod() const { return m_CustomMethod; }
    int SetRedirectLimit(int limit);
    int GetRedirectLimit() const { return m_Redirect.GetRedirectLimit(); }
    int SetChunkedTransfer(bool chunked);
    bool GetChunkedTransfer() const { return m_ChunkedTransfer; }
    int SetUseHttpContinue(bool useContinue);
    bool GetUseHttpContinue() const { return m_UseHttpContinue; }

    // ---- sending ----
    int Begin();
    void Abort() { m_Transport.Abort(); }
    void SetAsyncOperation(AsyncOperationType* operation);

    // ---- state queries (main thread) ----
    int GetState() const { return m_State.load(std::memory_order_acquire); }
    bool IsModifiable() const { return GetState() == kWebRequestNew; }
    bool IsDone() const { return GetState() >= kWebRequestDone; }
    bool IsError() const { return GetState() == kWebRequestDoneWithError; }
    int GetResult() const { return m_Result.load(std::memory_order_acquire); }
    int GetErrorCode() const { return IsError() ? GetResult() : 0; }
    // Null without an error.
    const char* GetError() const;
    long GetResponseCode() const;
    // Null before done or without a response.
    const std::string* GetResponseHeader(const std::string& name) const;
    std::vector<std::string> GetResponseHeaderKeys() const;
    float GetUploadProgress() const;
    float GetDownloadProgress() const;
    uint64_t GetUploadedBytes() const;
    uint64_t GetDownloadedBytes() const;

    // ---- the worker ----
    void Run();

protected:
    OrvaneWebRequestProto();

    int Prepare();
    int DoRequest();
    int PostRequest();
    void Finalize(int result);
    // The redirect target in the last record, made safe to follow; a result code otherwise.
    int FollowRedirect(int status);

    RefCounter m_RefCount;
    Transport m_Transport;
    MutexType m_Mutex; // guards the async operation's back pointer
    Redirect m_Redirect;
    Headers m_RequestHeaders;
    std::vector<Response> m_Responses;
    Download* m_DownloadHandler = nullptr;
    Upload* m_UploadHandler = nullptr;
    std::string m_Url;
    int m_Method = kHttpVerbGET;
    std::string m_CustomMethod;
    std::atomic<int> m_Result{0};
    std::atomic<int> m_State{kWebRequestNew};
    AsyncOperationType* m_AsyncOperation = nullptr;
    unsigned m_TransportOption = 0;
    bool m_ChunkedTransfer = true;
    bool m_UseHttpContinue = true;
    // A redirect that turned the request into a GET: no body from here on.
    bool m_BodyDropped = false;
};

class OrvaneWebRequestiPhone
    : public OrvaneWebRequestProto<TransportiPhone, Mutex, AtomicRefCounter, RedirectHelper, ResponseHelper,
                                   DownloadHandler, UploadHandler, HeaderHelper, OrvaneWebRequestAsyncOperation,
                                   JobFenceHelper, OrvaneWebRequestManagerHelper>
{
public:
    ~OrvaneWebRequestiPhone() override = default;
};

class OrvaneWebRequest : public OrvaneWebRequestiPhone
{
public:
    // Made by OrvaneWebRequestManager::CreateOrvaneWebRequest; registers with the manager.
    OrvaneWebRequest();
    ~OrvaneWebRequest() override;

    int GetRefCountForTests() const { return m_RefCount.count.load(); }
    // The worker's job: Run, then the reference Begin took goes.
    static void Job_ExecuteOrvaneWebRequest(void* request);
};

// The URL's host and port ("example.com:80"), lower-cased; empty when it has none.
std::string WebRequestHostOf(const std::string& url);
