#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

#include "Classes/Orvane/DeviceSettings.h"
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/iPhoneMisc.h"
#include "Runtime/Utilities/Format.h"

#include <sys/utsname.h>

namespace systeminfo
{
std::string GetPersistentDataPath()
{
    const char* folder = OrvaneDocumentsDir();
    return folder != nullptr ? folder : "";
}

std::string GetTemporaryCachePath()
{
    const char* folder = OrvaneCachesDir();
    return folder != nullptr ? folder : "";
}

int GetPhysicalMemoryMB()
{
    // Kept once known; the device facts read /proc/meminfo, or the profile's "memory_mb".
    static int s_MemoryMB = 0;
    if (s_MemoryMB == 0)
        s_MemoryMB = GetDeviceFacts().memoryMB;
    return s_MemoryMB;
}

std::string GetOperatingSystem()
{
    const char* name = OrvaneSystemName();
    const char* version = OrvaneSystemVersion();
    return Format("%s %s", name != nullptr ? name : "", version != nullptr ? version : "");
}

std::string GetProcessorType()
{
    utsname host{};
    if (uname(&host) != 0 || host.machine[0] == '\0')
        return "UNKNOWN";
    return host.machine;
}

int GetProcessorFrequencyMHz()
{
    return 0;
}

int GetSystemLanguage()
{
    return iphone::GetSystemLanguage();
}

bool SupportsVibration()
{
    return iphone::SupportsVibration();
}
} // namespace systeminfo
