#include "Runtime/Graphics/DisplayHost.h"

#include "Platform/GLES/GlesContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

GlesContext* DisplayHost::GetCurrentContext()
{
    return GlesContext::Current();
}

namespace
{
// The device thread asks for the host as well as the main thread.
std::atomic<DisplayHost*> s_DisplayHost{nullptr};
std::atomic<bool> s_DisplayHostDefaultLogged{false};
} // namespace

DisplayHost& GetDisplayHost()
{
    if (DisplayHost* host = s_DisplayHost.load(std::memory_order_acquire))
        return *host;
    static DisplayHost s_Default;
    if (!s_DisplayHostDefaultLogged.exchange(true, std::memory_order_relaxed))
        printf_console("No display host registered: no rendering context, one display, frames are not shown\n");
    return s_Default;
}

void SetDisplayHost(DisplayHost* host)
{
    s_DisplayHost.store(host, std::memory_order_release);
    s_DisplayHostDefaultLogged.store(false, std::memory_order_relaxed);
}
