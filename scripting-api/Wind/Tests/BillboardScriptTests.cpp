// The billboard asset's and renderer's faces over the engine's: the render mesh a script makes
// of an outline, the preview mesh, checked sizes, the renderer's asset, and a face without an
// engine asset.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/Billboard/SharedBillboardData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Wind/BillboardAsset.h"
#include "scripting-api/Wind/BillboardRenderer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace BillboardScriptTests
{
using ScriptBillboardAsset = OrvaneEngine::BillboardAsset;

class BillboardScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    // A unit quad outline: four corners, two triangles, 2 x 3 units standing 0.5 above its base.
    ::BillboardAsset& MakeQuadAsset()
    {
        // The asset is made straight in the engine and no script object is involved yet, so each
        // test chooses when its face comes into being. The caller owns the result and has to
        // destroy it.
        auto* asset = static_cast<::BillboardAsset*>(
            Object::Produce(::BillboardAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        asset->Reset();
        SharedBillboardData& data = asset->GetWritableData();
        data.vertices.push_back(Vector2f(0, 0));
        data.vertices.push_back(Vector2f(1, 0));
        data.vertices.push_back(Vector2f(1, 1));
        data.vertices.push_back(Vector2f(0, 1));
        // The two triangles share the diagonal from corner 0 to corner 2, so four vertices serve
        // six indices. The render mesh must hand back this same order.
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            data.indices.push_back(i);
        asset->SetWidth(2.0f);
        asset->SetHeight(3.0f);
        asset->SetBottom(0.5f);
        // Runs last, once outline and sizes are complete, as it would for an asset whose data had
        // just been loaded.
        asset->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *asset;
    }
};

TEST_F(BillboardScriptTest, TheRenderMeshOfAFourVertexAssetCarriesItsSizeInTheSecondChannel)
{
    ::BillboardAsset& native = MakeQuadAsset();
    ScriptBillboardAsset* asset = ScriptBillboardAsset::From(&native);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->get_vertexCount(), 4);
    EXPECT_EQ(asset->get_indexCount(), 6);
    EXPECT_EQ(asset->get_width(), 2.0f);

    const OrvaneEngine::Mesh mesh;
    // Nine vertices at (1, 1, 1) go in first. Finding four at the origin afterwards shows that
    // MakeRenderMesh replaces the old data instead of adding to it.
    mesh.set_vertices(std::vector<OrvaneEngine::Vector3>(9, OrvaneEngine::Vector3(1, 1, 1)));
    // The size passed here, 5 x 7, differs from the asset's own 2 x 3, so the values found in
    // channel 1 can have come from the arguments alone.
    asset->MakeRenderMesh(mesh, 5.0f, 7.0f, 0.25f);
    const std::vector<OrvaneEngine::Vector3> vertices = mesh.get_vertices();
    ASSERT_EQ(vertices.size(), 4u);
    for (const OrvaneEngine::Vector3& v : vertices)
        EXPECT_TRUE(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f);
    std::vector<OrvaneEngine::Vector4> sizes;
    mesh.GetUVs(1, &sizes);
    ASSERT_EQ(sizes.size(), 4u);
    for (const OrvaneEngine::Vector4& s : sizes)
        EXPECT_TRUE(s.x == 5.0f && s.y == 7.0f && s.z == 0.25f && s.w == 0.0f);
    const std::vector<OrvaneEngine::Vector2> outline = mesh.get_uv();
    ASSERT_EQ(outline.size(), 4u);
    // Entry 2 is the corner (1, 1) of the outline, unscaled: the size travels in the other
    // channel.
    EXPECT_EQ(outline[2].x, 1.0f);
    EXPECT_EQ(outline[2].y, 1.0f);
    EXPECT_EQ(mesh.get_triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    const std::vector<OrvaneEngine::Color> colors = mesh.get_colors();
    ASSERT_EQ(colors.size(), 4u);
    EXPECT_EQ(colors[3].a, 0.0f);

    // The preview stands the outline in the asset's own size over its base.
    asset->MakePreviewMesh(mesh);
    const std::vector<OrvaneEngine::Vector3> preview = mesh.get_vertices();
    ASSERT_EQ(preview.size(), 4u);
    // The width of 2 is centred on x, so outline x 0 lands at -1 and outline x 1 at 1. The top
    // edge is the base 0.5 plus the height 3, which gives 3.5.
    EXPECT_EQ(preview[0].x, -1.0f);
    EXPECT_EQ(preview[2].x, 1.0f);
    EXPECT_EQ(preview[2].y, 3.5f);

    // A mesh face built on null has no engine mesh to fill. The test asks that some exception is
    // raised and leaves its text open.
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy(
                  [&] { asset->MakeRenderMesh(OrvaneEngine::Mesh(nullptr), 1.0f, 1.0f, 0.0f); }),
              "");
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { asset->MakeMaterialProperties(nullptr, {}); }),
              "NullReferenceException: GetRef");

    // Capturing starts here, so the single entry counted below belongs to the refused height, and
    // the height of 3 must survive it.
    CapturedLog log;
    asset->set_height(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(log.Entries(), 1u);
    EXPECT_EQ(asset->get_height(), 3.0f);
    OrvaneEngine::ObjectRefBase::DestroyImmediate(mesh);
    DestroySingleObject(&native);
}

TEST_F(BillboardScriptTest, TheRendererDrawsTheAssetItIsGivenAndAScriptMadeAssetHasNoEngineObject)
{
    ::BillboardAsset& native = MakeQuadAsset();
    Orvane::GameObject& go = CreateGameObject("billboard", "Transform", "BillboardRenderer", nullptr);
    const auto renderer =
        OrvaneEngine::FaceOf<OrvaneEngine::BillboardRendererRef>(go.QueryComponent<::BillboardRenderer>());
    ASSERT_TRUE(renderer);
    EXPECT_FALSE(renderer.get_billboard());
    renderer.set_billboard(OrvaneEngine::ObjectRef<ScriptBillboardAsset>(ScriptBillboardAsset::From(&native)));
    EXPECT_EQ(renderer.Native().GetCachedBillboard(), &native);
    // Wrappers are compared by address: asking twice for the face of one engine asset has to give
    // the same script object.
    EXPECT_EQ(renderer.get_billboard().GetWrapper(), ScriptBillboardAsset::From(&native));

    const ScriptRef<ScriptBillboardAsset> bare = Scripting::New<ScriptBillboardAsset>();
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { bare->get_width(); }), "");
    // The object with the renderer goes first, while the asset it refers to still exists.
    DestroyObjectHighLevel(&go);
    DestroySingleObject(&native);
}
} // namespace BillboardScriptTests
