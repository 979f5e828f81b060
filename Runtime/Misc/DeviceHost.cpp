#include "Runtime/Misc/DeviceHost.h"

#include "Platform/Application/DeviceProfile.h"
#include "Platform/Fonts/PlatformFonts.h"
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

std::string DeviceHost::GetDeviceModel()
{
    return GetDeviceFacts().model;
}

std::string DeviceHost::GetDeviceName()
{
    return GetDeviceFacts().deviceName;
}

std::string DeviceHost::GetSystemName()
{
    return GetDeviceFacts().systemName;
}

std::string DeviceHost::GetSystemLanguage()
{
    return GetDeviceFacts().language;
}

int DeviceHost::GetProcessorCount()
{
    return GetDeviceFacts().cpuCount;
}

const char** DeviceHost::GetFontFallbacks()
{
    return PlatformShellFontFallbacks();
}

OrvaneOnDemandResourcesRequest* DeviceHost::CreateOnDemandResourcesRequest(const std::vector<std::string>&,
                                                                          void (*callback)(void*, const char*),
                                                                          void* userData)
{
    // A waiting script must hear the end of its request, or it would wait for ever.
    if (callback != nullptr)
        callback(userData, "On-demand resources are not available: no device host is registered");
    return nullptr;
}
