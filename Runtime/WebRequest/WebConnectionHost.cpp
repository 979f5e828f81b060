#include "Runtime/WebRequest/WebConnectionHost.h"

#include "Runtime/Misc/HostSlot.h"

namespace
{
// Requests run on their workers' threads as well as the main thread.
constinit HostSlot<WebConnectionHost> s_WebConnectionHost("No web connection host registered: web requests fail");
} // namespace

WebConnectionHost& GetWebConnectionHost()
{
    return s_WebConnectionHost.Get();
}

void SetWebConnectionHost(WebConnectionHost* host)
{
    s_WebConnectionHost.Set(host);
}
