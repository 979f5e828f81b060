#pragma once
// Caching: the scripts' view of the asset-bundle download cache: its switches, space, expiry
// and entries. An int version stands for the Hash128 (0, 0, 0, version).
#include "Platform/ManagedRuntime/MonoArray.h"
#include "scripting-api/Hash128.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvaneEngine
{
// One cache of the global cache list: its name, the low 32 bits of its bytes used and its
// expiry time (seconds since 1970).
struct CacheIndex
{
    std::string name;
    int32_t bytesUsed = 0;
    int32_t expires = 0;
};

struct Caching
{
    static constexpr int kMaximumExpirationDelay = 12960000;

    static bool get_enabled();
    static void set_enabled(bool value);
    static bool get_compressionEnabled();
    static void set_compressionEnabled(bool value);
    static bool get_ready();
    static int64_t get_spaceFree();
    static int64_t get_spaceAvailable() { return get_spaceFree(); }
    static int64_t get_spaceOccupied();
    static int64_t get_spaceUsed() { return get_spaceOccupied(); }
    static int64_t get_maximumAvailableDiskSpace();
    static void set_maximumAvailableDiskSpace(int64_t value);
    static int get_expirationDelay();
    // Above 12960000 (150 days): logged, and 12960000 is kept.
    static void set_expirationDelay(int value);
    // The list is read on first use.
    static std::vector<CacheIndex> get_index();

    static bool CleanCache();
    static bool CleanNamedCache(const std::string& name);
    static bool IsVersionCached(const std::string& url, int version)
    {
        return IsVersionCached(url, VersionHash(version));
    }
    static bool IsVersionCached(const std::string& url, const Hash128& hash);
    static bool MarkAsUsed(const std::string& url, int version) { return MarkAsUsed(url, VersionHash(version)); }
    static bool MarkAsUsed(const std::string& url, const Hash128& hash);
    static void SetNoBackupFlag(const std::string& url, int version) { SetNoBackupFlag(url, VersionHash(version)); }
    static void SetNoBackupFlag(const std::string& url, const Hash128& hash);
    static void ResetNoBackupFlag(const std::string& url, int version) { ResetNoBackupFlag(url, VersionHash(version)); }
    static void ResetNoBackupFlag(const std::string& url, const Hash128& hash);
    static bool DeleteFromCache(const std::string&) { return false; }
    static int GetVersionFromCache(const std::string&) { return -1; }

    static Hash128 VersionHash(int version) { return Hash128(0, 0, 0, static_cast<uint32_t>(version)); }
    static void Register();
};
} // namespace OrvaneEngine
