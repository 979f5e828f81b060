#include "Runtime/Misc/WebStreamHost.h"

#include "Runtime/Misc/HostSlot.h"

namespace
{
// Downloads' threads ask for the host as well as the main thread.
constinit HostSlot<WebStreamHost>
    s_WebStreamHost("No web stream host registered: downloaded bundles are not decoded, cached bundles are not "
                    "named");
} // namespace

WebStreamHost& GetWebStreamHost()
{
    return s_WebStreamHost.Get();
}

void SetWebStreamHost(WebStreamHost* host)
{
    s_WebStreamHost.Set(host);
}
