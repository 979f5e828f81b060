// Legacy particles drawn for real on Mesa with the shipped particle shader: a mode-0 billboard
// covers the square its size projects to, and a 2 x 2 sheet shows each frame's colour by age.
#include "Runtime/Camera/Tests/ParticlePixelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/ParticlesLegacyModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ParticleRendererPixelTests
{
namespace
{
// Passed to the fixture as a function pointer, so it must keep the plain no-argument signature.
void RegisterLegacyPixelClasses()
{
    RegisterClass_Material();
    RegisterParticlesLegacyClasses();
}

class LegacyParticlePixels : public ParticlePixelTest
{
protected:
    // gtest constructs the fixture before it calls SetUp, so the pointer is already set by then.
    LegacyParticlePixels() { extraRegistration = &RegisterLegacyPixelClasses; }
    void TearDown() override
    {
        // The effect leaves the renderer scene while it exists.
        if (Object* go = Object::IDToPointer(effect))
            DestroyObjectHighLevel(go);
        ParticlePixelTest::TearDown();
    }
    // One particle of the size and age share at (0, 0, 5), drawn through the texture.
    ParticleRenderer& Effect(float size, float ageShare, Texture2D& texture, const ColorRGBAf& color)
    {
        Orvane::GameObject& go =
            CreateGameObject("fx", "Transform", "EllipsoidParticleEmitter", "ParticleRenderer", nullptr);
        // Keeping the ID instead of a pointer lets later code ask whether the object still exists
        // before destroying it.
        effect = go.GetInstanceID();
        auto& emitter = *go.QueryComponent<EllipsoidParticleEmitter>();
        // With emission off, the one particle written below is the only one drawn.
        emitter.SetEmit(false);
        SimpleParticle p{};
        p.position = Vector3f(0, 0, 5);
        p.size = size;
        p.startEnergy = 10.0f;
        // Energy runs down from startEnergy: an age share of 0.125 leaves 8.75 of 10.
        p.energy = 10.0f * (1.0f - ageShare);
        p.color = color;
        emitter.WriteParticles(&p, 1);
        // The renderer pads its bounds from this maximum, not from the particle's own size, so the
        // two are kept equal.
        emitter.SetMaxSize(size);
        emitter.UpdateParticleSystem(0.02f);
        auto& renderer = *go.QueryComponent<ParticleRenderer>();
        Orvane::Material* material = Orvane::Material::CreateMaterial(*shader, 0);
        material->SetTexture(Prismel::FastPropertyName("_MainTex"), &texture);
        renderer.SetMaterial(material, 0);
        // The size limit scales with this value and with depth; 10 is large enough that the clamp
        // leaves the quad at its full size.
        renderer.SetMaxParticleSize(10.0f);
        return renderer;
    }
    std::vector<Pixel> Draw()
    {
        Renderer::UpdateAllRenderersInternal(true);
        return RenderAndRead();
    }

    int effect = 0;
};
} // namespace

TEST_F(LegacyParticlePixels, ABillboardCoversTheSquareItsSizeProjectsTo)
{
    // White texture times red tint gives pure red, the colour searched for below.
    Effect(1.0f, 0.0f, MakeTexture(1, 1, {ColorRGBA32(255, 255, 255, 255)}), ColorRGBAf(1, 0, 0, 1));
    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    // The box starts inside out, so the first match sets all four edges and x1 stays -1 when
    // nothing matches.
    int x0 = kSize, x1 = -1, y0 = kSize, y1 = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (Near(At(pixels, x, y), Pixel{255, 0, 0, 255}, 3))
            {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    ASSERT_GE(x1, 0) << "no red pixel";
    // The particle sits on the view axis, so the same two edges serve for x and y.
    const float left = ScreenX(-0.5f, 5.0f), right = ScreenX(0.5f, 5.0f);
    EXPECT_NEAR(float(x0), left, 1.0f);
    // x1 is the last covered pixel, so its right edge is one further: pixels 10 to 19 span 10 to
    // 20.
    EXPECT_NEAR(float(x1 + 1), right, 1.0f);
    EXPECT_NEAR(float(y0), left, 1.0f);
    EXPECT_NEAR(float(y1 + 1), right, 1.0f);
    EXPECT_EQ(At(pixels, 2, 2), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(LegacyParticlePixels, ASheetShowsEachFramesColourByAge)
{
    // Rows from the bottom: frame 0 (top left) is texel 2, frame 1 texel 3, frame 2 texel 0, frame 3 texel 1.
    const std::vector<ColorRGBA32> texels = {ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 255, 0, 255),
                                             ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255)};
    const int frameTexel[4] = {2, 3, 0, 1};
    for (int frame = 0; frame < 4; ++frame)
    {
        // The previous particle stands at the same spot and would overlap the new one.
        if (Object* go = Object::IDToPointer(effect))
            DestroyObjectHighLevel(go);
        Texture2D& sheet = MakeTexture(2, 2, texels);
        // Ages 0.125, 0.375, 0.625 and 0.875 fall mid-frame, so a small ageing step or rounding
        // cannot change the frame.
        ParticleRenderer& renderer = Effect(2.0f, (float(frame) + 0.5f) / 4.0f, sheet, ColorRGBAf(1, 1, 1, 1));
        renderer.SetUVAnimationXTile(2);
        renderer.SetUVAnimationYTile(2);
        const std::vector<Pixel> pixels = Draw();
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        const ColorRGBA32 want = texels[size_t(frameTexel[frame])];
        // The quad's centre samples the middle of its frame: frame 0 at about (0.25, 0.75), the
        // centre of texel 2, away from neighbouring colours.
        EXPECT_TRUE(Near(At(pixels, kSize / 2, kSize / 2), Pixel{want.r, want.g, want.b, 255}, 3))
            << "frame " << frame << ": " << Text(At(pixels, kSize / 2, kSize / 2));
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
} // namespace ParticleRendererPixelTests
