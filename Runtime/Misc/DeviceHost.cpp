#include "Runtime/Misc/DeviceHost.h"

#include "Platform/Application/DeviceProfile.h"
#include "Platform/Fonts/PlatformFonts.h"
#include "Runtime/Misc/HostSlot.h"

namespace
{
// The render thread's device asks for system facts as well as the main thread.
constinit HostSlot<DeviceHost> s_DeviceHost("No device host registered: no device identifiers, no ads");
} // namespace

DeviceHost& GetDeviceHost()
{
    return s_DeviceHost.Get();
}

void SetDeviceHost(DeviceHost* host)
{
    s_DeviceHost.Set(host);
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
