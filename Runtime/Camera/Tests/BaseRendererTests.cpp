/*
 * Checks how a renderer is flattened into a RenderNodeQueue, and how it stores lightmap indices
 * and refreshes its world bounds. The flattening tests set state on a TestRenderer, pass it to
 * FlattenToRenderQueue with two caller values and an override tag, then read the node back
 * together with the material data kept beside it in the queue. Ownership is part of the contract:
 * a node must keep its material data and property sheet alive by references of its own. The last
 * test needs no object model, because it exercises only the queue's byte storage.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

namespace
{
using Orvane::Material;

// Handed to StartObjectModel as a function pointer, so Material is known before a test body
// creates one.
void RegisterClassesWithMaterial()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_Material();
}

class BaseRendererTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&RegisterClassesWithMaterial); }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }
};

TEST_F(BaseRendererTest, ARendererWithoutMaterialsFlattensToANodeWithNoMaterialData)
{
    TestRenderer renderer(3);
    renderer.SetShadowCastingMode(kShadowCastingTwoSided);
    renderer.SetReceiveShadows(false);
    renderer.Place(Matrix4x4f::identity);
    RenderNodeQueue queue;
    EXPECT_EQ(BaseRenderer::FlattenToRenderQueue(queue, renderer, 4, 5, -1), 0);
    ASSERT_EQ(queue.nodes.size(), 1u);
    const RenderNodeQueue::Node& node = queue.nodes[0];
    EXPECT_EQ(node.materialCount, 0u);
    EXPECT_EQ(queue.additionalData.size(), 0u);
    EXPECT_EQ(node.rendererType, 3u);
    EXPECT_EQ(node.renderer, &renderer);
    EXPECT_EQ(node.callerValues[0], 4);
    EXPECT_EQ(node.callerValues[1], 5);
    // An exact comparison rather than a bit test: with shadow receiving off, no other flag may be
    // set.
    EXPECT_EQ(node.flags, RenderNodeQueue::kTwoSidedShadows);
    EXPECT_EQ(node.rendererDataOffset, -1);
    EXPECT_EQ(node.probeAnchor[0], -1);
    EXPECT_EQ(node.customProperties, nullptr);
    EXPECT_EQ(node.customPropertiesHash, 0u);
}

TEST_F(BaseRendererTest, AnUnresolvedSlotFlattensToTheDefaultMaterialWithOverrideMinusOne)
{
    Material* material = Material::CreateWithoutShader(0);
    ASSERT_NE(material, nullptr);
    const int tag = shadertag::GetShaderTagID("RenderType");
    material->SetOverrideTag(tag, shadertag::GetShaderTagID("Opaque"));
    PPtr<Material> missing;
    // No object was made for this ID, so the slot is filled but cannot be resolved, unlike a slot
    // left null.
    missing.SetInstanceID(987654);

    TestRenderer renderer;
    renderer.materials = {PPtr<Material>(material), missing};
    renderer.subsetBase = 10;
    RenderNodeQueue queue;
    BaseRenderer::FlattenToRenderQueue(queue, renderer, -1, -1, tag);
    ASSERT_EQ(queue.nodes[0].materialCount, 2u);
    // The node must point at the material's own shared data, so addresses are compared and not
    // contents.
    EXPECT_EQ(queue.GetMaterial(0, 0).shared, &material->GetSharedMaterialData());
    EXPECT_EQ(queue.GetMaterial(0, 0).overrideTag, shadertag::GetShaderTagID("Opaque"));
    EXPECT_EQ(queue.GetMaterial(0, 1).shared, &Material::GetDefault()->GetSharedMaterialData());
    EXPECT_EQ(queue.GetMaterial(0, 1).overrideTag, -1);
    // A slot's subset is subsetBase plus the slot number: 10 + 0 and 10 + 1.
    EXPECT_EQ(queue.GetSubset(0, 0), 10);
    EXPECT_EQ(queue.GetSubset(0, 1), 11);

    // The node holds its own reference until the queue is cleaned up.
    SharedMaterialData& shared = material->GetSharedMaterialData();
    // Read while the node still holds its reference, so Cleanup has to lower it by exactly one.
    const int held = shared.GetRefCount();
    queue.Cleanup();
    EXPECT_EQ(shared.GetRefCount(), held - 1);
    EXPECT_TRUE(queue.nodes.empty());
    EXPECT_TRUE(queue.additionalData.empty());
}

TEST_F(BaseRendererTest, NodesKeepTheCustomPropertiesAliveAfterTheRendererDropsThem)
{
    ShaderPropertySheet* sheet = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    sheet->ComputeHash();
    TestRenderer renderer;
    renderer.SetCustomProperties(sheet);
    sheet->Release(kMemShader); // the renderer's reference is the only one now
    RenderNodeQueue queue;
    BaseRenderer::FlattenToRenderQueue(queue, renderer, -1, -1, -1);
    renderer.SetCustomProperties(nullptr);
    ASSERT_EQ(queue.nodes[0].customProperties, sheet);
    // The count goes 1 on creation, 2 with the renderer, 1 after Release, 2 with the node, and
    // back to 1 once the renderer lets go. What is left is the node's.
    EXPECT_EQ(sheet->GetRefCount(), 1);
    EXPECT_EQ(queue.nodes[0].customPropertiesHash, sheet->GetHash());
}

TEST_F(BaseRendererTest, LightmapIndicesOutsideTheRangeStoreNoneWithAnError)
{
    struct Case
    {
        int index;
        int stored;
        bool error;
    };
    // 65535 becomes -1 silently, just as -1 itself does, while 70000 and -5 also end as -1 but log
    // the error.
    const Case cases[] = {{-1, -1, false},   {0, 0, false},  {65535, -1, false},
                          {70000, -1, true}, {-5, -1, true}, {1234, 1234, false}};
    for (const Case& c : cases)
    {
        TestRenderer renderer;
        // Set first, so the later check can show that writing the static index leaves the dynamic
        // one alone.
        renderer.SetLightmapIndexIntNoDirty(7, kDynamicLightmap);
        CapturedLog log;
        renderer.SetLightmapIndexIntNoDirty(c.index, kStaticLightmap);
        EXPECT_EQ(renderer.GetLightmapIndexInt(kStaticLightmap), c.stored) << c.index;
        EXPECT_EQ(renderer.GetLightmapIndexInt(kDynamicLightmap), 7) << c.index;
        EXPECT_EQ(log.Count("Lightmap index must be less than 65535"), c.error ? 1u : 0u) << c.index;
        EXPECT_EQ(log.Text().empty(), !c.error) << c.index;
    }
}

TEST_F(BaseRendererTest, WorldBoundsFollowATransformChange)
{
    TestRenderer renderer;
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    EXPECT_EQ(bounds.GetCenter().x, 0.0f);
    // Nothing moved since the last call, so the cached box must be returned and updateCount stays
    // at 1.
    renderer.GetWorldAABB(bounds);
    EXPECT_EQ(renderer.updateCount, 1);
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(5.0f, 0.0f, 0.0f));
    renderer.Place(moved);
    renderer.GetWorldAABB(bounds);
    EXPECT_EQ(bounds.GetCenter().x, 5.0f);
    EXPECT_EQ(bounds.GetExtent().x, 0.5f);
    EXPECT_EQ(renderer.updateCount, 2);
    // Local bounds ignore the placement: the centre is 0 again although the world centre is 5.
    renderer.GetLocalAABB(bounds);
    EXPECT_EQ(bounds.GetCenter().x, 0.0f);
}

TEST(RenderNodeQueueTest, ReservedDataIsAddressedByOffsetsAndGrowsAtLeastTwofold)
{
    RenderNodeQueue queue;
    EXPECT_EQ(queue.ReserveAdditionalData(24), 0);
    // Each piece starts 16-byte aligned, so pointers after 4-byte subsets stay aligned.
    EXPECT_EQ(queue.ReserveAdditionalData(4), 32);
    // The first piece ends at 24 and the next starts at 32, the following multiple of 16. Adding 4
    // bytes gives 36.
    EXPECT_EQ(queue.additionalData.size(), 36u);
    // Growing from 24 to just 36 would reallocate often; doubling asks for at least 48.
    EXPECT_GE(queue.additionalData.capacity(), 48u);
    // An empty piece still gets an aligned offset: 36 rounds up to 48.
    EXPECT_EQ(queue.ReserveAdditionalData(0), 48);
}
} // namespace
