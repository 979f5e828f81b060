// Pixel tests on Mesa: textures uploaded through the device are sampled by a small program
// onto a 2x2 viewport and read back through the device's readback.
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/ReadbackGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/GfxDevice/opengles/VertexStateGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <Imath/half.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using Texel = std::array<uint8_t, 4>; // RGBA

// The four texels of every test texture (channels 0 or 255, exact in every format); texel i
// sits at (i % 2, i / 2), the first row at the bottom.
const Texel kTexels[4] = {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 255}, {255, 255, 255, 0}};

// One source serves both stages: the VERTEX and FRAGMENT sections share the declarations above
// them. The quad's corners run from -1 to 1 and uv is position * 0.5 + 0.5, so on a 2x2 viewport
// the pixel centres fall at uv 0.25 and 0.75, exactly the texel centres of a 2x2 texture.
std::string SamplingProgram(GfxDeviceLevelGL level)
{
    // GLSL 100 has no in/out variables and no texture(), hence attribute, varying, texture2D and
    // gl_FragColor. The highp on the varying is written out because ES fragment shaders have no
    // default precision for floats.
    if (level == kGfxLevelES2)
        return "#version 100\nuniform sampler2D _MainTex;\nvarying highp vec2 uv;\n"
               "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
               "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = vec4(_glesVertex.xy, 0.0, 1.0); }\n"
               "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n";
    // The #version line must come first in the source, so it is prepended rather than chosen by an
    // #ifdef. ES 3 gives sampler2D a low default precision; highp on the sampler keeps float and
    // half textures from being read at reduced precision.
    const std::string version = IsGfxLevelCore(level) ? "#version 150\n" : "#version 300 es\n";
    return version + "uniform highp sampler2D _MainTex;\n"
                     "#ifdef VERTEX\nin vec4 _glesVertex;\nout highp vec2 uv;\n"
                     "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = vec4(_glesVertex.xy, 0.0, 1.0); }\n"
                     "#endif\n#ifdef FRAGMENT\nin highp vec2 uv;\nout highp vec4 color;\n"
                     "void main() { color = texture(_MainTex, uv); }\n#endif\n";
}

// The texels as the format stores them. The reordering formats are written out by hand, so
// a conversion that swapped channels both ways would still be caught by the GPU's reading.
std::vector<uint8_t> TexelsIn(TextureFormat format)
{
    switch (format)
    {
    // Each pair of bytes is a little-endian 16-bit value with alpha in the top four bits: 0x00,
    // 0xFF is 0xFF00, alpha 15 and red 15, the opaque red texel; 0xF0, 0x00 is 0x00F0, green with
    // alpha 0.
    case kTexFormatARGB4444:
        return {0x00, 0xFF, 0xF0, 0x00, 0x0F, 0xF0, 0xFF, 0x0F};
    // Bytes run A, R, G, B, so the second texel, green with alpha 0, is 0, 0, 255, 0.
    case kTexFormatARGB32:
        return {255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 0, 255, 255, 255};
    // Three bytes a texel, blue first; the alpha of kTexels is lost here, and Sampled()
    // accordingly expects 255 for it.
    case kTexFormatBGR24:
        return {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    case kTexFormatBGRA32:
        return {0, 0, 255, 255, 0, 255, 0, 0, 255, 0, 0, 255, 255, 255, 255, 0};
    default:
        break;
    }
    // The remaining formats are converted by BlitImage from a tightly packed RGBA copy, whose rows
    // are 2 * 4 = 8 bytes.
    std::vector<uint8_t> rgba;
    for (const Texel& t : kTexels)
        rgba.insert(rgba.end(), t.begin(), t.end());
    std::vector<uint8_t> out(CalculateImageSize(2, 2, format));
    // The reference writes into out's own storage, so out must keep its size while the reference
    // is in use.
    ImageReference destination(2, 2, static_cast<int>(GetRowBytesFromWidthAndFormat(2, format)), format, out.data());
    destination.BlitImage(ImageReference(2, 2, 8, kTexFormatRGBA32, rgba.data()));
    return out;
}

// What sampling the texel gives: the channels the format has, the others 0 (alpha 1).
Texel Sampled(TextureFormat format, const Texel& t)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        // The expected colour depends on how alpha reaches the GPU. When the upload format is
        // RGBA32 the colour channels are expected to be white; otherwise the texture has no colour
        // channels, and they read as 0.
        if (gles::GetUploadFormat(format) == kTexFormatRGBA32)
            return {255, 255, 255, t[3]};
        return {0, 0, 0, t[3]};
    case kTexFormatRGB24:
    case kTexFormatBGR24:
    case kTexFormatRGB565:
        // No alpha is stored, so sampling yields 1, read back as 255, whatever alpha the source
        // texel had: {0, 255, 0, 0} is expected as {0, 255, 0, 255}.
        return {t[0], t[1], t[2], 255};
    case kTexFormatRHalf:
    case kTexFormatRFloat:
        return {t[0], 0, 0, 255};
    case kTexFormatRGHalf:
    case kTexFormatRGFloat:
        return {t[0], t[1], 0, 255};
    default:
        return t;
    }
}

// Each test runs once per GL level, with a context, a compiled sampling program and a
// full-viewport quad of its own. A test makes its texture, keeps the name in `texture`, leaves it
// bound, then calls DrawTexture() and Read(), or fills the target with ClearTwoColors() and reads
// that.
class TexturesRealGLES : public ::testing::TestWithParam<GfxDeviceLevelGL>
{
protected:
    void SetUp() override
    {
        // The second comparison skips the test when `level` no longer holds the requested value
        // after Start, since the results would otherwise be reported under the wrong level's name.
        level = GetParam();
        if (!device.Start(level) || level != GetParam())
            GTEST_SKIP() << "no context of level " << GetParam();
        CreateGpuProgramOutput output;
        // The output carries just pointers. What the program's creation writes through them lands
        // in fixture members, which outlive this local and are handed on by DrawTexture().
        output.params = &params;
        output.channelAssigns = &channels;
        const std::string source = SamplingProgram(level);
        program =
            std::make_unique<GlslGpuProgramGLES>(0, std::vector<unsigned char>(source.begin(), source.end()), output);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use
        // `program` without checking it.
        ASSERT_TRUE(program->IsSupported());
        // Framebuffer set-up is the device's: here the registered default one is bound directly.
        device.api->BindFramebuffer(gl::kDrawFramebuffer, device.context->GetDefaultFBO());
        // Two floats a corner in triangle-strip order: bottom left, bottom right, top left, top
        // right. The strip's two triangles cover the viewport together.
        const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        // Made last on purpose of TearDown(), which takes a null quad to mean that set-up did not
        // get this far.
        quad = std::make_unique<VertexBufferGLES>();
        quad->Update(kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(corners), corners);
    }
    void TearDown() override
    {
        if (!quad)
            return; // skipped before anything was made
        // Name 0 stands for no texture, so a test that has deleted its texture must also reset the
        // member.
        if (texture)
            device.api->DeleteTexture(texture);
        // The GL objects are released here while the device member, and with it the context, still
        // exists. The quad goes before the buffer manager is released.
        program.reset();
        quad.reset();
        ReleaseBufferManagerGLES();
    }

    // Draws the bound texture over a size x size viewport (2 x 2 unless asked).
    void DrawTexture(int size = 2)
    {
        // The parameters act on whatever texture is bound to GL_TEXTURE_2D on the active unit, so
        // the caller must have bound its own. GL's default minification filter expects mipmaps;
        // without GL_NEAREST a one-level texture would be incomplete and would not sample as its
        // texels.
        ApiGLES& api = *device.api;
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        program->ApplyGpuProgramGLES(params, nullptr);
        // The quad's positions through the program's channel bindings.
        VertexChannelsInfo layout;
        // Stream 0, offset 0, two floats. The shader declares a vec4, and GL fills the absent z
        // and w with 0 and 1.
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 2};
        const VertexDeclarationGLES declaration(layout);
        VertexStreamSource stream;
        stream.buffer = quad.get();
        // Two floats of 4 bytes, matching the packed corners made in SetUp().
        stream.stride = 8;
        SetVertexStateGLES(channels, &declaration, &stream, 0, 1, 0);
        // Bit 0 alone: the program's single vertex input is enabled and nothing else.
        ASSERT_EQ(api.enabledAttributeMask, 1u);
        // With size equal to the texture's side, each pixel centre meets one texel centre, so
        // nearest sampling copies the texture texel for texel.
        api.glViewport(0, 0, size, size);
        // Each of these could drop fragments or change their colour. Blending in particular would
        // mix the texels whose alpha is 0 with what the target held before.
        for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST})
            api.glDisable(cap);
        api.DrawArrays(kPrimitiveTriangleStrip, 0, 4, 1);
        // A failed ASSERT leaves this helper but not the test that called it; the caller still
        // goes on to its readback, with the failure recorded.
        ASSERT_EQ(api.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    std::vector<uint8_t> Read(TextureFormat format, int width, int height)
    {
        std::vector<uint8_t> pixels(CalculateImageSize(width, height, format));
        ImageReference image(width, height, static_cast<int>(GetRowBytesFromWidthAndFormat(width, format)), format,
                             pixels.data());
        // EXPECT is used because ASSERT needs a function returning void. If the readback fails
        // without writing, the caller gets the zeros the vector was made with.
        EXPECT_TRUE(gles::ReadbackImage(*device.api, image, 0, 0, width, height, 0, 0));
        return pixels;
    }

    // Clears the target to `outer`, then its bottom-left 4x4 to `inner`.
    void ClearTwoColors(const ColorRGBAf& outer, const ColorRGBAf& inner)
    {
        ApiGLES& api = *device.api;
        api.glViewport(0, 0, RealDeviceGLES::kSize, RealDeviceGLES::kSize);
        api.glClearColor(outer.r, outer.g, outer.b, outer.a);
        // glClear ignores the viewport but obeys the scissor test. This first clear therefore has
        // to run before the scissor is enabled; the second one changes pixels 0 to 3 in x and y.
        api.glClear(GL_COLOR_BUFFER_BIT);
        api.glEnable(GL_SCISSOR_TEST);
        api.glScissor(0, 0, 4, 4);
        api.glClearColor(inner.r, inner.g, inner.b, inner.a);
        api.glClear(GL_COLOR_BUFFER_BIT);
        // Switched off again so that later clears and draws are not confined to the 4x4 corner.
        api.glDisable(GL_SCISSOR_TEST);
    }

    GfxDeviceLevelGL level = kGfxLevelUninitialized;
    // Declared before program and quad: members are destroyed in reverse order, so the device
    // outlasts both even when TearDown() returns early.
    RealDeviceGLES device;
    GpuProgramParameters params;
    ChannelAssigns channels;
    std::unique_ptr<GlslGpuProgramGLES> program;
    std::unique_ptr<VertexBufferGLES> quad;
    uint32_t texture = 0;
};

TEST_P(TexturesRealGLES, EveryUncompressedFormatSamplesAsUploaded)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool es2 = level == kGfxLevelES2;
    int tested = 0;
    for (TextureFormat format :
         {kTexFormatAlpha8, kTexFormatARGB4444, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB565,
          kTexFormatBGR24, kTexFormatRGBA4444, kTexFormatBGRA32, kTexFormatRHalf, kTexFormatRGHalf, kTexFormatRGBAHalf,
          kTexFormatRFloat, kTexFormatRGFloat, kTexFormatRGBAFloat})
    {
        const TextureFormat upload = gles::GetUploadFormat(format);
        const bool oneOrTwoChannels = format == kTexFormatRHalf || format == kTexFormatRGHalf ||
                                      format == kTexFormatRFloat || format == kTexFormatRGFloat;
        // Support is looked up for the upload format, the one GL really receives, not for the
        // format asked for. ES 2 passes over the one- and two-channel float formats whatever the
        // capabilities report.
        if (!caps.supportsTextureFormat[upload] || (es2 && oneOrTwoChannels))
            continue;
        ++tested;
        // The previous format's texture is replaced by a new name, so no storage or parameters
        // carry over. The last one is left for TearDown().
        if (texture)
            device.api->DeleteTexture(texture);
        texture = device.api->GenTexture();
        const std::vector<uint8_t> data = TexelsIn(format);
        // The returned size counts bytes in the upload format, not the source's: a 12-byte BGR24
        // image sent as RGBA32 would give 16. DrawTexture() then relies on the upload leaving this
        // texture bound.
        ASSERT_EQ(gles::UploadTexture(*device.api, texture, kTexDim2D, format, data.data(), data.size(), 0, 2, 2, 1, 1,
                                      0, kTexColorSpaceLinear, 0),
                  CalculateImageSize(2, 2, upload))
            << format;
        DrawTexture();
        const std::vector<uint8_t> pixels = Read(kTexFormatRGBA32, 2, 2);
        // The readback delivers the bottom row first, as the texels were uploaded, so pixel i is
        // texel i: i = 2 is the left pixel of the upper row, expected blue.
        for (int i = 0; i < 4; ++i)
        {
            const Texel expected = Sampled(format, kTexels[i]);
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(pixels[i * 4 + c], expected[c], 1) << "format " << format << " texel " << i << " ch " << c;
        }
    }
    // Nine is the number of formats in the list with integer channels, from Alpha8 to BGRA32.
    // Without this count, a capability table that refused everything would let the loop pass
    // having tested nothing.
    EXPECT_GE(tested, 9) << "the byte formats are uploaded at every level";
}

TEST_P(TexturesRealGLES, ReadbackDeliversEveryDestinationLayout)
{
    // Magenta with alpha 0 fills the corner that is read. Red differs from green and blue from
    // alpha, so misplaced channels show up in the byte orders below.
    ClearTwoColors({0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f, 0.0f});
    // Direct RGBA.
    const std::vector<uint8_t> rgba = Read(kTexFormatRGBA32, 2, 1);
    EXPECT_EQ(rgba, (std::vector<uint8_t>{255, 0, 255, 0, 255, 0, 255, 0}));
    // Converted into the byte orders and widths of the others.
    EXPECT_EQ(Read(kTexFormatARGB32, 1, 1), (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(Read(kTexFormatRGB24, 1, 1), (std::vector<uint8_t>{255, 0, 255}));
    EXPECT_EQ(Read(kTexFormatAlpha8, 1, 1), (std::vector<uint8_t>{0}));
    // Red 31 and blue 31 make 31 << 11 | 31 = 0xF81F, stored low byte first.
    EXPECT_EQ(Read(kTexFormatRGB565, 1, 1), (std::vector<uint8_t>{0x1F, 0xF8}));
    const std::vector<uint8_t> floats = Read(kTexFormatRGBAFloat, 1, 1);
    float f[4];
    // Copied rather than cast, since a byte vector's storage may not be accessed as floats through
    // a pointer. The comparisons are exact because 0 and 255 map to 0 and 1 without rounding.
    std::memcpy(f, floats.data(), sizeof(f));
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[1], 0.0f);
    EXPECT_EQ(f[2], 1.0f);
    EXPECT_EQ(f[3], 0.0f);
    const std::vector<uint8_t> halves = Read(kTexFormatRGBAHalf, 1, 1);
    uint16_t h[4];
    std::memcpy(h, halves.data(), sizeof(h));
    EXPECT_EQ(h[0], Imath::half(1.0f).bits());
    EXPECT_EQ(h[3], 0u);

    // A format that cannot be read into leaves the image alone.
    uint8_t r16[4] = {7, 7, 7, 7};
    // The 7s are a marker: the call must both return false and leave them in place.
    ImageReference unsupported(1, 1, 2, kTexFormatR16, r16);
    EXPECT_FALSE(gles::ReadbackImage(*device.api, unsupported, 0, 0, 1, 1, 0, 0));
    EXPECT_EQ(r16[0], 7);
}

TEST_P(TexturesRealGLES, ANarrowRectangleLandsInsideAWideImage)
{
    // The target's row is red for x 0 to 3 and green beyond. Copied to x = 5, red belongs at image
    // x 5 to 8 and green at 9 to 14.
    ClearTwoColors({0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    // 20x2 image, filled with a marker; 10 pixels of each of 2 rows read in at x = 5.
    std::vector<uint8_t> pixels(20 * 2 * 4, 0xAB);
    ImageReference image(20, 2, 80, kTexFormatRGBA32, pixels.data());
    // The rows read are 10 * 4 = 40 bytes, the image's are 80. A readback that packed its rows
    // tightly would put the second row inside the first instead of at byte 80 + 20.
    ASSERT_TRUE(gles::ReadbackImage(*device.api, image, 0, 0, 10, 2, 5, 0));
    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 20; ++x)
        {
            const uint8_t* p = &pixels[(y * 20 + x) * 4];
            // 0xAB differs from the red byte of both colours, 255 and 0, so one byte is enough to
            // tell an overwritten pixel.
            if (x < 5 || x >= 15)
                EXPECT_EQ(p[0], 0xAB) << x << "," << y << " untouched";
            else if (x < 9)
                EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), (std::array<uint8_t, 4>{255, 0, 0, 255}))
                    << x;
            else
                EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), (std::array<uint8_t, 4>{0, 255, 0, 255}))
                    << x;
        }
    }
}

TEST_P(TexturesRealGLES, TheRectangleIsCutToTheImage)
{
    ClearTwoColors({0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    // A 4x4 image inside a guard block: an 8x8 read at (2, 2) may fill only its top-right 2x2.
    std::vector<uint8_t> block(4 * 4 * 4 + 64, 0x11);
    ImageReference image(4, 4, 16, kTexFormatRGBA32, block.data() + 32);
    // Of the 8x8 rectangle, 4 - 2 = 2 columns and rows fit. They come from target pixels (0, 0) to
    // (1, 1), inside the white corner.
    ASSERT_TRUE(gles::ReadbackImage(*device.api, image, 0, 0, 8, 8, 2, 2));
    for (int i = 0; i < 32; ++i)
    {
        ASSERT_EQ(block[i], 0x11) << "guard before " << i;
        ASSERT_EQ(block[block.size() - 1 - i], 0x11) << "guard after " << i;
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(block[32 + (y * 4 + x) * 4], x >= 2 && y >= 2 ? 255 : 0x11) << x << "," << y;
    // Column 4 is one past the last of a 4-wide image, so the cut leaves zero columns and the call
    // reports false.
    EXPECT_FALSE(gles::ReadbackImage(*device.api, image, 0, 0, 2, 2, 4, 0)) << "nothing fits";
}

TEST_P(TexturesRealGLES, ACubeOfThreeLevelsIsComplete)
{
    texture = device.api->GenTexture();
    std::vector<uint8_t> data;
    // Each face holds its levels one after the other, 4x4, 2x2 and 1x1: 21 pixels or 84 bytes,
    // which is the face stride given to the upload. Red face * 40 stays within a byte, 200 at
    // most.
    for (int face = 0; face < 6; ++face)
        for (int pixel = 0; pixel < 16 + 4 + 1; ++pixel)
            data.insert(data.end(), {static_cast<uint8_t>(face * 40), 0, 0, 255});
    // Three levels on six faces give 504 bytes. Nothing is drawn; the test rests on this count and
    // on GL raising no error.
    EXPECT_EQ(gles::UploadTexture(*device.api, texture, kTexDimCUBE, kTexFormatRGBA32, data.data(), data.size(), 84, 4,
                                  4, 1, 3, 0, kTexColorSpaceLinear, 0),
              6u * 84u);
    EXPECT_EQ(device.api->glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

std::string LevelName(const ::testing::TestParamInfo<GfxDeviceLevelGL>& info)
{
    // Test names may hold just letters, digits and underscores and must be unique within the
    // suite, which the enum's number satisfies.
    return "Level" + std::to_string(static_cast<int>(info.param));
}

// The CPU decoder of ETC2 blocks gives Mesa's own decode of the same texture, bit for bit.
TEST_P(TexturesRealGLES, ETC2BlocksDecodeAsTheDriverDecodesThem)
{
    if (level == kGfxLevelES2)
        GTEST_SKIP() << "no ETC2 textures in ES 2";
    constexpr int kSide = RealDeviceGLES::kSize; // one texel per pixel of the target
    // One block covers 4x4 texels, so the side must be a multiple of 4 for the count to cover the
    // texture; a side of 64, say, takes 16 * 16 = 256 blocks.
    constexpr int kBlocks = (kSide / 4) * (kSide / 4);
    struct Variant
    {
        TextureFormat format;
        GLenum glFormat;
        size_t blockBytes;
    };
    const Variant variants[] = {
        {kTexFormatETC2_RGB, 0x9274, 8},    // COMPRESSED_RGB8_ETC2
        {kTexFormatETC2_RGBA1, 0x9276, 8},  // COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2
        {kTexFormatETC2_RGBA8, 0x9278, 16}, // COMPRESSED_RGBA8_ETC2_EAC
    };
    // The seed is fixed and the standard defines mt19937's sequence, so every run decodes the same
    // blocks and a mismatch can be reproduced.
    std::mt19937 random(77);
    ApiGLES& api = *device.api;
    for (const Variant& v : variants)
    {
        SCOPED_TRACE(v.format);
        std::vector<uint8_t> blocks(kBlocks * v.blockBytes);
        for (uint8_t& b : blocks)
            b = static_cast<uint8_t>(random());
        // Every colour mode appears: differential blocks whose sums overflow pick T, H and
        // planar modes, and random bits give all of them often.
        api.glGenTextures(1, &texture);
        // The name is held in the fixture's member, so TearDown() deletes the texture if an ASSERT
        // below ends the test.
        api.glBindTexture(GL_TEXTURE_2D, texture);
        // The blocks go straight to GL instead of through UploadTexture, so the driver decodes
        // exactly the bytes that the CPU decoder gets further down.
        api.glCompressedTexImage2D(GL_TEXTURE_2D, 0, v.glFormat, kSide, kSide, 0, static_cast<GLsizei>(blocks.size()),
                                   blocks.data());
        ASSERT_EQ(api.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        DrawTexture(kSide);
        const std::vector<uint8_t> driver = Read(kTexFormatRGBA32, kSide, kSide);
        api.DeleteTexture(texture);
        // Cleared because the texture is gone already; TearDown() would otherwise delete the name
        // a second time.
        texture = 0;

        // The filler makes texels the decoder fails to write show up as mismatches instead of
        // passing as zeros.
        std::vector<uint8_t> ours(kSide * kSide * 4, 0xEE);
        ASSERT_TRUE(DecompressNativeTextureFormat(v.format, kSide, kSide, blocks.data(), kSide, kSide, ours.data()));
        int mismatches = 0;
        // The comparison goes by whole RGBA texels and stops after eight mismatches, since one
        // faulty mode could otherwise report thousands.
        for (size_t i = 0; i < ours.size() && mismatches < 8; i += 4)
            if (std::memcmp(&ours[i], &driver[i], 4) != 0)
            {
                ++mismatches;
                // The block number counts along rows of blocks. With a side of 64, texel 330 is x
                // = 10, y = 5, so its block is 1 * 16 + 2 = 18.
                ADD_FAILURE() << "texel " << i / 4 << " (block "
                              << (i / 4 / kSide / 4) * (kSide / 4) + (i / 4 % kSide) / 4 << "): ours " << int(ours[i])
                              << "," << int(ours[i + 1]) << "," << int(ours[i + 2]) << "," << int(ours[i + 3])
                              << " driver " << int(driver[i]) << "," << int(driver[i + 1]) << "," << int(driver[i + 2])
                              << "," << int(driver[i + 3]);
            }
    }
}

// A level for which no context can be made is skipped in SetUp() rather than failed, so the list
// may exceed what the machine offers.
INSTANTIATE_TEST_SUITE_P(Levels, TexturesRealGLES,
                         ::testing::Values(kGfxLevelES2, kGfxLevelES3, kGfxLevelES31AEP, kGfxLevelCore45), LevelName);
} // namespace
