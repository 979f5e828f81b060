// Particles drawn for real: the renderer scene culls the particle renderer, the culling
// callback schedules its geometry jobs into the device's dynamic buffer, and the forward loop
// draws them with the shipped particle shader on Mesa. A billboard covers the square its size
// projects to, a cube mesh particle lands where its particle is, and of two overlapping quads
// the sort decides which one shows.
#include "Runtime/Camera/Tests/ParticlePixelFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Tests/UnitCubeMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"

namespace ParticleSystemRendererPixelTests
{
namespace
{
ParticleSystemParticle BlankRecord()
{
    ParticleSystemParticle r;
    r.position = r.velocity = r.animatedVelocity = r.initialVelocity = r.angularVelocity = Vector3f(0, 0, 0);
    r.axisOfRotation = Vector3f(0, 1, 0);
    r.rotation = Vector3f(0, 0, 0);
    r.size = 1.0f;
    r.color = ColorRGBA32(255, 255, 255, 255);
    r.randomSeed = 0;
    r.lifetime = r.startLifetime = 1.0f;
    r.emitAccumulator[0] = r.emitAccumulator[1] = 0.0f;
    return r;
}

void RegisterClasses()
{
    RegisterClass_Material();
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
}

struct Particle
{
    Vector3f position;
    float size;
    ColorRGBA32 color;
    float agePercent;
};

class ParticlePixels : public ParticlePixelTest
{
protected:
    ParticlePixels() { extraRegistration = &RegisterClasses; }
    void TearDown() override
    {
        // The systems leave the renderer scene while it exists.
        for (int id : systems)
            if (Object* go = Object::IDToPointer(id))
                DestroyObjectHighLevel(go);
        systems.clear();
        ParticlePixelTest::TearDown();
    }

    ParticleSystemRenderer& MakeSystem(const std::vector<Particle>& particles)
    {
        Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", nullptr);
        systems.push_back(go.GetInstanceID());
        ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
        ps.Pause();
        ps.Stop();
        std::vector<ParticleSystemParticle> records(particles.size());
        for (size_t i = 0; i < particles.size(); ++i)
        {
            ParticleSystemParticle& r = records[i];
            r = BlankRecord();
            r.position = particles[i].position;
            r.size = particles[i].size;
            r.color = particles[i].color;
            r.randomSeed = static_cast<uint32_t>(i + 1);
            r.startLifetime = 10.0f;
            r.lifetime = 10.0f * (1.0f - particles[i].agePercent / 100.0f);
        }
        ps.GetParticles().AddParticles(records.data(), records.size(), Vector3f(0, 0, 0));
        auto& renderer = *go.QueryComponent<ParticleSystemRenderer>();
        Orvane::Material* material = Orvane::Material::CreateMaterial(*shader, 0);
        // The particles' own colour shows through a white texture.
        if (white == nullptr)
            white = &MakeTexture(1, 1, {ColorRGBA32(255, 255, 255, 255)});
        material->SetTexture(Prismel::FastPropertyName("_MainTex"), white);
        renderer.SetMaterial(material, 0);
        // What the system hands over after a step: bounds around its particles.
        renderer.Update(AABB(Vector3f(0, 0, 5), Vector3f(10, 10, 10)));
        return renderer;
    }
    static Mesh& UnitCube() { return UnitCubeTesting::MakeUnitCube(); }
    std::vector<Pixel> Draw()
    {
        Renderer::UpdateAllRenderersInternal(true);
        return RenderAndRead();
    }
    // The columns and rows holding the colour (bounding box of its pixels); false without any.
    static bool Span(const std::vector<Pixel>& pixels, const Pixel& colour, int& x0, int& x1, int& y0, int& y1)
    {
        x0 = y0 = kSize;
        x1 = y1 = -1;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (Near(At(pixels, x, y), colour, 3))
                {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        return x1 >= 0;
    }

    Texture2D* white = nullptr;
    std::vector<int> systems;
};
} // namespace

TEST_F(ParticlePixels, AnOpaqueRedBillboardCoversTheSquareItsSizeProjectsTo)
{
    MakeSystem({{Vector3f(0, 0, 5), 1.0f, ColorRGBA32(255, 0, 0, 255), 0.0f}});
    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    KeepPNG(pixels, "particle-billboard.png");
    int x0, x1, y0, y1;
    ASSERT_TRUE(Span(pixels, Pixel{255, 0, 0, 255}, x0, x1, y0, y1)) << "no red pixel";
    // Edges at +-0.5 five units away; pixel i covers [i, i + 1).
    const float left = ScreenX(-0.5f, 5.0f), right = ScreenX(0.5f, 5.0f);
    EXPECT_NEAR(float(x0), left, 1.0f);
    EXPECT_NEAR(float(x1 + 1), right, 1.0f);
    EXPECT_NEAR(float(y0), left, 1.0f);
    EXPECT_NEAR(float(y1 + 1), right, 1.0f);
    EXPECT_EQ(At(pixels, 2, 2), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

// A system added from code to a game object that has no renderer draws once it is given a
// material: the renderer comes with it, and the particles set on the system reach the screen.
TEST_F(ParticlePixels, ASystemAddedFromCodeDrawsThroughTheRendererItBrings)
{
    Orvane::GameObject& go = CreateGameObject("added", "Transform", nullptr);
    systems.push_back(go.GetInstanceID());
    auto* ps = static_cast<ParticleSystem*>(AddComponent(go, "ParticleSystem"));
    ASSERT_NE(ps, nullptr);
    auto* renderer = go.QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr) << "no renderer came with the system";
    EXPECT_TRUE(renderer->GetMaterial(0).IsNull());
    ps->Pause();
    ps->Stop();
    ParticleSystemParticle record = BlankRecord();
    record.position = Vector3f(0, 0, 5);
    record.color = ColorRGBA32(255, 0, 255, 255);
    record.lifetime = record.startLifetime = 10.0f;
    ASSERT_TRUE(ps->SetParticlesExternal(&record, 1));
    white = &MakeTexture(1, 1, {ColorRGBA32(255, 255, 255, 255)});
    Orvane::Material* material = Orvane::Material::CreateMaterial(*shader, 0);
    material->SetTexture(Prismel::FastPropertyName("_MainTex"), white);
    renderer->SetMaterial(material, 0);
    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    KeepPNG(pixels, "particle-added-from-code.png");
    int x0, x1, y0, y1;
    ASSERT_TRUE(Span(pixels, Pixel{255, 0, 255, 255}, x0, x1, y0, y1)) << "nothing drawn";
    EXPECT_NEAR(float(x0), ScreenX(-0.5f, 5.0f), 1.0f);
    EXPECT_NEAR(float(x1 + 1), ScreenX(0.5f, 5.0f), 1.0f);
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(ParticlePixels, AGreenCubeMeshParticleLandsWhereItsParticleIs)
{
    ParticleSystemRenderer& r = MakeSystem({{Vector3f(1.0f, 0, 6), 1.0f, ColorRGBA32(0, 255, 0, 255), 0.0f}});
    r.SetRenderMode(kParticleSystemRenderModeMesh);
    r.SetMesh(0, PPtr<Mesh>(&UnitCube()));
    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    KeepPNG(pixels, "particle-cube.png");
    int x0, x1, y0, y1;
    ASSERT_TRUE(Span(pixels, Pixel{0, 255, 0, 255}, x0, x1, y0, y1)) << "no green pixel";
    // Seen from the origin the far edge of the side face turned to the camera (x = 0.5 at
    // z = 6.5) bounds the cube on the left, the near face's edge (x = 1.5, z = 5.5) on the right.
    EXPECT_NEAR(float(x0), ScreenX(0.5f, 6.5f), 1.0f);
    EXPECT_NEAR(float(x1 + 1), ScreenX(1.5f, 5.5f), 1.0f);
    EXPECT_NEAR(float(y0), ScreenX(-0.5f, 5.5f), 1.0f);
    EXPECT_NEAR(float(y1 + 1), ScreenX(0.5f, 5.5f), 1.0f);
    EXPECT_EQ(At(pixels, kSize / 4, kSize / 2), (Pixel{0, 0, 0, 255})) << "left of the cube stays clear";
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(ParticlePixels, TheSortModeDecidesWhichOfTwoOverlappingQuadsShows)
{
    const Pixel blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
    struct Case
    {
        int sortMode;
        Pixel shows;
        const char* png;
    };
    // Stored near yellow (age 10) first, far blue (age 90) second; nothing writes depth.
    const Case cases[] = {
        {kParticleSortModeNone, blue, "particle-sort-none.png"},
        {kParticleSortModeDistance, yellow, "particle-sort-distance.png"},
        {kParticleSortModeOldestInFront, blue, "particle-sort-oldest.png"},
        {kParticleSortModeYoungestInFront, yellow, "particle-sort-youngest.png"},
    };
    for (const Case& c : cases)
    {
        ParticleSystemRenderer& r = MakeSystem({{Vector3f(0.2f, 0, 4), 1.0f, ColorRGBA32(255, 255, 0, 255), 10.0f},
                                                {Vector3f(-0.2f, 0, 8), 2.0f, ColorRGBA32(0, 0, 255, 255), 90.0f}});
        r.SetSortMode(c.sortMode);
        const std::vector<Pixel> pixels = Draw();
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        KeepPNG(pixels, c.png);
        EXPECT_EQ(At(pixels, kSize / 2, kSize / 2), c.shows) << c.png;
        // Where only the far quad reaches, it shows whatever the order.
        EXPECT_EQ(At(pixels, int(ScreenX(-1.0f, 8.0f)) + 1, kSize / 2), blue) << c.png;
        DestroyObjectHighLevel(&r.GetGameObject());
    }
}
// The render-time modules reach the pixels: a white particle at half its life, tinted by a
// white-to-red gradient and halved by the size module, is a pink square half as wide.
TEST_F(ParticlePixels, ColourAndSizeOverLifetimeShapeTheDrawnParticle)
{
    ParticleSystemRenderer& renderer = MakeSystem({{Vector3f(0, 0, 5), 1.0f, ColorRGBA32(255, 255, 255, 255), 50.0f}});
    ParticleSystem& ps = *renderer.GetGameObject().QueryComponent<ParticleSystem>();
    ColorModule& color = ps.GetColorModule();
    color.SetEnabled(true);
    MinMaxGradient& gradient = color.GetGradient();
    gradient.minMaxState = kGradientStateGradient;
    const GradientNEW::ColorKey keys[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(1, 0, 0, 1), 1.0f}};
    const GradientNEW::AlphaKey alpha[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    gradient.maxGradient.SetKeys(keys, 2, alpha, 2);
    SizeModule& size = ps.GetSizeModule();
    size.SetEnabled(true);
    size.GetCurve().SetScalar(0.5f);
    size.GetCurve().BuildCurves();
    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    KeepPNG(pixels, "particle-fade-half-life.png");
    const Pixel centre = At(pixels, kSize / 2, kSize / 2);
    EXPECT_TRUE(Near(centre, Pixel{255, 128, 128, 255}, 3))
        << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
    int x0, x1, y0, y1;
    ASSERT_TRUE(Span(pixels, centre, x0, x1, y0, y1));
    EXPECT_NEAR(float(x0), ScreenX(-0.25f, 5.0f), 1.0f);
    EXPECT_NEAR(float(x1 + 1), ScreenX(0.25f, 5.0f), 1.0f);
    // The particle itself keeps its white and its size.
    EXPECT_EQ(ps.GetParticles().color[0].g, 255);
    EXPECT_EQ(ps.GetParticles().size[0], 1.0f);
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
} // namespace ParticleSystemRendererPixelTests
