/*
 * Forwards folder lookups to the platform's C-string functions, turning null into an empty string,
 * and applies file flags to the entry's path.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"

#include "Platform/AppFolders/AppFolders.h"
#include "PlatformDependent/iPhonePlayer/iPhoneFileFlags.h"

std::string LocalFileSystemiPhone::GetApplicationPath() const
{
    const char* folder = OrvaneApplicationDir();
    return folder != nullptr ? folder : "";
}

std::string LocalFileSystemiPhone::GetUserAppCacheFolder()
{
    const char* folder = OrvaneCachesDir();
    return folder != nullptr ? folder : "";
}

bool LocalFileSystemiPhone::SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags)
{
    // The base result is dropped; the platform call alone decides the return value.
    LocalFileSystemPosix::SetFlags(entry, mask, flags);
    return iphone::SetFileFlags(entry.path, mask, flags);
}
