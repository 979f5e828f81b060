/*
 * Carries cache calls from scripts to the engine's caching manager along two routes. C++ callers
 * enter through the Caching members, which mostly forward to the file-local Caching_ functions.
 * Managed callers reach those same functions through the names bound in Register, with a Native
 * variant in between where an argument is a script string. No state is held here, so a getter asks
 * the manager again on each call. The managed names work only once Register has run.
 */
#include "scripting-api/Caching.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Misc/CachingManager.h"
#include "scripting-api/NativeLayout.h"

// The header repeats the limit as a literal, so this check stops the build if the two drift apart.
// 150 days * 86400 seconds = 12960000.
static_assert(OrvaneEngine::Caching::kMaximumExpirationDelay == kCacheMaxExpirationDelay);

namespace
{
bool Caching_get_enabled()
{
    return GetCachingManager().GetEnabled();
}

void Caching_set_enabled(bool value)
{
    GetCachingManager().SetEnabled(value);
}

bool Caching_get_compressionEnabled()
{
    return GetCachingManager().GetCompressionEnabled();
}

void Caching_set_compressionEnabled(bool value)
{
    GetCachingManager().SetCompressionEnabled(value);
}

bool Caching_get_ready()
{
    return GetCachingManager().GetIsReady();
}

int64_t Caching_get_spaceFree()
{
    return GetCachingManager().GetCachingDiskSpaceFree();
}

int64_t Caching_get_spaceOccupied()
{
    return GetCachingManager().GetCachingDiskSpaceUsed();
}

int64_t Caching_get_maximumAvailableDiskSpace()
{
    return GetCachingManager().GetMaximumDiskSpaceAvailable();
}

void Caching_set_maximumAvailableDiskSpace(int64_t value)
{
    GetCachingManager().SetMaximumDiskSpaceAvailable(value);
}

int Caching_get_expirationDelay()
{
    return GetCachingManager().GetExpirationDelay();
}

// The cache clamps, logs and rewrites its info file.
void Caching_set_expirationDelay(int value)
{
    // The write goes to the current cache, whereas the getter above asks the manager.
    GetCachingManager().GetCurrentCache().SetExpirationDelay(value);
}

bool Caching_CleanCache()
{
    // Cleans the manager's current cache only; a cache picked by name goes through
    // Caching_CleanNamedCache.
    return GetCachingManager().GetCurrentCache().CleanCache();
}

bool Caching_CleanNamedCache(const std::string& name)
{
    return GetCachingManager().CleanCache(name);
}

bool Caching_IsVersionCached(const std::string& url, const OrvaneEngine::Hash128& hash)
{
    // ToNative turns the script-side hash into the engine's type, the form in which the manager
    // takes it together with the URL.
    return GetCachingManager().IsCached(url, OrvaneEngine::ToNative(hash));
}

bool Caching_MarkAsUsed(const std::string& url, const OrvaneEngine::Hash128& hash)
{
    return GetCachingManager().MarkAsUsed(url, OrvaneEngine::ToNative(hash));
}

void Caching_SetNoBackupFlag(const std::string& url, const OrvaneEngine::Hash128& hash, bool flag)
{
    GetCachingManager().SetNoBackupFlag(url, OrvaneEngine::ToNative(hash), flag);
}
// Scripts pass names and URLs as script strings; a null one names no cache and no entry.
bool Caching_CleanNamedCacheNative(MonoString* name)
{
    // The null test must come first, because && then skips the read of name->text. A null name
    // gives false and the manager is never asked.
    return name != nullptr && Caching_CleanNamedCache(name->text);
}

bool Caching_IsVersionCachedNative(MonoString* url, const OrvaneEngine::Hash128& hash)
{
    return url != nullptr && Caching_IsVersionCached(url->text, hash);
}

bool Caching_MarkAsUsedNative(MonoString* url, const OrvaneEngine::Hash128& hash)
{
    return url != nullptr && Caching_MarkAsUsed(url->text, hash);
}
} // namespace

namespace OrvaneEngine
{
bool Caching::get_enabled()
{
    return Caching_get_enabled();
}

void Caching::set_enabled(bool value)
{
    Caching_set_enabled(value);
}

bool Caching::get_compressionEnabled()
{
    return Caching_get_compressionEnabled();
}

void Caching::set_compressionEnabled(bool value)
{
    Caching_set_compressionEnabled(value);
}

bool Caching::get_ready()
{
    return Caching_get_ready();
}

int64_t Caching::get_spaceFree()
{
    return Caching_get_spaceFree();
}

int64_t Caching::get_spaceOccupied()
{
    return Caching_get_spaceOccupied();
}

int64_t Caching::get_maximumAvailableDiskSpace()
{
    return Caching_get_maximumAvailableDiskSpace();
}

void Caching::set_maximumAvailableDiskSpace(int64_t value)
{
    Caching_set_maximumAvailableDiskSpace(value);
}

int Caching::get_expirationDelay()
{
    return Caching_get_expirationDelay();
}

void Caching::set_expirationDelay(int value)
{
    Caching_set_expirationDelay(value);
}

// Builds a fresh list on each call, so changing the result leaves the caches alone. It reads the
// global manager's cache list, not the manager the other members use, and keeps that list's order.
std::vector<CacheIndex> Caching::get_index()
{
    std::vector<CacheIndex> index;
    for (const std::unique_ptr<Cache>& cache : GetGlobalCachingManager().GetCacheIndices())
    {
        CacheIndex entry;
        entry.name = cache->GetName();
        // Keeps the low 32 bits, read as signed. 5 GiB (5368709120) is reported as 1073741824, and
        // 3 GiB (3221225472) as -1073741824.
        entry.bytesUsed = static_cast<int32_t>(static_cast<uint32_t>(cache->GetBytesUsed()));
        entry.expires = cache->GetExpirationTime();
        index.push_back(std::move(entry));
    }
    return index;
}

bool Caching::CleanCache()
{
    return Caching_CleanCache();
}

bool Caching::CleanNamedCache(const std::string& name)
{
    return Caching_CleanNamedCache(name);
}

bool Caching::IsVersionCached(const std::string& url, const Hash128& hash)
{
    return Caching_IsVersionCached(url, hash);
}

bool Caching::MarkAsUsed(const std::string& url, const Hash128& hash)
{
    return Caching_MarkAsUsed(url, hash);
}

void Caching::SetNoBackupFlag(const std::string& url, const Hash128& hash)
{
    // Setting and resetting share one helper and differ only in this last argument.
    Caching_SetNoBackupFlag(url, hash, true);
}

void Caching::ResetNoBackupFlag(const std::string& url, const Hash128& hash)
{
    Caching_SetNoBackupFlag(url, hash, false);
}

// Binds each managed name to a file-local function. The strings have to match the managed
// declarations exactly. spaceAvailable and spaceUsed are second names for spaceFree and
// spaceOccupied, so each pair shares one function. Calls that take script strings bind the Native
// variants, which handle null.
void Caching::Register()
{
    InternalCallBinder<void>("OrvaneEngine.Caching")
        .Static<&Caching_get_enabled>("get_enabled")
        .Static<&Caching_set_enabled>("set_enabled")
        .Static<&Caching_get_compressionEnabled>("get_compressionEnabled")
        .Static<&Caching_set_compressionEnabled>("set_compressionEnabled")
        .Static<&Caching_get_ready>("get_ready")
        .Static<&Caching_get_spaceFree>("get_spaceFree")
        .Static<&Caching_get_spaceFree>("get_spaceAvailable")
        .Static<&Caching_get_spaceOccupied>("get_spaceOccupied")
        .Static<&Caching_get_spaceOccupied>("get_spaceUsed")
        .Static<&Caching_get_maximumAvailableDiskSpace>("get_maximumAvailableDiskSpace")
        .Static<&Caching_set_maximumAvailableDiskSpace>("set_maximumAvailableDiskSpace")
        .Static<&Caching_get_expirationDelay>("get_expirationDelay")
        .Static<&Caching_set_expirationDelay>("set_expirationDelay")
        .Static<&Caching_CleanCache>("CleanCache")
        .Static<&Caching_CleanNamedCacheNative>("CleanNamedCache")
        .Static<&Caching_IsVersionCachedNative>("INTERNAL_CALL_IsVersionCached")
        .Static<&Caching_MarkAsUsedNative>("INTERNAL_CALL_MarkAsUsed");
}
} // namespace OrvaneEngine
