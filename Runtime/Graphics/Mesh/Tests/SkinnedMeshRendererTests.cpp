// The skinned mesh renderer on the recording device: blend-shape weights, the active list and
// a frame's skinning through geometry jobs, the bone checks, poses and bounds, baking, the
// stored form's guards, and the blend-shape animation binding.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/RecordingAnimation.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/BlendShapeAnimationBinding.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinMeshInfo.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/SkinnedBarMesh.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Interfaces/Testing/RecordingModules.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Tests/MatrixProductReference.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <string>
#include <vector>

namespace SkinnedMeshRendererTesting
{
// The animator component (whose skeleton the recording animation module answers for) is the
// engine's own.
using TestAnimator = Animator;

// Builds small two-bone bars, drives the skinned mesh renderer over them and compares vertices,
// matrices, logs and recorded calls with values worked out by hand. The base fixture installs
// recording animation and graphics modules around the object model and keeps them as members for
// the tests to inspect. Many tests make a mesh, put a rig over it, move a bone, mark the renderer
// visible and run an update pass; positions are read back once the job has ended. Blocks returned
// by a preparation belong to the test, which deallocates them. A derived fixture adds recording
// physics for cloth.
void RegisterSkinnedTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
}

// Owns the recorders as members, so they outlive the object model that TearDown stops. Each test
// gets a new fixture and with it empty recordings.
class SkinnedMeshRendererTest : public ::testing::Test
{
protected:
    // The animation recorder goes in before the object model starts, so that bindings registered
    // during the start land in its list, which the loop below then searches.
    void SetUp() override
    {
        SetIAnimation(&animation);
        ObjectModelTesting::StartObjectModel(&RegisterSkinnedTestClasses);
        SetGfxDevice(&device);
        // Picks the blend-shape binding by renderer class and custom type. With no match the
        // pointer stays null, which the binding test checks first.
        for (const RecordingAnimation::Registration& r : animation.registrations)
            if (r.classID == SkinnedMeshRenderer::kClassID && r.customBindingType == kBlendShapeCustomBindingType)
                blendBinding = r.binding;
    }
    // The object model stops first, while the device and the animation module are still installed,
    // so objects being destroyed can still reach them.
    void TearDown() override
    {
        ObjectModelTesting::StopObjectModel();
        SetGfxDevice(nullptr);
        SetIAnimation(nullptr);
    }

    // A bar of `rows` pairs of vertices along +y at x = 0 and 1, normals +z; the lower half
    // follows bone 0, the upper half bone 1, bind poses identity (bones at the origin).
    Mesh& BarMesh(int rows = 4, bool skin = true)
    {
        SkinnedBarTesting::BarShape shape;
        shape.rows = rows;
        // Integer division: 4 rows give a split of 2, so y 0 and 1 follow bone 0 and y 2 and 3
        // follow bone 1. An odd count puts the extra row on bone 1.
        shape.split = float(rows / 2);
        shape.skin = skin;
        return SkinnedBarTesting::MakeSkinnedBar(shape);
    }
    // Adds up to four channels, the number of names held here. They share one delta: vertex 0
    // moves by 1 along z and the others stay. The frame stands at weight 100, so a weight of 100
    // applies the delta in full.
    void AddSmile(Mesh& mesh, uint32_t channels = 3)
    {
        const char* names[] = {"Smile", "Frown", "Blink", "Wink"};
        std::vector<Vector3f> d(mesh.GetVertexCount());
        d[0] = Vector3f(0, 0, 1);
        for (uint32_t c = 0; c < channels; ++c)
            AddBlendShapeFrame(mesh.GetWritableBlendShapeData(), names[c], 100.0f, d.data(), nullptr, nullptr,
                               mesh.GetVertexCount());
    }

    using Rig = SkinnedBarTesting::SkinnedBarRig;
    // Every vertex on bone 0 but vertex 5, which names `bone` (2 is past the bar's two bind poses).
    static void SetVertexFiveBone(Mesh& mesh, int bone)
    {
        // The mesh needs at least three rows for vertex 5 to exist. Setting weights also counts as
        // a mesh change, even when the values are the same as before, and the logging tests depend
        // on that.
        std::vector<BoneInfluence> w(mesh.GetVertexCount(), BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        w[5].boneIndex[0] = bone;
        mesh.SetBoneWeights(w.data(), mesh.GetVertexCount());
    }
    // A renderer with two bone transforms at the origin.
    Rig MakeRig(Mesh& mesh, bool withBones = true) { return SkinnedBarTesting::MakeSkinnedBarRig(mesh, withBones); }
    // The skinned buffer's vertex positions after the frame's jobs.
    std::vector<Vector3f> SkinnedPositions(SkinnedMeshRenderer& r)
    {
        // Ends the running skinning job first; the bytes read below could otherwise still be
        // changing. The cast holds because the fixture's device is the recording one.
        r.EndCurrentSkinningInstance();
        auto* buffer = static_cast<RecordingGfxBuffer*>(r.GetSkinnedVertexBuffer());
        std::vector<Vector3f> out;
        if (buffer == nullptr)
            return out;
        const uint32_t stride = r.GetCachedMesh()->GetVertexData().GetStream(0).stride;
        // Steps one vertex at a time and reads the three position floats at its start. With a
        // stride of 24, for example, it reads at 0, 24, 48 and so on; the bound drops a tail too
        // short for a position.
        for (size_t at = 0; at + 12 <= buffer->bytes.size(); at += stride)
        {
            Vector3f v;
            // Copied rather than cast, since a byte buffer promises no float alignment.
            std::memcpy(&v, buffer->bytes.data() + at, 12);
            out.push_back(v);
        }
        return out;
    }

    RecordingAnimation animation;
    RecordingGfxDevice device;
    IAnimationBinding* blendBinding = nullptr;
};

// ---- Blend-shape weights ----

TEST_F(SkinnedMeshRendererTest, AWeightGrowsTheArrayToTheChannelsAndAnIndexPastThemIsRefused)
{
    Mesh& mesh = BarMesh();
    AddSmile(mesh, 3);
    Rig rig = MakeRig(mesh);
    rig.renderer->UpdateCachedMesh();
    // The first write goes to the last channel, so the array must grow to all three at once, with
    // zeros in front.
    rig.renderer->SetBlendShapeWeight(2, 50.0f);
    EXPECT_EQ((std::vector<float>{0, 0, 50}), rig.renderer->GetBlendShapeWeights());
    EXPECT_EQ(50.0f, rig.renderer->GetBlendShapeWeight(2));
    CapturedLog log;
    rig.renderer->SetBlendShapeWeight(3, 1.0f);
    EXPECT_TRUE(log.Contains("Array index (3) is out of bounds (size=3)"));
    // The refused write leaves no trace: reading past the end gives 0, and so does a negative
    // index.
    EXPECT_EQ(0.0f, rig.renderer->GetBlendShapeWeight(3));
    EXPECT_EQ(0.0f, rig.renderer->GetBlendShapeWeight(-1));
}

// The active count is the index of the last weight above the threshold plus one, not the number of
// such weights. {0, 0.5, 0, 0} gives 2 and {0, 0, 0, 1} gives 4, while 0.00005 is too small to
// count.
TEST_F(SkinnedMeshRendererTest, OnlyWeightsAboveTheThresholdMakeBlendShapesActive)
{
    struct Case
    {
        std::vector<float> weights;
        int active;
    };
    const Case cases[] = {{{0, 0.5f, 0, 0}, 2}, {{0.00005f, 0}, 0}, {{0, 0, 0, 1}, 4}, {{}, 0}};
    for (const Case& c : cases)
    {
        Mesh& mesh = BarMesh();
        AddSmile(mesh, 4);
        Rig rig = MakeRig(mesh);
        rig.renderer->UpdateCachedMesh();
        for (size_t i = 0; i < c.weights.size(); ++i)
            rig.renderer->SetBlendShapeWeight(int(i), c.weights[i]);
        // Prepares the block without a vertex buffer, which is enough to read the count. The test
        // then owns the block and frees it on each turn of the loop.
        SkinMeshInfo* info = rig.renderer->PrepareSkinCommon(SkinnedMeshRenderer::kPrepareNoVertexBuffer, nullptr);
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(c.active, info->blendshapeCount);
        SkinMeshInfo::Deallocate(info);
    }
}

// ---- A frame's skinning ----

TEST_F(SkinnedMeshRendererTest, AVisibleRendererSkinsEachFrameThroughAGeometryJob)
{
    Mesh& mesh = BarMesh();
    Rig rig = MakeRig(mesh);
    rig.bones[1]->SetPosition(Vector3f(0, 0, 5));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal, nullptr);
    EXPECT_EQ(nullptr, rig.renderer->GetSkinnedVertexBuffer()) << "not visible yet: not skinned";

    // Becoming visible puts the renderer on the active list, from which the update pass takes its
    // work.
    rig.renderer->RendererBecameVisible();
    ASSERT_TRUE(rig.renderer->IsInActiveList());
    std::vector<SkinnedMeshRenderer*> processed;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal, &processed);
    EXPECT_EQ(std::vector<SkinnedMeshRenderer*>{rig.renderer}, processed);
    const std::vector<Vector3f> p = SkinnedPositions(*rig.renderer);
    ASSERT_EQ(8u, p.size());
    EXPECT_EQ(Vector3f(1, 1, 0), p[3]) << "lower half stays with bone 0";
    // Vertex 7 is the right one of row 3, at rest (1, 3, 0); bone 1 at z 5 carries it to (1, 3,
    // 5).
    EXPECT_EQ(Vector3f(1, 3, 5), p[7]) << "upper half follows bone 1";

    // Leaving the list takes effect at once, with no update pass in between.
    rig.renderer->RendererBecameInvisible();
    EXPECT_FALSE(rig.renderer->IsInActiveList());
    EXPECT_EQ(0u, SkinnedMeshRenderer::GetActiveSkinnedMeshCount());
}

// Many renderers share one scheduling call instead of one each, and the processed list keeps the
// order in which they became visible. Each bone 0 stands at its own x, so mixed-up results would
// show.
TEST_F(SkinnedMeshRendererTest, ThirtyNineRenderersSkinOnceEachInOneFrame)
{
    std::vector<Rig> rigs;
    for (int i = 0; i < 39; ++i)
    {
        rigs.push_back(MakeRig(BarMesh()));
        rigs.back().bones[0]->SetPosition(Vector3f(float(i), 0, 0));
        rigs.back().renderer->RendererBecameVisible();
    }
    // Drops the calls made while building the rigs, so that the count below covers the update
    // alone.
    device.ClearCalls();
    std::vector<SkinnedMeshRenderer*> processed;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal, &processed);
    ASSERT_EQ(39u, processed.size());
    EXPECT_EQ(1, std::count(device.Calls().begin(), device.Calls().end(), "ScheduleGeometryJobs 39"));
    for (int i = 0; i < 39; ++i)
    {
        EXPECT_EQ(rigs[size_t(i)].renderer, processed[size_t(i)]);
        // Vertex 1 is the right one of row 0, at rest (1, 0, 0), so renderer 38 must put it at
        // (39, 0, 0).
        EXPECT_EQ(Vector3f(float(i) + 1, 0, 0), SkinnedPositions(*rigs[size_t(i)].renderer)[1]) << i;
    }
}

// Goes through the player loop's function table rather than calling the renderer directly, which
// shows that the step is hooked up as well as working.
TEST_F(SkinnedMeshRendererTest, ThePlayerLoopStepSkinsTheActiveRenderers)
{
    ASSERT_NE(nullptr, gPlayerLoopCoreSteps.updateAllSkinnedMeshes);
    Rig rig = MakeRig(BarMesh());
    rig.bones[0]->SetPosition(Vector3f(0, 0, 2));
    rig.renderer->RendererBecameVisible();
    gPlayerLoopCoreSteps.updateAllSkinnedMeshes();
    EXPECT_EQ(Vector3f(0, 0, 2), SkinnedPositions(*rig.renderer)[0]);
}

TEST_F(SkinnedMeshRendererTest, ABoneIndexPastTheBindPosesSkinsNothing)
{
    Mesh& mesh = BarMesh();
    // The bar has two bind poses, so 0 and 1 are valid and 2 is the first index past the end.
    SetVertexFiveBone(mesh, 2);
    Rig rig = MakeRig(mesh);
    CapturedLog log;
    // Flag 0 does not ask to go without a vertex buffer, so the missing buffer checked below shows
    // that the refusal leaves none behind.
    EXPECT_EQ(nullptr, rig.renderer->PrepareSkinCommon(0, nullptr));
    EXPECT_TRUE(log.Contains("Bone influences do not match bones."));
    EXPECT_EQ(nullptr, rig.renderer->GetSkinnedVertexBuffer());
}

// Preparation runs every frame, and once more for each particle system emitting from the surface:
// a mesh whose influences name missing bones is reported once per renderer until the mesh changes.
TEST_F(SkinnedMeshRendererTest, BadBoneInfluencesAreLoggedOncePerRendererUntilTheMeshChanges)
{
    Mesh& mesh = BarMesh();
    SetVertexFiveBone(mesh, 2);
    Rig rig = MakeRig(mesh);
    Rig other = MakeRig(mesh);
    rig.renderer->RendererBecameVisible();
    other.renderer->RendererBecameVisible();
    const char* message = "Bone influences do not match bones.";
    CapturedLog log;
    // Each frame skins the visible renderers and emits once from the first one's surface.
    const auto frames = [&](int count, bool skins = false) {
        for (int i = 0; i < count; ++i)
        {
            // Both visible renderers are prepared here, and the first once more for its surface.
            // That makes three preparations a frame, each of which could log.
            SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal, nullptr);
            SkinMeshInfo* surface = rig.renderer->PrepareSkinCustom(Matrix4x4f::identity);
            EXPECT_EQ(skins, surface != nullptr);
            if (surface != nullptr)
                SkinMeshInfo::Deallocate(surface);
        }
    };
    // Five frames make fifteen preparations but two reports, one remembered by each renderer.
    frames(5);
    EXPECT_EQ(2u, log.Count(message)) << "one for each renderer";

    // The mesh edited, still wrong: reported again, once.
    SetVertexFiveBone(mesh, 2);
    // The weights were set again with the same bad index. The change alone lets both renderers
    // report once more, so 2 becomes 4.
    frames(5);
    EXPECT_EQ(4u, log.Count(message));

    // Mended: skinned, and nothing more is logged.
    SetVertexFiveBone(mesh, 1);
    // Index 1 is within the two bind poses, so preparation now gives a block and the lambda
    // expects one.
    frames(2, true);
    EXPECT_EQ(4u, log.Count(message));

    // Another mesh, wrong again: its own first report.
    Mesh& wrong = BarMesh();
    SetVertexFiveBone(wrong, 2);
    rig.renderer->SetMesh(&wrong);
    // The other renderer still shows the mended mesh, so just one report is added and 4 becomes 5.
    frames(3);
    EXPECT_EQ(5u, log.Count(message));
}

// The binding is tried at every preparation, but a mesh whose bone names do not match its bind
// poses is reported once per renderer until the mesh changes (or is mended and broken again).
TEST_F(SkinnedMeshRendererTest, WithoutBonesTheBindPoseHashesAreCheckedAtEveryPreparationAndReportedOnce)
{
    Mesh& mesh = BarMesh();
    // One hash for two bind poses is the mismatch under test.
    mesh.SetBoneNameHashes({7});
    Rig rig = MakeRig(mesh, false);
    Rig other = MakeRig(mesh, false);
    const char* message = "Bones do not match bindpose.";
    CapturedLog log;
    const auto prepare = [&](int count)
    {
        for (int i = 0; i < count; ++i)
            for (Rig* r : {&rig, &other})
            {
                // Without a binding the vertices go undeformed (only blended) into the skinned buffer.
                SkinMeshInfo* info =
                    r->renderer->PrepareSkinCommon(SkinnedMeshRenderer::kPrepareNoVertexBuffer, nullptr);
                // Unlike a bad bone index, a failed binding does not refuse the preparation: a
                // block comes back with no bones in it.
                ASSERT_NE(nullptr, info);
                EXPECT_EQ(0, info->boneCount);
                SkinMeshInfo::Deallocate(info);
            }
    };
    prepare(3);
    EXPECT_EQ(2u, log.Count(message)) << "one for each renderer";

    // The mesh edited, still wrong: reported again, once for each renderer.
    SetVertexFiveBone(mesh, 1);
    // These weights are valid and the hashes are untouched. Any edit of the mesh allows a new
    // report, not just one to the hashes.
    prepare(3);
    EXPECT_EQ(4u, log.Count(message));

    // Mended, then broken again: the new fault is reported.
    mesh.SetBoneNameHashes({7, 8});
    // Two hashes now match the two bind poses, so nothing is logged. There is still no animator to
    // bind to, so the lambda goes on expecting zero bones.
    prepare(2);
    EXPECT_EQ(4u, log.Count(message));
    mesh.SetBoneNameHashes({7, 8, 9});
    // Three hashes against two poses fail again, and both renderers add a report: 4 becomes 6.
    prepare(2);
    EXPECT_EQ(6u, log.Count(message));

    // Another mesh, wrong too: only the renderer showing it reports again.
    Mesh& wrong = BarMesh();
    wrong.SetBoneNameHashes({3});
    rig.renderer->SetMesh(&wrong);
    // The other renderer has already reported the first mesh in its present state and stays
    // silent, so 6 becomes 7.
    prepare(2);
    EXPECT_EQ(7u, log.Count(message));
}

TEST_F(SkinnedMeshRendererTest, AMeshWithoutBindPosesIsDrawnBlendedFromTheSkinnedBuffer)
{
    Mesh& mesh = BarMesh(4, false);
    AddSmile(mesh, 1);
    Rig rig = MakeRig(mesh);
    rig.renderer->UpdateCachedMesh();
    rig.renderer->SetBlendShapeWeight(0, 100.0f);
    // A place far from the rest pose, so that any influence of the bones on the vertices could not
    // be missed.
    rig.bones[0]->SetPosition(Vector3f(9, 9, 9));
    CapturedLog log;
    // Skins at once, without the active list or an update pass. Having no bind poses is a normal
    // case here and must not log.
    ASSERT_TRUE(rig.renderer->SkinMeshImmediate());
    const std::vector<Vector3f> p = SkinnedPositions(*rig.renderer);
    ASSERT_EQ(8u, p.size());
    EXPECT_EQ(Vector3f(0, 0, 1), p[0]) << "the blend shape applies, the bones do not";
    EXPECT_EQ(Vector3f(1, 3, 0), p[7]);
    EXPECT_TRUE(log.Text().empty()) << log.Text();
}

TEST_F(SkinnedMeshRendererTest, AnUnresolvedBoneIsAnIdentityPose)
{
    Mesh& mesh = BarMesh();
    Matrix4x4f poses[2];
    poses[1].SetTranslate(Vector3f(0, -2, 0));
    mesh.SetBindposes(poses, 2);
    Rig rig = MakeRig(mesh);
    rig.renderer->GetGameObject().GetComponentTransform().SetPosition(Vector3f(10, 0, 0));
    // The empty second reference stands for a bone that cannot be found. It has to count as an
    // identity pose and not make the whole calculation fail.
    rig.renderer->SetBones({PPtr<Transform>(rig.bones[0]), PPtr<Transform>()});
    Matrix4x4f m[2];
    const Matrix4x4f rootW2L = rig.renderer->GetActualRootBone()->GetWorldToLocalMatrixNoScale();
    ASSERT_TRUE(rig.renderer->CalculateSkinningMatrices(rootW2L, m, 2));
    // root world-to-local (-10, 0, 0) times the bind pose (0, -2, 0).
    EXPECT_EQ(Vector3f(-10, -2, 0), m[1].GetPosition());
}

// The palette is root · (pose · bindPose) for every bone, with the vector product kernel doing
// exactly the scalar loop's products and sums: bones turned, scaled and moved, bind poses
// likewise, an odd bone count, and a rotated root.
TEST_F(SkinnedMeshRendererTest, SkinningMatricesAreRootTimesPoseTimesBindPoseBitForBit)
{
    constexpr int kBones = 7;
    // A fixed seed repeats the same matrices on each run, so a difference in a single bit can be
    // reproduced.
    std::mt19937 random(113);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto randomTRS = [&]()
    {
        Matrix4x4f m;
        const Vector3f position{unit(random) * 5, unit(random) * 5, unit(random) * 5};
        // The constant 1.5 keeps the axis away from zero length, which could not be normalized.
        const Vector3f axis = Normalize(Vector3f{unit(random), unit(random), 1.5f});
        const Quaternionf rotation = AxisAngleToQuaternion(axis, unit(random) * 3);
        // Scales differ by axis and stay above zero: x runs from 0.5 to 2.5 and z from 0.25 to
        // 0.75. Uneven scale makes the order of the products matter.
        m.SetTRS(position, rotation, Vector3f{1.5f + unit(random), 1.0f, 0.5f - unit(random) * 0.25f});
        return m;
    };
    Mesh& mesh = BarMesh();
    std::vector<Matrix4x4f> bindPoses(kBones);
    for (Matrix4x4f& pose : bindPoses)
        pose = randomTRS();
    mesh.SetBindposes(bindPoses.data(), kBones);
    Rig rig = MakeRig(mesh);
    std::vector<PPtr<Transform>> bones;
    for (int i = 0; i < kBones; ++i)
    {
        Transform& bone = CreateGameObjectWithHideFlags("bone", true, 0, "Transform", nullptr).GetComponentTransform();
        const Vector3f position{unit(random), 2 * unit(random), 3 * unit(random)};
        const Vector3f axis = Normalize(Vector3f{1, unit(random), unit(random)});
        const Quaternionf rotation = AxisAngleToQuaternion(axis, unit(random) * 2);
        bone.SetLocalTRS(position, rotation, Vector3f(1.25f, 0.75f + unit(random) * 0.5f, 2.0f));
        bones.emplace_back(&bone);
    }
    // Replaces the two bones the rig was made with, so bones and bind poses both number seven.
    rig.renderer->SetBones(bones);
    Transform& root = rig.renderer->GetGameObject().GetComponentTransform();
    root.SetPosition(Vector3f(3, -1, 2));
    root.SetRotation(AxisAngleToQuaternion(Normalize(Vector3f(0.3f, 1, -0.2f)), 0.8f));

    const Matrix4x4f rootW2L = root.GetWorldToLocalMatrixNoScale();
    Matrix4x4f palette[kBones];
    ASSERT_TRUE(rig.renderer->CalculateSkinningMatrices(rootW2L, palette, kBones));
    for (int i = 0; i < kBones; ++i)
    {
        const Matrix4x4f pose = bones[size_t(i)]->GetLocalToWorldMatrix();
        // The inner product comes first on purpose. Float rounding makes matrix products depend on
        // their grouping, so (root · pose) · bindPose could differ in the last bits and fail a
        // comparison by bits.
        const Matrix4x4f expected =
            MatrixTesting::ReferenceMultiply(rootW2L, MatrixTesting::ReferenceMultiply(pose, bindPoses[size_t(i)]));
        EXPECT_TRUE(MatrixTesting::SameBits(expected, palette[i])) << "bone " << i;
    }
    // More bones asked than bind poses: refused.
    Matrix4x4f more[kBones + 1];
    EXPECT_FALSE(rig.renderer->CalculateSkinningMatrices(rootW2L, more, kBones + 1));
}

// ---- Bounds ----

TEST_F(SkinnedMeshRendererTest, BoundsFollowTheBonesOnlyWhenUpdatedOffscreen)
{
    // The same bone move is tried with both settings, each on a new rig, so no stored box carries
    // over.
    for (bool offscreen : {false, true})
    {
        Rig rig = MakeRig(BarMesh());
        rig.renderer->SetUpdateWhenOffscreen(offscreen);
        AABB before;
        rig.renderer->GetSkinnedMeshLocalAABB(before);
        // The bar spans x 0 to 1 and y 0 to 3, which puts the centre at (0.5, 1.5, 0).
        EXPECT_EQ(Vector3f(0.5f, 1.5f, 0), before.GetCenter());
        rig.bones[1]->SetPosition(Vector3f(0, 10, 0));
        // Tells the renderer that transforms moved. With offscreen updating the box then covers y
        // 0 to 13, centre 6.5; without it even this notice leaves the box as it was.
        rig.renderer->SetTransformDirty();
        AABB after;
        rig.renderer->GetSkinnedMeshLocalAABB(after);
        // The upper half (y 2..3) moved to 12..13.
        if (offscreen)
            EXPECT_EQ(Vector3f(0.5f, 6.5f, 0), after.GetCenter());
        else
            EXPECT_EQ(before.GetCenter(), after.GetCenter()) << "the stored box stands until it is dirtied";
    }
}

TEST_F(SkinnedMeshRendererTest, NoWeightedBoneFallsBackToTheMeshBounds)
{
    Mesh& mesh = BarMesh();
    // With all weights zero no bone has a vertex to bound. A box grown from nothing would stay
    // inverted or infinite, so the mesh's own bounds must take over, which the checks on validity
    // and extent confirm.
    std::vector<BoneInfluence> w(mesh.GetVertexCount(), BoneInfluence{{0, 0, 0, 0}, {0, 0, 0, 0}});
    mesh.SetBoneWeights(w.data(), mesh.GetVertexCount());
    Rig rig = MakeRig(mesh);
    MinMaxAABB box;
    Matrix4x4f poses[2];
    ASSERT_TRUE(rig.renderer->CalculateBoneBasedBounds(poses, 2, box));
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(mesh.GetLocalAABB().GetCenter(), box.GetCenter());
    EXPECT_TRUE(std::isfinite(box.GetExtent().x));
}

// ---- Baking ----

TEST_F(SkinnedMeshRendererTest, BakingIntoAnotherMeshOrItsOwnKeepsIndicesAndDeformsVertices)
{
    // In the second round source and target are the same mesh, so baking must not lose the data it
    // still reads while writing the result.
    for (bool own : {false, true})
    {
        Mesh& mesh = BarMesh();
        Rig rig = MakeRig(mesh);
        rig.bones[1]->SetPosition(Vector3f(0, 0, 4));
        Mesh& target =
            own ? mesh : *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        rig.renderer->BakeMesh(target);
        std::vector<Vector3f> p(target.GetVertexCount());
        target.ExtractVertexArray(p.data());
        ASSERT_EQ(8u, p.size()) << own;
        EXPECT_EQ(Vector3f(1, 3, 4), p[7]) << own;
        EXPECT_EQ(Vector3f(0, 0, 0), p[0]) << own;
        // The baked vertices are already deformed. Weights left on the target would let a later
        // skinning deform them a second time.
        EXPECT_TRUE(target.GetBoneWeights().empty()) << own;
        std::vector<uint32_t> indices;
        target.GetIndices(indices, 0);
        // Four rows have three gaps of two triangles each: 3 × 6 = 18 indices.
        EXPECT_EQ(18u, indices.size()) << own;
    }
}

// ---- Stored form ----

TEST_F(SkinnedMeshRendererTest, StoredQualityAndBoxOutsideTheirRangesAreCorrected)
{
    Rig rig = MakeRig(BarMesh());
    struct Case
    {
        int quality;
        int used;
    };
    for (const Case& c : {Case{3, 0}, Case{-1, 0}, Case{4, 4}, Case{2, 2}})
    {
        rig.renderer->SetQuality(c.quality);
        // The setter takes the value as given and the correction happens on load. Of the values
        // tried, 3 and -1 fall back to 0, while 2 and 4 stand.
        rig.renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(c.used, rig.renderer->GetQuality()) << c.quality;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A box with a NaN centre or a negative extent cannot be used, so it leaves the bounds marked
    // for recalculation. The valid box comes last and has to clear that mark.
    rig.renderer->SetLocalAABB(AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_TRUE(rig.renderer->IsAABBDirty());
    rig.renderer->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(1, -1, 1)));
    EXPECT_TRUE(rig.renderer->IsAABBDirty());
    rig.renderer->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_FALSE(rig.renderer->IsAABBDirty());
}

// ---- Blend-shape binding ----

TEST_F(SkinnedMeshRendererTest, BlendShapeCurvesBindByExactPrefixAndChannelName)
{
    // Checked before use, as the pointer comes from a search in SetUp that may find nothing.
    ASSERT_NE(nullptr, blendBinding);
    Mesh& mesh = BarMesh();
    AddSmile(mesh, 3);
    Rig rig = MakeRig(mesh);
    rig.renderer->UpdateCachedMesh();
    struct Case
    {
        const char* attribute;
        bool pptr;
        bool generated;
        int bound; // channel, or -1
    };
    // The generating step looks at the text and the curve kind alone: the prefix is case-sensitive
    // and object-reference curves are refused. Whether the mesh has such a channel is settled
    // later by BindValue, so Grin generates a binding and then fails to bind.
    const Case cases[] = {
        {"blendShape.Smile", false, true, 0},   {"blendShape.Blink", false, true, 2},
        {"blendshape.Smile", false, false, -1}, {"blendShape.Smile", true, false, -1},
        {"blendShape.Grin", false, true, -1},   {"blendShape.", false, true, -1},
    };
    for (const Case& c : cases)
    {
        OrvaneEngine::Animation::GenericBinding binding;
        ASSERT_EQ(c.generated, blendBinding->GenerateBinding(c.attribute, c.pptr, binding)) << c.attribute;
        if (!c.generated)
            continue;
        OrvaneEngine::Animation::BoundCurve bound;
        bound.targetObject = rig.renderer;
        // Returns the kind of value bound, or -1 when the mesh has no channel of that name.
        const int type = blendBinding->BindValue(*rig.renderer, binding, bound);
        if (c.bound < 0)
        {
            EXPECT_EQ(-1, type) << c.attribute;
            continue;
        }
        EXPECT_EQ(kBindFloatValue, type);
        blendBinding->SetFloatValue(bound, 25.0f);
        // The value written through the curve must arrive in the renderer's own weight for that
        // channel: Blink is the third name added and so uses channel 2.
        EXPECT_EQ(25.0f, rig.renderer->GetBlendShapeWeight(c.bound)) << c.attribute;
        EXPECT_EQ(25.0f, blendBinding->GetFloatValue(bound));
    }
}

// Translates a curve into a property path and back. Wink is the fourth channel added, which makes
// its index 3 in both directions.
TEST_F(SkinnedMeshRendererTest, BlendShapePathsRoundTripAndAnIndexPastTheChannelsGivesNothing)
{
    Mesh& mesh = BarMesh();
    AddSmile(mesh, 4);
    Rig rig = MakeRig(mesh);
    rig.renderer->UpdateCachedMesh();
    OrvaneEngine::Animation::GenericBinding binding;
    ASSERT_TRUE(blendBinding->GenerateBinding("blendShape.Wink", false, binding));
    OrvaneEngine::Animation::BoundCurve bound;
    bound.targetObject = rig.renderer;
    ASSERT_EQ(kBindFloatValue, blendBinding->BindValue(*rig.renderer, binding, bound));
    const std::string path = blendBinding->CurveAttributeToSerializedPath(bound);
    EXPECT_EQ("m_BlendShapeWeights.Array.data[3]", path);
    // A channel the mesh no longer has, and a curve bound to nothing, have no path.
    OrvaneEngine::Animation::BoundCurve stale = bound;
    // The attribute of a bound curve holds the channel index. Four channels make 0 to 3 valid, so
    // 4 is the first one past the end.
    stale.attribute = 4;
    EXPECT_EQ("", blendBinding->CurveAttributeToSerializedPath(stale));
    EXPECT_EQ("", blendBinding->CurveAttributeToSerializedPath(OrvaneEngine::Animation::BoundCurve()));
    EXPECT_EQ("blendShape.Wink", blendBinding->SerializedPropertyPathToCurveAttribute(*rig.renderer, path.c_str()));
    EXPECT_EQ("",
              blendBinding->SerializedPropertyPathToCurveAttribute(*rig.renderer, "m_BlendShapeWeights.Array.data[4]"));
    // A well-formed path into another array must not be taken for a blend shape.
    EXPECT_EQ("", blendBinding->SerializedPropertyPathToCurveAttribute(*rig.renderer, "m_Materials.Array.data[0]"));
}
} // namespace SkinnedMeshRendererTesting

namespace SkinnedMeshRendererTesting
{
// Workers deform while the main thread rewrites the very mesh they read: the jobs keep the data
// they started with, and every reference they took is given back.
TEST_F(SkinnedMeshRendererTest, SixtyFourRenderersSkinOnWorkersWhileTheMainThreadEditsTheirMesh)
{
    // Starts four workers, so that skinning can run at the same time as the edits below.
    CreateJobSystem(4);
    Mesh& shared = BarMesh();
    Mesh& other = BarMesh();
    std::vector<Rig> rigs;
    for (int i = 0; i < 64; ++i)
    {
        rigs.push_back(MakeRig(shared));
        // Each bone 0 stands at a z equal to its renderer's number, which ties every result to the
        // renderer it came from.
        rigs.back().bones[0]->SetPosition(Vector3f(0, 0, float(i)));
        rigs.back().renderer->RendererBecameVisible();
    }
    // Our own hold on the data the jobs will read, to see every other reference come back.
    SharedMeshData* started = shared.AcquireSharedMeshData();
    // The jobs may still be running when this returns, so the edit that follows can meet them in
    // the middle of reading.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal, nullptr);
    std::vector<Vector3f> moved(shared.GetVertexCount(), Vector3f(7, 7, 7));
    // The jobs and the test still hold the old data, so the write has to go to a new copy. Writing
    // in place would let (7, 7, 7) leak into the skinned results.
    shared.SetVertices(moved.data(), shared.GetVertexCount());
    // No renderer shows this mesh. It takes the same edit as a plain case and must also end with a
    // single reference.
    other.SetVertices(moved.data(), other.GetVertexCount());
    for (int i = 0; i < 64; ++i)
    {
        const std::vector<Vector3f> p = SkinnedPositions(*rigs[size_t(i)].renderer);
        ASSERT_EQ(8u, p.size());
        EXPECT_EQ(Vector3f(1, 1, float(i)), p[3]) << "renderer " << i << " skinned the vertices it started with";
    }
    // Stopping the workers before counting makes sure that no job still holds a reference.
    DestroyJobSystem();
    EXPECT_NE(started, &shared.GetSharedMeshData()) << "the edit wrote into a copy of its own";
    // The one reference left is the test's own, given back on the next line. A higher count would
    // mean that a job kept its hold.
    EXPECT_EQ(1, started->GetRefCount());
    started->Release();
    // The mesh is now the sole owner of its edited copy.
    EXPECT_EQ(1, shared.GetSharedMeshData().GetRefCount());
    EXPECT_EQ(1, other.GetSharedMeshData().GetRefCount());
}
} // namespace SkinnedMeshRendererTesting

namespace SkinnedMeshRendererTesting
{
// The given matrix is applied on the left of each bone's matrix. A space of (1, 0, 0) and a bone
// at (0, 3, 0) with an identity bind pose give (1, 3, 0).
TEST_F(SkinnedMeshRendererTest, ACustomBlockCarriesMatricesRelativeToTheGivenSpace)
{
    Rig rig = MakeRig(BarMesh());
    rig.bones[1]->SetPosition(Vector3f(0, 3, 0));
    Matrix4x4f space;
    space.SetTranslate(Vector3f(1, 0, 0));
    SkinMeshInfo* info = rig.renderer->PrepareSkinCustom(space);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(2, info->boneCount);
    EXPECT_EQ(Vector3f(1, 3, 0), info->cachedPose[1].GetPosition());
    SkinMeshInfo::Deallocate(info);
    // Without skin there is nothing to skin the surface with.
    Rig plain = MakeRig(BarMesh(4, false));
    EXPECT_EQ(nullptr, plain.renderer->PrepareSkinCustom(space));
}
} // namespace SkinnedMeshRendererTesting

namespace SkinnedMeshRendererTesting
{
// Without bones of its own, the renderer skins with its ancestor animator's skeleton, found by
// the mesh's bone-name hashes; the binding goes when the animator says it changed.
TEST_F(SkinnedMeshRendererTest, AnAnimatorsSkeletonStandsInForMissingBones)
{
    Mesh& mesh = BarMesh();
    // One hash for each of the two bind poses, in bone order; these are the keys looked up in the
    // skeleton below.
    mesh.SetBoneNameHashes({11, 22});
    Orvane::GameObject& root = CreateGameObjectWithHideFlags("root", true, 0, "Transform", "Animator", nullptr);
    Rig rig = MakeRig(mesh, false);
    // The animator is searched for among the ancestors, so the renderer has to be placed under it
    // before the first preparation.
    rig.renderer->GetGameObject().GetComponentTransform().SetParent(&root.GetComponentTransform());
    // Maps a name hash to a skeleton index. The recorder answers with a pose at x equal to the
    // index, so hash 22 with index 5 must show up as (5, 0, 0).
    animation.skeleton = {{11, 3}, {22, 5}};
    // The renderer's own place in the skeleton: the path from the animator, "skin".
    animation.skeleton[ComputeBlendShapeNameHash("skin")] = 0;

    SkinMeshInfo* info = rig.renderer->PrepareSkinCommon(SkinnedMeshRenderer::kPrepareNoVertexBuffer, nullptr);
    ASSERT_NE(nullptr, info);
    EXPECT_TRUE(rig.renderer->HasAnimatorBinding());
    EXPECT_EQ(2, info->boneCount);
    // The skeleton's matrices may be filled in by a job, so the fence must be completed before the
    // poses are read.
    CompleteFenceInternal(info->dependsOnFence);
    EXPECT_EQ(Vector3f(5, 0, 0), info->cachedPose[1].GetPosition());
    SkinMeshInfo::Deallocate(info);
    Matrix4x4f poses[2];
    ASSERT_TRUE(rig.renderer->CalculateAnimatedPoses(poses, 2));
    EXPECT_EQ(Vector3f(3, 0, 0), poses[0].GetPosition());

    // The binding is dropped as soon as the event arrives. Kept, it would go on using the old
    // indices, and the hash removed below could go unnoticed.
    root.QueryComponent<TestAnimator>()->InvokeEvent(3);
    EXPECT_FALSE(rig.renderer->HasAnimatorBinding());
    // A hash the skeleton lacks: no binding, so the vertices go undeformed.
    animation.skeleton.erase(22);
    info = rig.renderer->PrepareSkinCommon(SkinnedMeshRenderer::kPrepareNoVertexBuffer, nullptr);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(0, info->boneCount);
    SkinMeshInfo::Deallocate(info);
    EXPECT_FALSE(rig.renderer->HasAnimatorBinding());
}
// ---- Cloth ----

class SkinnedClothTest : public SkinnedMeshRendererTest
{
protected:
    // The base fixture comes up first, and physics goes in on top. Eight is the vertex count of
    // the default four-row bar, and the recorder needs it to know how many positions to keep.
    void SetUp() override
    {
        SkinnedMeshRendererTest::SetUp();
        physics.clothVertexCount = 8;
        SetIPhysics(&physics);
    }
    // Undoes SetUp in reverse, taking physics out before the object model stops.
    void TearDown() override
    {
        SetIPhysics(nullptr);
        SkinnedMeshRendererTest::TearDown();
    }
    // A visible rig whose upper bone stands 5 ahead; with cloth when asked (the renderer's own
    // transform stands in for the cloth component).
    Rig VisibleRig(bool cloth)
    {
        Rig rig = MakeRig(BarMesh());
        rig.bones[1]->SetPosition(Vector3f(0, 0, 5));
        if (cloth)
            rig.renderer->SetCloth(&rig.renderer->GetTransform());
        rig.renderer->RendererBecameVisible();
        return rig;
    }
    // Builds the line the physics recorder is expected to log: the stride, the normal's offset or
    // -1 without normals, a fixed -1, and 1 when the call comes from a change of mesh. Offsets are
    // read from the mesh, so the tests do not depend on one vertex layout.
    std::string SetUpCall(const Mesh& mesh, bool flag) const
    {
        const VertexData& vertices = mesh.GetVertexData();
        const int normal =
            vertices.HasChannel(kShaderChannelNormal) ? vertices.GetChannel(kShaderChannelNormal).offset : -1;
        return "physics SetUpSkinnedBuffersOnSkinnedCloth " + std::to_string(vertices.GetStream(0).stride) + " " +
               std::to_string(normal) + " -1 " + (flag ? "1" : "0");
    }
    size_t Count(const std::string& call) const
    {
        // Compares whole lines, so a call with any other argument is not counted.
        return static_cast<size_t>(std::count(physics.Calls().begin(), physics.Calls().end(), call));
    }

    RecordingPhysics physics;
};

// The two update kinds split the active renderers between them: the normal pass leaves cloth out
// and the cloth pass takes nothing else.
TEST_F(SkinnedClothTest, ClothRenderersSkinOnlyInTheClothPassAndHandTheirVerticesToTheCloth)
{
    Rig plain = VisibleRig(false);
    Rig cloth = VisibleRig(true);
    std::vector<SkinnedMeshRenderer*> processed;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal, &processed);
    EXPECT_EQ(std::vector<SkinnedMeshRenderer*>{plain.renderer}, processed);
    EXPECT_TRUE(physics.Calls().empty());

    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, &processed);
    // The list is not cleared between the passes, so holding one entry here shows that each pass
    // replaces its contents.
    EXPECT_EQ(std::vector<SkinnedMeshRenderer*>{cloth.renderer}, processed);
    EXPECT_EQ(1u, Count(SetUpCall(*cloth.renderer->GetCachedMesh(), false)));
    ASSERT_EQ(8u, physics.clothPositions.size());
    EXPECT_EQ(Vector3f(1, 1, 0), physics.clothPositions[3]) << "lower half stays with bone 0";
    EXPECT_EQ(Vector3f(1, 3, 5), physics.clothPositions[7]) << "upper half follows bone 1";
    // Cloth needs the skinned positions on the CPU side, where physics reads them, so the renderer
    // must stay off the GPU path.
    EXPECT_FALSE(cloth.renderer->DoesQualifyForGPUSkinning());

    // A new mesh sets the cloth up again at once, flagged as such.
    physics.clothVertexCount = 12;
    // Six rows make twelve vertices. No update pass follows: setting the mesh has to skin and hand
    // over the new vertices by itself.
    cloth.renderer->SetMesh(&BarMesh(6));
    EXPECT_EQ(1u, Count(SetUpCall(*cloth.renderer->GetCachedMesh(), true)));
    EXPECT_EQ(12u, physics.clothPositions.size());
}

TEST_F(SkinnedClothTest, AClothWithoutBonesGetsVerticesInTheRootsScale)
{
    Mesh& mesh = BarMesh(4, false);
    Rig rig = MakeRig(mesh, false);
    // Three different factors, so that a swapped axis would change the result.
    rig.renderer->GetTransform().SetLocalScale(Vector3f(2, 3, 4));
    rig.renderer->SetCloth(&rig.renderer->GetTransform());
    rig.renderer->RendererBecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth, nullptr);
    ASSERT_EQ(8u, physics.clothPositions.size());
    EXPECT_EQ(Vector3f(2, 9, 0), physics.clothPositions[7]) << "(1, 3, 0) scaled by (2, 3, 4)";
}

// Follows cloth through both manager steps: the first skins and hands the vertices to physics, the
// second copies them to the drawn buffer and takes over the simulated bounds. An object destroyed
// in between must be skipped.
TEST_F(SkinnedClothTest, UploadingClothsWritesTheirVerticesAndTakesTheClothsBounds)
{
    Rig kept = VisibleRig(true);
    Rig gone = VisibleRig(true);
    kept.renderer->GetTransform().SetPosition(Vector3f(5, 0, 0));
    physics.clothBoundsCenter = Vector3f(5, 10, 0);
    physics.clothBoundsExtent = Vector3f(1, 2, 3);

    PhysicsManager manager(kMemBaseObject, kCreateObjectDefault);
    manager.UpdateCloths();
    // Both rigs use the same bar layout and so log the same line, which is why one text is counted
    // twice.
    EXPECT_EQ(2u, Count(SetUpCall(*kept.renderer->GetCachedMesh(), false)));
    // The cloth pass skins for the simulation only: the drawn buffer waits for the upload.
    const std::vector<Vector3f> before = SkinnedPositions(*kept.renderer);
    ASSERT_EQ(8u, before.size());
    // The buffer already has its full size but still holds zeros, as the cloth pass does not write
    // to it.
    EXPECT_EQ(Vector3f(0, 0, 0), before[7]);

    // Destroyed between the two steps on purpose: the manager must not reach for a renderer that
    // it queued earlier and that no longer exists.
    DestroyObjectHighLevel(&gone.renderer->GetGameObject(), true);
    manager.FinishUpdatingCloths();
    EXPECT_EQ(1u, Count("physics GetClothWorldBounds")) << "the destroyed renderer is skipped";
    const std::vector<Vector3f> after = SkinnedPositions(*kept.renderer);
    ASSERT_EQ(8u, after.size());
    // Bone 1 takes the vertex to (1, 3, 5) in the world; less the root's (5, 0, 0) that is (-4, 3,
    // 5).
    EXPECT_EQ(Vector3f(-4, 3, 5), after[7]) << "the bone's vertex in the space of the root 5 along x";
    EXPECT_FALSE(kept.renderer->IsAABBDirty());
    // Physics reports world bounds, so the centre (5, 10, 0) less the root's (5, 0, 0) becomes (0,
    // 10, 0). The root is neither turned nor scaled, so the extent stays as it was.
    EXPECT_EQ(Vector3f(0, 10, 0), kept.renderer->GetStoredAABB().GetCenter()) << "in the root's space";
    EXPECT_EQ(Vector3f(1, 2, 3), kept.renderer->GetStoredAABB().GetExtent());
}
} // namespace SkinnedMeshRendererTesting
