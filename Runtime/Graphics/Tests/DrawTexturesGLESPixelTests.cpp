// What the temporary textures, grab passes, cubemaps and generated textures (flat and volume)
// put on the screen on Mesa's OpenGL ES device: drawn by small programs and read back.
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Tests/TempBufferFixture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderRuntime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace RenderTextureTesting
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kWidth = 256;
constexpr int kHeight = 64;

class DrawTexturesGLESPixelTest : public CameraObjectModelTest
{
protected:
    void SetUp() override
    {
        CameraObjectModelTest::SetUp();
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
        builtintex::CleanupBuiltinTextures();
        if (!gles.Start(kGfxLevelES3, false, kWidth, kHeight))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        gles.DisableDepthAndCulling();
        RenderTextureMap::Initialize();
        RenderBufferManager::CleanupRenderBufferManager();
        RenderBufferManager::InitRenderBufferManager();
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            Prismel::ClearGrabPassFrameState();
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            GetRenderBufferManager().Cleanup();
            RenderBufferManager::CleanupRenderBufferManager();
            // Every texture goes while the device that holds its GL objects exists.
            dynamic_array<Object*> textures(kMemTempAlloc);
            Object::FindObjectsOfType(kClassTexture, textures, false);
            for (Object* texture : textures)
                DestroySingleObject(texture);
            builtintex::CleanupBuiltinTextures();
            gles.Stop();
            RenderTextureMap::Cleanup();
        }
        CameraObjectModelTest::TearDown();
    }

    // Draws the texture over the viewport with a program that samples it as `sampler` at
    // `lookup` (GLSL, with uv in [0, 1] over the viewport).
    void DrawWith(TextureID texture, const char* sampler, const char* lookup)
    {
        RealGfxDeviceGLES::Program& program = gles.Build(
            std::string("#version 300 es\n"
                        "#ifdef VERTEX\nin vec4 _glesVertex;\nout highp vec2 uv;\n"
                        "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
                        "#endif\n#ifdef FRAGMENT\nuniform highp ") +
            sampler + " _MainTex;\nin highp vec2 uv;\nout highp vec4 color;\nvoid main() { color = " + lookup +
            "; }\n#endif\n");
        const float none[4] = {};
        const std::vector<unsigned char> values = RealGfxDeviceGLES::Values(program, "_Color", none);
        gles.device->SetShaders(program.program.get(), &program.params, values.data());
        GfxTextureParam param;
        param.texture = texture;
        gles.device->SetTextures(kShaderFragment, 1, &param);
        gles.DrawCorners(program, {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0});
    }
    // The texture drawn texel for texel into the bottom-left corner and read back.
    std::vector<Pixel> Sampled(TextureID texture, int width, int height)
    {
        gles.device->SetViewport(RectInt(0, 0, width, height));
        DrawWith(texture, "sampler2D", "texture(_MainTex, uv)");
        gles.device->SetViewport(RectInt(0, 0, kWidth, kHeight));
        return gles.Read(width, height);
    }

    RealGfxDeviceGLES gles;
    bool m_Started = false;
};

TEST_F(DrawTexturesGLESPixelTest, AGrabPassCopiesTheScreenIntoGrabTextureForALaterDraw)
{
    // Red left, green right, a blue band over the top right: every half and the orientation
    // show in the copy.
    RealGfxDeviceGLES::Program& flat = gles.FlatProgram();
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    gles.DrawRect(flat, red, -1, -1, 0, 1);
    gles.DrawRect(flat, green, 0, -1, 1, 1);
    gles.DrawRect(flat, blue, 0.5f, 0, 1, 1);
    const std::vector<Pixel> screen = gles.Read(kWidth, kHeight);
    ASSERT_FALSE(screen.empty());

    MakeTestCamera(kWidth, kHeight);
    Prismel::Pass grab(Prismel::Pass::kPassGrab);
    ShaderPassContext context;
    WithCurrentCamera([&](Camera&) { grab.ApplyPass(0, nullptr, context, nullptr, 0); });
    const int32_t offset =
        context.properties.FindPropertyOffset(Prismel::FastPropertyName("_GrabTexture"), ShaderPropertySheet::kTexture);
    ASSERT_GE(offset, 0);
    const TextureID grabbed = context.properties.GetTextureProperty(offset).texEnv.m_TextureID;
    // The screen is the target again, and it is wiped before the copy is drawn.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    gles.device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    DrawWith(grabbed, "sampler2D", "texture(_MainTex, uv)");
    const std::vector<Pixel> copy = gles.Read(kWidth, kHeight);
    ASSERT_EQ(copy.size(), screen.size());
    size_t differing = 0;
    for (size_t i = 0; i < copy.size(); ++i)
        differing += copy[i] != screen[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(copy[10 * kWidth + 10], (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(copy[10 * kWidth + 200], (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(copy[60 * kWidth + 250], (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(gles.DrainGLErrors(), 0u);
}

TEST_F(DrawTexturesGLESPixelTest, BuiltinTexturesSampleToTheirSpecifiedPixels)
{
    builtintex::GenerateBuiltinTextures();
    const BuiltinShaderParamValues& builtins = gles.device->GetBuiltinParamValues();
    struct Case
    {
        const char* name;
        int index;
        Pixel pixel;
    };
    const Case solid[] = {
        {"white", 0, {255, 255, 255, 255}},
        {"black", 1, {0, 0, 0, 0}},
        {"grey", 4, {127, 127, 127, 127}},
        {"bump", 7, {127, 127, 255, 127}},
    };
    for (const Case& c : solid)
    {
        const std::vector<Pixel> pixels = Sampled(builtins.GetTexEnvParam(c.index).m_TextureID, 4, 4);
        ASSERT_EQ(pixels.size(), 16u) << c.name;
        for (const Pixel& p : pixels)
            EXPECT_EQ(p, c.pixel) << c.name;
    }
    // The ramp: texel x is x in every channel, in both rows.
    const std::vector<Pixel> ramp = Sampled(builtins.GetTexEnvParam(5).m_TextureID, 256, 2);
    ASSERT_EQ(ramp.size(), 512u);
    for (int x = 0; x < 256; x += 17)
        EXPECT_EQ(ramp[256 + x], (Pixel{uint8_t(x), uint8_t(x), uint8_t(x), uint8_t(x)})) << x;
    // The halo is an alpha texture: full at the centre, none at the corner.
    const std::vector<Pixel> halo = Sampled(builtintex::GetHaloTexture()->GetTextureID(), 64, 64);
    ASSERT_EQ(halo.size(), 64u * 64u);
    EXPECT_EQ(halo[31 * 64 + 31][3], 255);
    EXPECT_EQ(halo[0][3], 0);
    EXPECT_EQ(halo[0 * 64 + 32][3], 8);
    EXPECT_EQ(gles.DrainGLErrors(), 0u);
}

TEST_F(DrawTexturesGLESPixelTest, TheVolumeBuiltinsSampleToTheirSpecifiedTexels)
{
    builtintex::GenerateBuiltinTextures();
    const TextureID volume = builtintex::GetDefaultTexture(kTexDim3D);
    ASSERT_NE(volume.m_ID, 0) << "an OpenGL ES 3 device samples volume textures";
    gles.device->SetViewport(RectInt(0, 0, 2, 2));
    DrawWith(volume, "sampler3D", "texture(_MainTex, vec3(uv, 0.5))");
    for (const Pixel& p : gles.Read(2, 2))
        EXPECT_EQ(p, (Pixel{128, 128, 128, 128}));

    // The volume dither mask: slice z holds layer z, 4 x 4 bytes as alpha.
    const Prismel::TexEnv& lod = gles.device->GetBuiltinParamValues().GetTexEnvParam(15);
    ASSERT_EQ(lod.m_TexDim, kTexDim3D);
    const int setPerLayer[16] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    gles.device->SetViewport(RectInt(0, 0, 4, 4));
    for (int z = 0; z < 16; z += 5)
    {
        DrawWith(lod.m_TextureID, "sampler3D",
                 ("texture(_MainTex, vec3(uv, " + std::to_string((z + 0.5f) / 16.0f) + "))").c_str());
        int set = 0;
        for (const Pixel& p : gles.Read(4, 4))
        {
            EXPECT_TRUE(p[3] == 0 || p[3] == 255) << z;
            set += p[3] == 255;
        }
        EXPECT_EQ(set, setPerLayer[z]) << z;
    }
    gles.device->SetViewport(RectInt(0, 0, kWidth, kHeight));
    EXPECT_EQ(gles.DrainGLErrors(), 0u);
}

TEST_F(DrawTexturesGLESPixelTest, FixupEdgesMakesBothSidesOfACubeSeamSampleTheSame)
{
    auto* cubemap = static_cast<Cubemap*>(Object::Produce(Cubemap::kClassID, 0, kMemTexture, kCreateObjectDefault));
    ASSERT_TRUE(cubemap->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kInitMipMaps, 6));
    cubemap->SetFilterMode(kTexFilterNearest);
    const ColorRGBA32 colors[6] = {{200, 0, 0, 255}, {0, 0, 50, 255}, {0, 0, 50, 255},
                                   {0, 0, 50, 255},  {0, 0, 50, 255}, {0, 100, 0, 255}};
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < cubemap->CountDataMipmaps(); ++level)
        {
            ImageReference image;
            ASSERT_TRUE(cubemap->GetWriteImageReference(&image, face, level));
            for (int y = 0; y < image.GetHeight(); ++y)
                for (int x = 0; x < image.GetWidth(); ++x)
                    std::memcpy(image.GetRowPtr(y) + x * 4, &colors[face], 4);
        }
    // Three columns of the screen look just inside +X at its edge with -Z, just inside -Z at
    // the same edge, and at the inside of +X.
    const char* lookup = "textureLod(_MainTex, uv.x < 0.33 ? vec3(1.0, -0.1, -0.99) : uv.x < 0.66 ? "
                         "vec3(0.99, -0.1, -1.0) : vec3(1.0, -0.1, 0.1), 0.0)";
    auto sample = [&]
    {
        cubemap->UploadTexture(true);
        DrawWith(cubemap->GetTextureID(), "samplerCube", lookup);
        const std::vector<Pixel> pixels = gles.Read(kWidth, kHeight);
        return std::vector<Pixel>{pixels[32 * kWidth + 40], pixels[32 * kWidth + 128], pixels[32 * kWidth + 220]};
    };
    const std::vector<Pixel> before = sample();
    EXPECT_EQ(before[0], (Pixel{200, 0, 0, 255}));
    EXPECT_EQ(before[1], (Pixel{0, 100, 0, 255}));
    cubemap->FixupEdges(1);
    const std::vector<Pixel> after = sample();
    EXPECT_EQ(after[0], (Pixel{100, 50, 0, 255}));
    EXPECT_EQ(after[1], after[0]);
    // A band one texel wide leaves the inside alone.
    EXPECT_EQ(after[2], (Pixel{200, 0, 0, 255}));
    EXPECT_EQ(gles.DrainGLErrors(), 0u);
}
} // namespace RenderTextureTesting
