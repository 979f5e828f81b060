// Lines: the builder's strip (side vectors, pinches, widths, colours and gradients) and the line
// renderer on the recording device (geometry built per camera and kept, local and world space,
// batches that never draw another line's chunk, bounds, point edits and their refusals, and
// the stored form).
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace LineRendererTesting
{
// Runs the builder over the points and returns its strip, two vertices per point. The parameters
// come in by value, so the outVertices pointer to the local vector never reaches the caller's
// copy. The vector is sized before the call because the builder writes through a bare pointer.
std::vector<LineVertex> Build(LineParameters parameters, const std::vector<Vector3f>& points)
{
    std::vector<LineVertex> out(points.size() * 2);
    parameters.outVertices = out.data();
    Build3DLine(parameters, points.data(), static_cast<int>(points.size()));
    return out;
}

// Compares component by component within 1e-5, since the builder's normalising and matrix steps
// leave rounding errors that an exact compare would trip over.
void ExpectNear(const Vector3f& got, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(got.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, expected.z, 1e-5f) << what;
}

TEST(LineBuilderTest, EachPointGetsTwoVerticesAcrossTheViewHalfItsWidthAway)
{
    // Identity camera: camera space is world space, the eye at the origin.
    struct Case
    {
        const char* name;
        std::vector<Vector3f> points;
        float startWidth, endWidth;
        // Two entries per point in strip order: the vertex on the v = 1 edge first, then its
        // partner on the v = 0 edge.
        std::vector<Vector3f> expected;
    };
    const Case cases[] = {
        // Along +x five units away: the side is -y, the end point keeps the segment's direction.
        {"two points", {{0, 0, 5}, {1, 0, 5}}, 1, 1, {{0, 0.5f, 5}, {0, -0.5f, 5}, {1, 0.5f, 5}, {1, -0.5f, 5}}},
        // Widths run from start to end: half widths 1, 0.5, 0.
        {"tapered",
         {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}},
         2,
         0,
         {{0, 1, 5}, {0, -1, 5}, {1, 0.5f, 5}, {1, -0.5f, 5}, {2, 0, 5}, {2, 0, 5}}},
        // Pointing straight at the camera: no side, both vertices on the point.
        {"towards the camera", {{0, 0, 1}, {0, 0, 2}}, 1, 1, {{0, 0, 1}, {0, 0, 1}, {0, 0, 2}, {0, 0, 2}}},
        // In the camera's plane with no change in z: no side either.
        {"in the camera plane", {{0, 0, 0}, {1, 0, 0}}, 1, 1, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        // Two equal points: the first has no direction and pinches.
        {"equal points",
         {{1, 0, 5}, {1, 0, 5}, {2, 0, 5}},
         1,
         1,
         {{1, 0, 5}, {1, 0, 5}, {1, 0.5f, 5}, {1, -0.5f, 5}, {2, 0.5f, 5}, {2, -0.5f, 5}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LineParameters parameters;
        parameters.startWidth = c.startWidth;
        parameters.endWidth = c.endWidth;
        const std::vector<LineVertex> out = Build(parameters, c.points);
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t v = 0; v < out.size(); ++v)
            ExpectNear(out[v].pos, c.expected[v], std::to_string(v).c_str());
        // The u coordinate runs by point index and not by length: three points give 0, 0.5 and 1
        // wherever they lie. Each case has at least two points, so this is never zero.
        const float last = float(c.points.size() - 1);
        for (size_t p = 0; p < c.points.size(); ++p)
        {
            EXPECT_EQ(out[2 * p].uv, Vector2f(float(p) / last, 1.0f));
            EXPECT_EQ(out[2 * p + 1].uv, Vector2f(float(p) / last, 0.0f));
        }
    }
}

// Seen with an identity camera these points lie in the plane z = 0 and would pinch to no width.
// toCamera moves them to z = 5, where they get a side, and fromCamera takes the finished vertices
// back to z = 0. The half width of 0.5 comes from the default widths.
TEST(LineBuilderTest, TheCameraMatricesTakePointsInAndVerticesBackOut)
{
    // A camera five units back along z: the same line seen from there lands where it was.
    Matrix4x4f toCamera, fromCamera;
    toCamera.SetTranslate(Vector3f(0, 0, 5));
    fromCamera.SetTranslate(Vector3f(0, 0, -5));
    LineParameters parameters;
    parameters.toCamera = toCamera;
    parameters.fromCamera = fromCamera;
    const std::vector<LineVertex> out = Build(parameters, {{0, 0, 0}, {1, 0, 0}});
    ExpectNear(out[0].pos, Vector3f(0, 0.5f, 0), "start, up");
    ExpectNear(out[3].pos, Vector3f(1, -0.5f, 0), "end, down");
}

// Two ways to colour a strip: a mix of the start and end colour by position along the line, and
// the lookup through five keys that the trail tests below use too.
TEST(LineBuilderTest, ColoursMixFromStartToEndOrRunThroughTheFiveKeys)
{
    LineParameters parameters;
    parameters.m_StartColor = ColorRGBA32(255, 0, 0, 255);
    parameters.m_EndColor = ColorRGBA32(0, 0, 255, 255);
    // Three points put the middle one at t = 0.5, where red is 255 * 0.5 = 127.5 and blue the
    // same. Both vertices of a point share one colour.
    const std::vector<LineVertex> out = Build(parameters, {{0, 0, 5}, {1, 0, 5}, {2, 0, 5}});
    EXPECT_EQ(out[0].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(out[1].color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(out[2].color, ColorRGBA32(128, 0, 128, 255)) << "127.5 rounds up";
    EXPECT_EQ(out[5].color, ColorRGBA32(0, 0, 255, 255));

    // Five keys make four spans of 0.25 each, so t = 0.375 is 1.5 spans in: halfway between keys 1
    // and 2.
    const ColorRGBA32 keys[5] = {{10, 20, 30, 40}, {0, 0, 0, 0}, {0, 0, 0, 0}, {100, 0, 200, 255}, {0, 255, 0, 0}};
    struct Case
    {
        float t;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {0.0f, {10, 20, 30, 40}},
        // t = 1 is key 3 with 255/256 of the way to key 4: the step rounds towards minus infinity.
        {1.0f, {0, 254, 0, 0}},
        // Halfway from key 1 to key 2 is still zero; past the end is clamped to t = 1.
        {0.375f, {0, 0, 0, 0}},
        {7.0f, {0, 254, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const ColorRGBA32 got = LineGradientColor(keys, c.t);
        EXPECT_EQ(got, c.expected) << c.t << " got " << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                   << int(got.a);
    }
}

// Fixture for the line tests: a recording device and screen manager that live in the fixture, and
// an orthographic camera. A test makes lines, culls them to build their geometry, draws, and then
// reads the vertices back from the recorded draws.
class LineRendererTest : public ShaderTesting::ShaderTest
{
protected:
    // Set in the constructor so that it is in place before SetUp hands over to the base fixture.
    LineRendererTest() { extraRegistration = &RegisterClass_Material; }
    void SetUp() override
    {
        // The base comes first because the camera object below is created through it. The dynamic
        // vertex buffer state is reset before the new device is set, so no chunk from an earlier
        // test carries over.
        ShaderTest::SetUp();
        DynamicVBO::ResetForTests();
        SetGfxDevice(&device);
        screen.width = 64;
        screen.height = 64;
        SetScreenManager(&screen);
        channels.Bind(0, 0);
        channels.Bind(2, 2);
        channels.Bind(3, 3);
        Orvane::GameObject& go = CreateGameObject("cam", "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
    }
    // The base tears down while the device and screen manager are still set, so whatever it
    // releases can still reach them. Both pointers are then cleared, since the objects they point
    // to are members that die with the fixture.
    void TearDown() override
    {
        ShaderTest::TearDown();
        SetScreenManager(nullptr);
        SetGfxDevice(nullptr);
        DynamicVBO::ResetForTests();
    }
    LineRenderer& MakeLine(const std::vector<Vector3f>& points, const char* name = "line")
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "LineRenderer", nullptr);
        auto& line = *go.QueryComponent<LineRenderer>();
        line.SetUseWorldSpace(true);
        line.SetVertexCount(static_cast<int>(points.size()));
        if (!points.empty())
            line.SetPositions(points.data(), static_cast<int>(points.size()));
        line.GetParameters().startWidth = 0.2f;
        line.GetParameters().endWidth = 0.2f;
        return line;
    }
    // Stands in for one culling pass: transform info is brought up to date first, so that a moved
    // object is built where it now is, and then the geometry is built for the fixture's camera.
    // Lines passed in one call can share a chunk, which the batching test relies on.
    void Cull(std::vector<LineRenderer*> lines)
    {
        std::vector<BaseRenderer*> list(lines.begin(), lines.end());
        for (BaseRenderer* r : list)
            r->UpdateTransformInfoIfDirty();
        LineRenderer::RendererCullingOutputReady(list.data(), list.size(), camera);
    }
    // Draws the lines as one run in the given order. The first line receives the call for the
    // whole run, so the list must not be empty. Each line needs to have been through Cull, as
    // nothing here builds geometry.
    void DrawRun(const std::vector<LineRenderer*>& lines)
    {
        std::vector<BatchInstanceData> instances(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
        {
            instances[i].renderer = lines[i];
            instances[i].nodeIndex = -1;
        }
        RenderMultipleMeshData data;
        data.instances = instances.data();
        data.instanceCount = static_cast<uint32_t>(instances.size());
        lines[0]->RenderMultiple(data, channels);
    }
    // Copies a draw's vertices out of the recorded buffer, starting at firstVertex because several
    // lines can share one chunk. The bytes are read when this is called and not when the draw was
    // made. The cast holds only for buffers made by the recording device.
    static std::vector<LineVertex> Vertices(const RecordedDraw& draw)
    {
        const auto& bytes = static_cast<const RecordingGfxBuffer*>(draw.vertexBuffer)->bytes;
        std::vector<LineVertex> out(draw.range.vertexCount);
        std::memcpy(out.data(), bytes.data() + size_t(draw.range.firstVertex) * sizeof(LineVertex),
                    out.size() * sizeof(LineVertex));
        return out;
    }
    // The centre of each point's pair of vertices.
    static std::vector<Vector3f> Centres(const std::vector<LineVertex>& vertices)
    {
        std::vector<Vector3f> out;
        // Testing i + 1 keeps an odd vertex at the end from being read as half a pair.
        for (size_t i = 0; i + 1 < vertices.size(); i += 2)
            out.push_back((vertices[i].pos + vertices[i + 1].pos) * 0.5f);
        return out;
    }
    RecordingGfxDevice device;
    RecordingScreenManager screen;
    ChannelAssigns channels;
    Camera* camera = nullptr;
};

TEST_F(LineRendererTest, LinesOfFewerThanTwoPointsAreInvisibleAndDrawNothing)
{
    // Both steps run for each count: the cull must not hand out a chunk, and rendering without one
    // must not record a draw.
    for (int points : {0, 1})
    {
        LineRenderer& line = MakeLine(std::vector<Vector3f>(size_t(points), Vector3f(1, 2, 3)));
        EXPECT_FALSE(line.GetVisible()) << points;
        Cull({&line});
        line.Render(0, channels);
        EXPECT_FALSE(device.GetDynamicVBO().IsHandleValid(line.GetChunk())) << points;
    }
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(LineRendererTest, ATwoPointLineIsFourWorldSpaceVerticesDrawnWithTheIdentity)
{
    LineRenderer& line = MakeLine({{-0.5f, 0, 5}, {0.5f, 0, 5}});
    EXPECT_TRUE(line.GetVisible());
    Cull({&line});
    line.Render(0, channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    // A vertex is a position of 12 bytes, a colour of 4 and a texture coordinate of 8.
    EXPECT_EQ(draw.stride, 24u);
    EXPECT_EQ(draw.range.topology, kPrimitiveTriangleStrip);
    const std::vector<LineVertex> vertices = Vertices(draw);
    ASSERT_EQ(vertices.size(), 4u);
    const std::vector<Vector3f> centres = Centres(vertices);
    ExpectNear(centres[0], Vector3f(-0.5f, 0, 5), "start");
    ExpectNear(centres[1], Vector3f(0.5f, 0, 5), "end");
    // Facing the camera on its axis: the strip is 0.2 wide across y.
    EXPECT_NEAR(std::fabs(vertices[0].pos.y - vertices[1].pos.y), 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(vertices[0].pos.z, vertices[1].pos.z);
}

TEST_F(LineRendererTest, ALocalSpaceLineOnAMovedObjectIsBuiltInWorldSpace)
{
    LineRenderer& line = MakeLine({{0, 0, 0}, {1, 0, 0}});
    line.SetUseWorldSpace(false);
    line.GetGameObject().GetComponentTransform().SetPosition(Vector3f(2, 3, 5));
    Cull({&line});
    line.Render(0, channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    const std::vector<Vector3f> centres = Centres(Vertices(device.Draws()[0]));
    ExpectNear(centres[0], Vector3f(2, 3, 5), "start");
    ExpectNear(centres[1], Vector3f(3, 3, 5), "end");
    // The object's position is already in the vertices: local (1, 0, 0) came out at (3, 3, 5). Any
    // world matrix other than the identity would move the line a second time, so the matrix is
    // compared bit for bit over its 16 floats.
    const Matrix4x4f& world = device.Draws()[0].world;
    EXPECT_EQ(std::memcmp(world.GetPtr(), Matrix4x4f::identity.GetPtr(), 64), 0);
}

TEST_F(LineRendererTest, GeometryIsKeptForTheSameCameraInAFrameAndRebuiltForAnother)
{
    LineRenderer& line = MakeLine({{0, 0, 5}, {1, 0, 5}});
    Cull({&line});
    // The chunk id shows whether geometry was rebuilt: the same id means the old vertices were
    // kept, a new one means they were built again.
    const uint32_t first = line.GetChunk().id;
    ASSERT_TRUE(device.GetDynamicVBO().IsHandleValid(line.GetChunk()));
    // An edit within the frame and camera is not picked up: nothing is rebuilt.
    line.SetPosition(1, Vector3f(1, 1, 5));
    Cull({&line});
    EXPECT_EQ(line.GetChunk().id, first);
    // Another culling mask is another camera key.
    camera->SetCullingMask(1);
    Cull({&line});
    EXPECT_NE(line.GetChunk().id, first);
    line.Render(0, channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    ExpectNear(Centres(Vertices(device.Draws()[0]))[1], Vector3f(1, 1, 5), "the edit, rebuilt");
}

TEST_F(LineRendererTest, LinesBuiltIntoDifferentChunksEachDrawTheirOwnGeometry)
{
    LineRenderer& a = MakeLine({{0, 0, 5}, {1, 0, 5}}, "a");
    LineRenderer& b = MakeLine({{0, 1, 5}, {1, 1, 5}, {2, 1, 5}}, "b");
    LineRenderer& c = MakeLine({{0, 2, 5}, {1, 2, 5}}, "c");
    // Lines a and c go through one cull and land in one chunk. The run below then puts b between
    // them, so a renderer that looked only at the first line's chunk would draw b from the wrong
    // buffer.
    Cull({&a, &c});
    Cull({&b}); // a chunk of its own
    ASSERT_NE(a.GetChunk().id, b.GetChunk().id);
    DrawRun({&a, &b, &c});
    // a | b | c: the chunk changes at each step.
    ASSERT_EQ(device.Draws().size(), 3u);
    // Each line sits at its own y, so the centres tell whose geometry a draw used. The counts are
    // two vertices per point: 2, 3 and 2 points give 4, 6 and 4.
    const float ys[3] = {0, 1, 2};
    const size_t counts[3] = {4, 6, 4};
    for (int d = 0; d < 3; ++d)
    {
        const std::vector<LineVertex> vertices = Vertices(device.Draws()[d]);
        ASSERT_EQ(vertices.size(), counts[d]) << d;
        for (const Vector3f& centre : Centres(vertices))
            EXPECT_NEAR(centre.y, ys[d], 1e-5f) << "draw " << d;
    }

    // Lines of one chunk side by side share a single draw call.
    device.ClearDraws();
    DrawRun({&a, &c});
    // The recorder keeps one entry per line even when they go out together. The equal call number
    // is what shows that they were batched.
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[0].call, device.Draws()[1].call);
}

TEST_F(LineRendererTest, BoundsSpanThePointsWithoutTheWidth)
{
    LineRenderer& line = MakeLine({{0, 0, 0}, {1, 0, 0}});
    // A width of 10 would push the box 5 units out in y if it counted. The extent stays (0.5, 0,
    // 0), half the distance between the two points.
    line.GetParameters().startWidth = 10.0f;
    line.GetParameters().endWidth = 10.0f;
    AABB world;
    line.GetWorldAABB(world);
    EXPECT_EQ(world.GetCenter(), Vector3f(0.5f, 0, 0));
    EXPECT_EQ(world.GetExtent(), Vector3f(0.5f, 0, 0));

    // In local space the box is the local one, moved into the world.
    line.SetUseWorldSpace(false);
    line.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 4, 0));
    AABB local;
    line.GetLocalAABB(local);
    line.GetWorldAABB(world);
    EXPECT_EQ(local.GetCenter(), Vector3f(0.5f, 0, 0));
    EXPECT_EQ(world.GetCenter(), Vector3f(0.5f, 4, 0));
}

TEST_F(LineRendererTest, PointEditsRefuseWhatDoesNotFit)
{
    LineRenderer& line = MakeLine({{1, 1, 1}, {2, 2, 2}});
    CapturedLog log;
    // A negative count is logged and then taken as zero, so the two points already there are lost
    // and not kept.
    line.SetVertexCount(-3);
    EXPECT_TRUE(log.Contains("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"));
    EXPECT_EQ(line.GetVertexCount(), 0);

    // Grown points start at zero.
    line.SetVertexCount(3);
    for (const Vector3f& p : line.GetPositions())
        EXPECT_EQ(p, Vector3f(0, 0, 0));

    log.Clear();
    // Index 3 equals the count, so it is the first one out of range. Each refused call logs its
    // own message, hence two.
    line.SetPosition(3, Vector3f(9, 9, 9));
    line.SetPosition(-1, Vector3f(9, 9, 9));
    EXPECT_EQ(log.Count("LineRenderer.SetPosition index out of bounds!"), 2u);
    const Vector3f many[5] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    log.Clear();
    // Five points offered to a line of three: the first three are stored, the other two dropped,
    // and one message covers the whole call. The line does not grow to fit.
    line.SetPositions(many, 5);
    EXPECT_EQ(log.Count("LineRenderer.SetPosition index out of bounds!"), 1u);
    ASSERT_EQ(line.GetVertexCount(), 3);
    EXPECT_EQ(line.GetPositions()[2], Vector3f(3, 0, 0));
}

TEST_F(LineRendererTest, TheStoredFormKeepsPointsWidthsColoursAndSpaceAndReadsNaNWidthsAsZero)
{
    // Each value differs from what MakeLine gives the copy, which starts in world space with no
    // points and widths of 0.2, so a field lost on the way shows up. NaN equals nothing, itself
    // included, so the check against 0 passes only if it was replaced.
    LineRenderer& source = MakeLine({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    source.SetUseWorldSpace(false);
    source.GetParameters().startWidth = std::numeric_limits<float>::quiet_NaN();
    source.GetParameters().endWidth = 0.75f;
    source.GetParameters().m_StartColor = ColorRGBA32(1, 2, 3, 4);
    source.GetParameters().m_EndColor = ColorRGBA32(5, 6, 7, 8);
    LineRenderer& copy = MakeLine({}, "copy");
    ShaderTesting::ReadStreamed(copy, ShaderTesting::WriteStreamed(source));
    ASSERT_EQ(copy.GetVertexCount(), 3);
    EXPECT_EQ(copy.GetPositions()[2], Vector3f(7, 8, 9));
    EXPECT_FALSE(copy.GetUseWorldSpace());
    EXPECT_EQ(copy.GetParameters().startWidth, 0.0f);
    EXPECT_EQ(copy.GetParameters().endWidth, 0.75f);
    EXPECT_EQ(copy.GetParameters().m_StartColor, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(copy.GetParameters().m_EndColor, ColorRGBA32(5, 6, 7, 8));
}
// Writes a line in today's layout, renames the flag in the description of that layout, and reads
// the bytes back through the description. The bytes themselves stay as they were; only the name
// that the reader matches against changes.
TEST_F(LineRendererTest, AFileNamingTheSpaceFlagByItsOldNameIsReadAllTheSame)
{
    LineRenderer& source = MakeLine({{1, 2, 3}, {4, 5, 6}});
    source.SetUseWorldSpace(false);
    const std::vector<uint8_t> stored = ShaderTesting::WriteStreamed(source);
    LineRenderer& copy = MakeLine({}, "copy");
    ASSERT_TRUE(copy.GetUseWorldSpace());
    TypeTree tree;
    // This transfer reads no stored data into the copy. It walks the fields and fills the type
    // tree with their names and layout.
    ProxyTransfer proxy(tree, 0, &copy, 0);
    copy.VirtualRedirectTransfer(proxy);
    bool renamed = false;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        if (std::string(node.Name()) == "m_UseWorldSpace")
        {
            tree.AssignNameString(node, "m_WorldSpace");
            renamed = true;
        }
    }
    // Without this check the test would still pass if no node had the expected name, because the
    // reader would find the flag under its current name.
    ASSERT_TRUE(renamed);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0);
    cache.InitRead(cacher, 0, bytes.size());
    copy.VirtualRedirectTransfer(reader);
    cache.End();
    // The copy began in world space, so false can only have come from the stored bytes under the
    // other name. The point count shows that the rest of the data still lined up.
    EXPECT_FALSE(copy.GetUseWorldSpace());
    EXPECT_EQ(copy.GetVertexCount(), 2);
}

// Adds to the line fixture a clock that steps a quarter of a second per frame and a queue for
// delayed calls. The step is exact in binary, so the ages of trail points in these tests carry no
// rounding.
class TrailRendererTest : public LineRendererTest
{
protected:
    void SetUp() override
    {
        LineRendererTest::SetUp();
        time = ObjectTransferTesting::Produce<TimeManager>();
        time->Reset();
        time->ResetTime(true);
        time->SetCaptureFramerate(4); // frames of exactly 0.25 s
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        delayed = ObjectTransferTesting::Produce<DelayedCallManager>();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, delayed);
    }
    // Undoes SetUp in reverse: the context lets go of both managers before the base fixture tears
    // down.
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        LineRendererTest::TearDown();
    }
    // Makes a trail whose object is already in place before its first update. The widths are set
    // after Reset so that it cannot put them back to its own values.
    TrailRenderer& MakeTrail(const Vector3f& at = Vector3f(0, 0, 5))
    {
        Orvane::GameObject& go = CreateGameObject("trail", "Transform", "TrailRenderer", nullptr);
        go.GetComponentTransform().SetPosition(at);
        auto& trail = *go.QueryComponent<TrailRenderer>();
        trail.Reset();
        trail.m_Parameters.startWidth = 0.2f;
        trail.m_Parameters.endWidth = 0.2f;
        return trail;
    }
    // One frame: the clock, the renderer's update, then the delayed calls that are due.
    void Frame(TrailRenderer& trail)
    {
        // The order matters. The update ages and records points against the new time, and a call
        // that it queues can still run in the same frame. That may destroy the trail's object, so
        // a caller must not use the trail after such a frame.
        time->Update();
        trail.UpdateRenderer();
        delayed->Update(DelayedCallManager::kDelayedCallFrame);
    }
    // Moves the object before running the frame, so that frame's update already sees the new
    // place.
    void MoveTo(TrailRenderer& trail, const Vector3f& at)
    {
        trail.GetGameObject().GetComponentTransform().SetPosition(at);
        Frame(trail);
    }
    // Lists the recorded points by index, newest first. The object's live position is not among
    // them.
    static std::vector<Vector3f> Held(const TrailRenderer& trail)
    {
        std::vector<Vector3f> out;
        for (int i = 0; i < trail.GetPointCount(); ++i)
            out.push_back(trail.GetPoint(i).position);
        return out;
    }

    TimeManager* time = nullptr;
    DelayedCallManager* delayed = nullptr;
};

TEST_F(TrailRendererTest, TheFirstUpdateRecordsAndAStillObjectsPointsAgeOut)
{
    TrailRenderer& trail = MakeTrail();
    trail.m_Time = 1.0f;
    Frame(trail);
    EXPECT_EQ(Held(trail), (std::vector<Vector3f>{{0, 0, 5}})) << "recorded without moving";
    // Not moving: nothing new; the point outlives 1 s by the fifth frame after it.
    for (int f = 0; f < 4; ++f)
        Frame(trail);
    // The point is now 4 * 0.25 = 1.0 s old, exactly m_Time, and is still held. Only an age beyond
    // m_Time drops it, which the next frame reaches at 1.25 s.
    EXPECT_EQ(trail.GetPointCount(), 1);
    Frame(trail);
    EXPECT_EQ(trail.GetPointCount(), 0);
}

TEST_F(TrailRendererTest, OnlyMovesFartherThanTheMinimumDistanceRecordAndTheRingGrowsInAgeOrder)
{
    TrailRenderer& trail = MakeTrail(Vector3f(0, 0, 0));
    trail.m_MinVertexDistance = 0.5f;
    Frame(trail);
    MoveTo(trail, Vector3f(0.5f, 0, 0)); // exactly the distance: nothing
    EXPECT_EQ(trail.GetPointCount(), 1);
    // Distance is measured from the last recorded point and not from the last frame. This step is
    // only 0.01 long, but the object is now 0.51 from the point at the origin, so it records.
    MoveTo(trail, Vector3f(0.51f, 0, 0));
    MoveTo(trail, Vector3f(1.1f, 0, 0));
    MoveTo(trail, Vector3f(1.7f, 0, 0));
    EXPECT_EQ(Held(trail), (std::vector<Vector3f>{{1.7f, 0, 0}, {1.1f, 0, 0}, {0.51f, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(trail.GetRingSize(), 4u) << "one slot per recorded point";

    // Aged points free slots that later points reuse without growing.
    trail.m_Time = 0.6f;
    // On this frame the four points are 1.25, 0.75, 0.5 and 0.25 s old, so the limit of 0.6 drops
    // the two oldest. They must go before the new point takes a slot, or the ring would have to
    // grow to five.
    MoveTo(trail, Vector3f(2.3f, 0, 0));
    EXPECT_EQ(trail.GetRingSize(), 4u);
    EXPECT_EQ(Held(trail), (std::vector<Vector3f>{{2.3f, 0, 0}, {1.7f, 0, 0}, {1.1f, 0, 0}}));
}

TEST_F(TrailRendererTest, TwoHeldPointsBuildAThreePointStripAndDrawItsFirstSegment)
{
    TrailRenderer& trail = MakeTrail(Vector3f(0, 0, 5));
    Frame(trail);
    MoveTo(trail, Vector3f(1, 0, 5));
    // The object moves on by half a unit with no frame after it, so no third point is recorded.
    // The strip is object, newest point, oldest point, and its head follows the object and not the
    // last record.
    trail.GetGameObject().GetComponentTransform().SetPositionWithoutNotification(Vector3f(1.5f, 0, 5));
    ASSERT_EQ(trail.GetPointCount(), 2);
    std::vector<BaseRenderer*> list{&trail};
    TrailRenderer::RendererCullingOutputReady(list.data(), 1, camera);
    trail.Render(0, channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    const std::vector<LineVertex> vertices = Vertices(device.Draws()[0]);
    ASSERT_EQ(vertices.size(), 4u) << "object and newest point; the oldest segment is not drawn";
    const std::vector<Vector3f> centres = Centres(vertices);
    ExpectNear(centres[0], Vector3f(1.5f, 0, 5), "the object");
    ExpectNear(centres[1], Vector3f(1, 0, 5), "the newest point");
    // Key 0 at the object; halfway along a three-point strip is key 2, all white opaque.
    EXPECT_EQ(vertices[0].color, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(vertices[2].color, ColorRGBA32(255, 255, 255, 255));
}

TEST_F(TrailRendererTest, TheDefaultKeysFadeOnlyInTheLastQuarter)
{
    TrailRenderer& trail = MakeTrail();
    struct Case
    {
        float t;
        uint8_t alpha;
    };
    // At t = 1 the step of -255 * 255 / 256 rounds down to -255.
    const Case cases[] = {{0.0f, 255}, {0.75f, 255}, {0.9f, 102}, {1.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(LineGradientColor(trail.m_Colors.m_Color, c.t).a, c.alpha) << c.t;
}

TEST_F(TrailRendererTest, TheBoundsNeverShrinkAndHoldTheOrigin)
{
    TrailRenderer& trail = MakeTrail(Vector3f(100, 0, 0));
    Frame(trail);
    AABB world;
    trail.GetWorldAABB(world);
    // Unlike a line's box, this one is widened by half the width, 0.1, around the recorded point.
    // The origin is taken in as a bare point, so the least x is 0 and not -0.1.
    EXPECT_EQ(trail.GetTrailBox().GetMin(), Vector3f(0, -0.1f, -0.1f)) << "the origin stays inside";
    EXPECT_EQ(trail.GetTrailBox().GetMax(), Vector3f(100.1f, 0.1f, 0.1f));
    // Halfway between 0 and 100.1.
    EXPECT_FLOAT_EQ(world.GetCenter().x, 50.05f);
    trail.Clear();
    // Clear drops the points but leaves the box as large as it was.
    EXPECT_EQ(trail.GetTrailBox().GetMax(), Vector3f(100.1f, 0.1f, 0.1f));
}

TEST_F(TrailRendererTest, AutodestructTakesTheObjectOnlyOnceTheTrailHeldTwoPointsAndRanOut)
{
    // One point that ages out: never two, so the object stays.
    TrailRenderer& still = MakeTrail();
    still.m_Autodestruct = true;
    still.m_Time = 0.3f;
    // The id is taken while the object is known to exist. Looking it up later tells whether it was
    // destroyed without touching a reference that may be dead.
    const int stillID = still.GetGameObject().GetInstanceID();
    for (int f = 0; f < 4; ++f)
        Frame(still);
    EXPECT_EQ(still.GetPointCount(), 0);
    EXPECT_NE(Object::IDToPointer(stillID), nullptr);

    TrailRenderer& moving = MakeTrail(Vector3f(0, 0, 0));
    moving.m_Autodestruct = true;
    moving.m_Time = 0.3f;
    const int movingID = moving.GetGameObject().GetInstanceID();
    Frame(moving);
    MoveTo(moving, Vector3f(1, 0, 0));
    ASSERT_EQ(moving.GetPointCount(), 2);
    // With a limit of 0.3 s the first point, now 0.5 s old, goes and the second, 0.25 s old,
    // stays. Falling below two points is enough: the object goes while one point is still held.
    // From here on the reference must not be used.
    Frame(moving); // the first point ages out: down to one
    EXPECT_EQ(Object::IDToPointer(movingID), nullptr);
}

TEST_F(TrailRendererTest, TheStoredFormKeepsItsSettingsAndKeys)
{
    TrailRenderer& source = MakeTrail();
    source.m_Time = 2.5f;
    source.m_MinVertexDistance = 0.25f;
    source.m_Autodestruct = true;
    source.m_Parameters.endWidth = std::numeric_limits<float>::quiet_NaN();
    // Only key 3 is changed. The checks below want it carried over and key 4 still at its default
    // of transparent white, so a shift in the key order would be noticed.
    source.m_Colors.m_Color[3] = ColorRGBA32(1, 2, 3, 4);
    TrailRenderer& copy = MakeTrail();
    ShaderTesting::ReadStreamed(copy, ShaderTesting::WriteStreamed(source));
    EXPECT_EQ(copy.m_Time, 2.5f);
    EXPECT_EQ(copy.m_MinVertexDistance, 0.25f);
    EXPECT_TRUE(copy.m_Autodestruct);
    EXPECT_EQ(copy.m_Parameters.endWidth, 0.0f);
    EXPECT_EQ(copy.m_Colors.m_Color[3], ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(copy.m_Colors.m_Color[4], ColorRGBA32(255, 255, 255, 0));
}
} // namespace LineRendererTesting
