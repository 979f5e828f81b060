#include "Runtime/GfxDevice/metal/Tests/MetalDrawFixture.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <gtest/gtest.h>

class MetalTextures : public MetalDrawFixture
{
protected:
    // Null when the id has no record. The pointer is borrowed and may dangle once the id is
    // deleted or its texture replaced.
    mtl::Texture* Native(TextureID id) { return device->GetTextures().GetNativeTexture(id); }
};

TEST_F(MetalTextures, SamplersClampAnisotropyAndAreCachedPerSetting)
{
    struct Case
    {
        int anisotropy;
        TextureFilterMode filter;
        TextureWrapMode wrap;
        int maxAnisotropy;
        mtl::SamplerMipFilter mip;
        const char* label;
    };
    // Anisotropy 20 is cut to 16, 5 passes through, and 0 leaves the descriptor's own value,
    // expected to be 1. Of the three filters only trilinear blends between mip levels.
    const Case cases[] = {
        {20, kTexFilterTrilinear, kTexWrapClamp, 16, mtl::SamplerMipFilter::Linear, "Sampler_flt2_wrap1"},
        {0, kTexFilterBilinear, kTexWrapRepeat, 1, mtl::SamplerMipFilter::Nearest, "Sampler_flt1_wrap0"},
        {5, kTexFilterNearest, kTexWrapRepeat, 5, mtl::SamplerMipFilter::Nearest, "Sampler_flt0_wrap0"},
    };
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    const TextureID id = device->CreateTextureID();
    ASSERT_TRUE(device->UploadTexture2D(id, kTexDim2D, pixels.data(), int(pixels.size()), 4, 4, kTexFormatRGBA32, 1, 0,
                                        kTexColorSpaceLinear));
    // Without a current encoder SetTexture still returns true but binds nothing, so the pass is
    // opened first.
    metal::PrepareRenderTargetIfNeeded();
    ASSERT_NE(Encoder(), nullptr);
    for (const Case& c : cases)
    {
        device->SetTextureParams(id, kTexDim2D, c.filter, c.wrap, c.anisotropy, 0, false, kTexColorSpaceLinear,
                                 kShadowSamplingNone);
        ASSERT_TRUE(device->GetTextures().SetTexture(kShaderFragment, 3, 4, id));
        ASSERT_FALSE(stand.SamplerStates().empty());
        // Each case is a setting not yet cached, so its sampler is the newest one the device made.
        const mtl::SamplerState& s = *stand.SamplerStates().back();
        EXPECT_EQ(s.descriptor.maxAnisotropy, c.maxAnisotropy) << c.anisotropy;
        EXPECT_EQ(s.descriptor.mipFilter, c.mip);
        EXPECT_EQ(s.label, c.label);
        // Texture slot and sampler slot are separate numbers; 3 and 4 differ here so that a swap
        // would be noticed.
        EXPECT_EQ(Encoder()->Last("setFragmentSamplerState")->values[0], 4);
        EXPECT_EQ(Encoder()->Last("setFragmentTexture")->values[0], 3);
    }
    EXPECT_EQ(stand.SamplerStates().size(), 3u);
    // A setting seen before reuses its sampler.
    device->SetTextureParams(id, kTexDim2D, kTexFilterNearest, kTexWrapRepeat, 5, 0, false, kTexColorSpaceLinear,
                             kShadowSamplingNone);
    device->GetTextures().SetTexture(kShaderFragment, 0, 0, id);
    EXPECT_EQ(stand.SamplerStates().size(), 3u);
    // An id without a record is the one case in which SetTexture reports false.
    EXPECT_FALSE(device->GetTextures().SetTexture(kShaderFragment, 0, 0, TextureID(12345)));
    // Through the device: an id without a record leaves the table entry as it was, so binding
    // the same texture again does nothing.
    const GfxTextureParam bound{1, 1, id}, missing{1, 1, TextureID(12345)};
    device->SetTextures(kShaderFragment, 1, &bound);
    // The count is taken after the first bind; neither the missing id nor the repeated one may
    // raise it.
    const int binds = Encoder()->Count("setFragmentTexture");
    device->SetTextures(kShaderFragment, 1, &missing);
    device->SetTextures(kShaderFragment, 1, &bound);
    EXPECT_EQ(Encoder()->Count("setFragmentTexture"), binds);
}

TEST_F(MetalTextures, UploadsConvertFormatsAndDropNothingButWhatTheyMust)
{
    const TextureID id = device->CreateTextureID();
    // Width 0 does nothing.
    const std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    EXPECT_FALSE(device->UploadTexture2D(id, kTexDim2D, rgb.data(), int(rgb.size()), 0, 2, kTexFormatRGB24, 1, 0,
                                         kTexColorSpaceLinear));
    // The refusal comes before a record is made, so the id still has no texture.
    EXPECT_EQ(Native(id), nullptr);
    // RGB24 is handed over as RGBA32.
    ASSERT_TRUE(device->UploadTexture2D(id, kTexDim2D, rgb.data(), int(rgb.size()), 2, 2, kTexFormatRGB24, 1, 0,
                                        kTexColorSpaceSRGB));
    ASSERT_NE(Native(id), nullptr);
    // The colour space argument selects the sRGB variant of the pixel format.
    EXPECT_EQ(Native(id)->GetPixelFormat(), mtl::PixelFormat::RGBA8Unorm_sRGB);
    // Each 3-byte pixel gains an alpha of 255, so 12 source bytes become 16.
    EXPECT_EQ(Native(id)->Storage(0, 0),
              (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255}));
    // ARGB4444 becomes RGBA4444.
    const TextureID argb = device->CreateTextureID();
    const std::vector<uint8_t> one = {0x21, 0xF3}; // a=F r=3 g=2 b=1 as little-endian 0xF321
    ASSERT_TRUE(
        device->UploadTexture2D(argb, kTexDim2D, one.data(), 2, 1, 1, kTexFormatARGB4444, 1, 0, kTexColorSpaceLinear));
    EXPECT_EQ(Native(argb)->GetPixelFormat(), mtl::PixelFormat::ABGR4Unorm);
    EXPECT_NE(Native(argb)->Storage(0, 0), one) << "the bytes are reordered for the upload format";
}

TEST_F(MetalTextures, PVRTCUploadsPassNoRowOrImageBytes)
{
    // The expected result is the blocks themselves in a PVRTC format, which UploadTexture gives
    // only for a format it need not decompress, so support is switched on before the upload.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatPVRTC_RGB4] = true;
    const TextureID id = device->CreateTextureID();
    const std::vector<uint8_t> blocks(size_t(CalculateImageSize(8, 8, kTexFormatPVRTC_RGB4)), 0x5A);
    ASSERT_TRUE(device->UploadTexture2D(id, kTexDim2D, blocks.data(), int(blocks.size()), 8, 8, kTexFormatPVRTC_RGB4, 1,
                                        0, kTexColorSpaceLinear));
    ASSERT_NE(Native(id), nullptr);
    EXPECT_EQ(Native(id)->GetPixelFormat(), mtl::PixelFormat::PVRTC_RGB_4BPP);
    // Metal wants 0 for both sizes with PVRTC data, as its blocks are not laid out in rows.
    EXPECT_EQ(Native(id)->LastBytesPerRow(), 0u);
    EXPECT_EQ(Native(id)->LastBytesPerImage(), 0u);
    EXPECT_EQ(Native(id)->Storage(0, 0)[0], 0x5A);
}

TEST_F(MetalTextures, AReuploadWithAnotherShapeMakesANewTextureAndShortDataIsRefused)
{
    const TextureID id = device->CreateTextureID();
    // Enough for two levels: 8 x 8 x 4 = 256 bytes plus 4 x 4 x 4 = 64, 320 in all.
    std::vector<uint8_t> pixels(8 * 8 * 4 + 4 * 4 * 4, 1);
    ASSERT_TRUE(device->UploadTexture2D(id, kTexDim2D, pixels.data(), 4 * 4 * 4, 4, 4, kTexFormatRGBA32, 1, 0,
                                        kTexColorSpaceLinear));
    mtl::Texture* first = Native(id);
    ASSERT_TRUE(device->UploadTexture2D(id, kTexDim2D, pixels.data(), 4 * 4 * 4, 4, 4, kTexFormatRGBA32, 1, 0,
                                        kTexColorSpaceLinear));
    EXPECT_EQ(Native(id), first) << "the same shape reuses the texture";
    struct Case
    {
        int width, mips;
        TextureFormat format;
    };
    // Each case changes one thing against the upload before it: the size, then the level count,
    // then the format. The first needs only 256 of the 320 bytes, so surplus data is accepted.
    const Case cases[] = {{8, 1, kTexFormatRGBA32}, {8, 2, kTexFormatRGBA32}, {8, 2, kTexFormatBGRA32}};
    for (const Case& c : cases)
    {
        const int bytes = int(pixels.size());
        ASSERT_TRUE(device->UploadTexture2D(id, kTexDim2D, pixels.data(), bytes, c.width, c.width, c.format, c.mips, 0,
                                            kTexColorSpaceLinear));
        EXPECT_EQ(Native(id)->Width(), c.width);
        EXPECT_EQ(Native(id)->MipmapLevelCount(), c.mips);
    }
    // Data short of the levels it names is refused; the texture stays.
    mtl::Texture* kept = Native(id);
    // Two levels need 320 bytes and 256 are given. The size check runs before the table is
    // touched, so the old texture survives.
    EXPECT_FALSE(device->UploadTexture2D(id, kTexDim2D, pixels.data(), 8 * 8 * 4, 8, 8, kTexFormatBGRA32, 2, 0,
                                         kTexColorSpaceLinear));
    EXPECT_EQ(Native(id), kept);
    EXPECT_EQ(ErrorsContaining("is short"), 1);
    // Six 2 x 2 faces of 16 bytes make 96; one byte less must fail and the exact size must pass.
    const std::vector<uint8_t> faces(6 * 16, 0);
    EXPECT_FALSE(device->UploadTextureCube(device->CreateTextureID(), faces.data(), int(faces.size()) - 1, 16, 2,
                                           kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear));
    EXPECT_TRUE(device->UploadTextureCube(device->CreateTextureID(), faces.data(), int(faces.size()), 16, 2,
                                          kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear));
}

TEST_F(MetalTextures, SubUploadsWriteLevelZeroInsideTheTexture)
{
    const TextureID id = device->CreateTextureID();
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    ASSERT_TRUE(device->UploadTexture2D(id, kTexDim2D, pixels.data(), int(pixels.size()), 4, 4, kTexFormatRGBA32, 1, 0,
                                        kTexColorSpaceLinear));
    // Two pixels wide and one high: 8 bytes.
    const std::vector<uint8_t> patch(2 * 1 * 4, 9);
    device->UploadTextureSubData2D(id, patch.data(), int(patch.size()), 0, 2, 3, 2, 1, kTexFormatRGBA32, 0);
    // The patch starts at column 2 of row 3, byte (3 x 4 + 2) x 4 = 56; the pixel to its left must
    // keep its 0.
    EXPECT_EQ(Native(id)->Storage(0, 0)[(3 * 4 + 2) * 4], 9);
    EXPECT_EQ(Native(id)->Storage(0, 0)[(3 * 4 + 1) * 4], 0);
    // A rectangle past the right edge is refused, not wrapped into the next row.
    device->UploadTextureSubData2D(id, patch.data(), int(patch.size()), 0, 3, 2, 2, 1, kTexFormatRGBA32, 0);
    // Columns 3 and 4 are asked for in a texture 4 wide. A plain linear write would have hit (3,
    // 2) and then (0, 3), so both are checked.
    EXPECT_EQ(Native(id)->Storage(0, 0)[(2 * 4 + 3) * 4], 0);
    EXPECT_EQ(Native(id)->Storage(0, 0)[(3 * 4 + 0) * 4], 0);
    // Four bytes for a rectangle that needs eight.
    device->UploadTextureSubData2D(id, patch.data(), 4, 0, 0, 0, 2, 1, kTexFormatRGBA32, 0);
    EXPECT_EQ(ErrorsContaining("sub-upload of 4 bytes is short"), 1);
    EXPECT_EQ(Native(id)->Storage(0, 0)[0], 0);
}

TEST_F(MetalTextures, PlaceholderTexturesShareOneSmallTexture)
{
    const TextureID a = device->CreateTextureID(), b = device->CreateTextureID();
    // A native texture of 0 asks for the placeholder.
    device->RegisterNativeTexture(a, 0, kTexDim2D);
    device->RegisterNativeTexture(b, 0, kTexDim2D);
    ASSERT_NE(Native(a), nullptr);
    EXPECT_EQ(Native(a), Native(b));
    EXPECT_EQ(Native(a)->Width(), 4);
    EXPECT_EQ(Native(a)->GetPixelFormat(), mtl::PixelFormat::RGBA8Unorm);
    EXPECT_EQ(Native(a)->MipmapLevelCount(), 1);
    // Points into the table, so it is good only until the id is unregistered below.
    const TexturesMetal::Record* record = device->GetTextures().GetRecord(a);
    EXPECT_EQ(record->sampler.filter, kTexFilterBilinear);
    EXPECT_EQ(record->sampler.wrap, kTexWrapClamp);
    EXPECT_EQ(record->sampler.anisotropy, 1);
    device->UnregisterNativeTexture(a);
    EXPECT_EQ(Native(a), nullptr);
    // Both records share ownership of the texture, so dropping one does not free it.
    EXPECT_NE(Native(b), nullptr) << "the shared texture stays for the other id";
}

TEST_F(MetalTextures, ShellSurfacesGetIdsAndFormats)
{
    RenderSurfaceDesc desc;
    desc.width = 16;
    desc.height = 8;
    desc.samples = 9;
    std::unique_ptr<RenderSurfaceMetal> dummy(metal::CreateDummySurface(true, desc));
    ASSERT_TRUE(dummy);
    EXPECT_TRUE(metal::IsDummySurface(dummy.get()));
    // The 9 samples asked for are cut to 4.
    EXPECT_EQ(dummy->samples, 4);
    EXPECT_EQ(metal::PixelFormat(dummy.get()), mtl::PixelFormat::Invalid);
    // A dummy surface has no texture to register, so its id is 0.
    EXPECT_EQ(metal::TextureIDFromSurface(dummy.get(), nullptr).m_ID, 0u);

    auto surface = MakeBackBuffer(true, mtl::PixelFormat::BGRA8Unorm);
    surface->backBuffer = false;
    const TextureID id = metal::TextureIDFromSurface(surface.get(), surface->texture);
    ASSERT_NE(id.m_ID, 0u);
    EXPECT_EQ(Native(id), surface->texture.get());
    EXPECT_EQ(metal::TextureIDFromSurface(surface.get(), surface->texture), id) << "the id is kept";
    EXPECT_EQ(metal::PixelFormat(surface.get()), mtl::PixelFormat::BGRA8Unorm);
    EXPECT_EQ(metal::StencilPixelFormat(surface.get()), mtl::PixelFormat::Invalid);
    // The id was registered by the call above, not by the surface, so the test removes it itself.
    device->DeleteTexture(id);
}

TEST_F(MetalTextures, ShellSurfaceRecordsAreMadeOrUpdatedFromTheirDescription)
{
    struct Case
    {
        uint32_t flags;
        int samples;
        bool dummy;
        int expectedSamples;
        uint32_t expectedId;
    };
    // Sample counts are held to 1 to 4: 2 stays, 0 becomes 1, 12 becomes 4. Id 7 is merely a
    // number handed in, and the dummy case must not take it.
    const Case cases[] = {{0, 2, false, 2, 7}, {kSurfaceDummy, 0, true, 1, 0}, {kSurfaceHasMips, 12, false, 4, 7}};
    for (const Case& c : cases)
    {
        RenderSurfaceDesc desc;
        desc.width = 32;
        desc.height = 16;
        desc.samples = c.samples;
        std::unique_ptr<RenderSurfaceMetal> surface(
            metal::CreateUpdateRenderSurface(nullptr, true, kTexDimCUBE, TextureID(7), c.flags, desc, true));
        ASSERT_TRUE(surface);
        EXPECT_EQ(metal::IsDummySurface(surface.get()), c.dummy) << c.flags;
        EXPECT_EQ(surface->samples, c.expectedSamples);
        EXPECT_EQ(surface->width, 32);
        EXPECT_EQ(surface->textureID.m_ID, c.expectedId) << "a placeholder takes the description only";
        EXPECT_EQ(surface->backBuffer, !c.dummy);
        // Updating keeps the record and takes the new size.
        desc.width = 64;
        RenderSurfaceMetal* same = surface.get();
        // The same pointer comes back, so the unique_ptr remains the sole owner and the result
        // must not be wrapped again.
        EXPECT_EQ(metal::CreateUpdateRenderSurface(same, true, kTexDim2D, TextureID(7), c.flags, desc, true), same);
        EXPECT_EQ(surface->width, 64);
    }
}
