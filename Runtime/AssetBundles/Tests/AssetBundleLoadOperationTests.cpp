#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromSources.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/Tests/BundleLoadFixture.h"
#include "Runtime/Misc/AssetBundleUnloading.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/Tests/ArchiveTestSupport.h"
#include "tools/archive-fixtures/ArchiveFixtures.h"

#include <algorithm>
#include <atomic>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define ORVANE_ASAN_HOOKS 1
#endif
#endif
#ifndef ORVANE_ASAN_HOOKS
#define ORVANE_ASAN_HOOKS 0
#endif

using namespace BundleTesting;

namespace
{
using Op = AssetBundleLoadFromAsyncOperation;

// An archive whose only file is not a serialized file.
const std::vector<std::string> kNoSerializedFile = {
    R"({"file": "CAB-raw", "objects": [{"id": 1, "class": "StoredThing", "fields": {"value": 1}}]})"};

class AssetBundleLoadTest : public BundleLoadTest
{
protected:
    // The "ui" bundle's stream and directory written again in another current form.
    Bytes ReformedThingBundle(const ArchiveFixtures::CurrentFormOptions& options)
    {
        const std::string path =
            WriteBundle("plain.bundle", BuildBundle("ui", ThingBundleSources(), ArchiveForm::kUncompressed));
        ArchiveTestSupport::ReaderPtr reader;
        EXPECT_EQ(ArchiveTestSupport::OpenArchive(reader, path), 0);
        const Bytes stream = ArchiveTestSupport::ReadStream(*reader, 0, reader->GetUncompressedSize());
        return ArchiveFixtures::BuildCurrentForm(stream, reader->GetDirectoryInfo(), options);
    }
    // Replaces the one run of `from` in `bytes` by `to` (same length); false when there is not
    // exactly one.
    static bool ReplaceOnce(Bytes& bytes, const Bytes& from, const Bytes& to)
    {
        auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
        if (at == bytes.end() || std::search(at + 1, bytes.end(), from.begin(), from.end()) != bytes.end())
            return false;
        std::copy(to.begin(), to.end(), at);
        return true;
    }
    static Bytes BigEndianPair(uint32_t a, uint32_t b)
    {
        return {uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a),
                uint8_t(b >> 24), uint8_t(b >> 16), uint8_t(b >> 8), uint8_t(b)};
    }
    // The bundle's bytes without the serialized-file flag on its node.
    Bytes WithoutSerializedFlag(Bytes bytes)
    {
        // The node flags are the four bytes before the node's name in the uncompressed
        // directory of an uncompressed archive: find "CAB-raw" and clear the flag in front.
        const std::string name = "CAB-raw";
        auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
        EXPECT_NE(at, bytes.end());
        at[-1] = 0;
        return bytes;
    }
};

TEST_F(AssetBundleLoadTest, FileOpenedInPlaceLoadsItsAssetsAndTheSameFileTwiceFails)
{
    uint32_t crc = 0;
    const std::string path =
        WriteBundle("ui.bundle", BuildBundle("ui", ThingBundleSources(), ArchiveForm::kLz4Chunks, &crc));
    AssetBundle* bundle = LoadAssetBundleFromFile(path, crc, 0);
    ASSERT_NE(bundle, nullptr) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
    EXPECT_STREQ(bundle->m_AssetBundleName.c_str(), "ui");
    EXPECT_TRUE(bundle->GetDataFolder().empty());
    EXPECT_EQ(Value(*bundle, "Thing"), "7");
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("ui"), bundle);

    EXPECT_EQ(LoadAssetBundleFromFile(path, 0, 0), nullptr);
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_EQ(ErrorLines()[0], "The AssetBundle '" + path +
                                   "' can't be loaded because another AssetBundle with the same files is already "
                                   "loaded.");
}

TEST_F(AssetBundleLoadTest, FileThatMustBeConvertedLoadsFromMemoryFolderAsynchronously)
{
    const std::string path =
        WriteBundle("ui.lzma", BuildBundle("ui", ThingBundleSources(), ArchiveForm::kStreamedLzma));
    auto* operation = new AssetBundleLoadFromFileAsyncOperation(path, 0, 0);
    operation->Execute();
    ASSERT_TRUE(Complete(*operation));
    AssetBundle* bundle = operation->GetAssetBundle();
    operation->Release();
    ASSERT_NE(bundle, nullptr) << (ErrorLines().empty() ? "" : ErrorLines()[0]);
    EXPECT_EQ(bundle->GetDataFolder().rfind("mem:/", 0), 0u) << bundle->GetDataFolder();
    EXPECT_FALSE(bundle->IsDataFolderInCache());
    EXPECT_EQ(Value(*bundle, "assets/thing.asset"), "7");
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(AssetBundleLoadTest, CrcMismatchIsFoundWhenRepackedAndWhenCopied)
{
    uint32_t crc = 0;
    const Bytes lzma = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kStreamedLzma, &crc);
    const Bytes lz4 = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kLz4Chunks);
    const std::string expected = "CRC Mismatch. Provided " + Format("%x", crc + 1) + ", calculated " +
                                 Format("%x", crc) + " from data. Will not load AssetBundle 'Memory'";
    struct Case
    {
        const Bytes* bytes;
        const char* form;
    } cases[] = {{&lzma, "re-packed at finalisation"}, {&lz4, "copied, checked at opening"}};
    for (const Case& c : cases)
    {
        SceneLoadTesting::LogLines().clear();
        EXPECT_EQ(LoadAssetBundleFromMemory(c.bytes->data(), (unsigned long)c.bytes->size(), crc + 1), nullptr);
        ASSERT_EQ(ErrorLines().size(), 1u) << c.form;
        EXPECT_EQ(ErrorLines()[0], expected) << c.form;
    }
    // The right CRC, and CRC 0, load.
    AssetBundle* bundle = LoadAssetBundleFromMemory(lzma.data(), (unsigned long)lzma.size(), crc);
    ASSERT_NE(bundle, nullptr);
    UnloadAssetBundle(*bundle, true);
    EXPECT_NE(LoadAssetBundleFromMemory(lz4.data(), (unsigned long)lz4.size(), 0), nullptr);
    EXPECT_EQ(LoadAssetBundleFromMemory(nullptr, 10, 0), nullptr);
}

TEST_F(AssetBundleLoadTest, NoSerializedFileIsResult5InPlaceAnd4ThroughTheConverter)
{
    const Bytes plain = WithoutSerializedFlag(BuildBundle("raw", kNoSerializedFile, ArchiveForm::kUncompressed));
    const std::string path = WriteBundle("raw.bundle", plain);
    EXPECT_EQ(LoadAssetBundleFromFile(path, 0, 0), nullptr);
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_EQ(ErrorLines()[0],
              "The AssetBundle '" + path + "' can't be loaded because it doesn't have serialized data.");

    SceneLoadTesting::LogLines().clear();
    EXPECT_EQ(LoadAssetBundleFromMemory(plain.data(), (unsigned long)plain.size(), 0), nullptr);
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_EQ(ErrorLines()[0], "The 'Memory' file is not a valid AssetBundle.");
}

TEST_F(AssetBundleLoadTest, TruncatedAndForeignBytesFailWithoutABundle)
{
    const Bytes bytes = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kStreamedLzma);
    for (size_t size : {size_t(0), size_t(5), size_t(40), bytes.size() / 2, bytes.size() - 1})
    {
        EXPECT_EQ(LoadAssetBundleFromMemory(bytes.data(), (unsigned long)size, 0), nullptr) << size;
    }
    const std::string text = "not an archive at all, just some text of a decent length";
    EXPECT_EQ(LoadAssetBundleFromMemory(text.data(), (unsigned long)text.size(), 0), nullptr);
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("ui"), nullptr);
}

} // namespace

namespace AssetBundleLoadOperationTests
{
namespace
{
// The heap's peak during a call, above what was live when it began, as the address sanitizer's
// allocation hooks see it (every allocation of every thread).
std::atomic<bool> s_Measuring{false};
std::atomic<int64_t> s_Live{0};
std::atomic<int64_t> s_Peak{0};

#if ORVANE_ASAN_HOOKS
void OnAllocate(const volatile void*, size_t size)
{
    if (!s_Measuring.load(std::memory_order_relaxed))
        return;
    const int64_t live = s_Live.fetch_add(int64_t(size)) + int64_t(size);
    int64_t peak = s_Peak.load();
    while (live > peak && !s_Peak.compare_exchange_weak(peak, live))
    {
    }
}

void OnFree(const volatile void* pointer)
{
    if (s_Measuring.load(std::memory_order_relaxed) && pointer != nullptr)
        s_Live.fetch_sub(int64_t(__sanitizer_get_allocated_size(const_cast<const void*>(pointer))));
}
#endif

// False where no hook can be installed (a build without the address sanitizer).
template<class Call>
bool HeapPeakDuring(Call call, int64_t& peak)
{
#if ORVANE_ASAN_HOOKS
    static const bool s_Installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
    if (!s_Installed)
        return false;
    s_Live = 0;
    s_Peak = 0;
    s_Measuring = true;
    call();
    s_Measuring = false;
    peak = s_Peak.load();
    return true;
#else
    call();
    peak = 0;
    return false;
#endif
}
} // namespace
} // namespace AssetBundleLoadOperationTests

namespace
{
// The bytes loaded from memory while the heap's peak is measured; false where no hook exists.
bool LoadFromMemoryMeasuringHeap(const Bytes& bytes, AssetBundle*& bundle, int64_t& peak)
{
    return AssetBundleLoadOperationTests::HeapPeakDuring(
        [&] { bundle = LoadAssetBundleFromMemory(bytes.data(), (unsigned long)bytes.size(), 0); }, peak);
}

// 106 bytes of old web form that declare half a gibibyte of data and, in its first four bytes,
// as many nodes as that could hold: the stream really holds a few bytes. Nothing is allocated
// for nodes that have not arrived, and the bundle is refused.
TEST_F(AssetBundleLoadTest, AnOldWebBundleWhoseDirectoryOutgrowsItsBytesIsRefusedWithoutReservingForIt)
{
    const uint32_t declared = 512u << 20;
    const uint32_t count = (declared - 4) / 9;
    Bytes stream = {uint8_t(count >> 24), uint8_t(count >> 16), uint8_t(count >> 8), uint8_t(count), 'C', 'A', 'B', 0};
    const Bytes bytes = ArchiveFixtures::BuildLegacyWebFromStream(stream, 3, declared);
    ASSERT_LT(bytes.size(), 128u);
    int64_t peak = 0;
    AssetBundle* bundle = nullptr;
    if (!LoadFromMemoryMeasuringHeap(bytes, bundle, peak))
        GTEST_SKIP() << "no allocation hooks in this build";
    EXPECT_EQ(bundle, nullptr);
    EXPECT_LT(peak, int64_t(64) << 20);
    EXPECT_EQ(GetAssetBundleManager().FindAssetBundleByName("CAB"), nullptr);
}

// A header's size of the compressed table of blocks and files is a claim: a few dozen LZ4 bytes
// cannot decode to 60 MiB, so the bundle is refused before a buffer of the claimed size exists.
TEST_F(AssetBundleLoadTest, ABlockTableClaimingMoreThanItsBytesCanDecodeToIsRefusedWithoutAllocatingIt)
{
    ArchiveFixtures::CurrentFormOptions options;
    options.blobType = kCompressionLz4;
    Bytes bytes = ReformedThingBundle(options);
    ArchiveTestSupport::ReaderPtr reader;
    ASSERT_EQ(ArchiveTestSupport::OpenArchive(reader, WriteBundle("lz4-table.bundle", bytes)), 0);
    const ArchiveStorageHeader::Header header = reader->GetHeader();
    ASSERT_EQ(header.GetCompressionType(), kCompressionLz4);
    ASSERT_LT(header.compressedBlocksInfoSize, 1024u);
    const uint32_t claimed = 60u << 20;
    ASSERT_TRUE(ReplaceOnce(bytes, BigEndianPair(header.compressedBlocksInfoSize, header.uncompressedBlocksInfoSize),
                            BigEndianPair(header.compressedBlocksInfoSize, claimed)));
    int64_t peak = 0;
    AssetBundle* bundle = nullptr;
    if (!LoadFromMemoryMeasuringHeap(bytes, bundle, peak))
        GTEST_SKIP() << "no allocation hooks in this build";
    EXPECT_EQ(bundle, nullptr);
    EXPECT_LT(peak, int64_t(8) << 20);
}

// An LZMA stream's dictionary is sized by its own header: the bundle's stream of a few KiB that
// asks for 64 MiB decodes the same with a dictionary of its own size.
TEST_F(AssetBundleLoadTest, AStreamedBlockAskingForALargeDictionaryLoadsWithinItsOwnSize)
{
    ArchiveFixtures::CurrentFormOptions options;
    options.blockType = kCompressionLzma;
    options.streamed = true;
    Bytes bytes = ReformedThingBundle(options);
    ASSERT_LT(bytes.size(), size_t(64) << 10);
    // lc 3, lp 0, pb 2 and the fixture encoder's 1 MiB dictionary, then 64 MiB in its place.
    ASSERT_TRUE(ReplaceOnce(bytes, {0x5D, 0x00, 0x00, 0x10, 0x00}, {0x5D, 0x00, 0x00, 0x00, 0x04}));
    int64_t peak = 0;
    AssetBundle* bundle = nullptr;
    if (!LoadFromMemoryMeasuringHeap(bytes, bundle, peak))
        GTEST_SKIP() << "no allocation hooks in this build";
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(Value(*bundle, "assets/thing.asset"), "7");
    EXPECT_LT(peak, int64_t(16) << 20);
    UnloadAssetBundle(*bundle, true);
}

// The transport feeds a download from its own thread in small pieces; the bundle is stored
// in the disk cache and a later cache load opens it again.
TEST_F(AssetBundleLoadTest, StreamFedInPiecesFromAThreadThreadedIsCachedAndLoadsFromTheCacheAgain)
{
    const Bytes bytes = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kStreamedLzma);
    const std::string url = "http://127.0.0.1/bundles/ui.bundle?v=2";
    const Hash128 version(5, 6);
    auto* stream = new AssetBundleLoadFromStreamAsyncOperation(url, 0, true);
    stream->SetCacheKey(GetCachingManager().GetCurrentCache().URLToPath(url, version));
    EXPECT_FALSE(stream->LoadCachedArchive());
    bool fed = true;
    std::thread feeder(
        [&]
        {
            for (size_t at = 0; at < bytes.size() && fed; at += 777)
                fed = stream->FeedStream(bytes.data() + at, (unsigned long)std::min<size_t>(777, bytes.size() - at));
            fed = fed && stream->FinalizeStream();
        });
    feeder.join();
    ASSERT_TRUE(fed) << stream->GetResultStr();
    EXPECT_EQ(stream->GetExpectedStreamSize(), 0u); // the converter is gone once finalised
    stream->IntegrateImmediately();
    AssetBundle* bundle = stream->GetAssetBundle();
    stream->Release();
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->IsDataFolderInCache());
    EXPECT_EQ(bundle->GetDataFolder(), GetCachingManager().GetCurrentCache().GetFolder(
                                           GetCachingManager().GetCurrentCache().URLToPath(url, version), false));
    EXPECT_TRUE(GetCachingManager().IsCached(url, version));
    EXPECT_EQ(Value(*bundle, "thing"), "7");
    UnloadAssetBundle(*bundle, true);
    EXPECT_TRUE(GetCachingManager().IsCached(url, version)); // a cache folder is kept

    auto* cached = new AssetBundleLoadFromCacheAsyncOperation(url, version, 0);
    cached->Execute();
    ASSERT_TRUE(Complete(*cached));
    bundle = cached->GetAssetBundle();
    cached->Release();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(Value(*bundle, "thing"), "7");
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(AssetBundleLoadTest, FullCacheFallsBackToMemoryWithAWarning)
{
    const Bytes bytes = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kStreamedLzma);
    GetCachingManager().SetMaximumDiskSpaceAvailable(10);
    auto* stream = new AssetBundleLoadFromStreamAsyncOperation("http://host/ui.bundle", 0, false);
    stream->SetCacheKey(GetCachingManager().GetCurrentCache().URLToPath("ui.bundle", Hash128()));
    ASSERT_TRUE(stream->FeedStream(bytes.data(), (unsigned long)bytes.size()));
    ASSERT_TRUE(stream->FinalizeStream());
    stream->IntegrateImmediately();
    AssetBundle* bundle = stream->GetAssetBundle();
    stream->Release();
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(Logged("Not enough space in cache to write file."));
    EXPECT_EQ(bundle->GetDataFolder().rfind("mem:/", 0), 0u);
    EXPECT_FALSE(GetCachingManager().IsCached("ui.bundle", Hash128()));
}

TEST_F(AssetBundleLoadTest, CachedFolderInUseIsNotReplacedByANewDownload)
{
    const Bytes bytes = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kStreamedLzma);
    const std::string key = GetCachingManager().GetCurrentCache().URLToPath("ui.bundle", Hash128());
    auto* first = new AssetBundleLoadFromStreamAsyncOperation("first", 0, false);
    first->SetCacheKey(key);
    ASSERT_TRUE(first->FeedStream(bytes.data(), (unsigned long)bytes.size()) && first->FinalizeStream());
    first->IntegrateImmediately();
    AssetBundle* loaded = first->GetAssetBundle();
    first->Release();
    ASSERT_NE(loaded, nullptr);

    auto* second = new AssetBundleLoadFromStreamAsyncOperation("second", 0, false);
    second->SetCacheKey(key);
    ASSERT_TRUE(second->FeedStream(bytes.data(), (unsigned long)bytes.size()));
    const std::string folder = GetCachingManager().GetCurrentCache().GetFolder(key, false);
    EXPECT_TRUE(Logged("Couldn't remove existing cached file '" + folder + "'."));
    EXPECT_TRUE(IsFileCreated(folder + "/__data"));
    second->IntegrateImmediately(); // unfinished: no bundle, and the work's reference goes
    EXPECT_EQ(second->GetAssetBundle(), nullptr);
    second->Release();
    EXPECT_EQ(Value(*loaded, "thing"), "7");
}

TEST_F(AssetBundleLoadTest, CacheEntryWithoutInfoFileIsDeletedSilently)
{
    const std::string url = "http://host/ui.bundle";
    const std::string folder = GetCachingManager().GetCurrentCache().GetFolder(
        GetCachingManager().GetCurrentCache().URLToPath(url, Hash128(1, 1)), false);
    m_Folder.MakeDirectory(folder.substr(m_Folder.Path().size() + 1));
    m_Folder.Write(folder.substr(m_Folder.Path().size() + 1) + "/__data", "stale");
    auto* cached = new AssetBundleLoadFromCacheAsyncOperation(url, Hash128(1, 1), 0);
    cached->Execute();
    ASSERT_TRUE(Complete(*cached));
    EXPECT_EQ(cached->GetAssetBundle(), nullptr);
    EXPECT_EQ(cached->GetResult(), Op::kSuccess);
    cached->Release();
    EXPECT_FALSE(IsDirectoryCreated(folder));
    EXPECT_TRUE(ErrorLines().empty());
}

// A cached copy whose description broke is deleted by the next load and downloaded again into
// the same folder: the cache counts that folder once, with what it now holds.
TEST_F(AssetBundleLoadTest, ABundleDownloadedAgainAfterItsCachedCopyBrokeIsCountedOnce)
{
    const Bytes bytes = BuildBundle("ui", ThingBundleSources(), ArchiveForm::kStreamedLzma);
    Cache& cache = GetCachingManager().GetCurrentCache();
    const std::string key = cache.URLToPath("ui.bundle", Hash128());
    const std::string folder = cache.GetFolder(key, false);
    for (int round = 0; round < 2; ++round)
    {
        auto* stream = new AssetBundleLoadFromStreamAsyncOperation("http://host/ui.bundle", 0, false);
        stream->SetCacheKey(key);
        EXPECT_FALSE(stream->LoadCachedArchive());
        ASSERT_TRUE(stream->FeedStream(bytes.data(), (unsigned long)bytes.size()) && stream->FinalizeStream())
            << stream->GetResultStr();
        stream->IntegrateImmediately();
        AssetBundle* bundle = stream->GetAssetBundle();
        stream->Release();
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->GetDataFolder(), folder);
        UnloadAssetBundle(*bundle, true);
        if (round == 0) // a positive marker: not a valid description any more
            m_Folder.Write(folder.substr(m_Folder.Path().size() + 1) + "/__info", "1\n1500000000\n1\n__data\n");
    }
    ASSERT_EQ(cache.GetIndexForTests().size(), 1u);
    EXPECT_EQ(cache.GetIndexForTests()[0].path, folder);
    EXPECT_EQ(cache.GetBytesUsed(), GetFolderSizeRecursive(folder));
    EXPECT_TRUE(ErrorLines().empty());
}
} // namespace
