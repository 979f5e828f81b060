// Compressed and volume textures on Mesa, read back in pixels: what the GPU decodes itself
// agrees with the software decoders, formats the device is told it cannot sample are decoded
// on the CPU (or shown as the flat substitute), and volume slices sample back their colours.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Image/Tests/ASTCTestImages.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace TextureDecodeGLESTesting
{
// The target and the uploads share this side, apart from one 12-wide PVRTC case, so one texel
// lands on one pixel. Sixteen is a whole number of 4 x 4 and 8 x 8 blocks and a power of two,
// which the PVRTC decoder needs.
constexpr int kSide = 16;
using Pixel = RealGfxDeviceGLES::Pixel;

// Starts a device for each test and draws uploaded textures to a kSide square target. Each upload
// comes back through DrawAndRead as plain pixels, so a GPU decode, a CPU decode and a substitute
// can be compared by the same means.
class TextureDecodeGLESTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here still runs TearDown; m_Textures is empty then, so the loop there never
        // touches the device.
        if (!gles.Start(kGfxLevelES3, false, kSide, kSide))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        gles.DisableDepthAndCulling();
    }
    void TearDown() override
    {
        for (TextureID id : m_Textures)
            gles.device->DeleteTexture(id);
        gles.Stop();
    }
    // The id is recorded before anything is uploaded to it, so a texture is freed even when its
    // upload is refused or an assertion ends the test early.
    TextureID NewTexture()
    {
        m_Textures.push_back(gles.device->CreateTextureID());
        return m_Textures.back();
    }
    // Draws the 2D texture over the whole target, nearest-sampled, texel centres on pixel
    // centres, and reads the target back (rows from the bottom: texel row 0 first).
    std::vector<Pixel> DrawAndRead(TextureID texture, TextureDimension dimension = kTexDim2D, float slice = 0.0f)
    {
        // Nearest filtering matters: blending between neighbouring texels would break the exact
        // and one-step comparisons the tests make.
        gles.device->SetTextureParams(texture, dimension, kTexFilterNearest, kTexWrapClamp, 1, 0.0f, false,
                                      kTexColorSpaceLinear, kShadowSamplingNone);
        const bool volume = dimension == kTexDim3D;
        // One source serves both stages through the VERTEX and FRAGMENT defines. Position maps to
        // uv as xy * 0.5 + 0.5, so the centre of pixel 0 gives uv 0.5 / 16 = 0.03125, the centre
        // of texel 0. A volume takes its third coordinate from _Color.x.
        RealGfxDeviceGLES::Program& program = gles.Build(
            std::string("#version 300 es\n"
                        "#ifdef VERTEX\nin vec4 _glesVertex;\nout highp vec2 uv;\n"
                        "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
                        "#endif\n#ifdef FRAGMENT\nuniform highp vec4 _Color;\n") +
            (volume ? "uniform highp sampler3D _MainTex;\n" : "uniform highp sampler2D _MainTex;\n") +
            "in highp vec2 uv;\nout highp vec4 color;\n" +
            (volume ? "void main() { color = texture(_MainTex, vec3(uv, _Color.x)); }\n"
                    : "void main() { color = texture(_MainTex, uv); }\n") +
            "#endif\n");
        // Carries the slice coordinate to the volume shader; the 2D shader never reads _Color, so
        // the default 0 has no effect there.
        const float values[4] = {slice, 0, 0, 0};
        const std::vector<unsigned char> packed = RealGfxDeviceGLES::Values(program, "_Color", values);
        gles.device->SetShaders(program.program.get(), &program.params, packed.data());
        GfxTextureParam param;
        param.texture = texture;
        gles.device->SetTextures(kShaderFragment, 1, &param);
        gles.DrawCorners(program, {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0});
        return gles.Read(kSide, kSide);
    }
    // Uses EXPECT rather than ASSERT because a fatal assertion cannot return from a function with
    // a result; a refused upload is recorded and the draw still runs.
    std::vector<Pixel> Upload2DAndDraw(TextureFormat format, const std::vector<uint8_t>& data)
    {
        const TextureID texture = NewTexture();
        EXPECT_TRUE(gles.device->UploadTexture2D(texture, kTexDim2D, data.data(), static_cast<int>(data.size()), kSide,
                                                 kSide, format, 1, 0x2, kTexColorSpaceLinear));
        return DrawAndRead(texture);
    }
    // Writes the reference image straight into the vector's storage, kSide * kSide * 4 = 1024
    // bytes, so Pixel has to be four packed bytes in RGBA order.
    static std::vector<Pixel> SoftwareDecode(TextureFormat format, const std::vector<uint8_t>& data)
    {
        std::vector<Pixel> out(kSide * kSide);
        EXPECT_TRUE(
            DecompressNativeTextureFormat(format, kSide, kSide, data.data(), data.size(), kSide, kSide, out[0].data()));
        return out;
    }
    // Largest channel difference over the image.
    static int MaxDifference(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
    {
        // 256 is above any difference two 8-bit channels can have (255 at most), so images of
        // unequal size fail every tolerance.
        if (a.size() != b.size())
            return 256;
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(a[i][c] - b[i][c]));
        return worst;
    }
    // Random blocks; ETC1 data keeps to its individual mode (the differential bit clear).
    static std::vector<uint8_t> RandomBlocks(TextureFormat format, unsigned seed)
    {
        std::vector<uint8_t> data(CalculateImageSize(kSide, kSide, format));
        std::mt19937 random(seed);
        for (uint8_t& byte : data)
            byte = static_cast<uint8_t>(random());
        // In an 8-byte ETC1 block, bit 1 of byte 3 selects the differential mode. Random colour
        // deltas there can overflow, and an ETC2 sampler reads such blocks as its extra modes,
        // which ETC1 does not have. Clearing the bit, as in 0x77 to 0x75, rules that out.
        if (format == kTexFormatETC_RGB4)
            for (size_t block = 0; block < data.size(); block += 8)
                data[block + 3] &= ~0x02;
        return data;
    }

    RealGfxDeviceGLES gles;
    std::vector<TextureID> m_Textures;
};

// The GPU's own decode of ETC and ASTC data equals the software decoders' within one step.
TEST_F(TextureDecodeGLESTest, TheGPUsDecodeMatchesTheSoftwareDecoders)
{
    struct Case
    {
        const char* name;
        TextureFormat format;
        std::vector<uint8_t> data;
    };
    std::vector<uint8_t> pixels;
    const Case cases[] = {
        {"ETC1", kTexFormatETC_RGB4, RandomBlocks(kTexFormatETC_RGB4, 1)},
        {"ETC2 RGB", kTexFormatETC2_RGB, RandomBlocks(kTexFormatETC2_RGB, 2)},
        {"ETC2 RGBA8", kTexFormatETC2_RGBA8, RandomBlocks(kTexFormatETC2_RGBA8, 3)},
        {"ASTC 4x4", kTexFormatASTC_RGBA_4x4, ASTCTestImages::Compress(kSide, kSide, 4, pixels)},
        {"ASTC 8x8", static_cast<TextureFormat>(57), ASTCTestImages::Compress(kSide, kSide, 8, pixels)},
    };
    for (const Case& c : cases)
    {
        ASSERT_FALSE(c.data.empty()) << c.name;
        // Without native support the upload would take the CPU path, and the comparison would only
        // set the software decoder against itself.
        ASSERT_TRUE(GetGraphicsCaps().supportsTextureFormat[c.format]) << c.name << " is sampled natively here";
        const std::vector<Pixel> drawn = Upload2DAndDraw(c.format, c.data);
        EXPECT_LE(MaxDifference(drawn, SoftwareDecode(c.format, c.data)), 1) << c.name;
        EXPECT_EQ(gles.DrainGLErrors(), 0u) << c.name;
    }
}

// A device that cannot sample the format gets the CPU's decode, with the warning once.
TEST_F(TextureDecodeGLESTest, UnsampledFormatsAreDecodedOnTheCPU)
{
    std::vector<uint8_t> pixels;
    struct Case
    {
        const char* name;
        TextureFormat format;
        std::vector<uint8_t> data;
        const char* warning;
    };
    const Case cases[] = {
        {"ETC2", kTexFormatETC2_RGB, RandomBlocks(kTexFormatETC2_RGB, 4), "ETC2 texture format is not supported"},
        {"ASTC", kTexFormatASTC_RGBA_4x4, ASTCTestImages::Compress(kSide, kSide, 4, pixels),
         "ASTC texture format is not supported"},
        {"PVRTC", kTexFormatPVRTC_RGBA4, RandomBlocks(kTexFormatPVRTC_RGBA4, 5),
         "PVRTC texture format is not supported"},
    };
    for (const Case& c : cases)
    {
        // Turning the flag off makes the upload believe the GPU lacks the format, whatever Mesa
        // can really do.
        GetGraphicsCaps().supportsTextureFormat[c.format] = false;
        ASSERT_TRUE(NeedToDecompressTextureFormat(c.format));
        CapturedLog log;
        const std::vector<Pixel> drawn = Upload2DAndDraw(c.format, c.data);
        // No tolerance here: both images come from the software decoder, and nearest sampling of
        // whole 8-bit values loses nothing.
        EXPECT_EQ(MaxDifference(drawn, SoftwareDecode(c.format, c.data)), 0) << c.name;
        EXPECT_EQ(log.Count(c.warning), 1u) << log.Text();
    }
}

// Neither the GPU nor a decoder reads ATC: a flat 1x1 substitute shows, said once.
TEST_F(TextureDecodeGLESTest, FormatsWithoutADecoderShowTheSubstitute)
{
    GetGraphicsCaps().supportsTextureFormat[kTexFormatATC_RGBA8] = false;
    // The upload asks for 5 levels, the full chain of a 16-wide texture: 16, 8, 4, 2, 1. The data
    // is sized for a mip chain to match.
    const std::vector<uint8_t> data(CalculateImageMipMapSize(kSide, kSide, kTexFormatATC_RGBA8), 0x77);
    CapturedLog log;
    const TextureID texture = NewTexture();
    EXPECT_TRUE(gles.device->UploadTexture2D(texture, kTexDim2D, data.data(), static_cast<int>(data.size()), kSide,
                                             kSide, kTexFormatATC_RGBA8, 5, 0x2, kTexColorSpaceLinear));
    EXPECT_EQ(log.Count("a 1x1 substitute is uploaded"), 1u) << log.Text();
    // A single texel fills the target, so every pixel must match; ASSERT stops at the first that
    // does not instead of reporting up to 256.
    for (const Pixel& p : DrawAndRead(texture))
        ASSERT_EQ(p, (Pixel{128, 128, 255, 255}));
    EXPECT_EQ(gles.DrainGLErrors(), 0u);
}

// The PVRTC decoder needs power-of-two sides: a 12 x 16 PVRTC texture on a device that cannot
// sample PVRTC shows the flat substitute, with a line that says why, not transparent black;
// its power-of-two neighbour still decodes.
TEST_F(TextureDecodeGLESTest, ANonPowerOfTwoPVRTCTextureShowsTheSubstitute)
{
    GetGraphicsCaps().supportsTextureFormat[kTexFormatPVRTC_RGBA4] = false;
    struct Case
    {
        int width;
        bool substitute;
    };
    for (const Case c : {Case{12, true}, Case{16, false}})
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << kSide);
        // The 64 bytes beyond the calculated size keep short data from being the reason for a
        // substitute.
        std::vector<uint8_t> data(CalculateImageSize(c.width, kSide, kTexFormatPVRTC_RGBA4) + 64, 0);
        // An uneven byte pattern: 11, 48, 85 and so on, wrapping past 255 (index 7 gives 270,
        // stored as 14).
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 37 + 11);
        CapturedLog log;
        const TextureID texture = NewTexture();
        EXPECT_TRUE(gles.device->UploadTexture2D(texture, kTexDim2D, data.data(), static_cast<int>(data.size()),
                                                 c.width, kSide, kTexFormatPVRTC_RGBA4, 1, 0x2, kTexColorSpaceLinear));
        EXPECT_EQ(log.Count("its sides are not powers of two: a 1x1 substitute is uploaded"), c.substitute ? 1u : 0u)
            << log.Text();
        const std::vector<Pixel> drawn = DrawAndRead(texture);
        if (c.substitute)
            for (const Pixel& p : drawn)
                ASSERT_EQ(p, (Pixel{128, 128, 255, 255}));
        else
            EXPECT_NE(drawn[0], (Pixel{128, 128, 255, 255}));
        EXPECT_EQ(gles.DrainGLErrors(), 0u);
    }
}

// Each slice of a volume samples back its own colour, at every slice depth.
TEST_F(TextureDecodeGLESTest, VolumeSlicesSampleBackTheirColours)
{
    ASSERT_TRUE(GetGraphicsCaps().has3DTexture);
    const int depth = 4;
    const uint8_t colours[depth][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 128}};
    std::vector<uint8_t> data;
    // Slices lie one after another, each 16 x 16 x 4 = 1024 bytes, 4096 in all.
    for (const auto& colour : colours)
        for (int i = 0; i < kSide * kSide; ++i)
            data.insert(data.end(), colour, colour + 4);
    const TextureID texture = NewTexture();
    ASSERT_TRUE(gles.device->UploadTexture3D(texture, data.data(), static_cast<int>(data.size()), kSide, kSide, depth,
                                             kTexFormatRGBA32, 1, 0x2));
    for (int slice = 0; slice < depth; ++slice)
    {
        // Adding half aims at the middle of a slice: 0.125, 0.375, 0.625 and 0.875 for depth 4.
        // Whole steps such as 1 / 4 would fall on the border between two slices.
        const std::vector<Pixel> drawn = DrawAndRead(texture, kTexDim3D, (slice + 0.5f) / depth);
        ASSERT_EQ(drawn.size(), static_cast<size_t>(kSide * kSide));
        const Pixel expected{colours[slice][0], colours[slice][1], colours[slice][2], colours[slice][3]};
        EXPECT_EQ(drawn[0], expected) << "slice " << slice;
        EXPECT_EQ(drawn[kSide * kSide - 1], expected) << "slice " << slice;
    }
    // Short data reaches nothing.
    const TextureID refused = NewTexture();
    CapturedLog log;
    // With 4095 of the 4096 bytes needed, the upload must return false and, as the check below
    // confirms, leave no GL error behind.
    EXPECT_FALSE(gles.device->UploadTexture3D(refused, data.data(), static_cast<int>(data.size()) - 1, kSide, kSide,
                                              depth, kTexFormatRGBA32, 1, 0x2));
    EXPECT_EQ(gles.DrainGLErrors(), 0u);
}
} // namespace TextureDecodeGLESTesting
