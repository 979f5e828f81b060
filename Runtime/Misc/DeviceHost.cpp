#include "Runtime/Misc/DeviceHost.h"

#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

namespace
{
// The render thread's device asks for system facts as well as the main thread.
std::atomic<DeviceHost*> s_DeviceHost{nullptr};
std::atomic<bool> s_DeviceHostDefaultLogged{false};
} // namespace

DeviceHost& GetDeviceHost()
{
    if (DeviceHost* host = s_DeviceHost.load(std::memory_order_acquire))
        return *host;
    static DeviceHost s_Default;
    if (!s_DeviceHostDefaultLogged.exchange(true, std::memory_order_relaxed))
        printf_console("No device host registered: no device identifiers, no ads\n");
    return s_Default;
}

void SetDeviceHost(DeviceHost* host)
{
    s_DeviceHost.store(host, std::memory_order_release);
    s_DeviceHostDefaultLogged.store(false, std::memory_order_relaxed);
}
