// Render textures and sprites on Mesa's real driver: what lands in a render texture, the
// resolve of a multisampled one when the screen takes over, and a sprite's own UVs.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <vector>

namespace RenderTextureGLESTesting
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kSize = RealGfxDeviceGLES::kSize;
const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};

// Textures made here are kept as raw pointers in `objects`, and TearDown destroys them while the
// GL device still runs. A test must therefore not destroy one itself, or TearDown would use a dead
// pointer.
class RenderTextureGLESTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The skip returns from SetUp at once, leaving `flat` null. GoogleTest then passes over
        // the test body but still runs TearDown, which is why that checks for a device.
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        RenderTextureMap::Initialize();
        gpu.DisableDepthAndCulling();
        flat = &gpu.FlatProgram();
    }
    void TearDown() override
    {
        if (gpu.device)
        {
            // The screen has to be active before the objects go, because releasing the active
            // render texture logs a complaint.
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            for (Object* object : objects)
                DestroySingleObject(object);
        }
        gpu.Stop();
        RenderTextureMap::Cleanup();
        ObjectModelTest::TearDown();
    }
    // The texture has the size of the screen target, so `At` and both readbacks work on either.
    // Its surfaces are not made here: the first SetActive creates them, so the sample count is set
    // beforehand.
    RenderTexture* MakeRenderTexture(int samples = 1)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(kSize);
        texture->SetHeight(kSize);
        texture->SetAntiAliasing(samples);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        objects.push_back(texture);
        return texture;
    }
    void Clear(float r, float g, float b)
    {
        gpu.device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(r, g, b, 1), 1.0f, 0);
    }
    // Rows run from the bottom and there is no bounds check, so x and y must lie in 0 to kSize -
    // 1. With kSize at 64, (10, 60) is element 60 * 64 + 10 = 3850, near the top-left corner.
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y) { return pixels[y * kSize + x]; }

    // A texture surface's level 0, read through a framebuffer of its own (rows from the bottom).
    std::vector<Pixel> ReadSurfaceTexture(const RenderSurfaceBase* surface)
    {
        // Goes straight to GL and not through the device's target switch, so reading cannot set
        // off a resolve.
        ApiGLES& api = gpu.device->GetApi();
        // The cast is unchecked: the surface must come from this GLES device and own a plain 2D
        // texture. For a multisampled render texture that is the resolve surface.
        const uint32_t name = static_cast<const RenderSurfaceGLES*>(surface)->texture;
        std::vector<Pixel> pixels(kSize * kSize);
        GLuint framebuffer = 0;
        api.glGenFramebuffers(1, &framebuffer);
        api.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        api.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        api.glDeleteFramebuffers(1, &framebuffer);
        // The raw binds above leave the device's record of the bound framebuffer out of date.
        // Without this call a later SetActive could take its framebuffer as still bound and draw
        // elsewhere.
        gpu.device->ForgetFramebufferBindings();
        EXPECT_EQ(api.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return pixels;
    }

    RealGfxDeviceGLES gpu;
    RealGfxDeviceGLES::Program* flat = nullptr;
    std::vector<Object*> objects;
};

TEST_F(RenderTextureGLESTest, AQuadInTheTopHalfLandsInTheTopRowsOnScreenAndInARenderTexture)
{
    RenderTexture* texture = MakeRenderTexture();
    // A null target stands for the screen. Both passes run the same checks, so a difference in row
    // order between the two would show.
    for (RenderTexture* target : {static_cast<RenderTexture*>(nullptr), texture})
    {
        ASSERT_TRUE(RenderTexture::SetActive(target, 0, -1, 0));
        EXPECT_EQ(RenderTexture::GetActive(), target);
        // GL renders into textures with the screen's row order: no flip for either.
        EXPECT_FALSE(gpu.device->GetInvertProjectionMatrix());
        EXPECT_EQ(gpu.device->GetViewport().width, kSize);
        Clear(0, 0, 0);
        // In clip space y from 0 to 1 is the upper half, rows 32 to 63 of 64. Row 60 must then be
        // red and row 4 keep the black of the clear.
        gpu.DrawRect(*flat, kRed, -1, 0, 1, 1);
        const std::vector<Pixel> pixels = gpu.Read();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
        EXPECT_EQ(At(pixels, 10, 60), (Pixel{255, 0, 0, 255})) << (target ? "texture" : "screen");
        EXPECT_EQ(At(pixels, 10, 4), (Pixel{0, 0, 0, 255})) << (target ? "texture" : "screen");
    }
    // The texture kept its picture after the screen took over.
    const std::vector<Pixel> kept = ReadSurfaceTexture(texture->GetColorSurface());
    EXPECT_EQ(At(kept, 30, 50), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(kept, 30, 10), (Pixel{0, 0, 0, 255}));
}

TEST_F(RenderTextureGLESTest, AFourSampleTextureResolvesOnceWhenTheScreenTakesOver)
{
    if (!GetGraphicsCaps().hasMultiSample || GetGraphicsCaps().gles.maxAASamples < 4)
        GTEST_SKIP() << "no four-sample render textures";
    RenderTexture* texture = MakeRenderTexture(4);
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    ASSERT_NE(texture->GetResolveSurface(), nullptr);
    ASSERT_EQ(texture->GetColorSurface()->samples, 4);
    Clear(0, 0, 0);
    // Red below the diagonal from the bottom-left to the top-right corner.
    gpu.DrawStrip(*flat, kRed, {-1, -1, 0, 1, -1, 0, 1, 1, 0});
    ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, 0));
    const std::vector<Pixel> resolved = ReadSurfaceTexture(texture->GetResolveSurface());
    EXPECT_EQ(At(resolved, 56, 8), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(resolved, 8, 56), (Pixel{0, 0, 0, 255}));
    // The edge passes through each pixel (i, i), so a true resolve averages red and black samples
    // there, about 128 when half are covered. A single-sampled picture would hold just 0 or 255.
    // More than 32 of the 64 pixels must be blends.
    int between = 0;
    for (int i = 0; i < kSize; ++i)
        between += At(resolved, i, i)[0] > 10 && At(resolved, i, i)[0] < 245;
    EXPECT_GT(between, kSize / 2) << "edge pixels are blends of their samples";

    // Drawn again, then selected again without 0x08: the texture keeps its last resolve.
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    // Green goes into the multisampled surface alone. The resolve texture still holds the black
    // from the first pass at (8, 56) until the screen is selected.
    Clear(0, 1, 0);
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 0));
    EXPECT_EQ(At(ReadSurfaceTexture(texture->GetResolveSurface()), 8, 56), (Pixel{0, 0, 0, 255}));
    ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, 0));
    EXPECT_EQ(At(ReadSurfaceTexture(texture->GetResolveSurface()), 8, 56), (Pixel{0, 255, 0, 255}));
}

TEST_F(RenderTextureGLESTest, ASpriteOfTheTopRightQuarterDrawsOnlyThatQuartersColour)
{
    // Four quarters: red, green (bottom row), blue, white (top row).
    auto* atlas = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    objects.push_back(atlas);
    atlas->InitTexture(kSize, kSize, kTexFormatRGBA32);
    const uint8_t quarters[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // The upper half adds 2 to the index and the right half adds 1: (40, 10) gives 1,
            // green, and (40, 40) gives 3, white, the quarter that the sprite cuts out.
            const uint8_t* c = quarters[(y >= kSize / 2 ? 2 : 0) + (x >= kSize / 2 ? 1 : 0)];
            pixels.insert(pixels.end(), c, c + 4);
        }
    ASSERT_TRUE(atlas->SetPixelData(pixels.data(), pixels.size()));
    // The 32-texel quarter is stretched over 64 pixels, so the first pixel samples at texel
    // position 32.25. Linear filtering would blend in column 31 from the neighbouring quarter
    // there, and the exact white check would fail.
    atlas->SetFilterAndWrapMode(kTexFilterNearest, kTexWrapClamp);
    atlas->UpdateImageData();

    auto* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    objects.push_back(sprite);
    // 32 pixels at 16 per unit: the quad spans -1..1, the whole target.
    ASSERT_TRUE(sprite->Initialize(atlas, Rectf(32, 32, 32, 32), Vector2f(0.5f, 0.5f), 16.0f, 0,
                                   kSpriteMeshTypeFullRect, Vector4f(), false));
    sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const SharedSpriteRenderData& mesh = sprite->GetRenderData().GetSharedData();

    // Both stages share one source, split by VERTEX and FRAGMENT. The position passes through
    // without a matrix, so mesh units are clip-space units and the quad from -1 to 1 fills the
    // target.
    const std::string source =
        "#version 300 es\nuniform highp sampler2D _MainTex;\n"
        "#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\n"
        "out highp vec2 uv;\n"
        "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
        "#endif\n#ifdef FRAGMENT\nin highp vec2 uv;\nout highp vec4 color;\n"
        "void main() { color = texture(_MainTex, uv); }\n#endif\n";
    RealGfxDeviceGLES::Program& textured = gpu.Build(source);
    ASSERT_TRUE(textured.program->IsSupported());

    RenderTexture* target = MakeRenderTexture();
    ASSERT_TRUE(RenderTexture::SetActive(target, 0, -1, 0));
    Clear(0, 0, 0);
    const float noColor[4] = {0, 0, 0, 0};
    const std::vector<unsigned char> values = RealGfxDeviceGLES::Values(textured, "_Color", noColor);
    gpu.device->SetShaders(textured.program.get(), &textured.params, values.data());
    GLESTexture* record = gles::QueryOrCreateTexture(atlas->GetTextureID(), kTexDim2D);
    ASSERT_NE(record, nullptr);
    gles::SetTexture(gpu.device->GetState(), 0, kTexDim2D, record->texture, kSamplerNone);

    // The sprite's own vertices and indices, as a renderer draws them.
    auto vertices = std::unique_ptr<GfxBuffer>(gpu.device->CreateVertexBuffer());
    gpu.device->UpdateBuffer(vertices.get(), kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                             mesh.vertices.size() * sizeof(SpriteVertex), mesh.vertices.data(), 0);
    auto indices = std::unique_ptr<GfxBuffer>(gpu.device->CreateIndexBuffer());
    gpu.device->UpdateBuffer(indices.get(), kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                             mesh.indices.size() * sizeof(uint16_t), mesh.indices.data(), 0);
    VertexChannelsInfo layout;
    // The layout must match SpriteVertex: three floats of position take bytes 0 to 11, so the UV
    // starts at 12. The stride is the whole struct, so any fields after the UV are skipped.
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
    VertexStreamSource stream;
    stream.buffer = vertices.get();
    stream.stride = sizeof(SpriteVertex);
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.indexCount = static_cast<uint32_t>(mesh.indices.size());
    range.vertexCount = static_cast<uint32_t>(mesh.vertices.size());
    gpu.device->DrawBuffers(indices.get(), &stream, 1, &range, 1, gpu.device->GetVertexDeclaration(layout),
                            textured.channels);
    const std::vector<Pixel> drawn = gpu.Read();
    ASSERT_EQ(drawn.size(), static_cast<size_t>(kSize * kSize));
    int white = 0;
    // One pixel of another colour is enough to fail, so this catches UVs that reach past the
    // quarter as well as a quad that leaves the black clear visible.
    for (const Pixel& p : drawn)
        white += p == Pixel{255, 255, 255, 255};
    EXPECT_EQ(white, kSize * kSize) << "corner " << int(At(drawn, 0, 0)[0]) << "," << int(At(drawn, 0, 0)[1]) << ","
                                    << int(At(drawn, 0, 0)[2]);
    gpu.quads.push_back(std::move(vertices));
    gpu.quads.push_back(std::move(indices));
    gpu.device->DeleteTexture(atlas->GetTextureID());
}
} // namespace RenderTextureGLESTesting
