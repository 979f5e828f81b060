/*
 * Drives a terrain's tree renderer through whole frames against a recording device and checks what
 * it queues, hands to culling and keeps cached. A test fills the tree database and then calls
 * Make, whose constructor reads the prototypes and instances, so changes made later need
 * InjectTree, TreeUpdated, ReloadTrees or PopulateRenderers. Frame calls Render, which sorts the
 * trees into mesh trees, single billboards and batches by distance; CollectTreeRenderers then
 * gives out the scene nodes. The later fixtures add wind and LOD groups on top of the first one.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/Billboard/SharedBillboardData.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeInstanceRenderers.h"
#include "Runtime/Terrain/WindZone.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace TreeRendererFrameTests
{
namespace
{
void RegisterTreeRendererClasses()
{
    RegisterClass_Material();
}

// The colour space provider is a plain function pointer, so the value it returns has to live
// outside the fixture. SetUp puts it back to gamma for each test.
int g_ColorSpace = kGammaColorSpace;
int TestColorSpace()
{
    return g_ColorSpace;
}

// A property that is absent reads as -999 in all four parts, so it cannot be mistaken for one that
// was written as zero.
Vector4f VectorOf(const ShaderPropertySheet& sheet, const char* name)
{
    const int32_t offset = sheet.FindPropertyOffset(Prismel::FastPropertyName(name), ShaderPropertySheet::kVector);
    return offset >= 0 ? sheet.GetVectorValue(offset) : Vector4f(-999.0f, -999.0f, -999.0f, -999.0f);
}

class TreeRendererFrameTest : public ShaderTesting::ShaderTest
{
protected:
    TreeRendererFrameTest() { extraRegistration = &RegisterTreeRendererClasses; }
    void SetUp() override
    {
        ShaderTest::SetUp();
        caps.Enable();
        g_ColorSpace = kGammaColorSpace;
        SetValidatedColorSpaceProvider(&TestColorSpace);
        m_Screen.width = 1024;
        m_Screen.height = 768;
        // The screen and the device are members of the fixture and the engine gets bare pointers
        // to them, so TearDown has to withdraw both before the fixture goes away.
        SetScreenManager(&m_Screen);
        SetGfxDevice(&m_Device);
        m_Device.SetBackBufferSize(1024, 768);
        TerrainTesting::StartSteadyTimeManager();
        data = &TerrainTesting::BuildTerrainData(33, Vector3f(1000, 10, 1000), TerrainTesting::Flat(0.0f));
    }
    void TearDown() override
    {
        // The renderer goes first, while the tree database it was built on and the recording
        // device still exist.
        renderer.reset();
        data->GetTreeDatabase().MainThreadCleanup();
        TerrainTesting::ReleaseTerrainsAndAssets();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        SetGfxDevice(nullptr);
        SetScreenManager(nullptr);
        SetValidatedColorSpaceProvider(nullptr);
        // Forgets the active colour space, so that a test which switched to linear does not affect
        // the next one.
        ResetActiveColorSpaceForTests();
        caps.Restore();
        ShaderTest::TearDown();
    }
    // Prototype 0 a legacy mesh tree 2 wide and 4 high standing on its origin, made ready by
    // hand since it has no prefab; `usable` false leaves it unusable.
    void AddPrototype(bool usable = true)
    {
        dynamic_array<TreePrototype> prototypes(kMemTempAlloc);
        prototypes.resize_initialized(1);
        {
            // The prototype has no prefab; whatever the database logs about that is caught here,
            // and the inner scope ends the capture before a test opens its own log.
            CapturedLog log;
            data->GetTreeDatabase().SetTreePrototypes(prototypes);
        }
        // The values are written after SetTreePrototypes because that call makes the entry they go
        // into.
        TreeDatabase::Prototype& p = *data->GetTreeDatabase().GetPrototypes()[0];
        p.kind = usable ? TreeDatabase::Prototype::kMeshTree : TreeDatabase::Prototype::kNotUsable;
        // Centre 2 and half height 2 put the box from y = 0 to y = 4. With a width of 2 the aspect
        // ratio is 2 / 4 = 0.5.
        p.bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
        p.treeHeight = 4.0f;
        p.treeVisibleHeight = 4.0f;
        p.treeWidth = 2.0f;
        p.treeAspectRatio = 0.5f;
        p.bendFactor = 1.0f;
    }
    // Trees on a grid over the whole terrain, every `step` world units.
    void PlantGrid(float step)
    {
        // The first tree stands half a step in: a step of 20 gives 50 x 50 = 2500 trees at 10, 30
        // and so on to 990, and 250 gives 16 trees from 125 to 875. z runs fastest, so
        // neighbouring indices are neighbours along z.
        dynamic_array<TreeInstance>& instances = data->GetTreeDatabase().GetInstances();
        for (float x = step * 0.5f; x < 1000.0f; x += step)
            for (float z = step * 0.5f; z < 1000.0f; z += step)
            {
                TreeInstance tree;
                tree.position = Vector3f(x / 1000.0f, 0.0f, z / 1000.0f);
                instances.push_back(tree);
            }
    }
    // Call this after the prototypes and trees are set up, since the constructor builds the binary
    // tree and the renderers from them. The reference holds until the fixture's renderer is
    // replaced or reset.
    TreeRenderer& Make(bool withShader = true)
    {
        if (withShader)
            Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("TerrainEngine-BillboardTree.shader")),
                     "Hidden/TerrainEngine/BillboardTree");
        renderer = std::make_unique<TreeRenderer>(data->GetTreeDatabase(), Vector3f(0, 0, 0));
        return *renderer;
    }
    // A camera at the place looking along +z, tilted down a little.
    Camera& MakeCamera(const Vector3f& position)
    {
        Orvane::GameObject& go = CreateGameObject("viewer", "Transform", "Camera", nullptr);
        go.GetComponentTransform().SetPosition(position);
        go.GetComponentTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.1f));
        Camera& camera = *static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
        // The farthest corner is about 1110 units from a camera at (500, 2, 10), so a far plane at
        // 2000 cuts off no tree and the tree distance alone decides.
        camera.SetFar(2000.0f);
        return camera;
    }
    Light& MakeLight(const Quaternionf& rotation, const ColorRGBAf& color, float intensity)
    {
        Orvane::GameObject& go = CreateGameObject("sun", "Transform", "Light", nullptr);
        go.GetComponentTransform().SetRotation(rotation);
        Light& light = *go.QueryComponent<Light>();
        light.SetColor(color);
        light.SetIntensity(intensity);
        return light;
    }
    // With the defaults, trees are meshes up to 50, fade until 50 + 10 = 60, are billboards from
    // there on and vanish at 600. The last argument passed to Render is the layer, 3.
    void Frame(Camera& camera, float tree = 600.0f, float billboard = 50.0f, float fade = 10.0f)
    {
        // The camera's queue is emptied first, so what a test finds in it belongs to this frame.
        camera.ClearIntermediateRenderers();
        renderer->Render(camera, lights, tree, billboard, fade, 50, 3);
    }

    TerrainTesting::RenderTextureCapsOverride caps;
    RecordingScreenManager m_Screen;
    RecordingGfxDevice m_Device;
    TerrainData* data = nullptr;
    std::unique_ptr<TreeRenderer> renderer;
    dynamic_array<Light*> lights{kMemTempAlloc};
};

TEST_F(TreeRendererFrameTest, WithoutAUsablePrototypeTheRendererIsInertAndDrawsNothing)
{
    AddPrototype(false);
    PlantGrid(100.0f);
    TreeRenderer& r = Make();
    EXPECT_TRUE(r.IsInert());
    EXPECT_EQ(r.GetImposterRenderTexture(), nullptr);
    EXPECT_EQ(r.GetBillboardMaterial(), nullptr);
    Camera& camera = MakeCamera(Vector3f(500, 2, 10));
    Frame(camera);
    EXPECT_TRUE(camera.GetIntermediateRenderers().empty());
    // The layer is still -1, as before any frame, because an inert renderer returns without
    // recording it.
    EXPECT_EQ(r.GetLastLayer(), -1);
}

TEST_F(TreeRendererFrameTest, AMissingBillboardShaderIsReportedOnceAndDiffuseIsTaken)
{
    AddPrototype();
    PlantGrid(100.0f);
    // Diffuse is the one terrain shader registered here, and Make(false) leaves out the billboard
    // shader, so the renderer has to fall back.
    Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("Diffuse.shader")), "Diffuse");
    // The log is opened before Make because the constructor is what looks for the shaders.
    CapturedLog log;
    TreeRenderer& r = Make(false);
    EXPECT_EQ(log.Count("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                        "shader in Graphics settings."),
              1u);
    ASSERT_NE(r.GetBillboardMaterial(), nullptr);
    EXPECT_EQ(r.GetBillboardMaterial()->GetShader()->GetName(), std::string("Diffuse"));
    EXPECT_EQ(r.GetBillboardMaterial()->GetHideFlags(), 61);
}

// One frame: every tree is a mesh tree, a single billboard, in a drawn batch, or not drawn, by
// its horizontal distance; each drawn batch and the near billboards are one draw with the
// billboard properties; the near billboards are sorted farthest first.
TEST_F(TreeRendererFrameTest, AFrameDrawsEachBatchAndTheNearBillboardsWithTheBillboardProperties)
{
    AddPrototype();
    PlantGrid(20.0f);
    TreeRenderer& r = Make();
    ASSERT_FALSE(r.IsInert());
    ASSERT_NE(r.GetBillboardMaterial(), nullptr);
    ASSERT_NE(r.GetBinaryTree(), nullptr);
    Camera& camera = MakeCamera(Vector3f(500, 2, 10));
    Frame(camera);
    EXPECT_EQ(r.GetLastLayer(), 3);

    const dynamic_array<TreeInstance>& instances = data->GetTreeDatabase().GetInstances();
    ASSERT_FALSE(r.GetBillboardIndices().empty());
    ASSERT_FALSE(r.GetRenderedBatches().empty());
    // temporaryDistance is the squared distance to the camera, which sorts the same way as the
    // distance itself. Equal neighbours are allowed, as the grid lies symmetrically around the
    // camera.
    for (size_t k = 1; k < r.GetBillboardIndices().size(); ++k)
        EXPECT_GE(instances[r.GetBillboardIndices()[k - 1]].temporaryDistance,
                  instances[r.GetBillboardIndices()[k]].temporaryDistance);
    for (uint32_t i : r.GetBillboardIndices())
    {
        // Both limits are squared to match: single billboards begin where the fade ends, at 50 +
        // 10 = 60, and stop before 600.
        EXPECT_GE(instances[i].temporaryDistance, 60.0f * 60.0f);
        EXPECT_LT(instances[i].temporaryDistance, 600.0f * 600.0f);
    }
    // The prototype has no mesh: no tree has a scene renderer, so the near ones are all dropped.
    EXPECT_TRUE(r.GetMeshTreeIndices().empty());
    ASSERT_NE(r.GetNearBillboardMesh(), nullptr);
    // Each billboard is a quad with four vertices of its own.
    EXPECT_EQ(r.GetNearBillboardMesh()->GetVertexCount(), 4 * r.GetBillboardIndices().size());

    const auto& queued = camera.GetIntermediateRenderers();
    // One draw for each batch, plus one for all the near billboards together.
    ASSERT_EQ(queued.size(), r.GetRenderedBatches().size() + 1);
    std::set<const Mesh*> meshes;
    for (size_t k = 0; k < queued.size(); ++k)
    {
        // The cast is unchecked; it holds because billboard meshes are all that this frame queues,
        // the prototype having no mesh of its own.
        const auto& draw = static_cast<const MeshIntermediateRenderer&>(queued[k]);
        meshes.insert(draw.GetMesh());
        ASSERT_NE(draw.GetPropertySheet(), nullptr);
        const Vector4f distances = VectorOf(*draw.GetPropertySheet(), "_TreeBillboardDistances");
        // x carries the tree distance squared, 360000, and the camera position's z is the 10 that
        // the camera was placed at.
        EXPECT_EQ(distances.x, 600.0f * 600.0f);
        EXPECT_EQ(VectorOf(*draw.GetPropertySheet(), "_TreeBillboardCameraPos").z, 10.0f);
    }
    for (const TreeBinaryTree* leaf : r.GetRenderedBatches())
    {
        EXPECT_EQ(leaf->visibility, 1);
        EXPECT_TRUE(meshes.count(leaf->mesh) == 1);
        EXPECT_NE(leaf->sortedDirection, -1) << "the order is written on the frame the mesh is made";
    }
    EXPECT_TRUE(meshes.count(r.GetNearBillboardMesh()) == 1);
}

// A prototype with a mesh: every tree gets a renderer of its own, and the culling is handed those
// of the frame's near trees, carrying their properties, layer and fade-dependent shadows.
TEST_F(TreeRendererFrameTest, NearMeshTreesAreHandedToTheCullingAsRenderersWithTheirFrameProperties)
{
    AddPrototype();
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The corners span the same box as the prototype, from (-1, 0, -1) to (1, 4, 1).
    const Vector3f corners[] = {Vector3f(-1, 0, -1), Vector3f(1, 4, 1), Vector3f(1, 0, -1)};
    mesh.SetVertices(corners, 3);
    mesh.RecalculateBounds();
    // The mesh has to be in place before Make, because the constructor creates a renderer for each
    // tree whose prototype has one.
    data->GetTreeDatabase().GetPrototypes()[0]->mesh = &mesh;
    PlantGrid(20.0f);
    TreeRenderer& r = Make();
    const dynamic_array<TreeInstance>& instances = data->GetTreeDatabase().GetInstances();
    ASSERT_EQ(r.GetLegacySceneNodes().size(), instances.size());
    // Each tree has exactly one node, so the node's index equals the tree's. LOD-group trees have
    // several nodes and need this table for real.
    for (size_t i = 0; i < instances.size(); ++i)
        EXPECT_EQ(r.GetInstanceSceneNodeIndex()[i], int(i));

    Camera& camera = MakeCamera(Vector3f(500, 2, 10));
    Frame(camera);
    dynamic_array<SceneNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> boxes(kMemTempAlloc);
    // Collecting comes after the frame: it hands out the mesh trees that Render has just selected,
    // in the order of GetMeshTreeIndices.
    r.CollectTreeRenderers(nodes, boxes);
    ASSERT_FALSE(r.GetMeshTreeIndices().empty());
    ASSERT_EQ(nodes.size(), r.GetMeshTreeIndices().size());
    ASSERT_EQ(boxes.size(), nodes.size());
    int shadowed = 0, fading = 0;
    for (size_t k = 0; k < nodes.size(); ++k)
    {
        const uint32_t i = r.GetMeshTreeIndices()[k];
        auto& tree = static_cast<LegacyTreeInstanceRenderer&>(*nodes[k].renderer);
        EXPECT_EQ(tree.GetTreeIndex(), int(i));
        EXPECT_EQ(tree.GetMesh(), &mesh);
        EXPECT_EQ(nodes[k].layer, 3u);
        // Layer 3 gives the mask 1 << 3 = 8.
        EXPECT_EQ(tree.GetLayerMask(), 1u << 3);
        EXPECT_LT(instances[i].temporaryDistance, 60.0f * 60.0f);
        // At the tree's foot, the prototype's box 4 high.
        EXPECT_FLOAT_EQ(boxes[k].GetCenter().x, instances[i].position.x * 1000.0f);
        EXPECT_FLOAT_EQ(boxes[k].GetCenter().z, instances[i].position.z * 1000.0f);
        EXPECT_FLOAT_EQ(boxes[k].GetCenter().y, 2.0f);
        // The culling must see the tree's own sheet, filled during this frame, and not a shared
        // one.
        ASSERT_EQ(tree.GetCustomProperties(), tree.GetPropertySheet());
        EXPECT_EQ(VectorOf(*tree.GetCustomProperties(), "_TreeInstanceScale").y, 1.0f);
        // Shadows end where the fade starts, at 50. Trees between 49 and 51 are not judged,
        // because rounding could put them on either side.
        const float d = std::sqrt(instances[i].temporaryDistance);
        const bool castsAndReceives = tree.GetShadowCastingMode() != 0 && tree.GetReceiveShadows();
        if (d < 49.0f)
        {
            EXPECT_TRUE(castsAndReceives) << d;
            ++shadowed;
        }
        else if (d > 51.0f)
        {
            EXPECT_FALSE(castsAndReceives || tree.GetReceiveShadows()) << d;
            ++fading;
        }
    }
    // The two counts make sure that both branches were reached by some tree; without them the loop
    // could pass while checking nothing.
    EXPECT_GT(shadowed, 0);
    EXPECT_GT(fading, 0);

    // A tree scaled to nothing is hidden and re-boxed; stale indices do nothing.
    const uint32_t first = r.GetMeshTreeIndices()[0];
    data->GetTreeDatabase().GetInstances()[first].heightScale = 0.0f;
    r.TreeUpdated(int(first));
    // An index below zero and one just past the last tree have to be ignored without touching a
    // node.
    r.TreeUpdated(-1);
    r.TreeUpdated(int(instances.size()));
    EXPECT_TRUE(r.GetLegacySceneNodes()[first].disable);
    // The box shrinks together with the tree: with a height scale of 0, its half height is 0 too.
    EXPECT_FLOAT_EQ(r.GetLegacyBounds()[first].GetExtent().y, 0.0f);
    EXPECT_FALSE(r.GetLegacySceneNodes()[first + 1].disable);

    // A reload makes every renderer again on the next frame.
    r.ReloadTrees();
    Frame(camera);
    EXPECT_EQ(r.GetLegacySceneNodes().size(), instances.size());
    // The tree is still hidden after the reload, since its height scale of 0 is stored in the
    // database and is read again when the renderers are remade.
    EXPECT_TRUE(r.GetLegacySceneNodes()[first].disable);

    // The mesh gone: its renderers draw nothing and refuse batching rather than name it.
    DestroySingleObject(&mesh);
    // This local hides the fixture's member of the same name until the end of the test. The
    // renderer object outlives the mesh, so it has to notice by itself that the mesh is gone.
    const auto& renderer = static_cast<const LegacyTreeInstanceRenderer&>(*r.GetLegacySceneNodes()[0].renderer);
    EXPECT_EQ(renderer.GetMesh(), nullptr);
    EXPECT_FALSE(renderer.AllowsBatching());
}

TEST_F(TreeRendererFrameTest, LeavesNotDrawnAgainLoseTheirMeshAndThoseDrawnAgainKeepIt)
{
    AddPrototype();
    PlantGrid(20.0f);
    TreeRenderer& r = Make();
    Camera& camera = MakeCamera(Vector3f(500, 2, 10));
    Frame(camera);
    // A copy, because the next frame rewrites the list of drawn batches. The leaves stay where
    // they are as long as the binary tree is not rebuilt.
    std::vector<TreeBinaryTree*> first(r.GetRenderedBatches().begin(), r.GetRenderedBatches().end());
    std::vector<int> firstMeshes;
    // Instance IDs are recorded instead of pointers: a new mesh could be given the address of a
    // destroyed one, and the comparison would then pass wrongly.
    for (TreeBinaryTree* leaf : first)
        firstMeshes.push_back(leaf->mesh->GetInstanceID());
    ASSERT_FALSE(first.empty());

    // The same place: every leaf is drawn again from its cached mesh.
    Frame(camera);
    ASSERT_EQ(r.GetRenderedBatches().size(), first.size());
    for (size_t k = 0; k < first.size(); ++k)
        EXPECT_EQ(first[k]->mesh->GetInstanceID(), firstMeshes[k]);

    // Turned round at the far edge: the leaves seen before are out of view and dropped.
    camera.GetGameObject().GetComponentTransform().SetPosition(Vector3f(500, 2, 990));
    camera.GetGameObject().GetComponentTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f));
    // The first frame reached at most to z = 10 + 600 = 610. From z = 990 looking back with a tree
    // distance of 300, nothing nearer to the start than z = 690 is drawn, so leaves from the first
    // frame must drop out.
    Frame(camera, 300.0f, 50.0f, 10.0f);
    const std::set<TreeBinaryTree*> now(r.GetRenderedBatches().begin(), r.GetRenderedBatches().end());
    int dropped = 0;
    for (size_t k = 0; k < first.size(); ++k)
        if (now.count(first[k]) == 0)
        {
            ++dropped;
            EXPECT_EQ(first[k]->visibility, 0);
            EXPECT_EQ(first[k]->mesh, nullptr);
            EXPECT_EQ(Object::IDToPointer(firstMeshes[k]), nullptr);
        }
    // Without at least one dropped leaf the loop above would have checked nothing.
    EXPECT_GT(dropped, 0);
}

TEST_F(TreeRendererFrameTest, AColourSpaceSwitchRebuildsEveryBillboardMeshWithTheNewColours)
{
    AddPrototype();
    PlantGrid(20.0f);
    // A middle grey is used because black and white are the same in gamma and linear space, so a
    // missed conversion would not show with them.
    for (TreeInstance& tree : data->GetTreeDatabase().GetInstances())
        tree.color = ColorRGBA32(128, 128, 128, 255);
    TreeRenderer& r = Make();
    Camera& camera = MakeCamera(Vector3f(500, 2, 10));
    Frame(camera);
    ASSERT_FALSE(r.GetRenderedBatches().empty());
    TreeBinaryTree* leaf = r.GetRenderedBatches()[0];
    const int before = leaf->mesh->GetInstanceID();
    // ExtractColorArray writes one colour per vertex into the buffer it is given, so the vector
    // must have that size beforehand. The second extraction reuses it, the rebuilt leaf having the
    // same trees.
    std::vector<ColorRGBA32> colors(leaf->mesh->GetVertexCount());
    leaf->mesh->ExtractColorArray(colors.data());
    EXPECT_EQ(colors[0].r, 128);

    // Nothing tells the renderer about the change; it has to notice at the next Render and discard
    // every mesh whose vertex colours were baked for the old space.
    g_ColorSpace = kLinearColorSpace;
    Frame(camera);
    EXPECT_EQ(Object::IDToPointer(before), nullptr) << "the gamma mesh is gone";
    ASSERT_NE(leaf->mesh, nullptr);
    leaf->mesh->ExtractColorArray(colors.data());
    // On the sRGB curve 128 comes to about 55. A difference of 1 is allowed for rounding to bytes.
    const auto linear = int(std::lround(GammaToLinearSpace(128.0f / 255.0f) * 255.0f));
    EXPECT_NEAR(colors[0].r, linear, 1);
    EXPECT_EQ(colors[0].a, 255);
}

TEST_F(TreeRendererFrameTest, TwoLightsLeaveTheLastTwoColoursZeroAndSixUseOnlyTheFirstFour)
{
    ShaderPropertySheet sheet(kMemTempAlloc);
    // Earlier directions in the unused slots stay as they were.
    sheet.SetVector(Prismel::FastPropertyName("_TerrainTreeLightDirections3"), Vector4f(7, 7, 7, 7));
    std::vector<Light*> made;
    // Each light has its own tilt, 0.3 x (i + 1), and its own intensity, i + 1, so a value that
    // lands in the wrong slot is recognised.
    for (int i = 0; i < 6; ++i)
        made.push_back(&MakeLight(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f * float(i + 1)),
                                  ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), float(i + 1)));
    SetTreeLightProperties(sheet, made.data(), 2, false);
    for (int i = 0; i < 2; ++i)
    {
        const std::string index = std::to_string(i);
        // The sheet stores the direction towards the light, the opposite of the way it shines. An
        // unturned light shines along +z, and w = 0 marks a direction and not a place.
        const Vector4f d = VectorOf(sheet, ("_TerrainTreeLightDirections" + index).c_str());
        const Vector3f shines =
            RotateVectorByQuat(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f * float(i + 1)), Vector3f(0, 0, 1));
        EXPECT_NEAR(d.x, -shines.x, 1e-5f);
        EXPECT_NEAR(d.y, -shines.y, 1e-5f);
        EXPECT_NEAR(d.z, -shines.z, 1e-5f);
        EXPECT_EQ(d.w, 0.0f);
        const Vector4f c = VectorOf(sheet, ("_TerrainTreeLightColors" + index).c_str());
        // The colour is multiplied by the intensity: the second light gives 0.5 x 2 = 1 in red.
        EXPECT_FLOAT_EQ(c.x, 0.5f * float(i + 1));
        EXPECT_FLOAT_EQ(c.y, 0.25f * float(i + 1));
        EXPECT_FLOAT_EQ(c.z, 1.0f * float(i + 1));
    }
    // Unused slots get a black colour, and that is enough to switch them off, so their stale
    // directions need not be cleared.
    for (const char* name : {"_TerrainTreeLightColors2", "_TerrainTreeLightColors3"})
    {
        const Vector4f c = VectorOf(sheet, name);
        EXPECT_EQ(c.x, 0.0f);
        EXPECT_EQ(c.y, 0.0f);
        EXPECT_EQ(c.z, 0.0f);
        EXPECT_EQ(c.w, 0.0f);
    }
    EXPECT_EQ(VectorOf(sheet, "_TerrainTreeLightDirections3").x, 7.0f);

    SetTreeLightProperties(sheet, made.data(), 6, true);
    const Vector4f fourth = VectorOf(sheet, "_TerrainTreeLightColors3");
    // In linear space the colour is converted first and multiplied by the intensity afterwards;
    // converting the product 0.5 x 4 would give a different value. Four is the intensity of the
    // light at index 3.
    EXPECT_FLOAT_EQ(fourth.x, GammaToLinearSpace(0.5f) * 4.0f);
    EXPECT_FALSE(sheet.HasProperty(Prismel::FastPropertyName("_TerrainTreeLightColors4")));
    // With six lights the fourth slot is in use, so its old direction of 7 is finally overwritten.
    EXPECT_NE(VectorOf(sheet, "_TerrainTreeLightDirections3").x, 7.0f);
}

TEST_F(TreeRendererFrameTest, RenderFillsTheGlobalLightArrays)
{
    AddPrototype();
    PlantGrid(100.0f);
    Make();
    // The light is not turned, so it shines along +z and the direction towards it has z = -1.
    lights.push_back(&MakeLight(Quaternionf::identity, ColorRGBAf(1, 1, 1, 1), 1.0f));
    Camera& camera = MakeCamera(Vector3f(500, 2, 10));
    Frame(camera);
    // The lights go to the properties of the default pass context, which all draws share, and not
    // to the sheet of a single draw.
    const ShaderPropertySheet& global = GetDefaultPassContext().properties;
    EXPECT_EQ(VectorOf(global, "_TerrainTreeLightDirections0").z, -1.0f);
    EXPECT_EQ(VectorOf(global, "_TerrainTreeLightColors0").x, 1.0f);
    EXPECT_EQ(VectorOf(global, "_TerrainTreeLightColors1").x, 0.0f);
}

// Counts the instances stored in the leaves below a node. Null counts as 0, because a terrain
// without legacy trees has no binary tree.
size_t TreesInLeaves(const TreeBinaryTree* node)
{
    if (node == nullptr)
        return 0;
    if (node->IsLeaf())
        return node->instances.size();
    return TreesInLeaves(node->left.get()) + TreesInLeaves(node->right.get());
}

TEST_F(TreeRendererFrameTest, AnInjectedTreeJoinsTheBinaryTreeAndAReloadRebuildsItFromTheDatabase)
{
    AddPrototype();
    PlantGrid(100.0f);
    TreeRenderer& r = Make();
    const size_t planted = data->GetTreeDatabase().GetInstances().size();
    ASSERT_EQ(TreesInLeaves(r.GetBinaryTree()), planted);
    Camera& camera = MakeCamera(Vector3f(500, 2, 10));
    Frame(camera);

    TreeInstance tree;
    tree.position = Vector3f(0.51f, 0.0f, 0.52f);
    data->GetTreeDatabase().GetInstances().push_back(tree);
    // InjectTree takes no argument and files the newest instance, so the tree must already be at
    // the end of the database's list.
    r.InjectTree();
    EXPECT_EQ(TreesInLeaves(r.GetBinaryTree()), planted + 1);

    // Every tree gone: the reload leaves no binary tree and no drawn batch behind.
    data->GetTreeDatabase().GetInstances().clear();
    r.ReloadTrees();
    // ReloadTrees rebuilds the binary tree at once, unlike the scene renderers of mesh trees,
    // which are made again by the next frame.
    EXPECT_EQ(r.GetBinaryTree(), nullptr);
    EXPECT_TRUE(r.GetRenderedBatches().empty());
    Frame(camera);
    EXPECT_TRUE(camera.GetIntermediateRenderers().empty());
}

TEST(NearTreeProperties, FadeSquashTintAndBendFollowTheDistanceAndTheWind)
{
    // The sheet keys its values by interned name: the table is up, as from the engine's start-up,
    // whether or not an earlier test left it so.
    Prismel::CommonPropertyNames::StaticInitialize();
    TreeDatabase::Prototype prototype;
    prototype.kind = TreeDatabase::Prototype::kMeshTree;
    prototype.bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
    prototype.treeWidth = 2.0f;
    prototype.bendFactor = 2.0f;
    prototype.scale = Vector3f(1.0f, 2.0f, 3.0f);
    // Tree distance 100, mesh trees up to B = 50 and a fade length of F = 20, so a tree is fully
    // squashed at 70.
    const TreeDrawDistances d = CalculateTreeDrawDistances(100.0f, 50.0f, 20.0f, true);
    TreeInstance tree;
    tree.widthScale = 1.5f;
    tree.heightScale = 0.5f;
    tree.color = ColorRGBA32(200, 100, 255, 255);
    tree.lightmapColor = ColorRGBA32(127, 255, 0, 255);
    const Vector3f forward(0, 0, 1);

    struct Case
    {
        float distance, fade;
    };
    // At B full, half-way one half, at B + F none (squash 0.04).
    for (const Case& c : {Case{50.0f, 1.0f}, Case{60.0f, 0.5f}, Case{70.0f, 0.0f}})
    {
        // The calculation expects the squared distance, as Render leaves it in the instance: 60 is
        // stored as 3600.
        tree.temporaryDistance = c.distance * c.distance;
        const NearTreeProperties p = CalculateNearTreeProperties(tree, prototype, Vector3f(10, 0, 20), d,
                                                                 Vector4f(0, 0, 0, 0), 3.0f, 0.5f, forward);
        // The squash never reaches 0: at 60 it is 0.04 + 0.96 x 0.5 = 0.52, and at 70 the
        // remaining 0.04 is left.
        EXPECT_NEAR(p.squashAmount, 0.04f + 0.96f * c.fade, 1e-5f) << c.distance;
        // Only the case at 50 counts as fully faded in; half-way the fade is 0.5 and the flag is
        // off.
        EXPECT_EQ(p.fullyFadedIn, c.fade >= 1.0f) << c.distance;
        // No wind: no bend and, since the sway scales with the turbulence, no noise either.
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(p.bend.m_Data[k], Matrix4x4f::identity.m_Data[k], 1e-6f) << c.distance;
    }
    tree.temporaryDistance = 0.0f;
    const NearTreeProperties p =
        CalculateNearTreeProperties(tree, prototype, Vector3f(10, 0, 20), d, Vector4f(0, 0, 2, 0), 3.0f, 0.5f, forward);
    // ((lightmap + 1) x colour) >> 8 per channel.
    EXPECT_FLOAT_EQ(p.color.r, float((128 * 200) >> 8) / 255.0f);
    // Red is 128 x 200 >> 8 = 100 and green 256 x 100 >> 8 = 100. In blue the lightmap is 0, so 1
    // x 255 >> 8 drops to 0. Adding 1 lets a lightmap value of 255 leave the colour unchanged.
    EXPECT_FLOAT_EQ(p.color.g, float((256 * 100) >> 8) / 255.0f);
    EXPECT_FLOAT_EQ(p.color.b, 0.0f);
    // The width scale applies to x and z and the height scale to y, each on top of the prototype's
    // scale: 1 x 1.5, 2 x 0.5 and 3 x 1.5.
    EXPECT_FLOAT_EQ(p.scale.x, 1.5f);
    EXPECT_FLOAT_EQ(p.scale.y, 1.0f);
    EXPECT_FLOAT_EQ(p.scale.z, 4.5f);
    EXPECT_FLOAT_EQ(p.squashPlane.w, 0.5f * 2.0f * 1.5f * 0.5f);
    EXPECT_EQ(p.squashPlane.z, 1.0f);
    // Wind along +z bends about +x by 7 degrees x bend factor x strength.
    const float angle = 7.0f * 0.017453292f * 2.0f * 2.0f;
    // 7 x 2 x 2 = 28 degrees: an upright unit vector tips to about y = 0.88 and z = 0.47, and
    // stays at x = 0.
    const Vector3f top = p.bend.MultiplyVector3(Vector3f(0, 1, 0));
    EXPECT_NEAR(top.z, std::sin(angle), 1e-4f);
    EXPECT_NEAR(top.y, std::cos(angle), 1e-4f);
    EXPECT_NEAR(top.x, 0.0f, 1e-5f);

    ShaderPropertySheet sheet(kMemTempAlloc);
    WriteNearTreeProperties(sheet, p);
    // The exact count catches a property that is added to or lost from the set the tree shader
    // receives.
    EXPECT_EQ(sheet.GetPropertyCount(), 6);
    EXPECT_FLOAT_EQ(VectorOf(sheet, "_Wind").z, 2.0f);
    EXPECT_FLOAT_EQ(VectorOf(sheet, "_TreeInstanceScale").z, 4.5f);
}

// ---- The LOD-group trees' instance renderers ----

class TreeInstanceRendererTest : public TreeRendererFrameTest
{
protected:
    // The wind manager and the dynamic vertex buffer are shared by the whole process, so both are
    // reset here and again in TearDown; a test starts without wind or geometry from an earlier
    // one.
    void SetUp() override
    {
        TreeRendererFrameTest::SetUp();
        DestroySpeedTreeWindManager();
        DynamicVBO::ResetForTests();
        channels.Bind(0, 0);
        channels.Bind(3, 3);
        channels.Bind(4, 4);
        const std::string program = LoopTesting::ProgramText(
            "in highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }",
            "void main() { fragColor = vec4(1.0); }", "", "Bind \"vertex\" Vertex");
        // This shader declares _WindQuality with a default of 1, while the plain one lacks the
        // property altogether. The two ways of having no wind, a quality of 0 and no quality at
        // all, can thus be told apart.
        windShader =
            &MakeShader("Shader \"Wind Tree\" { Properties { _WindQuality (\"W\", Float) = 1\n} SubShader { Pass {\n" +
                        program + "} } }");
        plainShader = &MakeShader("Shader \"Still Tree\" { SubShader { Pass {\n" + program + "} } }");
        AddPrototype();
        // A step of 250 gives 16 trees, tree 0 at (125, 0, 125). The matrices and the record box
        // in these tests use that place.
        PlantGrid(250.0f);
        Make();
    }
    // The subclass's shared state is cleared before the base fixture takes the device and the
    // objects away.
    void TearDown() override
    {
        DestroySpeedTreeWindManager();
        DynamicVBO::ResetForTests();
        BillboardBatchManager::StaticCleanup();
        TreeRendererFrameTest::TearDown();
    }
    // A material of the wind shader with the quality given; without wind, one whose shader has
    // no such value.
    Orvane::Material* WindMaterial(bool hasQuality, float quality = 1.0f)
    {
        Orvane::Material* material = Orvane::Material::CreateMaterial(hasQuality ? *windShader : *plainShader, 0);
        if (hasQuality)
            material->SetFloat(Prismel::FastPropertyName("_WindQuality"), quality);
        return material;
    }
    // Makes a mesh renderer to copy an LOD level from, with a mesh 5 high. A null material gives
    // it no slots, and withTree adds the Tree component that can carry a wind asset.
    MeshRenderer& Source(Orvane::Material* material, bool withTree = false)
    {
        Orvane::GameObject& go =
            withTree ? CreateGameObject("level", "Transform", "MeshFilter", "MeshRenderer", "Tree", nullptr)
                     : CreateGameObject("level", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f corners[] = {Vector3f(-1, 0, -1), Vector3f(1, 5, 1), Vector3f(1, 0, -1)};
        mesh.SetVertices(corners, 3);
        mesh.RecalculateBounds();
        go.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        MeshRenderer& source = *go.QueryComponent<MeshRenderer>();
        source.SetMaterialCount(material != nullptr ? 1 : 0);
        if (material != nullptr)
            source.SetMaterial(PPtr<Orvane::Material>(material), 0);
        return source;
    }
    SpeedTreeWindAsset& WindAsset()
    {
        auto& asset = *static_cast<SpeedTreeWindAsset*>(
            Object::Produce(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        asset.AwakeFromLoad(kDefaultAwakeFromLoad);
        return asset;
    }
    // Adds a wind zone to the scene. Tests that expect moving trees create one, in addition to
    // giving the record a wind asset.
    static void DirectionalZone()
    {
        Orvane::GameObject& go = CreateGameObject("zone", "Transform", "WindZone", nullptr);
        go.QueryComponent<WindZone>()->SetWindMain(0.7f);
    }
    BillboardAsset& Billboard()
    {
        auto& asset = *static_cast<BillboardAsset*>(
            Object::Produce(BillboardAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SharedBillboardData& data = asset.GetWritableData();
        data.width = 2.0f;
        data.height = 3.0f;
        // One quad with 4 vertices and 6 indices; the vertex counts expected from the recorded
        // draws rest on these 4.
        data.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        data.indices = {0, 1, 2, 0, 2, 3};
        data.imageTexCoords.push_back(Vector4f(0, 0, 1, 1));
        // The asset is woken after its data is filled in, so that it starts from the finished
        // shape.
        asset.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return asset;
    }
    // Adds a wind record for tree 0 and returns its index, which the instance renderers use to
    // find it again. The asset may be null, and the record then has no wind.
    int Record(SpeedTreeWindAsset* asset)
    {
        return renderer->AppendLODTreeInstance(0, AABB(Vector3f(125, 2, 125), Vector3f(1, 2, 1)), asset, true, true);
    }

    Shader* windShader = nullptr;
    Shader* plainShader = nullptr;
    ChannelAssigns channels;
};

TEST_F(TreeInstanceRendererTest, AnLODRendererDecidesItsWindOnceFromItsFirstMaterial)
{
    struct Case
    {
        bool material;
        bool hasQuality;
        float quality;
        bool windDisabled;
    };
    // Wind runs only in the first case. It is off with a quality of 0, with a shader that lacks
    // the property and with no material at all.
    const Case cases[] = {
        {true, true, 1.0f, false}, {true, true, 0.0f, true}, {true, false, 0.0f, true}, {false, false, 0.0f, true}};
    SpeedTreeWindAsset& asset = WindAsset();
    DirectionalZone();
    const int k = Record(&asset);
    for (const Case& c : cases)
    {
        Orvane::Material* material = c.material ? WindMaterial(c.hasQuality, c.quality) : nullptr;
        MeshRenderer& source = Source(material);
        // Shadow settings are changed on the source before the copy is made, so the checks below
        // can tell values taken from the source from ones the renderer assumed.
        source.SetShadowCastingMode(kShadowCastingOff);
        source.SetReceiveShadows(false);
        Matrix4x4f at;
        at.SetTranslate(Vector3f(125, 0, 125));
        LODTreeInstanceRenderer lod(*renderer, 0, source, at, k);
        EXPECT_EQ(lod.IsWindDisabled(), c.windDisabled) << c.quality;
        EXPECT_EQ(lod.GetMesh(), static_cast<Mesh*>(source.GetSharedMesh()));
        EXPECT_EQ(lod.GetMaterialCount(), c.material ? 1 : 0);
        EXPECT_EQ(lod.GetShadowCastingMode(), kShadowCastingOff);
        EXPECT_FALSE(lod.GetReceiveShadows());
        EXPECT_EQ(lod.GetLightProbeUsage(), source.GetLightProbeUsage());
        EXPECT_FALSE(lod.AllowsBatching());
        lod.UpdateWind();
        // The custom properties appear only through UpdateWind, and a renderer whose wind is
        // disabled keeps null.
        EXPECT_EQ(lod.GetCustomProperties() != nullptr, !c.windDisabled) << c.quality;
        // Decided at creation: the material's later change does not count.
        if (material != nullptr && c.hasQuality)
        {
            // The quality is set to the opposite of what it was; the renderer must still act on
            // the one it read in its constructor.
            material->SetFloat(Prismel::FastPropertyName("_WindQuality"), c.windDisabled ? 1.0f : 0.0f);
            lod.UpdateWind();
            EXPECT_EQ(lod.GetCustomProperties() != nullptr, !c.windDisabled) << c.quality;
        }
    }
}

TEST_F(TreeInstanceRendererTest, ATreesRenderersShareOneWindTickAFrame)
{
    SpeedTreeWindAsset& asset = WindAsset();
    DirectionalZone();
    const int k = Record(&asset);
    // This second record has no wind asset, so the renderer using it must stay still next to
    // moving ones.
    const int still = Record(nullptr);
    Matrix4x4f at;
    at.SetTranslate(Vector3f(125, 0, 125));
    MeshRenderer& source = Source(WindMaterial(true));
    LODTreeInstanceRenderer a(*renderer, 0, source, at, k);
    LODTreeInstanceRenderer b(*renderer, 0, source, at, k);
    LODTreeInstanceRenderer calm(*renderer, 0, source, at, still);
    BillboardTreeInstanceRenderer board(*renderer, 0, k, false);
    board.Initialize(at, AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1)), PPtr<Orvane::Material>(WindMaterial(true)), 0,
                     kShadowCastingOn, true);

    // Three renderers share record k, yet the tick count rises by one per round: the first to
    // update advances the wind and marks the record, and the others find it marked and take over
    // the result.
    for (uint64_t frame = 1; frame <= 2; ++frame)
    {
        a.UpdateWind();
        b.UpdateWind();
        board.UpdateWind();
        calm.UpdateWind();
        EXPECT_EQ(renderer->GetWindTickCount(), frame);
        // The record is fetched again in each round and not held across them, since it is an
        // element of an array that the renderer owns.
        const TreeRenderer::LODTreeInstanceData& record = renderer->GetLODTreeInstances()[size_t(k)];
        ASSERT_NE(a.GetCustomProperties(), nullptr);
        EXPECT_EQ(a.GetCustomProperties(), record.meshWindProperties);
        EXPECT_EQ(b.GetCustomProperties(), record.meshWindProperties);
        EXPECT_GT(record.meshWindProperties->GetPropertyCount(), 0);
        EXPECT_EQ(board.GetCustomProperties(), record.billboardWindProperties);
        EXPECT_TRUE(a.IsWindActive());
        // The billboard draws with the record's first wind time, so it stays in step with the mesh
        // levels of the same tree.
        EXPECT_EQ(board.GetWindTime(), record.windTimes.m_Times[0]);
        // A record without a wind asset hands out nothing.
        EXPECT_EQ(calm.GetCustomProperties(), nullptr);
        EXPECT_FALSE(calm.IsWindActive());
        // The next frame's culling starts the trees afresh.
        dynamic_array<SceneNode> nodes(kMemTempAlloc);
        dynamic_array<AABB> boxes(kMemTempAlloc);
        renderer->CollectTreeRenderers(nodes, boxes);
        // Collecting clears the mark. Without that step, the next round's updates would take the
        // tree as already done and its wind would stand still.
        EXPECT_EQ(renderer->GetLODTreeInstances()[size_t(k)].flags, 0);
    }
    // The renderers point at sheets that belong to the records, so they let go of them before
    // ClearRenderers drops the records.
    a.SetCustomProperties(nullptr);
    b.SetCustomProperties(nullptr);
    board.SetCustomProperties(nullptr);
    renderer->ClearRenderers();
    EXPECT_TRUE(renderer->GetLODTreeInstances().empty());
}

TEST_F(TreeInstanceRendererTest, ABillboardRendererRereadsItsMaterialAndDrawsSinglyOrBatched)
{
    TreeInstance& tree = data->GetTreeDatabase().GetInstances()[0];
    tree.widthScale = 2.0f;
    tree.heightScale = 3.0f;
    tree.rotation = 0.5f;
    // The scales are set before the billboard renderers are made, because their constructor works
    // out the size: 1.5 x 2 = 3 wide and 2 x 3 = 6 high.
    data->GetTreeDatabase().GetPrototypes()[0]->scale = Vector3f(1.5f, 2.0f, 1.0f);
    SpeedTreeWindAsset& asset = WindAsset();
    DirectionalZone();
    const int k = Record(&asset);
    Orvane::Material* material = WindMaterial(true);
    BillboardAsset& billboard = Billboard();
    Matrix4x4f at[2];
    at[0].SetTranslate(Vector3f(125, 0, 125));
    at[1].SetTranslate(Vector3f(375, 0, 125));
    // The last constructor argument decides the light probe usage, 1 for true and 0 for false;
    // these two renderers differ in nothing else but their place.
    BillboardTreeInstanceRenderer first(*renderer, 0, k, true);
    BillboardTreeInstanceRenderer second(*renderer, 0, k, false);
    EXPECT_EQ(first.GetLightProbeUsage(), 1);
    EXPECT_EQ(second.GetLightProbeUsage(), 0);
    EXPECT_FLOAT_EQ(first.GetWidth(), 3.0f);
    EXPECT_FLOAT_EQ(first.GetHeight(), 6.0f);
    EXPECT_FLOAT_EQ(first.GetRotation(), 0.5f);
    BillboardTreeInstanceRenderer* boards[] = {&first, &second};
    for (int i = 0; i < 2; ++i)
    {
        boards[i]->Initialize(at[i], AABB(Vector3f(0, 3, 0), Vector3f(1, 3, 1)), PPtr<Orvane::Material>(material), 0,
                              kShadowCastingOn, true);
        boards[i]->SetBillboardAsset(&billboard);
        EXPECT_TRUE(boards[i]->AllowsBatching());
    }

    first.UpdateWind();
    EXPECT_FALSE(first.IsWindDisabled());
    EXPECT_NE(first.GetCustomProperties(), nullptr);
    // Read again every frame: a quality of 0 turns the wind off on the next one.
    material->SetFloat(Prismel::FastPropertyName("_WindQuality"), 0.0f);
    first.UpdateWind();
    EXPECT_TRUE(first.IsWindDisabled());
    // Here the quality is read on each update, unlike in the LOD mesh renderer, which settles it
    // at creation. Turning it off also takes the wind sheet away from the renderer.
    EXPECT_EQ(first.GetCustomProperties(), nullptr);

    BatchInstanceData instances[2];
    for (int i = 0; i < 2; ++i)
    {
        // Each batch entry names its own renderer, because the size and rotation of a billboard
        // come from there and not from the matrix alone.
        instances[i].matrix = at[i];
        instances[i].renderer = boards[i];
    }
    RenderMultipleMeshData batch;
    batch.instances = instances;
    batch.instanceCount = 2;
    struct Case
    {
        bool batched;
        size_t draws;
        uint32_t verticesPerDraw;
    };
    // Batched, both quads go out as one draw of 2 x 4 = 8 vertices; otherwise there are two draws
    // of 4.
    for (const Case& c : {Case{true, 1, 8}, Case{false, 2, 4}})
    {
        // The recorded draws pile up on the device, so each case starts from an empty list.
        m_Device.ClearDraws();
        batch.dynamicBatchingAllowed = c.batched;
        first.RenderMultiple(batch, channels);
        ASSERT_EQ(m_Device.Draws().size(), c.draws) << c.batched;
        for (const RecordedDraw& draw : m_Device.Draws())
            EXPECT_EQ(draw.range.vertexCount, c.verticesPerDraw) << c.batched;
    }
    // Without its asset the renderer draws nothing.
    m_Device.ClearDraws();
    first.SetBillboardAsset(nullptr);
    first.Render(0, channels);
    EXPECT_TRUE(m_Device.Draws().empty());
}

// ---- LOD-group trees' scene renderers ----

class LODTreeSceneTest : public TreeInstanceRendererTest
{
protected:
    void SetUp() override
    {
        TreeInstanceRendererTest::SetUp();
        // The manager for LOD groups has to exist before MakeLODPrototype adds an LOD group and
        // fills the renderer.
        InitializeLODGroupManager();
    }
    void TearDown() override
    {
        // The renderer owns an LOD group manager of its own, so it is destroyed before the shared
        // side is cleaned up at the end. The base TearDown resets it again, which does nothing on
        // an empty pointer.
        renderer.reset();
        TreeInstanceRendererTest::TearDown();
        CleanupLODGroupManager();
    }
    MeshRenderer& Level(SpeedTreeWindAsset* wind)
    {
        MeshRenderer& source = Source(WindMaterial(true), true);
        source.GetGameObject().QueryComponent<Tree>()->SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>(wind));
        return source;
    }
    // Prototype 0 turned into an LOD-group tree: level 0 draws b (a tree without wind) then a
    // (with the wind given), level 1 a, level 2 the billboard (with the asset given, or none).
    void MakeLODPrototype(SpeedTreeWindAsset* wind, BillboardAsset* billboardAsset)
    {
        a = &Level(wind);
        b = &Level(nullptr);
        Orvane::GameObject& card = CreateGameObject("card", "Transform", "BillboardRenderer", nullptr);
        card.QueryComponent<BillboardRenderer>()->SetBillboard(PPtr<BillboardAsset>(billboardAsset));
        Orvane::GameObject& root = CreateGameObject("lod tree", "Transform", "LODGroup", nullptr);
        group = root.QueryComponent<LODGroup>();
        std::vector<LODGroup::LOD> levels(3);
        levels[0].screenRelativeHeight = 0.5f;
        // The renderer without wind comes first on purpose of the search order: a tree whose wind
        // asset is null must not hide the asset found in a later level.
        levels[0].renderers = {LODGroup::LODRenderer{PPtr<Renderer>(b)}, LODGroup::LODRenderer{PPtr<Renderer>(a)}};
        levels[1].screenRelativeHeight = 0.2f;
        levels[1].renderers = {LODGroup::LODRenderer{PPtr<Renderer>(a)}};
        levels[2].screenRelativeHeight = 0.05f;
        levels[2].renderers = {LODGroup::LODRenderer{card.QueryComponent<BillboardRenderer>()}};
        group->SetLODArray(levels);
        TreeDatabase::Prototype& p = *data->GetTreeDatabase().GetPrototypes()[0];
        p.kind = TreeDatabase::Prototype::kLODGroupTree;
        p.lodGroup = group;
        p.billboardRenderer = card.QueryComponent<BillboardRenderer>();
        // The fixture has already built renderers for the old mesh prototype. They are cleared and
        // then made again, since changing the prototype by hand rebuilds nothing.
        renderer->ClearRenderers();
        renderer->PopulateRenderers();
    }
    size_t TreeCount() const { return data->GetTreeDatabase().GetInstances().size(); }

    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;
    LODGroup* group = nullptr;
};

TEST_F(LODTreeSceneTest, EveryLODTreeGetsItsLevelsRenderersAndABillboardSharingOneWindRecord)
{
    SpeedTreeWindAsset& wind = WindAsset();
    DirectionalZone();
    BillboardAsset& card = Billboard();
    // The card gets its material before the prototype is made, so the billboard renderers find it
    // when they are created.
    card.SetMaterial(PPtr<Orvane::Material>(WindMaterial(true)));
    MakeLODPrototype(&wind, &card);
    const size_t trees = TreeCount();
    ASSERT_GT(trees, 5u);

    // One entry per distinct mesh renderer, a in two levels with both bits. Level 0's first tree
    // has no wind, which ends only that level's search: level 1's names it.
    const TreeRenderer::PrototypeInfo& info = renderer->GetPrototypeInfos()[0];
    // The renderer a is used twice but listed once, its bits joined: level 0 gives 1 and level 1
    // gives 2, together 3. The billboard is not in this list and comes later with bit 4.
    ASSERT_EQ(info.renderers.size(), 2u);
    EXPECT_EQ(info.renderers[0].rendererID, b->GetInstanceID());
    EXPECT_EQ(info.renderers[0].lodMask, 1u);
    EXPECT_EQ(info.renderers[1].rendererID, a->GetInstanceID());
    EXPECT_EQ(info.renderers[1].lodMask, 3u);
    EXPECT_EQ(info.windAsset, &wind);
    EXPECT_EQ(info.billboardAsset, &card);

    // Three nodes per tree, for b, a and the billboard, but one wind record: 16 trees give 48
    // nodes and 16 records.
    ASSERT_EQ(renderer->GetLODSceneNodes().size(), trees * 3);
    ASSERT_EQ(renderer->GetLODTreeInstances().size(), trees);
    ASSERT_NE(renderer->GetTreeLODGroupManager(), nullptr);
    // The manager has one entry more than there are trees: entry 0 belongs to no tree, so tree i
    // is group i + 1.
    EXPECT_EQ(renderer->GetTreeLODGroupManager()->GetEntryCount(), trees + 1);
    const dynamic_array<TreeInstance>& instances = data->GetTreeDatabase().GetInstances();
    for (size_t i = 0; i < trees; ++i)
    {
        const int n = renderer->GetInstanceSceneNodeIndex()[i];
        // The nodes of a tree lie next to each other, so the index of the first one is enough to
        // reach all three: tree 2 starts at 6.
        ASSERT_EQ(n, int(i * 3));
        const SceneNode* nodes = &renderer->GetLODSceneNodes()[size_t(n)];
        EXPECT_EQ(nodes[0].lodMask, 1u);
        EXPECT_EQ(nodes[1].lodMask, 3u);
        EXPECT_EQ(nodes[2].lodMask, 4u);
        for (int r = 0; r < 3; ++r)
        {
            EXPECT_EQ(nodes[r].lodGroupIndex, i + 1);
            EXPECT_EQ(int(nodes[r].lodGroupManagerIndex), renderer->GetTreeLODGroupManager()->GetManagerIndex());
            EXPECT_EQ(static_cast<TreeIntermediateRenderer*>(nodes[r].renderer)->GetTreeIndex(), int(i));
        }
        auto& board = static_cast<BillboardTreeInstanceRenderer&>(*nodes[2].renderer);
        EXPECT_EQ(board.GetBillboardAsset(), &card);
        EXPECT_EQ(board.GetLODInstanceIndex(), int(i));
        // The mesh renderers stand at the tree.
        const AABB& box = renderer->GetLODBounds()[size_t(n)];
        EXPECT_NEAR(box.GetCenter().x, instances[i].position.x * 1000.0f, 1.01f);
        EXPECT_NEAR(box.GetCenter().z, instances[i].position.z * 1000.0f, 1.01f);
        const TreeRenderer::LODTreeInstanceData& record = renderer->GetLODTreeInstances()[i];
        // The sheets are filled as soon as the records are made, so a tree drawn before the first
        // wind tick already has valid values.
        EXPECT_GT(record.meshWindProperties->GetPropertyCount(), 0);
        EXPECT_GT(record.billboardWindProperties->GetPropertyCount(), 0);
    }

    // Every node visible, some twice: one tick per tree, each renderer with its tree's sheet.
    dynamic_array<SceneNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> boxes(kMemTempAlloc);
    renderer->CollectTreeRenderers(nodes, boxes);
    ASSERT_EQ(nodes.size(), trees * 3);
    std::vector<int> visible;
    for (size_t v = 0; v < nodes.size(); ++v)
        visible.push_back(int(v));
    // Node 0 is listed twice and the next index lies past the end. Neither may add a tick or reach
    // outside the arrays.
    visible.push_back(0);
    visible.push_back(int(nodes.size()) + 7); // outside the list: ignored
    // One byte per node, all zero at the start, in which WillRenderTrees notes the nodes it has
    // dealt with.
    std::vector<uint8_t> processed(nodes.size(), 0);
    const uint64_t before = renderer->GetWindTickCount();
    TreeRenderer::WillRenderTrees(visible.data(), int(visible.size()), nodes.data(), nodes.size(), processed.data());
    // The counter runs on from earlier calls, so the difference is compared: 48 visible nodes make
    // 16 ticks, one for each tree.
    EXPECT_EQ(renderer->GetWindTickCount() - before, trees);
    for (size_t i = 0; i < trees; ++i)
    {
        const TreeRenderer::LODTreeInstanceData& record = renderer->GetLODTreeInstances()[i];
        EXPECT_EQ(nodes[i * 3].renderer->GetCustomProperties(), record.meshWindProperties);
        EXPECT_EQ(nodes[i * 3 + 1].renderer->GetCustomProperties(), record.meshWindProperties);
        EXPECT_EQ(nodes[i * 3 + 2].renderer->GetCustomProperties(), record.billboardWindProperties);
    }

    // A tree scaled to nothing hides all three; a stale index does nothing.
    data->GetTreeDatabase().GetInstances()[1].heightScale = 0.0f;
    renderer->TreeUpdated(1);
    renderer->TreeUpdated(int(trees) + 3);
    // Tree 1 owns nodes 3 to 5, which are hidden, while nodes 0 to 2 of tree 0 must stay in view.
    for (size_t r = 0; r < 3; ++r)
    {
        EXPECT_TRUE(renderer->GetLODSceneNodes()[3 + r].disable) << r;
        EXPECT_FALSE(renderer->GetLODSceneNodes()[r].disable) << r;
    }
    // Probes (10, 5): the first five trees take their own, the rest blend.
    renderer->UpdateProbeIndex(10, 5);
    for (size_t i = 0; i < trees; ++i)
    {
        const BaseRenderer& lod = *renderer->GetLODSceneNodes()[i * 3].renderer;
        // A renderer that uses no light probes has nothing to update and is left out of the check.
        if (lod.GetLightProbeUsage() == 0)
            continue;
        // Tree i below 5 takes probe 10 + i, so tree 4 gets 14. The rest have no index, shown as
        // -1, and go back to blending.
        EXPECT_EQ(lod.GetLightProbeIndex(), i < 5 ? int(10 + i) : -1) << i;
        EXPECT_EQ(lod.GetLightProbeUsage(), i < 5 ? 2 : 1) << i;
    }
    renderer->ClearRenderers();
    EXPECT_TRUE(renderer->GetLODSceneNodes().empty());
    EXPECT_TRUE(renderer->GetLODTreeInstances().empty());
    // Clearing removes the groups of the trees and leaves entry 0, so groups made afterwards start
    // at 1 again.
    EXPECT_EQ(renderer->GetTreeLODGroupManager()->GetEntryCount(), 1u);
}

// Every LOD-group tree is a group of the terrain's own manager: a large forest has more groups
// than 16 bits count, and the trees past them must still name their own group, not wrap onto an
// early tree's (whose level they would then show, and whose place a move would overwrite).
TEST_F(LODTreeSceneTest, TreesPastSixtyFiveThousandGroupsKeepTheirOwnGroup)
{
    dynamic_array<TreeInstance>& instances = data->GetTreeDatabase().GetInstances();
    // Five trees more than 16 bits can count: the last tree has index 65540 and group 65541.
    const size_t trees = 65536 + 5;
    const size_t planted = instances.size();
    for (size_t i = planted; i < trees; ++i)
    {
        // The tree is copied into a local before it is appended, because push_back can move the
        // array and a reference into it would then dangle.
        TreeInstance tree = instances[i % planted];
        // Each added tree gets its own height, so groups of trees copied from the same one still
        // have different reference points.
        tree.position.y = float(i) / float(trees);
        instances.push_back(tree);
    }
    MakeLODPrototype(nullptr, nullptr);
    ASSERT_EQ(renderer->GetLODSceneNodes().size(), trees * 2);
    LODGroupManager& manager = *renderer->GetTreeLODGroupManager();
    ASSERT_EQ(manager.GetEntryCount(), trees + 1);
    // Index 65534 has group 65535, the last that fits in 16 bits, and 65535 has the first that
    // does not. The first and the last tree complete the check.
    for (size_t i : {size_t(0), size_t(65534), size_t(65535), trees - 1})
    {
        const int n = renderer->GetInstanceSceneNodeIndex()[i];
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(renderer->GetLODSceneNodes()[size_t(n + r)].lodGroupIndex, i + 1) << "tree " << i;
    }

    // The last tree moves: its own group follows it, and the group its index would wrap onto
    // stays where its tree stands.
    const size_t last = trees - 1;
    // (65540 + 1) % 65536 = 5, the group of tree 4, which a move of the last tree would hit if the
    // index were cut to 16 bits.
    const int wrapped = int((last + 1) % 65536);
    // The point is copied by value, so it still holds the old place after the update.
    const Vector3f before = manager.GetSelectionData(wrapped).worldReferencePoint;
    instances[last].position = Vector3f(0.9f, 0.0f, 0.1f);
    renderer->TreeUpdated(int(last));
    // 0.9 and 0.1 of the terrain's 1000 units are 900 and 100.
    EXPECT_NEAR(manager.GetSelectionData(int(last + 1)).worldReferencePoint.x, 900.0f, 0.01f);
    EXPECT_NEAR(manager.GetSelectionData(int(last + 1)).worldReferencePoint.z, 100.0f, 0.01f);
    EXPECT_EQ(manager.GetSelectionData(wrapped).worldReferencePoint, before);
}

TEST_F(LODTreeSceneTest, WithoutAWindAssetOrABillboardAssetTheTreeHasNeither)
{
    MakeLODPrototype(nullptr, nullptr);
    const size_t trees = TreeCount();
    // No wind asset means that no records are made at all, instead of empty ones; the renderers
    // show it with a record index of -1.
    EXPECT_TRUE(renderer->GetLODTreeInstances().empty());
    // Without a billboard asset the third node is left out, which leaves two mesh nodes per tree.
    ASSERT_EQ(renderer->GetLODSceneNodes().size(), trees * 2);
    for (const SceneNode& node : renderer->GetLODSceneNodes())
    {
        auto& lod = static_cast<LODTreeInstanceRenderer&>(*node.renderer);
        ASSERT_EQ(lod.GetTreeType(), TreeIntermediateRenderer::kLOD);
        EXPECT_EQ(lod.GetLODInstanceIndex(), -1);
        // An update with the record index at -1 has to return without looking into the empty
        // record list.
        lod.UpdateWind();
        EXPECT_EQ(lod.GetCustomProperties(), nullptr);
    }
}
} // namespace
} // namespace TreeRendererFrameTests
