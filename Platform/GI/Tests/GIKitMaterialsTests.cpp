// The kit's material inputs: each cluster takes the mean of the covered texels under its
// points, uncovered clusters keep the default grey, and a material made dynamic overrides the
// rendered emission of exactly its clusters with its colour.
#include "Platform/GI/KitData.h"
#include "Platform/GI/Materials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace GIKitMaterialsTests
{
// The albedo UV of one input point.
struct PointSpec
{
    float u, v;
};

// A workspace whose clusters hold the given points, and material data giving cluster c the
// material index materials[c] of the GUIDs listed.
struct KitMaterialScene
{
    // Lays the clusters' points end to end in one array and gives each cluster a record of its
    // first point and its point count. Clusters of two points and one point give the records (0,
    // 2) and (2, 1). The workspace and the material data must be filled before the buffers are
    // made, because the buffer sizes are computed from them.
    KitMaterialScene(const std::vector<std::vector<PointSpec>>& clusters, const std::vector<uint32_t>& materials,
                     const std::vector<Enlighten::GeoGuid>& guids)
    {
        std::vector<Enlighten::InputPoint> points;
        std::vector<Enlighten::InputCluster> records;
        for (const std::vector<PointSpec>& cluster : clusters)
        {
            // Taken before this cluster's points are appended, so the current size is the index of
            // its first point.
            records.push_back(Enlighten::InputCluster{static_cast<uint32_t>(points.size()),
                                                      static_cast<uint32_t>(cluster.size()), 1.0f, 0u});
            for (const PointSpec& p : cluster)
            {
                Enlighten::InputPoint point = Enlighten::InputPoint();
                point.albedoUV[0] = p.u;
                point.albedoUV[1] = p.v;
                points.push_back(point);
            }
        }
        workspace = Enlighten::CreateEmpty<Enlighten::InputWorkspace>();
        EXPECT_TRUE(Enlighten::SetBlock(workspace->blocks[Enlighten::kIwsPoints], 1, points.data(),
                                        static_cast<uint32_t>(points.size() * sizeof(points[0]))));
        EXPECT_TRUE(Enlighten::SetBlock(workspace->blocks[Enlighten::kIwsClusters], 2, records.data(),
                                        static_cast<uint32_t>(records.size() * sizeof(records[0]))));
        materialData = Enlighten::CreateEmpty<Enlighten::ClusterAlbedoWorkspaceMaterialData>();
        EXPECT_TRUE(Enlighten::SetBlock(materialData->blocks[Enlighten::kCawClusterMaterials], 2, materials.data(),
                                        static_cast<uint32_t>(materials.size() * 4)));
        EXPECT_TRUE(Enlighten::SetBlock(materialData->blocks[Enlighten::kCawMaterialGuids], 3, guids.data(),
                                        static_cast<uint32_t>(guids.size() * sizeof(guids[0]))));
        // The division rounds down and the 1 makes up for it: 40 bytes need 40 / 16 + 1 = 3 slots,
        // or 48 bytes. An exact multiple gets one spare slot, and a size of zero still gives a
        // non-null pointer.
        albedoMemory.resize(Enlighten::CalcAlbedoBufferSize(workspace) / 16 + 1);
        emissiveMemory.resize(Enlighten::CalcEmissiveBufferSize(workspace) / 16 + 1);
        materialMemory.resize(Enlighten::CalcDynamicMaterialWorkspaceSize(materialData) / 16 + 1);
        albedo = Enlighten::CreateAlbedoBuffer(workspace, albedoMemory.data());
        emissive = Enlighten::CreateEmissiveBuffer(workspace, emissiveMemory.data());
        dynamic = Enlighten::CreateDynamicMaterialWorkspace(materialData, materialMemory.data());
    }
    // Frees just the two objects made by CreateEmpty. The albedo, emissive and dynamic pointers
    // were made over the vectors' memory, which the vectors release themselves.
    ~KitMaterialScene()
    {
        Enlighten::FreeInputWorkspace(workspace);
        Enlighten::FreeClusterAlbedoWorkspaceMaterialData(materialData);
    }
    // A copy would hold the same raw pointers, and both destructors would free them.
    KitMaterialScene(const KitMaterialScene&) = delete;
    KitMaterialScene& operator=(const KitMaterialScene&) = delete;

    // Runs the call with a scratch lookup that lives only as long as the call. The default
    // lookupBytes is cut down to the size asked for; a smaller value reports too little room, and
    // a larger one can't claim more than was allocated.
    bool MakeDynamic(Enlighten::GeoGuid guid, size_t lookupBytes = std::numeric_limits<size_t>::max())
    {
        const size_t bytes = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(materialData);
        std::vector<uint8_t> lookup(bytes + 16);
        return Enlighten::InitialiseMaterialEmissiveAsDynamic(materialData, dynamic, guid, lookup.data(),
                                                              std::min(lookupBytes, bytes));
    }
    // Each cluster has four 16-bit values in a row, so cluster 2 starts at index 8. They are fixed
    // point, with 4096 standing for 1.0.
    std::vector<uint16_t> Emission(uint32_t cluster) const
    {
        const uint16_t* c = emissive->Colours() + cluster * 4;
        return {c[0], c[1], c[2], c[3]};
    }

    // A vector of these starts on a 16-byte boundary, which a vector of plain bytes does not ask
    // for.
    struct alignas(16) Slot
    {
        uint8_t bytes[16];
    };
    Enlighten::InputWorkspace* workspace = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    std::vector<Slot> albedoMemory, emissiveMemory, materialMemory;
    Enlighten::AlbedoBuffer* albedo = nullptr;
    Enlighten::EmissiveBuffer* emissive = nullptr;
    Enlighten::DynamicMaterialWorkspace* dynamic = nullptr;
};

// A 2 × 2 image, bottom row first: red and blue below, an uncovered texel and white above.
std::vector<uint8_t> TwoByTwo()
{
    // Four bytes per texel, the last being coverage. The uncovered texel has the odd colour 7, so
    // it would show in a result if it were sampled by mistake.
    return {255, 0, 0, 255, 0, 0, 255, 255, 7, 7, 7, 0, 255, 255, 255, 255};
}

TEST(GIKitMaterials, EachClusterTakesTheMeanOfItsCoveredTexelsAndUncoveredOnesStayGrey)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // On a 2 × 2 image a coordinate of 0.25 falls in texel 0 and 0.75 in texel 1, so the first
    // cluster reads red and blue and the second reads the uncovered texel.
    KitMaterialScene scene(
        {{{0.25f, 0.25f}, {0.75f, 0.25f}}, {{0.25f, 0.75f}}, {{nan, 0.5f}}, {{2.0f, 2.0f}}, {{1e30f, -1e30f}}},
        {0, 0, 0, 0, 0}, {Enlighten::GeoGuid::Create(1, 1)});
    const std::vector<uint8_t> image = TwoByTwo();
    ASSERT_TRUE(Enlighten::InitialiseAlbedoBufferFromTexture(scene.workspace, image.data(), 2, 2, scene.albedo));
    const uint8_t* a = scene.albedo->Colours();
    // The mean is taken on the stored bytes: (255 + 0) / 2 = 127.5, rounded up to 128. Averaging
    // in linear light would give 188 instead.
    EXPECT_EQ(std::vector<uint8_t>(a, a + 4), (std::vector<uint8_t>{128, 0, 128, 255})) << "red and blue averaged";
    EXPECT_EQ(std::vector<uint8_t>(a + 4, a + 8), (std::vector<uint8_t>{188, 188, 188, 255}))
        << "an uncovered texel: the grey of a linear 0.5";
    EXPECT_EQ(std::vector<uint8_t>(a + 8, a + 12), (std::vector<uint8_t>{188, 188, 188, 255})) << "a NaN UV samples nothing";
    EXPECT_EQ(std::vector<uint8_t>(a + 12, a + 16), (std::vector<uint8_t>{255, 255, 255, 255}))
        << "UVs past the edge clamp to it";
    // The huge u clamps to the right column and the huge negative v to the bottom row, which is
    // the blue texel.
    EXPECT_EQ(std::vector<uint8_t>(a + 16, a + 20), (std::vector<uint8_t>{0, 0, 255, 255}))
        << "UVs beyond any int clamp too (the bottom-right texel)";

    // A zero width and a null image are refused.
    EXPECT_FALSE(Enlighten::InitialiseAlbedoBufferFromTexture(scene.workspace, image.data(), 0, 2, scene.albedo));
    EXPECT_FALSE(Enlighten::InitialiseAlbedoBufferFromTexture(scene.workspace, nullptr, 2, 2, scene.albedo));
    // This scene has one cluster where the first has five, so its buffer does not match the first
    // workspace.
    KitMaterialScene other({{{0.5f, 0.5f}}}, {0}, {Enlighten::GeoGuid::Create(1, 1)});
    EXPECT_FALSE(Enlighten::InitialiseAlbedoBufferFromTexture(scene.workspace, image.data(), 2, 2, other.albedo))
        << "a buffer of another system's clusters";
}

TEST(GIKitMaterials, ADynamicMaterialsColourReplacesTheRenderedEmissionOfItsClustersOnly)
{
    const Enlighten::GeoGuid panel = Enlighten::GeoGuid::Create(7, 7), wall = Enlighten::GeoGuid::Create(3, 3);
    // The material indices 1, 0, 1 point into the list {wall, panel}: clusters 0 and 2 are the
    // panel and cluster 1 is the wall.
    KitMaterialScene scene({{{0.25f, 0.25f}}, {{0.75f, 0.75f}}, {{0.75f, 0.75f}}}, {1, 0, 1}, {wall, panel});
    const std::vector<uint8_t> image = TwoByTwo();
    // Nothing is dynamic yet, so this fill gives the plain rendered emission to compare with
    // later.
    ASSERT_TRUE(
        Enlighten::InitialiseEmissiveBufferFromTexture(scene.workspace, image.data(), 2, 2, scene.dynamic, scene.emissive));
    EXPECT_EQ(scene.Emission(0), (std::vector<uint16_t>{4096, 0, 0, 4096})) << "255 is 1.0";
    EXPECT_EQ(scene.Emission(1), (std::vector<uint16_t>{4096, 4096, 4096, 4096}));

    // One channel below 1.0, one above it and one that isn't finite: 0.5 × 4096 = 2048, 2 × 4096 =
    // 8192, and infinity is stored as 0.
    const float colour[3] = {0.5f, 2.0f, std::numeric_limits<float>::infinity()};
    EXPECT_FALSE(Enlighten::SetMaterialEmissiveColour(scene.materialData, scene.dynamic, panel, colour))
        << "not dynamic yet";
    EXPECT_FALSE(scene.MakeDynamic(Enlighten::GeoGuid::Create(9, 9))) << "not one of the system's materials";
    // The same material is accepted on the next line with a full lookup, so a refused attempt must
    // not leave it half registered.
    EXPECT_FALSE(scene.MakeDynamic(panel, 16)) << "a lookup too small";
    ASSERT_TRUE(scene.MakeDynamic(panel));
    ASSERT_TRUE(Enlighten::SetMaterialEmissiveColour(scene.materialData, scene.dynamic, panel, colour));
    // SetMaterialEmissiveColour is not handed the emissive buffer, so the buffer is filled again
    // from the same image before it is read.
    ASSERT_TRUE(
        Enlighten::InitialiseEmissiveBufferFromTexture(scene.workspace, image.data(), 2, 2, scene.dynamic, scene.emissive));
    EXPECT_EQ(scene.Emission(0), (std::vector<uint16_t>{2048, 8192, 0, 4096})) << "the panel's colour; inf becomes 0";
    EXPECT_EQ(scene.Emission(1), (std::vector<uint16_t>{4096, 4096, 4096, 4096})) << "the wall keeps its render";
    // The panel's second cluster samples the white texel, yet ends with the same values as the
    // first, which samples red: the colour replaces the render and is not multiplied by it.
    EXPECT_EQ(scene.Emission(2), (std::vector<uint16_t>{2048, 8192, 0, 4096}));
    EXPECT_TRUE(Enlighten::UpdateAlbedoBuffer(scene.dynamic, scene.albedo));
}
} // namespace GIKitMaterialsTests
