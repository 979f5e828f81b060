// The kit's second phase over loaded systems: lights at the input points, one bounce per tick
// through the form factors, emission, and the texels they light.
#include "Platform/GI/Lights.h"
#include "Platform/GI/Testing/CommandJournal.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"

#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace GIBounceTests
{
struct alignas(16) Block16
{
    uint8_t bytes[16];
};

// A per-cluster buffer laid out as the kit reads it: 16-byte header, then the colours.
template<class Buffer, class Channel>
struct OwnedBuffer
{
    explicit OwnedBuffer(uint32_t clusters) : memory((16 + clusters * 4 * sizeof(Channel) + 15) / 16)
    {
        buffer = reinterpret_cast<Buffer*>(memory.data());
        buffer->clusterCount = clusters;
    }
    Channel* Colours() { return reinterpret_cast<Channel*>(buffer + 1); }
    std::vector<Block16> memory;
    Buffer* buffer = nullptr;
};

Enlighten::KitLight Directional(float dx, float dy, float dz, float r, float g, float b)
{
    Enlighten::KitLight light;
    light.type = Enlighten::LIGHT_TYPE_DIRECTIONAL;
    light.guid = Geo::GeoGuid::Create(77, 1);
    const float direction[4] = {dx, dy, dz, 0.0f}, colour[4] = {r, g, b, 1.0f};
    std::copy(direction, direction + 4, light.directional.direction);
    std::copy(colour, colour + 4, light.directional.colour);
    light.directional.guid = light.guid;
    return light;
}

class GIBounceTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        scene.Start();
        scene.AddAtlas(64);
    }
    void TearDown() override
    {
        scene.Stop();
        CameraTest::TearDown();
    }
    Enlighten::CpuSystem* Load(gitool::SystemSpec spec)
    {
        scene.AddSystem(1, 0, 0, 0, spec);
        scene.Sync();
        scene.manager->SetSynchronousMode(true);
        return scene.manager->FindRuntimeSystem(Hash128ToGuid(GIRuntimeTesting::InputHash(1)));
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            scene.manager->Update();
    }
    // The system takes one albedo for every cluster, from a buffer the caller keeps alive.
    static void GiveUniformAlbedo(Enlighten::CpuSystem& system, OwnedBuffer<Enlighten::AlbedoBuffer, uint8_t>& albedo,
                                  const uint8_t colour[4])
    {
        Enlighten::SetUniformAlbedo(albedo.buffer, colour);
        Enlighten::SystemAlbedoData data;
        data.albedoBuffer = albedo.buffer;
        system.SetAlbedoData(data);
    }
    // The decoded irradiance of one texel of atlas 0's lightmap; NaN while there is none.
    std::array<float, 3> Irradiance(size_t texel) const
    {
        const std::vector<uint8_t> pixels = scene.AtlasPixels(0, 0);
        const float none = std::numeric_limits<float>::quiet_NaN();
        std::array<float, 3> rgb = {none, none, none};
        if (pixels.size() >= (texel + 1) * 4)
            GIRuntimeTesting::DecodeRGBM(&pixels[texel * 4], false, rgb.data());
        return rgb;
    }
    static gitool::SystemSpec Spec(int clusters, std::vector<float> normals, std::vector<float> positions)
    {
        gitool::SystemSpec spec;
        spec.width = 4;
        spec.height = 1;
        spec.clusters = clusters;
        spec.clusterNormals = std::move(normals);
        spec.clusterPositions = std::move(positions);
        spec.customBounces = true;
        return spec;
    }

    GIRuntimeTesting::GIRuntimeScene scene;
};

TEST_F(GIBounceTest, ADirectionalLightLightsPointsByNDotLTimesItsColour)
{
    const float c60 = 0.5f, s60 = std::sqrt(3.0f) / 2.0f;
    Enlighten::CpuSystem* system = Load(Spec(3, {0, 1, 0, s60, c60, 0, 0, -1, 0}, {}));
    ASSERT_NE(system, nullptr);
    scene.manager->GetUpdateManager()->EnqueueUpdateLight(Directional(0, -1, 0, 0.8f, 0.4f, 0.2f));
    Ticks(1);
    const std::vector<float>& b = system->GetClusterRadiosity();
    ASSERT_EQ(b.size(), 9u);
    // Default albedo 0.5 without material data.
    EXPECT_NEAR(b[0], 0.5f * 0.8f, 0.004f);
    EXPECT_NEAR(b[2], 0.5f * 0.2f, 0.001f);
    EXPECT_NEAR(b[3], 0.5f * 0.8f * c60, 0.002f) << "tilted 60 degrees: half";
    EXPECT_EQ(b[6], 0.0f) << "facing away";
}

TEST_F(GIBounceTest, PointAndSpotLightsFollowTheTableAndTheCone)
{
    Enlighten::CpuSystem* system = Load(Spec(3, {0, 1, 0, 0, 1, 0, 0, 1, 0}, {0, 0, 0, 3, 0, 0, 0, 0, 9}));
    ASSERT_NE(system, nullptr);
    Enlighten::KitLight point;
    point.type = Enlighten::LIGHT_TYPE_POINT;
    point.guid = Geo::GeoGuid::Create(5, 5);
    const float position[4] = {0, 2, 0, 1}, white[4] = {1, 1, 1, 1};
    std::copy(position, position + 4, point.point.position);
    std::copy(white, white + 4, point.point.colour);
    point.point.range = 10.0f;
    scene.manager->GetUpdateManager()->EnqueueUpdateLight(point);
    Ticks(1);
    const Enlighten::InputLightFalloffTable table;
    const std::vector<float>& b = system->GetClusterRadiosity();
    EXPECT_NEAR(b[0], 0.5f * table.Evaluate(2.0f, 10.0f), 1e-4f) << "straight below";
    const float d = std::sqrt(13.0f);
    EXPECT_NEAR(b[3], 0.5f * (2.0f / d) * table.Evaluate(d, 10.0f), 1e-4f);
    EXPECT_LT(b[6], b[3]);

    // The same spot aimed straight down with a 60-degree cone reaches only the point below it.
    Enlighten::KitLight spot;
    spot.type = Enlighten::LIGHT_TYPE_SPOT;
    spot.guid = point.guid;
    std::copy(position, position + 4, spot.spot.position);
    std::copy(white, white + 4, spot.spot.colour);
    const float down[4] = {0, -1, 0, 0};
    std::copy(down, down + 4, spot.spot.direction);
    spot.spot.range = 10.0f;
    spot.spot.outerAngle = 3.14159265f / 3.0f;
    spot.spot.innerAngle = 2.0f * std::atan(0.71875f * std::tan(spot.spot.outerAngle / 2.0f));
    scene.manager->GetUpdateManager()->EnqueueUpdateLight(spot);
    Ticks(1);
    EXPECT_NEAR(b[0], 0.5f * table.Evaluate(2.0f, 10.0f), 1e-4f);
    EXPECT_EQ(b[3], 0.0f) << "outside the cone";
    EXPECT_EQ(b[6], 0.0f);

    scene.manager->GetUpdateManager()->EnqueueRemoveLight(point.guid);
    Ticks(1);
    EXPECT_EQ(b[0], 0.0f) << "removed";
}

TEST_F(GIBounceTest, AClosedBoxConvergesToItsEmissionOverOneMinusAlbedo)
{
    gitool::SystemSpec spec = Spec(1, {0, 1, 0}, {});
    spec.bounces = {{0, 0, 1.0f}};
    Enlighten::CpuSystem* system = Load(spec);
    ASSERT_NE(system, nullptr);
    OwnedBuffer<Enlighten::AlbedoBuffer, uint8_t> albedo(1);
    OwnedBuffer<Enlighten::EmissiveBuffer, uint16_t> emissive(1);
    // Gamma 188 is linear 0.5 within 0.2 %.
    const uint8_t grey[4] = {188, 188, 188, 255};
    Enlighten::SetUniformAlbedo(albedo.buffer, grey);
    const float e[3] = {0.25f, 0.5f, 0.125f};
    Enlighten::SetUniformEmissive(emissive.buffer, e);
    Enlighten::SystemAlbedoData data;
    data.albedoBuffer = albedo.buffer;
    data.emissiveBuffer = emissive.buffer;
    system->SetAlbedoData(data);
    Ticks(20);
    const float a = std::pow((188.0f / 255.0f + 0.055f) / 1.055f, 2.4f);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(system->GetClusterRadiosity()[k], e[k] / (1.0f - a), 0.01f * e[k] / (1.0f - a)) << k;
    system->SetAlbedoData(Enlighten::SystemAlbedoData());
}

TEST_F(GIBounceTest, ALitRedWallMakesTheFloorBesideItRedderThanFarFloor)
{
    // Clusters: 0 floor beside the wall, 1 far floor, 2 the wall; the light only reaches the wall.
    gitool::SystemSpec spec = Spec(3, {0, 1, 0, 0, 1, 0, 1, 0, 0}, {});
    spec.bounces = {{2, 0, 0.3f}, {2, 1, 0.03f}};
    Enlighten::CpuSystem* system = Load(spec);
    ASSERT_NE(system, nullptr);
    OwnedBuffer<Enlighten::AlbedoBuffer, uint8_t> albedo(3);
    const uint8_t white[4] = {255, 255, 255, 255};
    Enlighten::SetUniformAlbedo(albedo.buffer, white);
    albedo.Colours()[2 * 4 + 1] = albedo.Colours()[2 * 4 + 2] = 0; // the wall is red
    Enlighten::SystemAlbedoData data;
    data.albedoBuffer = albedo.buffer;
    system->SetAlbedoData(data);
    scene.manager->GetUpdateManager()->EnqueueUpdateLight(Directional(-1, 0, 0, 1, 1, 1));
    Ticks(3);
    const std::array<float, 3> nearFloor = Irradiance(0); // texel 0: cluster 0
    const std::array<float, 3> farFloor = Irradiance(2);  // texel 2: cluster 1
    EXPECT_NEAR(nearFloor[0], 0.3f, 0.03f);
    EXPECT_LT(nearFloor[1], 0.02f);
    EXPECT_GT(nearFloor[0], farFloor[0] * 5.0f);
    system->SetAlbedoData(Enlighten::SystemAlbedoData());
}

// The GI settings' bounce scale scales the light the lit wall passes to the floor, and their
// indirect output scale the floor's irradiance in the lightmap; the wall, lit only directly,
// has no irradiance of its own to scale.
TEST_F(GIBounceTest, TheBounceAndIndirectOutputScalesOfTheSettingsReachTheLightmap)
{
    gitool::SystemSpec spec = Spec(3, {0, 1, 0, 0, 1, 0, 1, 0, 0}, {});
    spec.bounces = {{2, 0, 0.3f}};
    Enlighten::CpuSystem* system = Load(spec);
    ASSERT_NE(system, nullptr);
    OwnedBuffer<Enlighten::AlbedoBuffer, uint8_t> albedo(3);
    const uint8_t white[4] = {255, 255, 255, 255};
    GiveUniformAlbedo(*system, albedo, white);
    scene.manager->GetUpdateManager()->EnqueueUpdateLight(Directional(-1, 0, 0, 1, 1, 1));
    struct Case
    {
        float bounce, output, floor;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.3f}, {0.5f, 1.0f, 0.15f}, {1.0f, 2.0f, 0.6f}, {0.5f, 3.0f, 0.45f}, {0.0f, 1.0f, 0.0f}};
    GISettings& settings = scene.settings->GetGISettings();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bounce " << c.bounce << ", output " << c.output);
        settings.m_BounceScale = c.bounce;
        settings.m_IndirectOutputScale = c.output;
        Ticks(3);
        const std::array<float, 3> floor = Irradiance(0); // texel 0: cluster 0
        const std::array<float, 3> wall = Irradiance(3);  // texel 3: cluster 2
        EXPECT_NEAR(floor[0], c.floor, 0.02f + 0.03f * c.floor);
        EXPECT_NEAR(floor[2], c.floor, 0.02f + 0.03f * c.floor);
        EXPECT_LT(wall[0], 0.01f);
    }
    system->SetAlbedoData(Enlighten::SystemAlbedoData());
}

// A probe beside a lit red wall (the wall filling its −x half of the sphere) takes the wall's
// red through its cluster weights, its L1 pointing at the wall; a probe whose weights name a
// system that is not loaded keeps the environment alone, here black.
TEST_F(GIBounceTest, AProbeBesideALitRedWallTakesItsRedWithItsL1PointingAtTheWall)
{
    // The −x hemisphere projected: 2π·Y0 and −π·Y1 along x.
    const float constant = 2.0f * 3.14159265f * 0.282094792f, alongX = -3.14159265f * 0.488602512f;
    scene.AddProbes({2}, {{GIRuntimeTesting::InputHash(1), 0, 0, {constant, alongX, 0.0f, 0.0f}},
                          {GIRuntimeTesting::InputHash(9), 1, 0, {constant, alongX, 0.0f, 0.0f}}});
    Enlighten::CpuSystem* wall = Load(Spec(1, {1, 0, 0}, {}));
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(scene.manager->GetRuntimeProbeSetCount(), 1u);
    OwnedBuffer<Enlighten::AlbedoBuffer, uint8_t> albedo(1);
    const uint8_t red[4] = {255, 0, 0, 255};
    GiveUniformAlbedo(*wall, albedo, red);
    scene.SetUniformEnvironment(0.0f, 0.0f, 0.0f);
    scene.manager->GetUpdateManager()->EnqueueUpdateLight(Directional(-1, 0, 0, 1, 1, 1));
    // The wall is lit in the first tick; the probes read the wall's light as the next one begins.
    Ticks(3);
    const dynamic_array<SphericalHarmonicsL1>& probes = scene.manager->GetPendingCoefficients();
    ASSERT_EQ(probes.size(), 2u);
    // In the irradiance terms: a surface facing the wall gets 0.5 + 2 · 0.25 = 1, the wall's
    // radiosity; one facing away 0.
    EXPECT_NEAR(probes[0].sh[0], 0.5f, 0.005f) << "red: the wall's radiosity 1 over its solid angle";
    EXPECT_NEAR(probes[0].sh[1], -0.25f, 0.005f) << "its L1 points at the wall";
    EXPECT_EQ(probes[0].sh[2], 0.0f);
    for (int k = 4; k < 12; ++k)
        EXPECT_EQ(probes[0].sh[k], 0.0f) << "no green or blue, term " << k;
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(probes[1].sh[k], 0.0f) << "a missing system passes nothing, term " << k;

    // The light gone, the wall's light leaves the probe a tick after it leaves the wall.
    scene.manager->GetUpdateManager()->EnqueueRemoveLight(Geo::GeoGuid::Create(77, 1));
    Ticks(2);
    EXPECT_EQ(scene.manager->GetPendingCoefficients()[0].sh[0], 0.0f);
    wall->SetAlbedoData(Enlighten::SystemAlbedoData());
}

TEST_F(GIBounceTest, TheSystemSolvesWithTheColoursItWasGivenNotTheBuffersLaterContents)
{
    gitool::SystemSpec spec = Spec(1, {0, 1, 0}, {});
    Enlighten::CpuSystem* system = Load(spec);
    ASSERT_NE(system, nullptr);
    float given[3];
    {
        OwnedBuffer<Enlighten::EmissiveBuffer, uint16_t> emissive(1);
        const float e[3] = {0.25f, 0.5f, 0.125f};
        Enlighten::SetUniformEmissive(emissive.buffer, e);
        Enlighten::SystemAlbedoData data;
        data.emissiveBuffer = emissive.buffer;
        system->SetAlbedoData(data);
        // The engine refills its buffer for the next update; the system still has the old colours.
        const float other[3] = {4.0f, 0.0f, 0.0f};
        Enlighten::SetUniformEmissive(emissive.buffer, other);
        for (int k = 0; k < 3; ++k)
            given[k] = e[k];
    } // and then frees it
    Ticks(1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(system->GetClusterRadiosity()[k], given[k], 1.0f / 4096.0f) << k;
    // A buffer of another cluster count is not used: the system falls back to no emission.
    OwnedBuffer<Enlighten::EmissiveBuffer, uint16_t> wrong(2);
    const float bright[3] = {1.0f, 1.0f, 1.0f};
    Enlighten::SetUniformEmissive(wrong.buffer, bright);
    Enlighten::SystemAlbedoData data;
    data.emissiveBuffer = wrong.buffer;
    system->SetAlbedoData(data);
    Ticks(1);
    EXPECT_EQ(system->GetClusterRadiosity()[0], 0.0f);
    system->SetAlbedoData(Enlighten::SystemAlbedoData());
}

TEST_F(GIBounceTest, APendingAlbedoUpdateHandsTheSystemsBuffersToTheKitAndAFailureIsLoggedWithoutStoppingTheOthers)
{
    gitool::SystemSpec spec = Spec(1, {0, 1, 0}, {});
    Enlighten::CpuSystem* system = Load(spec);
    ASSERT_NE(system, nullptr);
    SystemCoreData* data = scene.manager->GetRadiosityDataManager().GetSystemData(GIRuntimeTesting::RadiosityHash(1));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetEmissiveBuffer(), nullptr);
    const float e[3] = {0.5f, 0.25f, 1.0f};
    Enlighten::SetUniformEmissive(data->GetEmissiveBuffer(), e);
    Ticks(1);
    EXPECT_EQ(system->GetClusterRadiosity()[0], 0.0f) << "the kit has not been given the buffer yet";

    CapturedLog log;
    // An unknown system first: the one after it still goes to the kit.
    scene.manager->AddPendingAlbedoUpdateForTests(Geo::GeoGuid::Create(1, 2));
    scene.manager->AddPendingAlbedoUpdateForTests(Hash128ToGuid(GIRuntimeTesting::InputHash(1)));
    const int before = scene.manager->GetAlbedoUpdateCount();
    Ticks(1);
    EXPECT_EQ(log.Count("Failed to issue albedo update."), 1u);
    EXPECT_EQ(scene.manager->GetAlbedoUpdateCount(), before + 1);
    EXPECT_EQ(system->GetEmissiveColours().size(), 4u);
    EXPECT_EQ(system->GetAlbedoColours().size(), 4u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(system->GetClusterRadiosity()[k], e[k], 1.0f / 4096.0f) << k;
    Ticks(1);
    EXPECT_EQ(log.Count("Failed to issue albedo update."), 1u) << "the pending set was emptied";
    EXPECT_EQ(scene.manager->GetAlbedoUpdateCount(), before + 1);
}
} // namespace GIBounceTests
