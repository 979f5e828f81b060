/*
 * Checks how generated texture results reach the device and how they are kept on disk between
 * runs. The first tests hand made-up results straight to a ProceduralTexture and compare what the
 * test device recorded as uploads and deletions. The next one encodes a result to a cache file in
 * memory and decodes it again, whole and damaged. The last ones run whole materials against a
 * cache in a temporary folder and read the kit's journal to tell computed outputs from cached
 * ones. Records and journal add up across calls, so a test clears them right before the step it
 * measures.
 */
#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Substance/ProceduralTextureCache.h"
#include "Runtime/Graphics/Substance/Tests/SubstanceTestFixture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>

namespace SubstanceTesting
{
namespace
{
using namespace SubstanceTestPackages;

ProceduralTexture* NewTexture()
{
    return static_cast<ProceduralTexture*>(
        Object::Produce(ProceduralTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
}

// A w x h RGBA result whose buffer comes from the system's allocator, every byte `fill`.
SubstanceTexture_ Result(int w, int h, int mips, uint8_t fill = 0x40)
{
    SubstanceTexture_ t;
    t.level0Width = static_cast<uint16_t>(w);
    t.level0Height = static_cast<uint16_t>(h);
    t.mipmapCount = static_cast<uint8_t>(mips);
    // A count of 0 stands for the full chain: the buffer is sized for it while mipmapCount stays
    // 0, which lets tests see the upload fill it in. For 4 x 4 that is 64 + 16 + 4 = 84 bytes.
    const int bytes = CalculateMipMapOffset(w, h, kTexFormatRGBA32, mips == 0 ? CalculateMipMapCount3D(w, h, 1) : mips);
    t.buffer = SubstanceSystem::OnMalloc(static_cast<size_t>(bytes), 16);
    std::memset(t.buffer, fill, static_cast<size_t>(bytes));
    return t;
}

using ProceduralTextureTest = SubstanceTest;

TEST_F(ProceduralTextureTest, ATextureWithoutBakedPixelsShowsTheOpaqueRedPlaceholder)
{
    ProceduralTexture* texture = NewTexture();
    device.textureUploads.clear();
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(device.textureUploads.size(), 1u);
    const auto& upload = device.textureUploads[0];
    EXPECT_EQ(upload.width, 1);
    EXPECT_EQ(upload.format, kTexFormatARGB32);
    EXPECT_EQ(upload.bytes, (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
    // The placeholder does not count as a result, so the state still says that one is awaited.
    EXPECT_EQ(texture->GetUploadState(), ProceduralTextureData::kUploadWaiting);
}

TEST_F(ProceduralTextureTest, ResultsUploadTheirWholeChainInPlaceWhenTheShapeIsUnchanged)
{
    ProceduralTexture* texture = NewTexture();
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Forget the placeholder's own upload, so that index 0 below is the first result.
    device.textureUploads.clear();
    device.deletedTextures.clear();
    SubstanceTexture_ first = Result(4, 4, 0);
    texture->UploadSubstanceTexture(first);
    EXPECT_EQ(first.mipmapCount, 3); // the full chain, written back
    // This one names its 3 levels where the first said 0. Both come to the same 4 x 4 chain, so
    // the texture is not created anew.
    SubstanceTexture_ second = Result(4, 4, 3);
    texture->UploadSubstanceTexture(second);
    SubstanceTexture_ third = Result(8, 4, 1);
    texture->UploadSubstanceTexture(third);
    ASSERT_EQ(device.textureUploads.size(), 3u);
    EXPECT_EQ(device.textureUploads[0].mipCount, 3);
    EXPECT_EQ(device.textureUploads[0].bytes.size(), 84u);
    // Flag value 2 comes with the uploads that change the shape: placeholder to 4 x 4 here, and 4
    // x 4 to 8 x 4 in the third.
    EXPECT_EQ(device.textureUploads[0].flags, 2u);
    EXPECT_EQ(device.textureUploads[1].flags, 0u); // same size, mips and format: in place
    EXPECT_EQ(device.textureUploads[2].flags, 2u);
    EXPECT_EQ(device.deletedTextures.size(), 2u); // the placeholder, then the 4 x 4 texture
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTextureData::kUploadGenerated);
    // An upload copies from the buffer and leaves it with the caller, who has to free it.
    for (SubstanceTexture_* t : {&first, &second, &third})
        SubstanceSystem::OnFree(t->buffer);
}

// A result that claims more levels than its size has: the copy is sized by the full chain, so
// it never reads past the buffer the kit filled.
TEST_F(ProceduralTextureTest, AResultClaimingMoreLevelsThanItsSizeHasUploadsTheFullChainOnly)
{
    ProceduralTexture* texture = NewTexture();
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    device.textureUploads.clear();
    SubstanceTexture_ result = Result(4, 4, 0); // a buffer of the 3-level chain, 84 bytes
    // Only the claim changes, the buffer keeps its 84 bytes.
    result.mipmapCount = 200;
    texture->UploadSubstanceTexture(result);
    ASSERT_EQ(device.textureUploads.size(), 1u);
    EXPECT_EQ(device.textureUploads[0].mipCount, 3);
    EXPECT_EQ(device.textureUploads[0].bytes.size(), 84u);
    EXPECT_EQ(result.mipmapCount, 3);
    SubstanceSystem::OnFree(result.buffer);
}

TEST_F(ProceduralTextureTest, GetPixels32NeedsARawOutputOfAReadableMaterial)
{
    const SubstanceKit::PackageGraph graph = SolidGraph();
    ProceduralMaterial* material = MakeMaterial(MakeArchive(Bytes({graph})), graph, "pixels");
    material->EnableFlag(ProceduralMaterial::kFlagReadable);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    ProceduralTexture* solid = Output(material, 0);
    ColorRGBA32 colors[16];
    // A fill value that the red output cannot produce, so untouched entries can be told from
    // written ones.
    std::fill(std::begin(colors), std::end(colors), ColorRGBA32(0x11, 0x11, 0x11, 0x11));
    ASSERT_TRUE(solid->GetPixels32(0, 0, 4, 4, colors));
    EXPECT_EQ(colors[5].r, 255);
    EXPECT_EQ(colors[5].g, 0);
    EXPECT_EQ(solid->GetBakedParameters().mipLevels, 1);

    // Changing the format in the record is enough to have the same call refused. The array is
    // filled again so that the last check proves a refused call writes nothing.
    solid->GetRecord().format = 0;
    std::fill(std::begin(colors), std::end(colors), ColorRGBA32(0x11, 0x11, 0x11, 0x11));
    CapturedLog log;
    EXPECT_FALSE(solid->GetPixels32(0, 0, 4, 4, colors));
    EXPECT_TRUE(
        log.Contains("Substance pixels should be set to RAW in order to use GetPixels32 on its texture outputs."));
    EXPECT_EQ(colors[0].r, 0x11);
}

TEST(ProceduralCacheFileTest, AResultEncodesAndDecodesAndAnyBrokenFileIsRefused)
{
    SubstanceTexture_ texture = Result(4, 4, 0, 0x5A);
    const std::vector<uint8_t> file = EncodeProceduralCacheFile(texture);
    ASSERT_GT(file.size(), 20u);
    uint32_t uncompressed = 0;
    // The four bytes at offset 16 hold the size before compression. They are copied out because a
    // cast pointer into the byte vector would break the aliasing rules.
    std::memcpy(&uncompressed, file.data() + 16, 4);
    EXPECT_EQ(uncompressed, 84u); // mip count 0: the whole chain
    EXPECT_EQ(file[10], 0);
    SubstanceTexture_ out;
    ASSERT_TRUE(DecodeProceduralCacheFile(file.data(), file.size(), out, false));
    EXPECT_EQ(out.level0Width, 4);
    // Index 83 is the last of the 84 bytes, so the smallest level came through as well.
    EXPECT_EQ(static_cast<uint8_t*>(out.buffer)[83], 0x5A);
    // A successful decode allocates the buffer, and the caller frees it.
    SubstanceSystem::OnFree(out.buffer);
    EXPECT_FALSE(DecodeProceduralCacheFile(file.data(), file.size() - 1, out, true));
    struct Case
    {
        size_t offset;
        uint8_t value;
    };
    // Each value must differ from the byte in the good file, or the copy would still decode. The
    // 83 at offset 16, for example, contradicts the 84 checked above.
    for (const Case& c : {Case{0, 0}, Case{4, 5}, Case{8, 1}, Case{10, 2}, Case{16, 83}, Case{12, 0}})
    {
        std::vector<uint8_t> broken = file;
        broken[c.offset] = c.value;
        EXPECT_FALSE(DecodeProceduralCacheFile(broken.data(), broken.size(), out, false)) << c.offset;
    }
    SubstanceSystem::OnFree(texture.buffer);
}

// Gives each test an empty cache in a temporary library folder, so no result from another test or
// from the user's own cache can be found.
class ProceduralCacheTest : public SubstanceTest
{
protected:
    // The folder has to exist and be configured before the system and the caching manager start to
    // use it. Waiting for the index keeps a test from asking a cache that is still being read.
    void SetUp() override
    {
        AppFolders::Folders folders;
        folders.library = m_Folder.Path("Library");
        m_Folder.MakeDirectory("Library");
        AppFolders::Configure(folders);
        SubstanceTest::SetUp();
        GetCachingManager().GetCurrentCache().WaitForIndex();
    }
    // Runs against the order of setup: the system stops while the manager still exists, and the
    // manager goes before the folders it was set up with.
    void TearDown() override
    {
        SubstanceTest::TearDown();
        ReleaseCachingManager();
        AppFolders::Reset();
    }
    // Every material made here gets the same hash and therefore the same cache folder, which is
    // how a later one finds the files of an earlier one. The hash must be set before
    // AwakeFromLoad, since that starts the generation.
    ProceduralMaterial* Cached(SubstanceArchive* archive, const char* name)
    {
        ProceduralMaterial* m = MakeMaterial(archive, m_Graph, name, 4);
        m->GetData().hash = Hash128(1, 2);
        m->AwakeFromLoad(kDefaultAwakeFromLoad);
        Finish();
        return m;
    }
    // Members are destroyed in reverse order, so the folder outlives the file system declared
    // after it.
    TemporaryFolder m_Folder;
    ScopedFileSystem m_FileSystem;
    SubstanceKit::PackageGraph m_Graph = SolidGraph();
};

TEST_F(ProceduralCacheTest, ASecondGenerationComesFromTheCacheAndATruncatedFileIsComputedAgain)
{
    SubstanceArchive* archive = MakeArchive(Bytes({m_Graph}));
    ProceduralMaterial* first = Cached(archive, "first");
    EXPECT_EQ(Count(substanceKitJournal(), "computed"), 3u);
    EXPECT_TRUE(first->IsFlagSet(ProceduralMaterial::kFlagCacheWritten));
    EXPECT_TRUE(first->IsCachedDataAvailable());
    const std::string folder = first->GetData().GetCacheFolder();
    // The 16 bytes are 1, seven zeros, 2 and seven zeros, each printed as one digit, which with
    // the slash makes 17 characters. A byte of 10 or more would print longer, so this length fits
    // only such a hash.
    EXPECT_EQ(folder.substr(folder.size() - 17), "/1000000020000000"); // "%d" of the 16 bytes
    const std::string file = folder + "/201.cache";
    ASSERT_TRUE(std::filesystem::exists(file));

    substanceKitJournalClear();
    ProceduralMaterial* second = Cached(archive, "second");
    EXPECT_EQ(Count(substanceKitJournal(), "computed"), 0u);
    // Nothing was even requested from the kit, yet the texture ends up in the generated state.
    EXPECT_EQ(Count(substanceKitJournal(), "pushOutputs"), 0u);
    EXPECT_EQ(Output(second, 0)->GetUploadState(), ProceduralTextureData::kUploadGenerated);
    EXPECT_EQ(Output(second, 0)->GetDataWidth(), 4);

    const auto size = std::filesystem::file_size(file);
    // One missing byte makes the file fail to decode. The availability check notices it too, so it
    // looks at more than whether the file exists.
    std::filesystem::resize_file(file, size - 1);
    EXPECT_FALSE(second->IsCachedDataAvailable());
    substanceKitJournalClear();
    ProceduralMaterial* third = Cached(archive, "third");
    // Only the output with the damaged file is computed, the other two still come from the cache.
    // Its file is then written again at full size.
    EXPECT_EQ(Count(substanceKitJournal(), "computed"), 1u);
    EXPECT_EQ(Output(third, 0)->GetUploadState(), ProceduralTextureData::kUploadGenerated);
    EXPECT_EQ(std::filesystem::file_size(file), size);
    EXPECT_TRUE(third->IsCachedDataAvailable());
}

TEST_F(ProceduralCacheTest, AfterAnInputChangeTheCacheIsNeitherReadNorWritten)
{
    SubstanceArchive* archive = MakeArchive(Bytes({m_Graph}));
    ProceduralMaterial* first = Cached(archive, "first");
    const std::string file = first->GetData().GetCacheFolder() + "/201.cache";
    // The write time is the witness that the file was left alone.
    const auto written = std::filesystem::last_write_time(file);
    substanceKitJournalClear();
    first->SetSubstanceColor("colour", ColorRGBAf(0, 0, 1, 1));
    // The files hold results for the old colour. Reading them now would show a stale texture, and
    // writing would replace them with results that do not belong to the loaded inputs.
    EXPECT_TRUE(first->IsFlagSet(ProceduralMaterial::kFlagCacheDirty));
    first->RebuildTextures();
    Finish();
    EXPECT_EQ(Count(substanceKitJournal(), "computed"), 3u); // everything is sent again
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
}
} // namespace
} // namespace SubstanceTesting
