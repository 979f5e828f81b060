#pragma once
// WebConnectionHost: the application's URL connections, over which the engine's request
// transport runs each HTTP exchange. The application registers its host at start-up and removes
// it at shut-down. Without one (a tool, a unit test) no connection is made: every request fails
// at once with an error the transport reports, and the answer is logged once.
// A connection calls the transport back on the transport's thread through the transport's entry
// points (PlatformDependent/iPhonePlayer/WebRequest/Transports/TransportiPhone.h), with the
// request's pointer it was started with.
#include "PlatformDependent/CommonApple/NSStringConvert.h"

class OrvaneWWWConnectionDelegate;

class WebConnectionHost
{
public:
    virtual ~WebConnectionHost() = default;

    // A new connection for one exchange; null when none can be made. headers may be null.
    virtual OrvaneWWWConnectionDelegate* StartConnection(void* request, const char* method,
                                                         const NSStringDictionary* headers, const char* url)
    {
        return nullptr;
    }
    // Before the send: the whole exchange must end within this many seconds.
    virtual void SetTotalTimeout(OrvaneWWWConnectionDelegate* connection, double seconds) {}
    // The body (null for none); the exchange then runs. blockingCall: the engine follows redirects.
    virtual void Send(OrvaneWWWConnectionDelegate* connection, const void* data, int length, bool blockingCall) {}
    virtual bool IsDone(OrvaneWWWConnectionDelegate* connection) { return true; }
    virtual void BlockUntilDone(OrvaneWWWConnectionDelegate* connection) {}
    virtual void Cancel(OrvaneWWWConnectionDelegate* connection) {}
    // Returns once no callback of the connection runs or will run; the connection is gone after it.
    virtual void Destroy(OrvaneWWWConnectionDelegate* connection) {}
};

// The registered host, else the default (logged the first time it answers after start-up or
// after the host went away).
WebConnectionHost& GetWebConnectionHost();
// Not owned; null removes the host.
void SetWebConnectionHost(WebConnectionHost* host);
