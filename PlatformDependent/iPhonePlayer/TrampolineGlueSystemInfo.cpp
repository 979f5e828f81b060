// The engine's system-information queries, each answered by the shell's device settings.
#include "Classes/Orvane/DeviceSettings.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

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
    return OrvaneDeviceCPUCount();
}

int GetPhysicalProcessorCount()
{
    return OrvaneDeviceCPUCount();
}

std::string GetDeviceModel()
{
    return Copy(OrvaneDeviceModel());
}

std::string GetDeviceUniqueIdentifier()
{
    return Copy(OrvaneDeviceUniqueIdentifier());
}

std::string GetDeviceName()
{
    return Copy(OrvaneDeviceName());
}

std::string GetDeviceSystemName()
{
    return Copy(OrvaneSystemName());
}

std::string GetDeviceSystemVersion()
{
    return Copy(OrvaneSystemVersion());
}
} // namespace systeminfo
