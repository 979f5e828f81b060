/*
 * Maps both no-backup bits onto one attribute: mask 9 with flags 0 clears it, while mask 1 with
 * flags 0 changes nothing.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneFileFlags.h"

#include "Platform/AppFolders/AppFolders.h"

namespace iphone
{
bool SetFileFlags(const std::string& path, uint32_t mask, uint32_t flags)
{
    const uint32_t kNoBackupBits = 1 | 8;
    if ((mask & kNoBackupBits) == 0)
        return true;
    const bool set = (flags & kNoBackupBits) != 0;
    if (!set && (mask & 8) == 0)
        return true;
    return OrvaneUpdateNoBackupFlag(path.c_str(), set ? 1 : 0) > 0;
}
} // namespace iphone
