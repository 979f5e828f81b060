// A level built with realtime GI: gi-precompute lights a text scene, the content builder writes
// the scene mapping into the level and copies the GI files beside it, and opening the level
// maps its renderers to their systems and loads their files from Data/GI/level0.
#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/File/DataPaths.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tools/content-builder/ContentBuilder.h"
#include "tools/content-builder/GIRecords.h"
#include "tools/content-builder/Tests/BuiltContentFiles.h"
#include "tools/gi-precompute/GIScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace GISceneContentTests
{
// A floor and a wall side by side in one 32-texel atlas, four probes above the floor.
const char* const kGIScene = R"(atlas main 32
quad Floor atlas main at 0 0 size 16 16 center 0 0 0 normal 0 1 0 half 4 4
quad Wall atlas main at 16 8 size 16 8 center -4 2 0 normal 1 0 0 half 2 4
probes Probes 0 1 0 1 1 0 0 1 1 0.3 2 0.3
)";

// The wall's object comes first, so the mapping's order (floor first) is not the level's.
const char* const kLevel = R"({"file": "level0", "objects": [
    {"id": 5, "class": "GameObject", "name": "Wall", "fields": {"m_IsActive": true}},
    {"id": 6, "class": "Transform", "gameObject": 5},
    {"id": 7, "class": "MeshFilter", "gameObject": 5},
    {"id": 8, "class": "MeshRenderer", "gameObject": 5, "fields": {"m_Enabled": true}},
    {"id": 1, "class": "GameObject", "name": "Floor", "fields": {"m_IsActive": true}},
    {"id": 2, "class": "Transform", "gameObject": 1},
    {"id": 3, "class": "MeshFilter", "gameObject": 1},
    {"id": 4, "class": "MeshRenderer", "gameObject": 1, "fields": {"m_Enabled": true}},
    {"id": 10, "class": "GameObject", "name": "Sun", "fields": {"m_IsActive": true}},
    {"id": 11, "class": "Transform", "gameObject": 10},
    {"id": 12, "class": "Light", "gameObject": 10,
     "fields": {"m_Enabled": true, "m_Type": 1, "m_Shadows": {"m_Type": 2, "m_Bias": 0.25}}},
    {"id": 13, "class": "GameObject", "name": "Baked", "fields": {"m_IsActive": true}},
    {"id": 14, "class": "Transform", "gameObject": 13},
    {"id": 15, "class": "Light", "gameObject": 13, "fields": {"m_Enabled": true, "m_Type": 2, "m_Lightmapping": 2}}]})";

class GISceneContentTest : public BuiltContentFiles::SceneLoadTest
{
protected:
    GISceneContentTest() : SceneLoadTest({"Assets/Room.ext"}) {}

    void SetUp() override
    {
        m_OldFolders = AppFolders::Configured();
        SceneLoadTest::SetUp();
        m_Manager = std::make_unique<EnlightenRuntimeManager>();
        m_Manager->SetProcessorCountForTests(2);
        EnlightenRuntimeManager::SetInstanceForTests(m_Manager.get());
        SetIEnlighten(m_Manager.get());
        // The GI folder is found below the application's data folder, the bundle's Data.
        AppFolders::Folders folders;
        folders.bundle = m_Folder.Path("");
        folders.bundle.pop_back();
        AppFolders::Configure(folders);
    }

    void TearDown() override
    {
        SetIEnlighten(nullptr);
        m_Manager.reset();
        EnlightenRuntimeManager::SetInstanceForTests(nullptr);
        SceneLoadTest::TearDown();
        AppFolders::Restore(m_OldFolders);
    }

    // The scene lit into <temp>/gi, the level's source into <temp>/content.
    void Precompute(gitool::SceneResult& result)
    {
        std::string error;
        ASSERT_TRUE(
            gitool::PrecomputeScene(kGIScene, "scene", m_Folder.Path("gi/GI"), gitool::SceneOptions(), result, error))
            << error;
        std::ofstream mapping(m_Folder.Path("gi/mapping.json"));
        mapping << result.mapping;
        mapping.close();
        std::filesystem::create_directories(m_Folder.Path("content"));
        std::ofstream level(m_Folder.Path("content/level0.json"));
        level << kLevel;
        level.close();
        ASSERT_TRUE(level && mapping);
    }

    static Light* LightNamed(const char* name)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(Light::kClassID, objects, false);
        for (Object* object : objects)
        {
            auto* light = static_cast<Light*>(object);
            if (light->GetGameObjectPtr() != nullptr && std::string(light->GetGameObject().GetName()) == name)
                return light;
        }
        return nullptr;
    }

    std::optional<AppFolders::Folders> m_OldFolders;
    std::unique_ptr<EnlightenRuntimeManager> m_Manager;
};

TEST_F(GISceneContentTest, ABuiltLevelOpensWithItsRenderersMappedToTheirSystemsAndTheirFilesLoaded)
{
    gitool::SceneResult result;
    Precompute(result);
    ASSERT_EQ(result.systems.size(), 2u);
    // References resolve through the manager while building, so the level's name is mapped first.
    const std::string data = m_Folder.Path("Data");
    GetPersistentManager().SetPathRemap("level0", data + "/level0");
    ContentFolderOptions options;
    options.giFolder = m_Folder.Path("gi");
    std::string error;
    ASSERT_TRUE(BuildContentFolder(m_Folder.Path("content"), m_Folder.Path(""), options, error)) << error;
    ASSERT_TRUE(std::filesystem::is_directory(data + "/GI/level0"));
    ASSERT_EQ(GetAppDataPath(), data);

    ASSERT_NE(
        GetSceneManager().LoadScene("Assets/Room.ext", "level0", "", OrvaneGUID(), 0, RuntimeSceneManager::kFirstScene),
        nullptr);
    LightmapSettings* settings = GetLightmapSettingsPtr();
    ASSERT_NE(settings, nullptr);
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    EXPECT_EQ(mapping.CheckConsistency(), "");
    ASSERT_EQ(mapping.GetNumSystems(), 2);
    ASSERT_EQ(mapping.GetNumAtlases(), 1);
    EXPECT_EQ(mapping.GetSystemAtlases()[0].atlasSize, 32);
    // The settings the level did not give are the class's defaults, not zeros.
    const GISettings defaults;
    EXPECT_TRUE(settings->GetGISettings().m_EnableRealtimeLightmaps);
    EXPECT_EQ(settings->GetGISettings().m_AlbedoBoost, defaults.m_AlbedoBoost);
    EXPECT_EQ(settings->GetGISettings().m_BounceScale, defaults.m_BounceScale);
    EXPECT_EQ(settings->GetGISettings().m_IndirectOutputScale, defaults.m_IndirectOutputScale);
    EXPECT_EQ(settings->GetGISettings().m_TemporalCoherenceThreshold, defaults.m_TemporalCoherenceThreshold);
    EXPECT_TRUE(settings->GetGISettings().m_EnableBakedLightmaps);
    EXPECT_EQ(settings->GetLightmapsMode(), kCombinedDirectionalLightmapsMode);
    EXPECT_EQ(settings->GetRuntimeCPUUsage(), LightmapSettings::kDefaultRuntimeCPUUsage);

    // Each renderer by its object's name: its system's hashes, atlas and rectangle.
    const struct
    {
        const char* name;
        size_t system;
        Vector4f st;
    } cases[] = {{"Floor", 0, Vector4f(0.5f, 0.5f, 0.0f, 0.0f)}, {"Wall", 1, Vector4f(0.5f, 0.25f, 0.5f, 0.25f)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Renderer* renderer = RendererNamed(c.name);
        ASSERT_NE(renderer, nullptr);
        const EnlightenRendererInformation* info = mapping.GetRendererInformation(renderer->GetInstanceID());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->systemId, static_cast<int>(c.system));
        EXPECT_EQ(mapping.GetInputSystemHash(renderer->GetInstanceID()), result.systems[c.system].inputSystemHash);
        EXPECT_EQ(mapping.GetSystems()[c.system].radiositySystemHash, result.systems[c.system].radiosityHash);
        EXPECT_EQ(info->instanceHash, result.systems[c.system].clusterMaterials.front());
        EXPECT_EQ(renderer->GetLightmapIndexInt(kDynamicLightmap), 0);
        EXPECT_EQ(renderer->GetLightmapST(kDynamicLightmap), c.st);
    }

    // The probes, and the lights' modes: none given is realtime, a given one stays.
    ASSERT_NE(settings->GetLightProbes(), nullptr);
    const LightProbes::LightProbeData& probes = settings->GetLightProbes()->GetData();
    ASSERT_EQ(probes.GetNumProbes(), 4);
    EXPECT_EQ(probes.m_Positions[2], Vector3f(0.0f, 1.0f, 1.0f));
    // Their cells: one tetrahedron and an outer cell over each of its faces, so a renderer
    // inside blends all four probes.
    const LightProbes& asset = *settings->GetLightProbes();
    EXPECT_EQ(asset.Validate(), "");
    ASSERT_EQ(asset.GetCellCount(), 5);
    int cell = -1;
    Vector4f weights;
    float t = 0.0f;
    SphericalHarmonicsL2 sh;
    asset.GetInterpolatedLightProbe(Vector3f(0.3f, 1.25f, 0.3f), 1.0f, cell, weights, t, sh);
    ASSERT_EQ(cell, 0);
    EXPECT_GT(std::min(std::min(weights.x, weights.y), std::min(weights.z, weights.w)), 0.0f);
    ASSERT_EQ(probes.m_ProbeSets.size(), 1u);
    EXPECT_EQ(probes.m_ProbeSets[0].m_Hash, result.probes.hash);
    ASSERT_EQ(mapping.GetProbesets().size(), 1u);
    ASSERT_NE(LightNamed("Sun"), nullptr);
    ASSERT_NE(LightNamed("Baked"), nullptr);
    EXPECT_EQ(LightNamed("Sun")->GetLightData().m_Lightmapping, kLightmappingRealtimeOnly);
    EXPECT_EQ(LightNamed("Baked")->GetLightData().m_Lightmapping, kLightmappingBakedOnly);
    // A structure given in part keeps the class's defaults for the members left out.
    const ShadowSettings shadowDefaults;
    const ShadowSettings& shadows = LightNamed("Sun")->GetLightData().m_Shadows;
    EXPECT_EQ(shadows.m_Type, 2);
    EXPECT_EQ(shadows.m_Bias, 0.25f);
    EXPECT_EQ(shadows.m_Strength, shadowDefaults.m_Strength);
    EXPECT_EQ(shadows.m_NormalBias, shadowDefaults.m_NormalBias);
    EXPECT_EQ(shadows.m_NearPlane, shadowDefaults.m_NearPlane);
    EXPECT_EQ(shadows.m_Resolution, shadowDefaults.m_Resolution);

    // Opening the level loaded both systems and the probe set from Data/GI/level0.
    ASSERT_NE(m_Manager->GetUpdateManager(), nullptr);
    m_Manager->GetUpdateManager()->FlushCommands();
    EXPECT_EQ(m_Manager->GetRuntimeSystemCount(), 2u);
    EXPECT_EQ(m_Manager->GetRuntimeProbeSetCount(), 1u);
}

// Mappings the builder refuses, leaving the level as it was.
// The light the precompute lets pass between surfaces: a floor's four bands across from a wall
// (x = −4) receive from the wall's system, the band beside it most and each band further away
// less; coplanar bands pass each other nothing; the wall receives from the floor too. A scene
// of more surfaces than the precompute pairs up, and an "across" without its vector, are refused.
TEST(GIScenePrecompute, FacingSurfacesOfTwoSystemsPassLightNearestMost)
{
    ScopedFileSystem files;
    TemporaryFolder folder;
    gitool::SceneResult result;
    std::string error;
    ASSERT_TRUE(gitool::PrecomputeScene(R"(atlas main 32
quad Floor atlas main at 0 0 size 16 16 center 0 0 0 normal 0 1 0 across 1 0 0 half 4 4
quad Wall atlas main at 16 0 size 16 16 center -4 2 0 normal 1 0 0 across 0 -1 0 half 2 4
)",
                                        "scene", folder.Path() + "/gi", gitool::SceneOptions(), result, error))
        << error;
    ASSERT_EQ(result.systems.size(), 2u);
    const gitool::SystemSpec& floor = result.systems[0];
    const gitool::SystemSpec& wall = result.systems[1];
    EXPECT_TRUE(floor.bounces.empty()) << "the floor's bands lie in one plane";
    float fromWall[4] = {0, 0, 0, 0};
    for (const gitool::SystemSpec::LinkedBounce& b : floor.linkedBounces)
    {
        EXPECT_EQ(b.fromSystem, wall.inputSystemHash);
        ASSERT_GE(b.to, 0);
        ASSERT_LT(b.to, 4);
        EXPECT_GT(b.weight, 0.0f);
        fromWall[b.to] += b.weight;
    }
    // Band 0 runs along the wall (the floor's "across" is +x, away from it).
    for (int band = 0; band + 1 < 4; ++band)
        EXPECT_GT(fromWall[band], fromWall[band + 1] * 1.2f) << "band " << band;
    // A wall half the floor's width beside a band: about a third of its hemisphere, and well
    // under all of it.
    EXPECT_GT(fromWall[0], 0.15f);
    EXPECT_LT(fromWall[0], 0.5f);
    EXPECT_FALSE(wall.linkedBounces.empty()) << "the floor lights the wall back";

    std::string crowded = "atlas main 64\n";
    for (int i = 0; i < 33; ++i)
        crowded += "quad Q" + std::to_string(i) + " atlas main at 0 0 size 1 1 center 0 " + std::to_string(i) +
                   " 0 normal 0 1 0 half 1 1\n";
    EXPECT_FALSE(gitool::PrecomputeScene(crowded, "crowded", folder.Path() + "/gi2", gitool::SceneOptions(), result, error));
    EXPECT_NE(error.find("more than 128 surfaces"), std::string::npos) << error;
    EXPECT_FALSE(gitool::PrecomputeScene(
        "atlas main 8\nquad F atlas main at 0 0 size 4 4 center 0 0 0 normal 0 1 0 across half 1 1\n", "bad",
        folder.Path() + "/gi3", gitool::SceneOptions(), result, error));
}

// What the probes see: one a unit in front of a wall (x = −4, facing +x) takes the wall's light
// over most of its −x half, its linear term along −x; the floor below it shows along −y. A probe
// behind the wall meets only the wall's back, which passes nothing.
TEST(GIScenePrecompute, AProbeSeesTheLitFacesAroundItAlongTheirDirectionsAndNothingFromBehind)
{
    gitool::SceneResult result;
    {
        ScopedFileSystem files;
        TemporaryFolder folder;
        std::string error;
        const std::string scene = "atlas main 32\n"
                                  "quad Floor atlas main at 0 0 size 16 16 center 0 0 0 normal 0 1 0 across 1 0 0 "
                                  "half 4 4\n"
                                  "quad Wall atlas main at 16 0 size 16 16 center -4 2 0 normal 1 0 0 across 0 -1 0 "
                                  "half 2 4\n"
                                  "probes Room -3 2 0  -5 2 0\n";
        const bool made =
            gitool::PrecomputeScene(scene, "scene", folder.Path() + "/gi", gitool::SceneOptions(), result, error);
        ASSERT_TRUE(made) << error;
    }
    ASSERT_EQ(result.systems.size(), 2u);
    float wall[2][4] = {}, floor[2][4] = {};
    for (const gitool::ProbeSetSpec::ClusterWeight& w : result.probes.clusterWeights)
    {
        ASSERT_GE(w.probe, 0);
        ASSERT_LT(w.probe, 2);
        ASSERT_GE(w.cluster, 0);
        ASSERT_LT(w.cluster, 4);
        float(&sum)[4] = w.system == result.systems[1].inputSystemHash ? wall[w.probe] : floor[w.probe];
        for (int k = 0; k < 4; ++k)
            sum[k] += w.l1[k];
    }
    // The whole −x half projected would be 2π·Y0 = 1.77 and −π·Y1 = −1.53.
    EXPECT_GT(wall[0][0], 0.9f);
    EXPECT_LT(wall[0][0], 1.78f);
    EXPECT_LT(wall[0][1], -0.7f) << "towards the wall";
    EXPECT_LT(std::fabs(wall[0][3]), 0.05f) << "the wall lies evenly on both sides along z";
    EXPECT_GT(floor[0][0], 0.1f);
    EXPECT_LT(floor[0][2], -0.1f) << "the floor lies below";
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(wall[1][k], 0.0f) << "the wall's back passes nothing, term " << k;
    EXPECT_NE(result.report.back().find("Room: 2 probes"), std::string::npos) << result.report.back();
}

TEST(GIMappingRecords, AMappingThatDoesNotFitTheLevelIsRefusedAndChangesNothing)
{
    const char* const hash = "\"0123456789abcdef0123456789abcdef\"";
    const std::string system = std::string(R"("inputSystemHash": )") + hash + R"(, "radiositySystemHash": )" + hash +
                               R"(, "instanceHash": )" + hash;
    const std::string atlas =
        std::string(R"("atlases": [{"atlasSize": 16, "atlasHash": )") + hash + R"(, "firstSystemId": 0}])";
    const struct
    {
        const char* why;
        std::string mapping;
        const char* error;
    } cases[] = {
        {"a name the level lacks",
         R"({"systems": [{"renderer": "Door", "atlasIndex": 0, "atlasOffsetX": 0, "atlasOffsetY": 0, "width": 4, "height": 4, )" +
             system + "}], " + atlas + "}",
         "holds 0 times"},
        {"a name the level holds twice",
         R"({"systems": [{"renderer": "Twin", "atlasIndex": 0, "atlasOffsetX": 0, "atlasOffsetY": 0, "width": 4, "height": 4, )" +
             system + "}], " + atlas + "}",
         "holds 2 times"},
        {"an object without a renderer",
         R"({"systems": [{"renderer": "Bare", "atlasIndex": 0, "atlasOffsetX": 0, "atlasOffsetY": 0, "width": 4, "height": 4, )" +
             system + "}], " + atlas + "}",
         "no single renderer"},
        {"a rectangle past the atlas",
         R"({"systems": [{"renderer": "Floor", "atlasIndex": 0, "atlasOffsetX": 14, "atlasOffsetY": 0, "width": 4, "height": 4, )" +
             system + "}], " + atlas + "}",
         "does not lie inside"},
        {"an atlas that is not there",
         R"({"systems": [{"renderer": "Floor", "atlasIndex": 1, "atlasOffsetX": 0, "atlasOffsetY": 0, "width": 4, "height": 4, )" +
             system + "}], " + atlas + "}",
         "atlasIndex"},
        {"a short hash",
         R"({"systems": [{"renderer": "Floor", "atlasIndex": 0, "atlasOffsetX": 0, "atlasOffsetY": 0, "width": 4, "height": 4, )"
         R"("inputSystemHash": "12", "radiositySystemHash": "12", "instanceHash": "12"}], )" +
             atlas + "}",
         "32 hex digits"},
        {"probes without positions", std::string(R"({"systems": [], "atlases": [], "probesets": [)") + hash + "]}",
         "probePositions"},
    };
    const char* const level = R"({"file": "level0", "objects": [
        {"id": 1, "class": "GameObject", "name": "Floor"}, {"id": 2, "class": "MeshRenderer", "gameObject": 1},
        {"id": 3, "class": "GameObject", "name": "Twin"}, {"id": 4, "class": "GameObject", "name": "Twin"},
        {"id": 5, "class": "GameObject", "name": "Bare"}, {"id": 6, "class": "Transform", "gameObject": 5}]})";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        std::string text = level;
        std::string error;
        EXPECT_FALSE(ApplyGIMapping(text, c.mapping, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(text, level) << "the level changed";
    }
}
} // namespace GISceneContentTests
