#include "Runtime/WebRequest/WebConnectionHost.h"

#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

namespace
{
// Requests run on their workers' threads as well as the main thread.
std::atomic<WebConnectionHost*> s_WebConnectionHost{nullptr};
std::atomic<bool> s_WebConnectionHostDefaultLogged{false};
} // namespace

WebConnectionHost& GetWebConnectionHost()
{
    if (WebConnectionHost* host = s_WebConnectionHost.load(std::memory_order_acquire))
        return *host;
    static WebConnectionHost s_Default;
    if (!s_WebConnectionHostDefaultLogged.exchange(true, std::memory_order_relaxed))
        printf_console("No web connection host registered: web requests fail\n");
    return s_Default;
}

void SetWebConnectionHost(WebConnectionHost* host)
{
    s_WebConnectionHost.store(host, std::memory_order_release);
    s_WebConnectionHostDefaultLogged.store(false, std::memory_order_relaxed);
}
