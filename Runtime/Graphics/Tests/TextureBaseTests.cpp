/*
 * Checks how 2D texture data, sampler settings and device IDs reach the graphics device, by
 * reading what a recording device was told. The upload tests call UploadTexture2DData directly and
 * compare the first level sent, the level count and the bytes. The sampler and anisotropy tests
 * count recorded changes, because a setting that stays the same must not reach the device.
 * Anisotropy limits, the master texture limit and the graphics caps are global, so the fixture
 * puts them back after each test. Tests clear a recorded list, or allow for its earlier entries,
 * before they index into it.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace TextureBaseTesting
{
using ObjectModelTesting::ObjectModelTest;

// Byte size of a whole chain of mipCount levels from width x height.
size_t ChainBytes(int width, int height, int mipCount, TextureFormat format)
{
    // The offset of the level after the last one is the size of the chain. For 4x4 RGBA32 with 3
    // levels that is 64 + 16 + 4 = 84 bytes.
    return static_cast<size_t>(CalculateMipMapOffset(width, height, format, mipCount));
}

class TextureBaseTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The caps are saved before the maximum is changed, so TearDown restores the values the
        // test started with. A maximum of 4096 is above every size used here, so only the test
        // that lowers it meets the device limit.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The limits are put back while the recording device is still installed, since changing
        // them can reapply the samplers of loaded textures. The device is removed only after the
        // base TearDown.
        Texture::SetGlobalAnisoLimits(-1, -1);
        Texture::SetAnisoLimit(Texture::kAnisoEnable);
        // Needed after the test that stores 0 and 17, which are kept as given and would otherwise
        // carry over into later tests.
        TextureSettings::SetAnisoLimits(1, 16);
        Texture::SetMasterTextureLimit(0, false);
        ObjectModelTest::TearDown();
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    Texture2D* MakeTexture(int width = 4, int height = 4)
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(width, height, kTexFormatRGBA32);
        return texture;
    }

    RecordingGfxDevice m_Device;
    GraphicsCaps m_SavedCaps;
};

TEST_F(TextureBaseTest, MasterLimitSkipsTopLevelsButNeverBelowEightByEight)
{
    struct Case
    {
        int limit, width, height, mips;
        int uploadedWidth, uploadedMips;
    };
    // The limit skips top levels only while the result stays at 8x8 or larger and a level is left.
    // 256 with limit 2 becomes 64 with 9 - 2 = 7 levels. 16 with limit 2 stops at 8 after one
    // skip, as a second would give 4. 64 with a single level has nothing to skip.
    const Case cases[] = {
        {2, 256, 256, 9, 64, 7}, {2, 32, 32, 6, 8, 4},  {2, 16, 16, 5, 8, 4},
        {1, 8, 8, 4, 8, 4},      {3, 64, 64, 1, 64, 1}, {0, 64, 32, 7, 64, 7},
    };
    for (const Case& c : cases)
    {
        // The device is shared by all cases, so the list is emptied to make entry 0 the upload of
        // this case.
        m_Device.textureUploads.clear();
        const TextureFormat format = kTexFormatRGBA32;
        const size_t bytes = ChainBytes(c.width, c.height, c.mips, format);
        std::vector<uint8_t> chain(bytes);
        for (size_t i = 0; i < chain.size(); ++i)
            chain[i] = static_cast<uint8_t>(i * 7);
        EXPECT_TRUE(UploadTexture2DData(TextureID(5), chain.data(), chain.size(), c.width, c.height, c.mips, format,
                                        0x3, 0, kTexColorSpaceLinear, c.limit, m_Device));
        ASSERT_EQ(m_Device.textureUploads.size(), 1u);
        const auto& upload = m_Device.textureUploads[0];
        EXPECT_EQ(upload.width, c.uploadedWidth) << c.width << " limit " << c.limit;
        EXPECT_EQ(upload.mipCount, c.uploadedMips) << c.width << " limit " << c.limit;
        // The caller's upload flags are passed on unchanged, whether levels were skipped or not.
        EXPECT_EQ(upload.flags, 0x3u);
        // The data starts at the first uploaded level and runs to the chain's end.
        const size_t skipped = bytes - upload.bytes.size();
        // For 256x256 with two levels skipped this is 256 x 256 x 4 + 128 x 128 x 4 = 327680
        // bytes.
        EXPECT_EQ(skipped, ChainBytes(c.width, c.height, c.mips - upload.mipCount, format));
        ASSERT_FALSE(upload.bytes.empty());
        EXPECT_EQ(upload.bytes[0], chain[skipped]);
    }
}

TEST_F(TextureBaseTest, LevelsAboveTheDeviceMaximumAreSkippedOrReplacedByOneColour)
{
    GetGraphicsCaps().maxTextureSize = 64;
    std::vector<uint8_t> chain(ChainBytes(256, 128, 9, kTexFormatRGBA32));
    // The master limit is 0 here, so the device maximum alone causes the skipping: 256x128 goes to
    // 128x64 and then 64x32, which leaves 7 of the 9 levels.
    UploadTexture2DData(TextureID(6), chain.data(), chain.size(), 256, 128, 9, kTexFormatRGBA32, 0, 0,
                        kTexColorSpaceLinear, 0, m_Device);
    ASSERT_EQ(m_Device.textureUploads.size(), 1u);
    EXPECT_EQ(m_Device.textureUploads[0].width, 64);
    EXPECT_EQ(m_Device.textureUploads[0].height, 32);
    EXPECT_EQ(m_Device.textureUploads[0].mipCount, 7);

    // One level only: nothing to skip, so the device gets alpha 255, red 128, green 128, blue 255.
    std::vector<uint8_t> single(ChainBytes(128, 128, 1, kTexFormatRGBA32));
    CapturedLog log;
    UploadTexture2DData(TextureID(7), single.data(), single.size(), 128, 128, 1, kTexFormatRGBA32, 0, 0,
                        kTexColorSpaceLinear, 0, m_Device);
    EXPECT_TRUE(log.Contains("Texture 7 is too large for the device (128x128 after skipping 0 mip levels, maximum 64)"))
        << log.Text();
    // The list was not cleared, so the substitute is the second entry. It is a 1x1 ARGB32 texture
    // under the same call, whatever format was passed in.
    ASSERT_EQ(m_Device.textureUploads.size(), 2u);
    const auto& substitute = m_Device.textureUploads[1];
    EXPECT_EQ(substitute.width, 1);
    EXPECT_EQ(substitute.format, kTexFormatARGB32);
    EXPECT_EQ(substitute.bytes, (std::vector<uint8_t>{0xFF, 0x80, 0x80, 0xFF}));
}

TEST_F(TextureBaseTest, EachSamplerSetterAppliesOnlyOnAChange)
{
    Texture2D* texture = MakeTexture();
    struct Step
    {
        void (*set)(Texture&);
        size_t applied; // sampler changes after the step
    };
    // The counts are running totals, so a step that repeats the previous number sent nothing. Bias
    // 0, aniso level 1, usage mode 0 and linear colour space are what a new texture already has,
    // so setting them changes nothing.
    const Step steps[] = {
        {[](Texture& t) { t.SetFilterMode(kTexFilterTrilinear); }, 1},
        {[](Texture& t) { t.SetFilterMode(kTexFilterTrilinear); }, 1},
        {[](Texture& t) { t.SetMipMapBias(0.0f); }, 1},
        {[](Texture& t) { t.SetMipMapBias(-0.5f); }, 2},
        {[](Texture& t) { t.SetWrapMode(kTexWrapClamp); }, 3},
        {[](Texture& t) { t.SetWrapMode(kTexWrapClamp); }, 3},
        {[](Texture& t) { t.SetAnisoLevel(1); }, 3},
        {[](Texture& t) { t.SetAnisoLevel(4); }, 4},
        {[](Texture& t) { t.SetUsageMode(0); }, 4},
        {[](Texture& t) { t.SetStoredColorSpace(kTexColorSpaceLinear); }, 4},
        {[](Texture& t) { t.SetStoredColorSpace(kTexColorSpaceSRGB); }, 5},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        steps[i].set(*texture);
        EXPECT_EQ(m_Device.samplerChanges.size(), steps[i].applied) << "step " << i;
    }
    // The last change came from the colour space, yet it carries filter, wrap, bias and anisotropy
    // too: each change sends the full set of sampler settings.
    const auto& last = m_Device.samplerChanges.back();
    EXPECT_EQ(last.texture, texture->GetTextureID());
    EXPECT_EQ(last.filter, kTexFilterTrilinear);
    EXPECT_EQ(last.wrap, kTexWrapClamp);
    EXPECT_EQ(last.mipBias, -0.5f);
    EXPECT_EQ(last.anisotropy, 4);
}

TEST_F(TextureBaseTest, EffectiveAnisotropyFollowsLevelFilterAndMode)
{
    struct Case
    {
        Texture::AnisotropicFiltering mode;
        int filter, level, expected;
    };
    // Level 0 and nearest filtering give 1 in whichever mode they are tried, even when anisotropy
    // is forced. Otherwise kAnisoEnable uses the level, cut to 16 at most, kAnisoDisable gives 1,
    // and kAnisoForceEnable raises a low level, so 2 becomes 9.
    const Case cases[] = {
        {Texture::kAnisoEnable, kTexFilterBilinear, 0, 1},      {Texture::kAnisoEnable, kTexFilterNearest, 8, 1},
        {Texture::kAnisoEnable, kTexFilterBilinear, 8, 8},      {Texture::kAnisoEnable, kTexFilterBilinear, 40, 16},
        {Texture::kAnisoDisable, kTexFilterBilinear, 8, 1},     {Texture::kAnisoDisable, kTexFilterTrilinear, 16, 1},
        {Texture::kAnisoForceEnable, kTexFilterBilinear, 2, 9}, {Texture::kAnisoForceEnable, kTexFilterNearest, 2, 1},
        {Texture::kAnisoForceEnable, kTexFilterBilinear, 0, 1},
    };
    for (const Case& c : cases)
    {
        Texture::SetAnisoLimit(c.mode);
        // The settings are enough on their own here; GetAniso works out the value from them and
        // the global limits, without a texture.
        TextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.level;
        EXPECT_EQ(settings.GetAniso(), c.expected)
            << "mode " << c.mode << " filter " << c.filter << " level " << c.level;
    }
}

TEST_F(TextureBaseTest, ModeAndGlobalLimitsReapplyLoadedTexturesOnlyWhenTheyChange)
{
    Texture2D* texture = MakeTexture();
    texture->SetAnisoLevel(12);
    // Setting level 12 was itself a recorded change, so it is dropped before counting.
    m_Device.samplerChanges.clear();

    Texture::SetAnisoLimit(Texture::kAnisoEnable); // the current mode: nothing
    EXPECT_TRUE(m_Device.samplerChanges.empty());
    // The texture keeps its level 12 and only the value sent to the device falls to 1, which is
    // why switching back needs no new SetAnisoLevel.
    Texture::SetAnisoLimit(Texture::kAnisoDisable);
    ASSERT_EQ(m_Device.samplerChanges.size(), 1u);
    EXPECT_EQ(m_Device.samplerChanges[0].anisotropy, 1);

    Texture::SetAnisoLimit(Texture::kAnisoEnable);
    m_Device.samplerChanges.clear();
    Texture::SetGlobalAnisoLimits(-1, -1); // already (9, 16)
    EXPECT_TRUE(m_Device.samplerChanges.empty());
    // The new maximum of 10 cuts the stored level 12 for the device. Passing -1 for both below
    // restores the defaults, and the full 12 comes back.
    Texture::SetGlobalAnisoLimits(2, 10);
    ASSERT_EQ(m_Device.samplerChanges.size(), 1u);
    EXPECT_EQ(m_Device.samplerChanges[0].anisotropy, 10);
    Texture::SetGlobalAnisoLimits(-1, -1);
    ASSERT_EQ(m_Device.samplerChanges.size(), 2u);
    EXPECT_EQ(m_Device.samplerChanges[1].anisotropy, 12);
    int minimum = 0, maximum = 0;
    TextureSettings::GetAnisoLimits(minimum, maximum);
    // With kAnisoEnable the minimum in force is 1, not the global 9, which applies when the
    // filtering is forced.
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 16);
}

TEST_F(TextureBaseTest, AnisoLimitsOutsideTheRangeAreLoggedAndKept)
{
    // Values outside 1 to 16 are reported but still stored, so a caller cannot count on the limits
    // being corrected. Starting both outputs at -1 shows that the getter wrote them.
    CapturedLog log;
    TextureSettings::SetAnisoLimits(0, 17);
    EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
    int minimum = -1, maximum = -1;
    TextureSettings::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 17);
}

TEST_F(TextureBaseTest, DeviceIDsAreFreshMappedOnUploadAndHandedBackOnCleanup)
{
    Texture2D* a = MakeTexture();
    Texture2D* b = MakeTexture();
    EXPECT_NE(a->GetTextureID().m_ID, 0u);
    EXPECT_NE(a->GetTextureID(), b->GetTextureID());
    EXPECT_EQ(a->GetStoredColorSpace(), 0);
    // An ID exists from creation, but the map knows the texture only after its first upload.
    EXPECT_EQ(Texture::FindTextureByID(a->GetTextureID()), nullptr);

    std::vector<uint8_t> pixels(4 * 4 * 4, 0x40);
    ASSERT_TRUE(a->SetPixelData(pixels.data(), pixels.size()));
    a->UpdateImageDataDontTouchMipmap();
    EXPECT_EQ(Texture::FindTextureByID(a->GetTextureID()), a);
    // A second texture claiming the same ID keeps the first entry.
    Texture::AddToTextureIDMap(a->GetTextureID(), b);
    EXPECT_EQ(Texture::FindTextureByID(a->GetTextureID()), a);

    // Both IDs are read before the destruction, because the texture cannot be asked afterwards.
    const TextureID id = a->GetTextureID();
    const TextureID unscaledID = a->GetUnscaledTextureIDAlways();
    DestroySingleObject(a);
    EXPECT_EQ(Texture::FindTextureByID(id), nullptr);
    // Only the texture's own ID is deleted on the device, while two IDs are freed, the unscaled
    // one first.
    EXPECT_EQ(m_Device.deletedTextures, std::vector<TextureID>{id});
    // The unscaled copy's ID is handed back with the texture's own.
    EXPECT_EQ(m_Device.freedTextureIDs, (std::vector<TextureID>{unscaledID, id}));
}

TEST_F(TextureBaseTest, MasterLimitChangeReuploadsEveryTexture)
{
    Texture2D* texture = MakeTexture(16, 16);
    std::vector<uint8_t> pixels(16 * 16 * 4, 0x11);
    ASSERT_TRUE(texture->SetPixelData(pixels.data(), pixels.size()));
    texture->UpdateImageDataDontTouchMipmap();
    // Drops the first upload, so that the next entry can only come from the limit change.
    m_Device.textureUploads.clear();

    Texture::SetMasterTextureLimit(0, true); // unchanged: nothing
    EXPECT_TRUE(m_Device.textureUploads.empty());
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
    ASSERT_EQ(m_Device.textureUploads.size(), 1u);
    EXPECT_EQ(m_Device.textureUploads[0].texture, texture->GetTextureID());
    // The re-upload deletes the device texture once and uploads it again under the same ID. The
    // list of deletions was not cleared, so this also shows that the first upload deleted nothing.
    EXPECT_EQ(m_Device.deletedTextures.size(), 1u);
}
} // namespace TextureBaseTesting
