// Cube processing on the GPU: which faces and levels the convolution draws for the probes'
// calls, the rebuild's level falloff, and on Mesa the blend and a blur read back face by face.
#include "Runtime/Camera/CubemapGPUUtility.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One draw as a line such as "blur source@0 -> work mip 1 face 0", so that whole plans can be
// compared and a mismatch can be read. The %.4g prints whole levels without decimals, which the
// expected strings rely on.
std::string DrawText(const CubemapGPUDraw& d)
{
    char text[96];
    snprintf(text, sizeof(text), "%s %s@%.4g -> %s mip %d face %d", d.blur ? "blur" : "copy",
             d.readsWork ? "work" : "source", d.level, d.writesWork ? "work" : "source", d.mip, d.face);
    return text;
}

// Keeps the order of the draws, so comparing the texts also checks that a level is written before
// a later draw reads it.
std::vector<std::string> Texts(const CubemapGPUPlan& plan)
{
    std::vector<std::string> out;
    for (const CubemapGPUDraw& d : plan.draws)
        out.push_back(DrawText(d));
    return out;
}
} // namespace

TEST(CubemapGPUConvolutionPlan, RebuildingAFullChainReadsTheWorkChainWithTheRoughnessFalloff)
{
    // Mip 1 of a 128-wide cube: p = (1/6)^1.9 = 0.0332, target 8.5, e = 3, level 2 + 0.5 / 8.
    EXPECT_NEAR(powf(1.0f / 6.0f, 1.9f), 0.0332f, 1e-4f);
    EXPECT_NEAR(CubemapRebuildSourceLevel(128, 1), 2.0625f, 2e-3f);
    EXPECT_EQ(CubemapRebuildSourceLevel(128, 7), 7.0f) << "the 1x1 level";
    // The last level of a 2-wide cube is mip 1, yet the answer is 7, the same as for the last
    // level of the 128-wide cube.
    EXPECT_EQ(CubemapRebuildSourceLevel(2, 1), 7.0f);

    CubemapGPUPlan plan;
    // Mask 63 has the bits of faces 0 to 5 set, and the all-ones last level means no limit, so the
    // plan stops at mip 7, the 1x1 level of a 128-wide cube.
    PlanCubemapGPUConvolution(128, false, true, 63, 1, 0xFFFFFFFFu, true, plan);
    EXPECT_TRUE(plan.workTrilinear);
    EXPECT_TRUE(plan.sourceTrilinear);
    // Seven blurred levels, eight copies into the work chain (mip 0 and the even ones), seven
    // rebuilt levels: each on six faces.
    ASSERT_EQ(plan.draws.size(), static_cast<size_t>((7 + 4 + 7) * 6));
    EXPECT_EQ(DrawText(plan.draws[0]), "blur source@0 -> work mip 1 face 0");
    // Blurring alternates between the two chains, because a draw cannot read the texture it
    // writes: odd levels land in the work chain and even ones in the source. The copies that
    // follow bring the even levels over, so the work chain is complete before the rebuild samples
    // it.
    EXPECT_EQ(DrawText(plan.draws[6]), "blur work@1 -> source mip 2 face 0");
    EXPECT_EQ(DrawText(plan.draws[7 * 6]), "copy source@0 -> work mip 0 face 0");
    EXPECT_EQ(DrawText(plan.draws[7 * 6 + 6]), "copy source@2 -> work mip 2 face 0");
    const CubemapGPUDraw& mip1 = plan.draws[11 * 6];
    EXPECT_FALSE(mip1.blur);
    // The rebuild overwrites the source's levels, so it reads the work chain. Its level of about
    // 2.06 lies between two mips, which is why that chain needs trilinear filtering.
    EXPECT_TRUE(mip1.readsWork);
    EXPECT_FALSE(mip1.writesWork);
    EXPECT_EQ(mip1.mip, 1);
    EXPECT_NEAR(mip1.level, 2.06f, 0.01f);
    EXPECT_EQ(plan.draws.back().mip, 7);
    EXPECT_EQ(plan.draws.back().level, 7.0f);
    EXPECT_EQ(plan.draws.back().face, 5);
}

TEST(CubemapGPUConvolutionPlan, CallsDrawOnlyTheMaskedFacesAndLevelsAsked)
{
    struct Case
    {
        const char* name;
        int width;
        // True when source and work are the same texture, as in the in-place row.
        bool same;
        bool skip;
        // Bit n selects face n, so 5 means faces 0 and 2, and 1 << 5 means face 5 alone.
        int mask;
        int first;
        uint32_t last;
        bool rebuild;
        std::vector<std::string> draws;
        bool sourceTrilinear;
    };
    // Odd levels are blurred into the work chain and must be copied back, while even levels land
    // in the source directly. Starting at level 2 therefore first needs level 1 in the work chain,
    // where no blur has put it; starting at level 3 reads level 2 straight from the source. The
    // source turns trilinear only in the row whose draws include face 5.
    const Case cases[] = {
        {"mip 1 of faces 0 and 2, copied back; face 5 not asked, so the filter stays",
         128,
         false,
         true,
         5,
         1,
         1,
         false,
         {"blur source@0 -> work mip 1 face 0", "blur source@0 -> work mip 1 face 2",
          "copy work@1 -> source mip 1 face 0", "copy work@1 -> source mip 1 face 2"},
         false},
        {"a 1-wide source has no level to blur", 1, false, true, 63, 1, 0xFFFFFFFFu, false, {}, false},
        {"nor anything to rebuild", 1, false, true, 63, 1, 0xFFFFFFFFu, true, {}, false},
        {"from level 3 without skipping: level 2 is not odd, so nothing is copied first",
         8,
         false,
         false,
         1 << 5,
         3,
         0xFFFFFFFFu,
         false,
         {"blur source@2 -> work mip 3 face 5", "copy work@3 -> source mip 3 face 5"},
         true},
        {"from level 2 without skipping copies level 1 over first",
         4,
         false,
         false,
         1,
         2,
         0xFFFFFFFFu,
         false,
         {"copy source@1 -> work mip 1 face 0", "blur work@1 -> source mip 2 face 0"},
         false},
        {"in place there is nothing to copy back",
         4,
         true,
         true,
         1,
         1,
         0xFFFFFFFFu,
         false,
         {"blur source@0 -> work mip 1 face 0", "blur work@1 -> source mip 2 face 0"},
         false},
    };
    for (const Case& c : cases)
    {
        CubemapGPUPlan plan;
        PlanCubemapGPUConvolution(c.width, c.same, c.skip, c.mask, c.first, c.last, c.rebuild, plan);
        // An exact comparison, so an extra draw fails as well as a missing or misplaced one.
        EXPECT_EQ(Texts(plan), c.draws) << c.name;
        EXPECT_EQ(plan.sourceTrilinear, c.sourceTrilinear) << c.name;
    }
}

// ---- On Mesa ----

namespace
{
// Adds cube render textures to the pixel fixture. Fill and ReadFace both work through the active
// render target and leave it set to the face they used, so tests that go on using the device clear
// it at their end.
class CubemapGPUPixels : public RenderablePixelTest
{
protected:
    void RegisterCubeShaders()
    {
        for (const char* file : {"Internal-CubeBlend.shader", "Internal-CubeCopy.shader", "Internal-CubeBlur.shader"})
        {
            std::string text = ShaderTesting::ReadBuiltinShaderSource(file);
            // Skips the 8 characters of the marker and takes the text up to the next quote, so a
            // source that begins with Shader "A/B" is registered as A/B. The source must contain
            // the marker.
            const size_t start = text.find("Shader \"") + 8;
            const std::string name = text.substr(start, text.find('"', start) - start);
            Register(MakeShader(text), name);
        }
    }
    RenderTexture& MakeCube(int size, bool mips)
    {
        auto* rt =
            static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
        rt->SetWidth(size);
        rt->SetHeight(size);
        rt->SetDimension(kTexDimCUBE);
        rt->SetColorFormat(kRTFormatARGB32);
        rt->SetDepthFormat(kDepthFormatNone);
        rt->SetMipMap(mips);
        // Automatic mips are off so that a lower level holds just what a test fills or draws into
        // it. Otherwise generated content could hide a level that was never written.
        rt->SetGenerateMips(false);
        EXPECT_TRUE(rt->Create());
        return *rt;
    }
    void Fill(RenderTexture& rt, int mip, int face, const ColorRGBAf& color)
    {
        RenderTexture::SetActive(&rt, mip, face, 0);
        GetGfxDevice().Clear(kGfxClearColor, color, 1.0f, 0);
    }
    std::vector<Pixel> ReadFace(RenderTexture& rt, int mip, int face)
    {
        // The read takes its pixels from the active target, so the face has to be selected first.
        RenderTexture::SetActive(&rt, mip, face, 0);
        // Mip 1 of an 8-wide cube is 4 wide and gives 16 pixels. The lower bound of 1 keeps the
        // smallest levels from coming out with no size.
        const int size = std::max(rt.GetWidth() >> mip, 1);
        return gpu.Read(size, size);
    }
};
} // namespace

TEST_F(CubemapGPUPixels, ABlendOfARedAndABlueCubeIsTheirMixOnEveryFaceWithTheFactorClamped)
{
    RegisterCubeShaders();
    RenderTexture& red = MakeCube(8, false);
    RenderTexture& blue = MakeCube(8, false);
    // Greys 0.4 and 0.6: a factor outside 0..1 would extrapolate to 0.3 or 0.74, not saturate.
    RenderTexture& dark = MakeCube(8, false);
    RenderTexture& light = MakeCube(8, false);
    RenderTexture& out = MakeCube(8, false);
    for (int face = 0; face < 6; ++face)
    {
        Fill(red, 0, face, ColorRGBAf(1, 0, 0, 1));
        Fill(blue, 0, face, ColorRGBAf(0, 0, 1, 1));
        Fill(dark, 0, face, ColorRGBAf(0.4f, 0.4f, 0.4f, 1));
        Fill(light, 0, face, ColorRGBAf(0.6f, 0.6f, 0.6f, 1));
    }
    struct Case
    {
        RenderTexture* a;
        RenderTexture* b;
        float t;
        Pixel expected;
    };
    // At 0.25 the mix is 0.75 * 255 = 191 red and 0.25 * 255 = 64 blue. The factor 1.7 counts as 1
    // and gives the light grey, 0.6 * 255 = 153; -0.5 counts as 0 and gives the dark one, 0.4 *
    // 255 = 102.
    const Case cases[] = {{&red, &blue, 0.25f, Pixel{191, 0, 64, 255}},
                          {&dark, &light, 1.7f, Pixel{153, 153, 153, 255}},
                          {&dark, &light, -0.5f, Pixel{102, 102, 102, 255}}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(CubemapGPUBlend(c.a, c.b, c.t, &out));
        for (int face = 0; face < 6; ++face)
        {
            const std::vector<Pixel> pixels = ReadFace(out, 0, face);
            ASSERT_EQ(pixels.size(), 64u);
            // Four pixels along the diagonal of the 8 x 8 face: (0,0), (1,1), (4,4) and (7,7), so
            // both corners and the inside are sampled.
            for (int i : {0, 9, 36, 63})
                EXPECT_TRUE(Near(pixels[static_cast<size_t>(i)], c.expected, 1))
                    << "t " << c.t << " face " << face << " pixel " << i << ": "
                    << Text(pixels[static_cast<size_t>(i)]);
        }
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
}

TEST_F(CubemapGPUPixels, WithoutItsShaderTheBlendRefusesAndDrawsNothing)
{
    RenderTexture& out = MakeCube(4, false);
    for (int face = 0; face < 6; ++face)
        Fill(out, 0, face, ColorRGBAf(0, 1, 0, 1));
    // The cube shaders are not registered in this test. The blend reports that as false and the
    // convolution as -1, where a successful convolution returns 0.
    EXPECT_FALSE(CubemapGPUBlend(&out, &out, 0.5f, &out));
    EXPECT_EQ(CubemapGPUConvolution(&out, &out, true, 63, 1, 1, false), -1);
    EXPECT_TRUE(Near(ReadFace(out, 0, 3)[5], Pixel{0, 255, 0, 255}, 1));
}

TEST_F(CubemapGPUPixels, BlurringMip1OfFacesZeroAndTwoWritesOnlyThoseFacesBackIntoTheSource)
{
    if (!GetGraphicsCaps().hasMipMappedRenderTextures || GetGraphicsCaps().noMipsOnCubeRenderTextures)
        GTEST_SKIP() << "no mip-mapped cube render textures";
    RegisterCubeShaders();
    RenderTexture& source = MakeCube(8, true);
    RenderTexture& work = MakeCube(8, true);
    // Set to a known mode first, so that the nearest filter found afterwards must come from the
    // convolution.
    source.SetFilterMode(kTexFilterBilinear);
    for (int face = 0; face < 6; ++face)
    {
        // Level 0 is one flat grey, which a blur leaves unchanged whatever its weights are. Level
        // 1 starts black, so a grey pixel there can only have come from the blur.
        Fill(source, 0, face, ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        Fill(source, 1, face, ColorRGBAf(0, 0, 0, 1));
    }
    // Mask 5 selects faces 0 and 2, and first and last level are both 1. The blur goes into the
    // work cube and is then copied back into level 1 of the source.
    EXPECT_EQ(CubemapGPUConvolution(&source, &work, true, 5, 1, 1, false), 0);
    EXPECT_EQ(source.GetFilterMode(), kTexFilterNearest) << "face 5 was not blurred";
    for (int face = 0; face < 6; ++face)
    {
        const bool blurred = face == 0 || face == 2;
        // 0.5 * 255 = 127.5, which is stored as about 128; the tolerance of 2 absorbs the rounding
        // of the blur and of the copy.
        const Pixel expected = blurred ? Pixel{128, 128, 128, 255} : Pixel{0, 0, 0, 255};
        const std::vector<Pixel> pixels = ReadFace(source, 1, face);
        ASSERT_EQ(pixels.size(), 16u);
        for (int i : {0, 5, 15})
            EXPECT_TRUE(Near(pixels[static_cast<size_t>(i)], expected, 2))
                << "face " << face << " pixel " << i << ": " << Text(pixels[static_cast<size_t>(i)]);
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
}

// ---- A camera's cube faces on Mesa ----

namespace
{
// Renders a camera into cube faces. It gives each test its own render buffer manager, because the
// temporary targets used on the way come from there.
class CubeFacePixels : public CubemapGPUPixels
{
protected:
    void SetUp() override
    {
        CubemapGPUPixels::SetUp();
        // When the base fixture could not start, there is no device to build on. TearDown checks
        // the same flag, so nothing is cleaned up that was never set up.
        if (!m_Started)
            return;
        // Any manager left from earlier is dropped before a new one is made, so no pooled buffer
        // carries over into this test.
        RenderBufferManager::CleanupRenderBufferManager();
        RenderBufferManager::InitRenderBufferManager();
    }
    // A perspective camera on a black background between a red quad at z = +5 and a blue one
    // at z = -5.
    Camera& MakeRedAndBlueScene()
    {
        Camera& camera = MakeCamera();
        camera.SetOrthographic(false);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        // With Cull Off a quad is visible from both sides, so the result does not depend on which
        // way it faces the camera.
        Orvane::Material& red = MakeMaterial(LoopTesting::UnlitColorShader("T/CubeRed", "", "ZTest LEqual Cull Off"),
                                             ColorRGBAf(1, 0, 0, 1));
        Orvane::Material& blue = MakeMaterial(LoopTesting::UnlitColorShader("T/CubeBlue", "", "ZTest LEqual Cull Off"),
                                              ColorRGBAf(0, 0, 1, 1));
        AddQuad("red", {&red}, 5.0f, ColorRGBAf(1, 0, 0, 1));
        AddQuad("blue", {&blue}, -5.0f, ColorRGBAf(0, 0, 1, 1));
        return camera;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            // The active target is released before the buffers are freed, and the manager's
            // buffers before the manager itself. All of this comes before the base TearDown, which
            // ends what these objects were created on.
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            GetRenderBufferManager().Cleanup();
            RenderBufferManager::CleanupRenderBufferManager();
            ImageFilters::CleanupImageFilterGlobals();
        }
        CubemapGPUPixels::TearDown();
    }
};
} // namespace

// The camera sits between a red quad at z = +5 and a blue one at z = -5: the +Z face sees red
// in its middle, the -Z face blue, the side faces only the background.
TEST_F(CubeFacePixels, EachFaceOfARenderedCubeSeesWhatLiesInItsDirection)
{
    Camera& camera = MakeRedAndBlueScene();
    constexpr int kFace = 32;
    auto* cube = static_cast<Cubemap*>(Object::Produce(Cubemap::kClassID, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_TRUE(cube->InitTexture(kFace, kFace, kTexFormatARGB32, 0, 6));
    ASSERT_TRUE(camera.StandaloneRenderToCubemap(cube, 63, nullptr, nullptr));

    // Six faces of 32 x 32 in one image of 192 x 32.
    std::vector<ColorRGBA32> strip(static_cast<size_t>(6 * kFace * kFace));
    const Pixel black{0, 0, 0, 255};
    // Indexed by face number, where 4 is +Z and 5 is -Z.
    const Pixel expectedCentre[6] = {black, black, black, black, Pixel{255, 0, 0, 255}, Pixel{0, 0, 255, 255}};
    for (int face = 0; face < 6; ++face)
    {
        std::vector<ColorRGBAf> pixels(static_cast<size_t>(kFace * kFace));
        ASSERT_TRUE(cube->GetPixels(0, 0, kFace, kFace, 0, pixels.data(), face));
        // A row of the strip holds that row of the six faces one after another. Pixel x = 3, y = 2
        // of face 1 goes to 2 * 192 + 32 + 3 = 419.
        for (int y = 0; y < kFace; ++y)
            for (int x = 0; x < kFace; ++x)
                strip[static_cast<size_t>(y * 6 * kFace + face * kFace + x)] = ColorRGBA32(pixels[y * kFace + x]);
        // Index 16 * 32 + 16 = 528, the pixel at (16, 16). The corner is checked too, because a
        // black corner shows that the quad is seen at a limited size and does not simply flood the
        // face.
        const ColorRGBA32 centre(pixels[static_cast<size_t>(kFace / 2 * kFace + kFace / 2)]);
        const ColorRGBA32 corner(pixels[0]);
        EXPECT_TRUE(Near(Pixel{centre.r, centre.g, centre.b, centre.a}, expectedCentre[face], 2))
            << "face " << face << " centre " << int(centre.r) << "," << int(centre.g) << "," << int(centre.b);
        EXPECT_TRUE(Near(Pixel{corner.r, corner.g, corner.b, corner.a}, black, 2)) << "face " << face << " corner";
    }
    EXPECT_EQ(cube->GetStoredColorSpace(), 1);
    // The six faces side by side, for a person to look at.
    Texture2D& image = MakeTexture(6 * kFace, kFace, strip);
    dynamic_array<uint8_t, alignof(uint8_t)> png;
    ASSERT_TRUE(image.EncodeToPNG(png));
    const std::string path = ::testing::TempDir() + "cube-faces.png";
    // The picture is only a by-product: if the file cannot be opened the test still passes, and a
    // later run overwrites it.
    if (FILE* file = fopen(path.c_str(), "wb"))
    {
        fwrite(png.data(), 1, png.size(), file);
        fclose(file);
    }
}

// The same scene into a cube render texture: each face is rendered into a temporary target and
// copied into its face of the cube; a face mask leaves the other faces as they were.
TEST_F(CubeFacePixels, ACubeRenderTextureGetsEachMaskedFaceCopiedIntoItsFace)
{
    // Copying from the temporary target into a cube face needs this shader, registered under the
    // fixed name given here.
    Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("Internal-BlitCopy.shader")), "Hidden/BlitCopy");
    Camera& camera = MakeRedAndBlueScene();
    constexpr int kFace = 32;
    RenderTexture& cube = MakeCube(kFace, false);
    const Pixel black{0, 0, 0, 255};
    const Pixel green{0, 255, 0, 255};
    struct Case
    {
        const char* name;
        // Bit n selects face n, so +Z and +X together are 16 + 1 = 17.
        int mask;
        Pixel centre[6];
    };
    // Before each render every face is green; an unrendered face stays green.
    const Case cases[] = {
        {"all faces", 63, {black, black, black, black, Pixel{255, 0, 0, 255}, Pixel{0, 0, 255, 255}}},
        {"+Z and +X only", (1 << 4) | (1 << 0), {black, green, green, green, Pixel{255, 0, 0, 255}, green}},
    };
    for (const Case& c : cases)
    {
        // Refilled for each case, or the second would find the faces rendered by the first and
        // could not tell which ones the mask left alone.
        for (int face = 0; face < 6; ++face)
            Fill(cube, 0, face, ColorRGBAf(0, 1, 0, 1));
        ASSERT_TRUE(camera.StandaloneRenderToCubemap(&cube, c.mask, nullptr, nullptr)) << c.name;
        for (int face = 0; face < 6; ++face)
        {
            const std::vector<Pixel> pixels = ReadFace(cube, 0, face);
            ASSERT_EQ(pixels.size(), size_t(kFace * kFace));
            const Pixel& centre = pixels[static_cast<size_t>(kFace / 2 * kFace + kFace / 2)];
            const bool rendered = (c.mask & (1 << face)) != 0;
            EXPECT_TRUE(Near(centre, c.centre[face], 2)) << c.name << ", face " << face << " centre " << Text(centre);
            // The quads do not reach the corners of a face, so a rendered face is black there,
            // even +Z and -Z, and a skipped one is still green.
            EXPECT_TRUE(Near(pixels[0], rendered ? black : green, 2)) << c.name << ", face " << face << " corner";
        }
    }
    EXPECT_EQ(camera.GetTargetTexture(), nullptr) << "the camera's own target comes back";
    // The last read left a face of the cube active, so it is released before the fixture takes
    // things down.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
}
