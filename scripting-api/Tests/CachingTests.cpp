// The download cache as scripts see it, over a cache folder of the test's own.
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "scripting-api/Caching.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/Tests/ContentScriptFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace ContentScriptTesting
{
namespace
{
using OrvaneEngine::Caching;
using OrvaneEngine::Hash128;

class CachingTest : public ContentScriptTest
{
protected:
    // A complete entry of the current cache for the URL at that version.
    void StoreEntry(const std::string& url, const ::Hash128& version)
    {
        Cache& cache = GetCachingManager().GetCurrentCache();
        const std::string folder =
            GetCachingManagerPath(AppendPathName(cache.GetName(), cache.URLToPath(url, version)), true);
        ASSERT_FALSE(folder.empty());
        std::ofstream(AppendPathName(folder, "__data")) << "bundle";
        ASSERT_GT(CachingManager::WriteInfoFile(folder, {"__data"}), 0);
    }
};

TEST_F(CachingTest, AnIntVersionIsTheHashWithThatFourthWord)
{
    const std::string url = "http://127.0.0.1/ui.bundle";
    StoreEntry(url, ::Hash128(0, 0, 0, 3));
    EXPECT_TRUE(Caching::IsVersionCached(url, 3));
    EXPECT_TRUE(Caching::IsVersionCached(url, Hash128(0, 0, 0, 3)));
    EXPECT_FALSE(Caching::IsVersionCached(url, Hash128(3, 0, 0, 0)));
    EXPECT_FALSE(Caching::IsVersionCached(url, 4));
    EXPECT_TRUE(Caching::MarkAsUsed(url, 3));
    EXPECT_FALSE(Caching::MarkAsUsed(url, 4));
    EXPECT_FALSE(Caching::DeleteFromCache(url));
    EXPECT_EQ(Caching::GetVersionFromCache(url), -1);
}

// Scripts reach the cache's entries through natives that take the URL as a script string.
TEST_F(CachingTest, TheNativesScriptsFindByNameTakeScriptStrings)
{
    auto* isCached =
        LookupInternalCall<bool(MonoString*, const Hash128&)>("OrvaneEngine.Caching::INTERNAL_CALL_IsVersionCached");
    auto* markAsUsed =
        LookupInternalCall<bool(MonoString*, const Hash128&)>("OrvaneEngine.Caching::INTERNAL_CALL_MarkAsUsed");
    auto* cleanNamed = LookupInternalCall<bool(MonoString*)>("OrvaneEngine.Caching::CleanNamedCache");
    ASSERT_TRUE(isCached && markAsUsed && cleanNamed);
    const std::string url = "http://127.0.0.1/ui.bundle";
    StoreEntry(url, ::Hash128(0, 0, 0, 3));
    const ScriptRef<MonoString> text = OrvaneEngine::NewScriptString(url);
    EXPECT_TRUE(isCached(text.Get(), Hash128(0, 0, 0, 3)));
    EXPECT_FALSE(isCached(text.Get(), Hash128(0, 0, 0, 4)));
    EXPECT_TRUE(markAsUsed(text.Get(), Hash128(0, 0, 0, 3)));
    EXPECT_FALSE(isCached(nullptr, Hash128(0, 0, 0, 3)));
    EXPECT_FALSE(markAsUsed(nullptr, Hash128(0, 0, 0, 3)));
    EXPECT_FALSE(cleanNamed(nullptr));
}

TEST_F(CachingTest, ExpirationAboveOneHundredFiftyDaysIsLoggedAndClamped)
{
    Caching::set_expirationDelay(86400);
    EXPECT_EQ(Caching::get_expirationDelay(), 86400);
    EXPECT_TRUE(ErrorLines().empty());
    Caching::set_expirationDelay(20000000);
    EXPECT_EQ(Caching::get_expirationDelay(), 12960000);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Cache expiration may not be higher then 12960000"});
}

TEST_F(CachingTest, SwitchesAndSpaceReachTheCache)
{
    Caching::set_enabled(true);
    Caching::set_compressionEnabled(false);
    EXPECT_TRUE(Caching::get_enabled());
    EXPECT_FALSE(Caching::get_compressionEnabled());
    EXPECT_TRUE(Caching::get_ready());
    Caching::set_maximumAvailableDiskSpace(1000000);
    EXPECT_EQ(Caching::get_maximumAvailableDiskSpace(), 1000000);
    EXPECT_EQ(Caching::get_spaceFree() + Caching::get_spaceOccupied(), 1000000);
    EXPECT_EQ(Caching::get_spaceAvailable(), Caching::get_spaceFree());
    EXPECT_EQ(Caching::get_spaceUsed(), Caching::get_spaceOccupied());

    StoreEntry("http://127.0.0.1/a.bundle", ::Hash128(0, 0, 0, 1));
    EXPECT_TRUE(Caching::CleanCache());
    EXPECT_FALSE(Caching::IsVersionCached("http://127.0.0.1/a.bundle", 1));

    StoreEntry("http://127.0.0.1/b.bundle", ::Hash128(0, 0, 0, 1));
    bool listed = false;
    for (const OrvaneEngine::CacheIndex& index : Caching::get_index())
        listed = listed || index.name == GetCachingManager().GetCurrentCache().GetName();
    EXPECT_TRUE(listed);
}
} // namespace
} // namespace ContentScriptTesting
