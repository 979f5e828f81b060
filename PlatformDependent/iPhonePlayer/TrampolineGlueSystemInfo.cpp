// The engine's system-information queries, each answered by the application's device host
// (the shell's device settings).
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Misc/DeviceHost.h"

namespace
{
std::string Copy(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}
} // namespace

namespace systeminfo
{
int GetProcessorCount()
{
    return GetDeviceHost().GetProcessorCount();
}

int GetPhysicalProcessorCount()
{
    return GetDeviceHost().GetProcessorCount();
}

std::string GetDeviceModel()
{
    return GetDeviceHost().GetDeviceModel();
}

std::string GetDeviceUniqueIdentifier()
{
    return Copy(GetDeviceHost().GetDeviceUniqueIdentifier());
}

std::string GetDeviceName()
{
    return GetDeviceHost().GetDeviceName();
}

std::string GetDeviceSystemName()
{
    return GetDeviceHost().GetSystemName();
}

std::string GetDeviceSystemVersion()
{
    return Copy(GetDeviceHost().GetSystemVersion());
}
} // namespace systeminfo
