/*
 * Gives each bundle test a library folder, cache and bundle manager state of its own, and builds
 * the archives the tests load. Sources go through BuildBundle to archive bytes, WriteBundle puts
 * bytes into the test folder, Complete drives a load to its end, and Value reads back what
 * arrived. SetUp configures the folders before it asks for the cache, and TearDown ends
 * outstanding loads and jobs before it removes the systems they run on.
 */
#include "Runtime/AssetBundles/Tests/BundleLoadFixture.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/Tests/PersistentManagerFixture.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/ArchiveTestSupport.h"
#include "tools/content-builder/BundleBuilder.h"

#include <chrono>
#include <thread>

namespace BundleTesting
{
// The container entry and the main asset both point at id 2 with preload index 0 and size 1, which
// covers the one table entry, id 3. Object 2 also refers to id 3 through its strong field.
std::vector<std::string> ThingBundleSources()
{
    return {R"({"file": "CAB-ui", "objects": [
        {"id": 1, "class": "AssetBundle", "fields": {
            "m_PreloadTable": [{"id": 3}],
            "m_Container": [{"first": "assets/thing.asset",
                             "second": {"preloadIndex": 0, "preloadSize": 1, "asset": {"id": 2}}}],
            "m_MainAsset": {"preloadIndex": 0, "preloadSize": 1, "asset": {"id": 2}}}},
        {"id": 2, "class": "StoredThing", "fields": {"value": 7, "strong": {"id": 3}}},
        {"id": 3, "class": "StoredThing", "fields": {"value": 8}}]})"};
}

void BundleLoadTest::SetUp()
{
    SceneLoadTest::SetUp();
    AppFolders::Folders folders;
    m_Folder.MakeDirectory("Library");
    folders.library = m_Folder.Path("Library");
    // Must come before the caching manager is used below, so that the cache works in the test's
    // own library folder.
    AppFolders::Configure(folders);
    m_CacheRoot = m_Folder.Path("Library/OrvaneCache");
    GetAssetBundleManager().ResetForTests();
    // Waiting here keeps a test from racing the cache's indexing.
    GetCachingManager().GetCurrentCache().WaitForIndex();
}

void BundleLoadTest::TearDown()
{
    // The "IfExists" getter avoids creating a preload manager just to tear it down. Pending
    // operations finish first, while the job queue and the bundle manager are still there.
    if (PreloadManager* preload = GetPreloadManagerIfExists())
        preload->WaitForAllAsyncOperationsToComplete();
    DestroyBackgroundJobQueue();
    GetAssetBundleManager().ResetForTests();
    SceneLoadTest::TearDown();
    DestroyAssetBundleFileSystem();
    ReleaseCachingManager();
    AppFolders::Reset();
}

// The builder makes the LZ4 and uncompressed forms directly. For the streamed LZMA form it writes
// an uncompressed archive, which is then read back and repacked. Failures are recorded with
// EXPECT, since ASSERT cannot be used in a function that returns a value.
Bytes BundleLoadTest::BuildBundle(const std::string& name, const std::vector<std::string>& sources, ArchiveForm form,
                                  uint32_t* crc)
{
    BundleBuildOptions options;
    options.compression = form == ArchiveForm::kLz4Chunks ? kCompressionLz4 : kCompressionNone;
    const std::string path = m_Folder.Path("built-" + name);
    std::string error;
    EXPECT_TRUE(::BuildBundle(name, sources, path, options, error, crc)) << error;
    Bytes bytes = ArchiveTestSupport::ReadBytes(path);
    if (form != ArchiveForm::kStreamedLzma)
        return bytes;
    // The same stream and directory as one LZMA stream block.
    ArchiveTestSupport::ReaderPtr reader;
    EXPECT_EQ(ArchiveTestSupport::OpenArchive(reader, path), 0);
    const Bytes stream = ArchiveTestSupport::ReadStream(*reader, 0, reader->GetUncompressedSize());
    ArchiveFixtures::CurrentFormOptions streamed;
    streamed.blockType = kCompressionLzma;
    streamed.streamed = true;
    return ArchiveFixtures::BuildCurrentForm(stream, reader->GetDirectoryInfo(), streamed);
}

std::string BundleLoadTest::WriteBundle(const std::string& file, const Bytes& bytes)
{
    const std::string path = m_Folder.Path(file);
    EXPECT_TRUE(ArchiveTestSupport::WriteBytes(path, bytes));
    return path;
}

// Each step runs the queued main-thread jobs, then the preload manager, then sleeps 1 ms so that
// worker threads get time to move on.
bool BundleLoadTest::Complete(AssetBundleLoadFromAsyncOperation& operation)
{
    return HangGuard::StepUntil([&] { return operation.IsDone(); },
                                []
                                {
                                    GetBackgroundJobQueue().ExecuteMainThreadJobs();
                                    GetPreloadManager().UpdatePreloading();
                                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                });
}

bool BundleLoadTest::Logged(const std::string& piece)
{
    for (const std::string& line : SceneLoadTesting::LogLines())
        if (line.find(piece) != std::string::npos)
            return true;
    return false;
}

// Gives "none" for a path the bundle does not list, "null" when the object does not load or is not
// a StoredThing, and otherwise its value as text, such as "7" for "assets/thing.asset" of
// ThingBundleSources. Of several entries under one path, the first is read.
std::string BundleLoadTest::Value(AssetBundle& bundle, const char* path)
{
    auto range = bundle.GetPathRange(path);
    if (range.first == range.second)
        return "none";
    auto* thing = dynamic_object_cast<PersistentManagerTesting::StoredThing>(ForceLoadPtr(range.first->second.asset));
    return thing == nullptr ? "null" : std::to_string(thing->fields.value);
}
} // namespace BundleTesting
