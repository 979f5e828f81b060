#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

#include "Platform/AppFolders/AppFolders.h"

#include <unistd.h>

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
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}
} // namespace systeminfo
