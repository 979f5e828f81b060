#pragma once
// The shell's web download connections: one platform connection per request, wrapped in a
// delegate that turns the platform's events into the engine's five callbacks. The engine's
// transport calls the six functions; every callback runs on the transport thread.
#include "PlatformDependent/CommonApple/NSStringConvert.h"
#include "PlatformDependent/iPhonePlayer/WebRequest/Transports/TransportiPhone.h"

#include <cstdint>
#include <string>

class OrvaneWWWConnectionDelegate;

// Names of the classes each new connection is made with, looked up every time: the delegate
// class (OrvaneWWWConnectionDelegate or a subclass registered under the name) and the request
// provider (see Classes/Orvane/WWWConnectionDelegate.h).
extern const char* WWWDelegateClassName;
extern const char* WWWRequestProviderClassName;

OrvaneWWWConnectionDelegate* OrvaneStartWWWConnectionCustom(void* udata, const char* method,
                                                            const NSStringDictionary* headers, const char* url);
void OrvaneSendWWWConnection(OrvaneWWWConnectionDelegate* delegate, const void* data, int length, int blockingCall);
// Before the send: the whole exchange must end within this many seconds.
void OrvaneSetWWWConnectionTotalTimeout(OrvaneWWWConnectionDelegate* delegate, double seconds);
bool OrvaneBlockWWWConnectionIsDone(OrvaneWWWConnectionDelegate* delegate);
void OrvaneBlockWWWConnectionUntilDone(OrvaneWWWConnectionDelegate* delegate);
void OrvaneShouldCancelWWW(OrvaneWWWConnectionDelegate* delegate);
// Returns once no callback of the connection runs or will run; the delegate is gone after it.
void OrvaneDestroyWWWConnection(OrvaneWWWConnectionDelegate* delegate);

// The engine's side, OrvaneReportWWW* (the request transport implements them, TransportiPhone.h);
// udata is the request's pointer.

// The callbacks the delegates call; tests install a recording table, null restores the engine's.
struct WWWConnectionCallbacks
{
    void (*receivedResponse)(void*, int, int, const char*);
    void (*statusError)(void*, int, const char*);
    int (*receivedData)(void*, const void*, int, int);
    void (*finishedLoadingData)(void*);
    void (*sentData)(void*, int, int);
};
void SetWWWConnectionCallbacks(const WWWConnectionCallbacks* callbacks);

// A URL split into its credentials and the URL without them (scheme, host, port, path, query
// and fragment kept). hasUser is false when the URL names no user.
struct WWWURLCredentials
{
    std::string url;
    std::string user;
    std::string password;
    bool hasUser = false;
};
WWWURLCredentials ExtractUserPassFromURL(const std::string& url);

// The header text of a response: "Status: HTTP/1.1 %d %s\n", then "%s: %s\n" per header.
struct WWWHeaderLine
{
    std::string name;
    std::string value;
};
std::string BuildWWWResponseHeader(int status, const char* reason, const WWWHeaderLine* headers, size_t count);
