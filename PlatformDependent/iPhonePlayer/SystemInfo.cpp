#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

#include "Platform/AppFolders/AppFolders.h"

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
} // namespace systeminfo
