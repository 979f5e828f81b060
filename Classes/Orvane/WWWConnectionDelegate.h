#pragma once
// The connection delegate: one per request, wrapping one platform connection and turning its
// events into the engine's five callbacks. A shell may subclass it to answer authentication
// challenges itself and name the subclass in WWWDelegateClassName; the request it sends comes
// from the provider named in WWWRequestProviderClassName.
#include "Classes/Orvane/WWWConnection.h"
#include "Platform/URLLoading/URLConnection.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

// A challenge of a delegate's connection and the hook's answer to it.
struct WWWAuthenticationChallenge
{
    std::string url; // the URL requested, without credentials

    void UseCredential(std::string user, std::string password)
    {
        answerUser = std::move(user);
        answerPassword = std::move(password);
    }
    void Cancel()
    {
        answerUser.clear();
        answerPassword.clear();
    }

    std::string answerUser;
    std::string answerPassword;
};

class OrvaneWWWConnectionDelegate : public URLLoading::ConnectionClient
{
public:
    OrvaneWWWConnectionDelegate(const char* url, void* udata);

    // A new delegate of the class WWWDelegateClassName names. A name that is no registered
    // delegate class is reported as an assertion failure and the base class is made instead.
    static std::shared_ptr<OrvaneWWWConnectionDelegate> NewDelegateWithCStringURL(const char* url, void* udata);
    // A new request from the provider WWWRequestProviderClassName names (reported the same way,
    // the default provider answering instead).
    static URLLoading::ConnectionRequest NewRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                                 const NSStringDictionary* headers);

    // True when the subclass answered the challenge itself (UseCredential or Cancel); false
    // leaves it to the URL's own credentials, offered once. The transport answers challenges
    // inside the exchange, so the hook is asked before the exchange starts, and its answer is
    // given only when the server does ask.
    virtual bool HandleAuthenticationChallenge(WWWAuthenticationChallenge& challenge) { return false; }

    void* udata() const { return m_UData; }
    const std::string& url() const { return m_URL; }
    const std::string& user() const { return m_User; }
    const std::string& password() const { return m_Password; }

    // ---- the six functions' side ----
    void Send();
    bool IsDone();
    void WaitUntilDone();
    void Cancel();
    // From here on no callback reaches udata; returns once none that does still runs (at once
    // from inside one of this connection's callbacks, whose later calls are dropped).
    void Detach();
    void Cleanup();

    std::shared_ptr<OrvaneWWWConnectionDelegate> m_EngineReference;
    URLLoading::ConnectionRequest m_Request;
    bool m_ManuallyHandleRedirect = false;

protected:
    // ---- platform events, on the transport thread ----
    void OnResponse(const URLLoading::ConnectionResponse& response) override;
    bool OnData(const uint8_t* bytes, size_t length) override;
    void OnSentData(int64_t totalSent, int64_t totalExpected) override;
    void OnFailed(int code, const std::string& message) override;
    void OnFinished() override;

private:
    void Signal();
    // The engine's callback, called with udata unless the delegate was detached.
    template<class Call>
    void Report(Call&& call);

    // Held across each callback into the engine and by Detach, so that a destroy that returns
    // leaves none running: the transport's own wait misses an exchange whose id is not yet or
    // no longer known to it. Recursive, because a callback may destroy its own connection.
    std::recursive_mutex m_UDataLock;
    bool m_Detached = false; // under m_UDataLock
    void* m_UData;
    std::string m_URL;
    std::string m_User;
    std::string m_Password;
    std::string m_ResponseHeader;
    int m_Status = 0;
    int m_EstimatedLength = 0;
    std::atomic<bool> m_ShouldAbort{false};
    std::atomic<bool> m_StoppedAtRedirect{false};
    // Written by the exchange's thread, read by whoever cancels.
    std::atomic<URLLoading::ConnectionID> m_Connection{0};
    std::mutex m_Lock;
    std::condition_variable m_Condition;
    bool m_Signalled = false;
};

// The classes the two settings can name. Registered names stay until the process ends; the
// defaults are registered from the start.
using WWWDelegateFactory = std::shared_ptr<OrvaneWWWConnectionDelegate> (*)(const char* url, void* udata);
void RegisterWWWDelegateClass(const char* name, WWWDelegateFactory factory);
using WWWRequestProvider = URLLoading::ConnectionRequest (*)(const std::string& method, const std::string& url,
                                                             const NSStringDictionary* headers);
void RegisterWWWRequestProviderClass(const char* name, WWWRequestProvider provider);
