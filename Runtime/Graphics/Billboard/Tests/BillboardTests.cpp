// Billboards on the recording device: the camera facing values, the asset's copy-on-write
// record and its users, the renderer's yaw, scale and bounds, single draws and batches (groups
// per record, job splits, the 16-bit group cap, odd index counts) and the refusals of broken or
// oversized assets.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/Billboard/SharedBillboardData.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace BillboardTesting
{
constexpr float kPi = std::numbers::pi_v<float>;

// In the first two cases the expected tangent is the looking direction, row 2, crossed with the y
// axis. For +x that is (1, 0, 0) x (0, 1, 0) = (0, 0, 1), the opposite of row 0, so a tangent
// simply copied from row 0 would fail there. The normal lies in the ground plane, and the angle is
// atan2(normal.z, normal.x) brought into 0 to 2pi.
TEST(BillboardCameraTest, TheFacingValuesFollowTheCameraAndFallBackToItsXAxisLookingDown)
{
    struct Case
    {
        const char* name;
        Vector3f row0, row2;
        Vector3f tangent, normal;
        float angle;
    };
    const Case cases[] = {
        // atan2 gives -pi/2, wrapped to 3pi/2.
        {"along -z", {1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, -1}, 1.5f * kPi},
        {"along +x", {0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0.0f},
        // Straight down the y axis: the cross product vanishes, the x row is taken.
        {"straight down", {0, 0, 1}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f m;
        // Fills the upper 3x3 part. Row 1 is (0, 1, 0) in every case, also when looking straight
        // down.
        for (int col = 0; col < 3; ++col)
        {
            m(0, col) = (&c.row0.x)[col];
            m(1, col) = col == 1 ? 1.0f : 0.0f;
            m(2, col) = (&c.row2.x)[col];
        }
        const BillboardCameraValues v = CalculateBillboardProperties(m);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR((&v.tangent.x)[i], (&c.tangent.x)[i], 1e-6f) << i;
            EXPECT_NEAR((&v.normal.x)[i], (&c.normal.x)[i], 1e-6f) << i;
        }
        EXPECT_NEAR(v.angle, c.angle, 1e-6f);
    }
}

// Runs each test against a recording device that belongs to the fixture, so a test can read back
// the draws, vertices and indices that its billboards produced.
class BillboardTest : public ShaderTesting::ShaderTest
{
protected:
    // Set in the constructor, which gtest runs before SetUp, so it is in place by the time
    // ShaderTest::SetUp runs.
    BillboardTest() { extraRegistration = &RegisterClass_Material; }
    void SetUp() override
    {
        ShaderTest::SetUp();
        DynamicVBO::ResetForTests();
        SetGfxDevice(&device);
        channels.Bind(0, 0);
        channels.Bind(3, 3);
        channels.Bind(4, 4);
    }
    void TearDown() override
    {
        // The base class tears down while the recording device is still current. The device is a
        // member and dies with the fixture right after this, so the global pointer to it has to be
        // cleared here.
        ShaderTest::TearDown();
        SetGfxDevice(nullptr);
        DynamicVBO::ResetForTests();
        BillboardBatchManager::StaticCleanup();
    }
    // A quad outline of 4 vertices and 6 indices, 2 wide and 3 high, 1 above the origin.
    BillboardAsset& MakeAsset(int images = 4)
    {
        auto& asset = *static_cast<BillboardAsset*>(
            Object::Produce(BillboardAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The record is filled before AwakeFromLoad, so that call sees the finished shape and
        // image list.
        SharedBillboardData& data = asset.GetWritableData();
        data.width = 2.0f;
        data.height = 3.0f;
        data.bottom = 1.0f;
        data.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        data.indices = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < images; ++i)
            data.imageTexCoords.push_back(Vector4f(float(i), 0, 0.25f, 0.25f));
        // Tests that edit the record later and want it looked at again have to call AwakeFromLoad
        // themselves.
        asset.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return asset;
    }
    // A null asset is allowed and gives a renderer without a billboard. The nullptr after the
    // component names ends that list.
    BillboardRenderer& MakeRenderer(BillboardAsset* asset)
    {
        Orvane::GameObject& go = CreateGameObject("bb", "Transform", "BillboardRenderer", nullptr);
        auto& renderer = *go.QueryComponent<BillboardRenderer>();
        renderer.SetBillboard(asset);
        return renderer;
    }
    // Submits count instances of the records in turn.
    void Submit(const std::vector<const SharedBillboardData*>& records)
    {
        // Instance i stands at x = i, so the position found in a vertex tells which instance was
        // written there. An empty list begins and ends a batch without adding anything.
        BillboardBatchManager& manager = BillboardBatchManager::Get();
        manager.BeginBatch(static_cast<uint32_t>(records.size()));
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_TRUE(manager.AddBatchInstance(*records[i], Vector3f(float(i), 0, 0), 1, 1, 0, 0));
        manager.EndBatchAndSubmit(channels);
    }
    size_t JobCalls()
    {
        size_t calls = 0;
        GeometryJobTasks& tasks = device.GetGeometryJobTasks();
        for (uint32_t slot = 0; slot < tasks.GetTaskCount(); ++slot)
            calls += tasks.GetTask(slot)->calls.size();
        return calls;
    }
    // Copies count vertices out of the draw's buffer, starting at its base vertex. That start is
    // counted in vertices, so it is multiplied by the vertex size to get a byte offset.
    static std::vector<BillboardVertex> Vertices(const RecordedDraw& draw, uint32_t count)
    {
        const auto& bytes = static_cast<const RecordingGfxBuffer*>(draw.vertexBuffer)->bytes;
        std::vector<BillboardVertex> out(count);
        std::memcpy(out.data(), bytes.data() + size_t(draw.range.baseVertex) * sizeof(BillboardVertex),
                    count * sizeof(BillboardVertex));
        return out;
    }
    // Unlike the base vertex, the start of the indices is already a byte offset and is used as it
    // is. The indices returned count from the draw's own first vertex, not from the start of the
    // buffer.
    static std::vector<uint16_t> Indices(const RecordedDraw& draw)
    {
        const auto& bytes = static_cast<const RecordingGfxBuffer*>(draw.indexBuffer)->bytes;
        std::vector<uint16_t> out(draw.range.indexCount);
        std::memcpy(out.data(), bytes.data() + draw.range.firstIndexByte, out.size() * 2);
        return out;
    }

    RecordingGfxDevice device;
    ChannelAssigns channels;
};

TEST_F(BillboardTest, AnEqualValueNeitherCopiesTheRecordNorTellsTheUsers)
{
    BillboardAsset& asset = MakeAsset();
    BillboardRenderer& renderer = MakeRenderer(&asset);
    SharedBillboardData* held = asset.AcquireData(); // a job holds the record
    AABB box;
    // Asking for the bounds brings the cached transform info up to date. Without this clean start
    // the dirty checks below would say nothing about the setter.
    renderer.GetWorldAABB(box);
    ASSERT_FALSE(renderer.IsTransformInfoDirty());
    asset.SetWidth(2.0f);
    EXPECT_EQ(&asset.GetData(), held) << "no copy";
    EXPECT_FALSE(renderer.IsTransformInfoDirty()) << "no message";

    // Now the value differs while held still has a reference, so the write has to go to a new
    // record: held keeps 2 and the asset reads 5.
    asset.SetWidth(5.0f);
    EXPECT_NE(&asset.GetData(), held) << "the held record is copied before the write";
    EXPECT_EQ(held->width, 2.0f);
    EXPECT_EQ(asset.GetWidth(), 5.0f);
    EXPECT_TRUE(renderer.IsTransformInfoDirty()) << "the users hear of the new bounds";
    // Gives back the reference from AcquireData. The asset has moved on to its copy, so held must
    // not be read after this.
    held->Release();
}

TEST_F(BillboardTest, OnlyTheYawAndTheXYScaleReachTheBillboard)
{
    BillboardAsset& asset = MakeAsset();
    BillboardRenderer& renderer = MakeRenderer(&asset);
    Transform& transform = renderer.GetGameObject().GetComponentTransform();
    transform.SetPosition(Vector3f(10, 0, 0));
    // Three different scales show where each one ends up: the 2 expected at (2, 2) of the world
    // matrix can come from x but not from z, which is 4.
    transform.SetLocalScale(Vector3f(2, 3, 4));
    // The turns about x and z are there to be dropped. Only the -pi/2 about y counts, which comes
    // back as -pi/2 + 2pi = 3pi/2.
    transform.SetRotation(EulerToQuaternion(Vector3f(0.3f, -0.5f * kPi, 0.2f)));
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_NEAR(renderer.GetRotation(), 1.5f * kPi, 1e-5f) << "-90 degrees wrapped";
    EXPECT_NEAR(renderer.GetWidthScale(), 2.0f, 1e-5f);
    EXPECT_NEAR(renderer.GetHeightScale(), 3.0f, 1e-5f);
    // No rotation in the world matrix: scale (2, 3, 2) and the position.
    EXPECT_NEAR(info.worldMatrix(0, 0), 2.0f, 1e-5f);
    EXPECT_NEAR(info.worldMatrix(1, 1), 3.0f, 1e-5f);
    EXPECT_NEAR(info.worldMatrix(2, 2), 2.0f, 1e-5f);
    EXPECT_EQ(info.worldMatrix(0, 1), 0.0f);
    EXPECT_EQ(info.worldMatrix(0, 3), 10.0f);
    // Extents (width, 1.5 height, width) around 3 (bottom + height / 2) above the position.
    const Vector3f centre = info.worldAABB.GetCenter(), extent = info.worldAABB.GetExtent();
    // The centre is at scale 3 * (bottom 1 + height 3 / 2) = 7.5. Half the height times its scale
    // gives 3 / 2 * 3 = 4.5, and half the width times its scale gives 2 / 2 * 2 = 2 for both x and
    // z, so the box holds the billboard at any yaw.
    EXPECT_NEAR(centre.x, 10.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 3.0f * 2.5f, 1e-4f);
    EXPECT_NEAR(extent.x, 2.0f, 1e-4f);
    EXPECT_NEAR(extent.y, 4.5f, 1e-4f);
    EXPECT_NEAR(extent.z, 2.0f, 1e-4f);
}

TEST_F(BillboardTest, WithoutAnAssetOrOnceItIsDeletedNothingIsDrawn)
{
    // Zero materials and no batching are what a caller sees from a renderer without an asset, and
    // a direct Render call must cope with that state too.
    BillboardRenderer& none = MakeRenderer(nullptr);
    EXPECT_EQ(none.GetMaterialCount(), 0);
    EXPECT_FALSE(none.AllowsBatching());
    none.Render(0, channels);
    EXPECT_TRUE(device.Draws().empty());

    BillboardAsset& asset = MakeAsset();
    BillboardRenderer& renderer = MakeRenderer(&asset);
    renderer.Render(0, channels);
    EXPECT_EQ(device.Draws().size(), 1u);
    // The renderer outlives its asset here, so its cached pointer has to become null instead of
    // dangling.
    DestroySingleObject(&asset);
    EXPECT_EQ(renderer.GetCachedBillboard(), nullptr);
    renderer.Render(0, channels);
    // The recorded draws add up over the test, so a count still at 1 means that the second Render
    // drew nothing.
    EXPECT_EQ(device.Draws().size(), 1u);
}

TEST_F(BillboardTest, ASingleBillboardIsOneInstanceAtTheOriginWithItsValues)
{
    BillboardAsset& asset = MakeAsset();
    // Width, height and rotation get different values, so any two that were swapped on their way
    // into the vertex would show.
    BillboardBatchManager::Get().DrawSingleBillboard(channels, asset.GetData(), 1.5f, 2.5f, 0.75f, 0.0f);
    ASSERT_EQ(device.Draws().size(), 1u);
    const std::vector<BillboardVertex> v = Vertices(device.Draws()[0], 4);
    // Nine floats of 4 bytes: three for the position, two for the outline and four for the
    // instance values.
    EXPECT_EQ(device.Draws()[0].stride, 36u);
    // Vertex 2 is the outline corner (1, 1). The position stays at the origin for it, because the
    // corner is kept apart in outline and not added to the position.
    EXPECT_EQ(v[2].position, Vector3f(0, 0, 0));
    EXPECT_EQ(v[2].outline[0], 1.0f);
    EXPECT_EQ(v[2].outline[1], 1.0f);
    EXPECT_EQ(v[2].instance[0], 1.5f);
    EXPECT_EQ(v[2].instance[1], 2.5f);
    EXPECT_EQ(v[2].instance[2], 0.75f);
    EXPECT_EQ(Indices(device.Draws()[0]), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(BillboardTest, InstancesOfOneRecordShareADrawInScanOrder)
{
    BillboardAsset& a = MakeAsset();
    BillboardAsset& b = MakeAsset(2);
    // The instances stand at x = 0, 1 and 2, so the two of A are at 0 and 2 with B between them.
    Submit({&a.GetData(), &b.GetData(), &a.GetData()});
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[0].range.indexCount, 12u) << "A twice";
    EXPECT_EQ(device.Draws()[1].range.indexCount, 6u) << "then B";
    // The second A moved up behind the first; its indices start at vertex 4.
    const std::vector<BillboardVertex> v = Vertices(device.Draws()[0], 8);
    EXPECT_EQ(v[0].position.x, 0.0f);
    EXPECT_EQ(v[4].position.x, 2.0f);
    // Entry 6 is the first index of the second instance: outline index 0 plus the 4 vertices of
    // the instance before it.
    EXPECT_EQ(Indices(device.Draws()[0])[6], 4u);

    // Width 0 adds nothing; an empty batch draws nothing.
    device.ClearDraws();
    BillboardBatchManager& manager = BillboardBatchManager::Get();
    // The number given to BeginBatch may be more than what is added: here one is announced, none
    // is accepted, and the batch must still end normally.
    manager.BeginBatch(1);
    EXPECT_FALSE(manager.AddBatchInstance(a.GetData(), Vector3f(0, 0, 0), 0.0f, 1.0f, 0, 0));
    manager.EndBatchAndSubmit(channels);
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(BillboardTest, GroupsSplitIntoJobsOfAboutFiveHundredAndTwelve)
{
    BillboardAsset& asset = MakeAsset();
    struct Case
    {
        uint32_t instances;
        size_t jobs;
    };
    // The expected number is the instance count divided by 512, rounded down, but at least one. So
    // 1500 gives 2, where rounding up or to the nearest would give 3, and 511 gives 0, raised to
    // 1.
    const Case cases[] = {{1500, 2}, {1024, 2}, {511, 1}, {2048, 4}};
    for (const Case& c : cases)
    {
        // A new device for each case, so its job calls and draws start from zero.
        RecordingGfxDevice fresh;
        SetGfxDevice(&fresh);
        std::vector<const SharedBillboardData*> records(c.instances, &asset.GetData());
        BillboardBatchManager& manager = BillboardBatchManager::Get();
        manager.BeginBatch(c.instances);
        for (uint32_t i = 0; i < c.instances; ++i)
            manager.AddBatchInstance(asset.GetData(), Vector3f(float(i), 0, 0), 1, 1, 0, 0);
        manager.EndBatchAndSubmit(channels);
        // The calls are spread over the device's task slots, so they are summed over all of them.
        size_t calls = 0;
        for (uint32_t slot = 0; slot < fresh.GetGeometryJobTasks().GetTaskCount(); ++slot)
            calls += fresh.GetGeometryJobTasks().GetTask(slot)->calls.size();
        EXPECT_EQ(calls, c.jobs) << c.instances;
        ASSERT_EQ(fresh.Draws().size(), 1u);
        EXPECT_EQ(fresh.Draws()[0].range.vertexCount, c.instances * 4) << c.instances;
        // The last instance at its place: the jobs wrote every one.
        const auto& bytes = static_cast<const RecordingGfxBuffer*>(fresh.Draws()[0].vertexBuffer)->bytes;
        BillboardVertex last;
        // Reads the very last vertex of the draw. For 1500 instances that is vertex 5999 after the
        // base, and its x must be 1499.
        std::memcpy(&last, bytes.data() + (size_t(fresh.Draws()[0].range.baseVertex) + c.instances * 4 - 1) * 36, 36);
        EXPECT_EQ(last.position.x, float(c.instances - 1));
        // The device of this case dies at the end of the loop body, so the fixture's device is
        // made current again and the dynamic buffers are reset before that.
        SetGfxDevice(&device);
        DynamicVBO::ResetForTests();
    }
}

TEST_F(BillboardTest, AGroupStopsBeforeItsIndicesWouldPass16Bits)
{
    BillboardAsset& asset = MakeAsset(); // 4 vertices: 16384 instances at most
    // 65536 index values divided by 4 vertices give 16384 instances, whose highest index is 16384
    // * 4 - 1 = 65535.
    const uint32_t cap = BillboardBatchManager::MaxGroupInstances(4);
    ASSERT_EQ(cap, 16384u);
    // One instance more than fits, so the second draw holds exactly that one with its 4 vertices.
    std::vector<const SharedBillboardData*> records(cap + 1, &asset.GetData());
    Submit(records);
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[0].range.vertexCount, cap * 4);
    EXPECT_EQ(device.Draws()[1].range.vertexCount, 4u);
    const std::vector<uint16_t> indices = Indices(device.Draws()[0]);
    EXPECT_EQ(indices.back(), 65535u) << "the last vertex of the full group, no wrap";
}

TEST_F(BillboardTest, AnOddIndexCountIsRepeatedWholeForEveryInstance)
{
    BillboardAsset& asset = MakeAsset();
    SharedBillboardData& data = asset.GetWritableData();
    // A fifth vertex and a third triangle give 9 indices for each instance, so an instance starts
    // at an odd entry every second time.
    data.vertices.push_back(Vector2f(0.5f, 2.0f));
    data.indices = {0, 1, 2, 0, 2, 3, 3, 2, 4};
    Submit({&asset.GetData(), &asset.GetData(), &asset.GetData()});
    ASSERT_EQ(device.Draws().size(), 1u);
    const std::vector<uint16_t> indices = Indices(device.Draws()[0]);
    ASSERT_EQ(indices.size(), 27u);
    // Entry 9 opens the second instance: index 0 plus 5 vertices. Entry 26 closes the third: index
    // 4 plus 2 * 5 = 14.
    EXPECT_EQ(indices[9], 5u);
    EXPECT_EQ(indices[26], 14u);
}

TEST_F(BillboardTest, BrokenAndOversizedAssetsAreNamedOnce)
{
    CapturedLog log;
    BillboardAsset& many = MakeAsset(17);
    EXPECT_EQ(log.Count("images; only the first 16 are drawn."), 1u) << log.Text();
    ShaderPropertySheet sheet;
    // The rectangles are numbered from 0, so 15 is the last of the 16 and 16 must be absent. An
    // offset of 0 or more means that the property is in the sheet.
    BillboardBatchManager::FillBatchProperties(sheet, many.GetData());
    EXPECT_GE(sheet.FindPropertyOffset(Prismel::FastPropertyName("orvane_BillboardImageTexCoords15"),
                                       ShaderPropertySheet::kVector),
              0);
    EXPECT_LT(sheet.FindPropertyOffset(Prismel::FastPropertyName("orvane_BillboardImageTexCoords16"),
                                       ShaderPropertySheet::kVector),
              0);
    // Drawn all the same, with the first 16.
    BillboardBatchManager::Get().DrawSingleBillboard(channels, many.GetData(), 1, 1, 0, 0);
    EXPECT_EQ(device.Draws().size(), 1u);

    log.Clear();
    BillboardAsset& broken = MakeAsset();
    // The outline has vertices 0 to 3, so 4 is the smallest index that is out of range.
    broken.GetWritableData().indices[4] = 4;
    // MakeAsset had already awakened the asset when its record was still whole, so it is awakened
    // again after the edit to get the message.
    broken.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(log.Count("has an outline index past its vertices; it draws nothing."), 1u) << log.Text();
    device.ClearDraws();
    // Three ways that must leave no draw behind: a single draw of the broken record, a batch
    // without instances, and a batch whose one instance is refused.
    BillboardBatchManager::Get().DrawSingleBillboard(channels, broken.GetData(), 1, 1, 0, 0);
    Submit({});
    BillboardBatchManager& manager = BillboardBatchManager::Get();
    manager.BeginBatch(1);
    EXPECT_FALSE(manager.AddBatchInstance(broken.GetData(), Vector3f(0, 0, 0), 1, 1, 0, 0));
    manager.EndBatchAndSubmit(channels);
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(BillboardTest, ThreadedFourWorkersWriteEveryInstanceOfABigGroup)
{
    CreateJobSystem(4);
    BillboardAsset& asset = MakeAsset();
    // 5000 instances need 20000 vertices, well below the 16-bit limit, so they stay in one group
    // that several jobs share.
    std::vector<const SharedBillboardData*> records(5000, &asset.GetData());
    Submit(records);
    DestroyJobSystem();
    ASSERT_EQ(device.Draws().size(), 1u);
    const std::vector<BillboardVertex> v = Vertices(device.Draws()[0], 20000);
    // Looks at the last vertex of each instance, so an instance that was skipped or written only
    // in part is found by its number.
    for (uint32_t i = 0; i < 5000; ++i)
        ASSERT_EQ(v[i * 4 + 3].position.x, float(i)) << i;
    const std::vector<uint16_t> indices = Indices(device.Draws()[0]);
    // The last outline index is 3, and 4999 instances of 4 vertices come before it, which makes
    // 19999.
    EXPECT_EQ(indices[6 * 4999 + 5], 4999u * 4 + 3);
}

// Batches one after another: each draws exactly its own instances (grouped per record, every
// value in place), never what an earlier, larger batch left behind, and a record
// found drawable in one batch is checked again in the next.
TEST_F(BillboardTest, EachBatchDrawsOnlyItsOwnInstancesAndChecksItsRecordsAgain)
{
    CreateJobSystem(4);
    BillboardAsset& a = MakeAsset(4);
    BillboardAsset& b = MakeAsset(2);
    // The test's own list of what it added, from which it works out the expected draws without
    // asking the manager.
    struct Added
    {
        const SharedBillboardData* data;
        Vector3f position;
        float width, height, rotation, fourth;
    };
    struct Case
    {
        const char* name;
        uint32_t count;
        bool mixed;
    };
    // The order matters: 5 and then 1 follow a batch of 3000, so leftovers of the large batch
    // would show in the small ones. The later 20000 of one record split into 16384 and 3616, while
    // the 20000 of two records fit in one group each, 13333 and 6667.
    const Case cases[] = {{"3000 of two records", 3000, true},
                          {"5 of one record", 5, false},
                          {"1 more", 1, true},
                          {"20000 of one record, past a group's 16-bit cap", 20000, false},
                          {"20000 of two records", 20000, true}};
    BillboardBatchManager& manager = BillboardBatchManager::Get();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.ClearDraws();
        std::vector<Added> added;
        manager.BeginBatch(c.count);
        for (uint32_t i = 0; i < c.count; ++i)
        {
            // A mixed batch repeats A, B, A; the others use B alone.
            const SharedBillboardData* data = c.mixed && i % 3 != 1 ? &a.GetData() : &b.GetData();
            // The added half gives the batches of one record values that no mixed batch has, so an
            // instance left over from another kind of batch cannot pass for a right one.
            const float k = float(i) + (c.mixed ? 0.0f : 0.5f);
            // Every value here is exact in a float even at 20000 instances, so the checks below
            // can compare for equality.
            added.push_back({data, Vector3f(k, -k, 2 * k), 1 + k, 2 + k, 0.25f * k, 3 - k});
            const Added& x = added.back();
            ASSERT_TRUE(manager.AddBatchInstance(*x.data, x.position, x.width, x.height, x.rotation, x.fourth));
        }
        manager.EndBatchAndSubmit(channels);
        // The groups: from the first instance not yet drawn, each later one of its
        // record swapped in right behind the group so far, in scan order, until the group
        // holds as many as 16-bit indices can reach.
        std::vector<std::vector<Added>> groups;
        std::vector<Added> order = added;
        for (size_t start = 0; start < order.size();)
        {
            size_t end = start + 1;
            const size_t cap = BillboardBatchManager::MaxGroupInstances(order[start].data->GetVertexCount());
            // The swap changes the order of the instances it passes over. From A0 B1 A2 A3 B4 A5
            // it makes A0 A2 A3 A5 B4 B1, so B4 is drawn before B1. A stable sort by record would
            // therefore expect the wrong order for the second group.
            for (size_t scan = end; scan < order.size() && end - start < cap; ++scan)
                if (order[scan].data == order[start].data)
                    std::swap(order[scan], order[end++]);
            groups.emplace_back(order.begin() + std::ptrdiff_t(start), order.begin() + std::ptrdiff_t(end));
            start = end;
        }
        // Stops the test on a different count, because the loop below takes one draw for each
        // group by its position.
        ASSERT_EQ(device.Draws().size(), groups.size());
        for (size_t g = 0; g < groups.size(); ++g)
        {
            const std::vector<Added>& group = groups[g];
            const SharedBillboardData& data = *group[0].data;
            const std::vector<BillboardVertex> v = Vertices(device.Draws()[g], uint32_t(group.size()) * 4);
            const std::vector<uint16_t> indices = Indices(device.Draws()[g]);
            ASSERT_EQ(indices.size(), group.size() * 6);
            for (size_t j = 0; j < group.size(); ++j)
            {
                for (uint32_t k = 0; k < 4; ++k)
                {
                    const BillboardVertex& got = v[j * 4 + k];
                    // Each vertex repeats the values of its instance; only the two outline values
                    // in the middle differ from corner to corner.
                    const float want[9] = {group[j].position.x, group[j].position.y, group[j].position.z,
                                           data.vertices[k].x,  data.vertices[k].y,  group[j].width,
                                           group[j].height,     group[j].rotation,   group[j].fourth};
                    const float have[9] = {got.position.x,  got.position.y,  got.position.z,
                                           got.outline[0],  got.outline[1],  got.instance[0],
                                           got.instance[1], got.instance[2], got.instance[3]};
                    for (int f = 0; f < 9; ++f)
                        ASSERT_EQ(have[f], want[f])
                            << "group " << g << " instance " << j << " vertex " << k << " value " << f;
                }
                // The offset j * 4 starts again from 0 in each group, since a draw's indices count
                // from its own base vertex.
                for (uint32_t i = 0; i < 6; ++i)
                    ASSERT_EQ(indices[j * 6 + i], data.indices[i] + j * 4) << "group " << g << " instance " << j;
            }
        }
    }
    DestroyJobSystem();

    // The record breaks in place between batches: the next batch refuses it.
    const SharedBillboardData* before = &a.GetData();
    a.GetWritableData().indices[4] = 4;
    ASSERT_EQ(&a.GetData(), before) << "the test needs the same record edited in place";
    manager.BeginBatch(1);
    EXPECT_FALSE(manager.AddBatchInstance(a.GetData(), Vector3f(0, 0, 0), 1, 1, 0, 0));
    // Clears the draws of the last case, so that what is counted below can only come from this
    // batch.
    device.ClearDraws();
    manager.EndBatchAndSubmit(channels);
    EXPECT_TRUE(device.Draws().empty());
}

// The first stored form: the rotation of each image in a list of its own.
struct StoredBillboardAssetVersionOne
{
    std::string name = "old";
    float width = 2.0f, bottom = 1.0f, height = 3.0f;
    dynamic_array<Vector4f> imageTexCoords;
    dynamic_array<uint8_t> rotated;
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    PPtr<Orvane::Material> material;

    static const char* GetTypeString() { return "BillboardAsset"; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // This number goes into the type tree and tells the asset that a list of rotation flags is
        // to be read.
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "width");
        transfer.Transfer(bottom, "bottom");
        transfer.Transfer(height, "height");
        transfer.Transfer(imageTexCoords, "imageTexCoords");
        transfer.Transfer(rotated, "rotated");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // The 16-bit list may end off the alignment, as three indices take 6 bytes, so padding
        // comes before the material.
        transfer.Align();
        transfer.Transfer(material, "material");
    }
};

TEST_F(BillboardTest, AVersionOneAssetTurnsItsRotatedImagesIntoNegativeSizes)
{
    StoredBillboardAssetVersionOne stored;
    // The second image is the rotated one: x and y stay and both sizes change sign, from (0.5, 0,
    // 0.5, 0.25) to (0.5, 0, -0.5, -0.25).
    stored.imageTexCoords = {Vector4f(0, 0, 0.5f, 0.25f), Vector4f(0.5f, 0, 0.5f, 0.25f), Vector4f(0, 0.5f, 1, 1)};
    // One flag short: the last image has none and stays as it is.
    stored.rotated = {0, 1};
    stored.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1)};
    stored.indices = {0, 1, 2};
    TypeTree tree;
    // Tree and bytes come from the same struct, so the tree describes exactly how these bytes are
    // laid out.
    serialize_test::GenerateTree(stored, tree);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(stored);

    auto& asset = *static_cast<BillboardAsset*>(
        Object::Produce(BillboardAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ObjectTransferTesting::SafeReadObject(asset, tree, bytes);
    asset.AwakeFromLoad(kDidLoadFromDisk);
    const SharedBillboardData& data = asset.GetData();
    ASSERT_EQ(data.imageTexCoords.size(), 3u);
    EXPECT_EQ(data.imageTexCoords[0], Vector4f(0, 0, 0.5f, 0.25f));
    EXPECT_EQ(data.imageTexCoords[1], Vector4f(0.5f, 0, -0.5f, -0.25f)) << "rotated";
    EXPECT_EQ(data.imageTexCoords[2], Vector4f(0, 0.5f, 1, 1));
    EXPECT_EQ(data.GetVertexCount(), 3u) << "the fields after the list are still in place";
    EXPECT_EQ(data.GetIndexCount(), 3u);
    EXPECT_EQ(data.height, 3.0f);

    // Read as today's form the same bytes would be misplaced; the version decides.
    StoredBillboardAssetVersionOne current = stored;
    TypeTree currentTree;
    serialize_test::GenerateTree(current, currentTree);
    // Only the version at the root changes; the layout in the tree and the bytes stay the same. A
    // different result can thus come only from the version.
    currentTree.GetNode(0).m_Version = 2;
    auto& misread = *static_cast<BillboardAsset*>(
        Object::Produce(BillboardAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ObjectTransferTesting::SafeReadObject(misread, currentTree, bytes);
    EXPECT_EQ(misread.GetData().imageTexCoords[1], Vector4f(0.5f, 0, 0.5f, 0.25f)) << "no rotation list read";
}

// Billboards face each view they are drawn for: the camera's, and a light's while its shadow
// map renders, after which the camera's values are back.
TEST_F(BillboardTest, TheGuardRestoresTheCameraValuesOnlyAfterApplying)
{
    ShaderKeywordSet keywords;
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    int tangentParam = -1, cameraParamsParam = -1;
    // These calls also fill in the parameter numbers used for every lookup below, so the test
    // stops if a name is unknown.
    ASSERT_TRUE(IsVectorBuiltinParam("orvane_BillboardTangent", &tangentParam));
    ASSERT_TRUE(IsVectorBuiltinParam("orvane_BillboardCameraParams", &cameraParamsParam));
    Matrix4x4f camera;
    camera.SetIdentity();
    camera(2, 2) = -1.0f; // looking along -z
    BillboardBatchManager::SetBillboardShaderProps(keywords, params, true, camera, Vector3f(1, 2, 3));
    const int keyword = BillboardBatchManager::GetFaceCameraPositionKeyword();
    // Taken as copies, because the light overwrites both parameters further down.
    const Vector4f cameraTangent = params.GetVectorParam(tangentParam);
    const Vector4f cameraParams = params.GetVectorParam(cameraParamsParam);
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    // The camera position is in x, y and z and the facing angle in w: 3pi/2 for looking along -z,
    // as in the first facing case above.
    EXPECT_EQ(cameraParams, Vector4f(1, 2, 3, 1.5f * kPi));

    {
        // A guard that is built and destroyed without Apply has nothing to put back.
        BillboardBatchManager::AutoBillboardShaderProps unused(keywords, params);
    }
    EXPECT_EQ(params.GetVectorParam(cameraParamsParam), cameraParams) << "nothing applied";

    {
        BillboardBatchManager::AutoBillboardShaderProps light(keywords, params);
        // Rows 0 and 2 are those of the second facing case, so the angle in w becomes 0 and the
        // tangent turns from (1, 0, 0) to (0, 0, 1).
        Matrix4x4f along;
        along.SetIdentity();
        for (int c = 0; c < 3; ++c)
        {
            along(0, c) = c == 2 ? -1.0f : 0.0f; // looking along +x
            along(2, c) = c == 0 ? 1.0f : 0.0f;
        }
        light.Apply(false, along, Vector3f(-5, 0, 0));
        // Checked while the guard still lives; the closing brace destroys it, and that is what
        // brings the camera's keyword and values back.
        EXPECT_FALSE(keywords.IsEnabled(keyword));
        EXPECT_EQ(params.GetVectorParam(cameraParamsParam), Vector4f(-5, 0, 0, 0));
        EXPECT_NE(params.GetVectorParam(tangentParam), cameraTangent);
    }
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_EQ(params.GetVectorParam(tangentParam), cameraTangent);
    EXPECT_EQ(params.GetVectorParam(cameraParamsParam), cameraParams);
}
} // namespace BillboardTesting
