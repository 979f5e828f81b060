#include "Runtime/Misc/WebStreamHost.h"

#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

namespace
{
// Downloads' threads ask for the host as well as the main thread.
std::atomic<WebStreamHost*> s_WebStreamHost{nullptr};
std::atomic<bool> s_WebStreamHostDefaultLogged{false};
} // namespace

WebStreamHost& GetWebStreamHost()
{
    if (WebStreamHost* host = s_WebStreamHost.load(std::memory_order_acquire))
        return *host;
    static WebStreamHost s_Default;
    if (!s_WebStreamHostDefaultLogged.exchange(true, std::memory_order_relaxed))
        printf_console("No web stream host registered: downloaded bundles are not decoded, cached bundles are not "
                       "named\n");
    return s_Default;
}

void SetWebStreamHost(WebStreamHost* host)
{
    s_WebStreamHost.store(host, std::memory_order_release);
    s_WebStreamHostDefaultLogged.store(false, std::memory_order_relaxed);
}
