/*
 * Answers the engine's questions about folders and the device from the application folders, the
 * device host and uname, putting a plain fallback where a source has no answer.
 */
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/iPhoneMisc.h"
#include "Runtime/Misc/DeviceHost.h"
#include "Runtime/Utilities/Format.h"

#include <sys/utsname.h>

namespace systeminfo
{
std::string GetPersistentDataPath()
{
    const char* folder = OrvaneDocumentsDir();
    // A std::string must not be built from a null pointer.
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
    // Zero means unknown and is not kept, so the next call asks again.
    if (s_MemoryMB == 0)
        s_MemoryMB = GetDeviceFacts().memoryMB;
    return s_MemoryMB;
}

std::string GetOperatingSystem()
{
    DeviceHost& host = GetDeviceHost();
    const char* version = host.GetSystemVersion();
    // A null version still leaves the separating space after the name.
    return Format("%s %s", host.GetSystemName().c_str(), version != nullptr ? version : "");
}

std::string GetProcessorType()
{
    utsname host{};
    // An empty machine name counts as a failure too.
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
