// The legacy particle renderer through the recording device: the size limit, the sheet
// frames, the corners of each mode against hand-worked references, the depth sort, the
// bounds and the draw that reaches the device.
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleFixture.h"
#include "Runtime/Utilities/Rand.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ParticleRendererTests
{
namespace
{
class LegacyRendererTest : public LegacyParticleFixture::LegacyParticleTest
{
protected:
    LegacyRendererTest() : LegacyParticleTest(&LegacyParticleFixture::RegisterLegacyParticleClasses) {}
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        DynamicVBO::ResetForTests();
        SetGfxDevice(&device);
        screen.width = 64;
        screen.height = 64;
        SetScreenManager(&screen);
        for (int c : {0, 1, 2, 3})
            channels.Bind(c, c);
        Orvane::GameObject& go = CreateGameObject("cam", "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
        camera->SetFar(100.0f);
        emitter = &NewPointEmitter("emitter", "ParticleRenderer");
        emitter->SetEmit(false);
        renderer = emitter->GetGameObject().QueryComponent<ParticleRenderer>();
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        LegacyParticleTest::TearDown();
        SetScreenManager(nullptr);
        SetGfxDevice(nullptr);
        DynamicVBO::ResetForTests();
    }
    static Particle Make(const Vector3f& position, float size, float rotation = 0.0f,
                         const Vector3f& velocity = Vector3f::zero)
    {
        Particle p{};
        p.position = position;
        p.velocity = velocity;
        p.size = size;
        p.rotation = rotation;
        p.energy = p.startEnergy = 1.0f;
        p.color = ColorRGBA32(10, 20, 30, 40);
        return p;
    }
    // The four corners of one particle, identity view unless given.
    std::vector<ParticleVertex> Corners(const Particle& p, const Matrix4x4f& view = Matrix4x4f::identity)
    {
        ParticleRenderer::DrawSetup setup;
        setup.view = view;
        setup.camera = camera;
        setup.cameraVelocity = Vector3f::zero;
        setup.right = Vector3f(1, 0, 0);
        setup.up = Vector3f(0, 0, 1);
        std::vector<ParticleVertex> out(4);
        renderer->BuildVertices(&p, 1, setup, out.data());
        return out;
    }
    static float Area(const std::vector<ParticleVertex>& v)
    {
        // Shoelace over x and y (corners in order).
        float a = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f& p = v[size_t(i)].position;
            const Vector3f& q = v[size_t((i + 1) % 4)].position;
            a += p.x * q.y - q.x * p.y;
        }
        return std::abs(a) * 0.5f;
    }

    RecordingGfxDevice device;
    RecordingScreenManager screen;
    ChannelAssigns channels;
    Camera* camera = nullptr;
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer* renderer = nullptr;
};

void ExpectNear(const Vector3f& a, const Vector3f& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}
// Copies the children of one tree's node under another's, putting a plain int
// "m_AnimatedTextureCount" where the sheet record "UV Animation" stands: the tree of data
// stored before the sheet had rows and cycles.
void CopyAsFirstVersion(const TypeTreeIterator& from, TypeTree& to, const TypeTreeIterator& parent)
{
    for (TypeTreeIterator child = from.Children(); !child.IsNull(); child = child.Next())
    {
        const TypeTreeIterator added = to.AddChild(parent);
        const bool sheet = std::strcmp(child.Name(), "UV Animation") == 0;
        const TypeTreeIterator source = sheet ? child.Children() : child; // "x Tile", an int
        TypeTreeNode& node = to.GetNode(added.GetIndex());
        node.m_Version = source.GetNode().m_Version;
        node.m_IsArray = source.GetNode().m_IsArray;
        node.m_ByteSize = source.GetNode().m_ByteSize;
        node.m_MetaFlag = source.GetNode().m_MetaFlag;
        node.m_Index = int32_t(added.GetIndex());
        to.AssignTypeString(added, source.Type());
        to.AssignNameString(added, sheet ? "m_AnimatedTextureCount" : source.Name());
        if (!sheet)
            CopyAsFirstVersion(child, to, added);
    }
}
} // namespace

TEST_F(LegacyRendererTest, TheSizeLimitFollowsDepthAndTheFarPlane)
{
    const float length = camera->CalculateFarPlaneWorldSpaceLength();
    ASSERT_NEAR(length, 115.47f, 0.01f);
    EXPECT_NEAR(ParticleRenderer::SizeLimit(*camera, 0.25f, -20.0f), 5.77f, 0.01f);
    renderer->SetMaxParticleSize(0.25f);
    EXPECT_NEAR(Corners(Make(Vector3f(0, 0, -20), 10.0f))[1].position.x, 5.77f / 2.0f, 0.01f);
    EXPECT_NEAR(Corners(Make(Vector3f(0, 0, -20), 5.0f))[1].position.x, 2.5f, 1e-5f);
    camera->SetOrthographic(true);
    EXPECT_NEAR(ParticleRenderer::SizeLimit(*camera, 0.5f, -20.0f), camera->CalculateFarPlaneWorldSpaceLength() * 0.5f,
                1e-4f);
}

TEST_F(LegacyRendererTest, SheetFrames)
{
    renderer->SetUVAnimationXTile(2);
    renderer->SetUVAnimationYTile(2);
    ASSERT_EQ(renderer->GetNumUVFrames(), 4);
    const Rectf expected[4] = {Rectf(0, 0.5f, 0.5f, 0.5f), Rectf(0.5f, 0.5f, 0.5f, 0.5f), Rectf(0, 0, 0.5f, 0.5f),
                               Rectf(0.5f, 0, 0.5f, 0.5f)};
    for (int i = 0; i < 4; ++i)
    {
        const Rectf& r = renderer->GetUVFrames()[i];
        EXPECT_EQ(r.x, expected[i].x) << i;
        EXPECT_EQ(r.y, expected[i].y) << i;
        EXPECT_EQ(r.width, expected[i].width) << i;
        EXPECT_EQ(r.height, expected[i].height) << i;
    }
    // A newborn (age 0) draws the top-left frame; at three quarters of its life the third.
    camera->SetFar(100.0f);
    std::vector<ParticleVertex> v = Corners(Make(Vector3f(0, 0, -5), 1.0f));
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[2].u, 0.5f);
    EXPECT_EQ(v[2].v, 0.5f);
    Particle old = Make(Vector3f(0, 0, -5), 1.0f);
    old.energy = 0.3f;
    v = Corners(old);
    EXPECT_EQ(v[3].u, 0.0f);
    EXPECT_EQ(v[3].v, 0.0f);

    renderer->SetUVAnimationXTile(1);
    renderer->SetUVAnimationYTile(0);
    EXPECT_EQ(renderer->GetUVAnimationYTile(), 1);
    EXPECT_EQ(renderer->GetNumUVFrames(), 0) << "one tile: the whole texture";
    v = Corners(Make(Vector3f(0, 0, -5), 1.0f));
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[2].v, 0.0f);

    CapturedLog log;
    renderer->SetUVAnimationXTile(70000);
    renderer->SetUVAnimationYTile(70000);
    EXPECT_EQ(renderer->GetNumUVFrames(), 0);
    EXPECT_TRUE(log.Contains("too many tiles"));
}

TEST_F(LegacyRendererTest, BillboardCornersMatchTheReference)
{
    Rand rand(9);
    Matrix4x4f view;
    view.SetTRS(Vector3f(1, 2, -3), EulerToQuaternion(Vector3f(0.3f, 0.5f, 0.1f)), Vector3f(1, 1, 1));
    const float unit[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int i = 0; i < 20; ++i)
    {
        const Vector3f position{rand.GetFloat() * 4 - 2, rand.GetFloat() * 4 - 2, -5 - rand.GetFloat() * 10};
        const float size = 0.1f + rand.GetFloat();
        const float rotation = i % 2 == 0 ? 0.0f : rand.GetFloat() * 6.0f;
        const std::vector<ParticleVertex> v = Corners(Make(position, size, rotation), view);
        const Vector3f P = view.MultiplyPoint3(position);
        const float h = size * 0.5f;
        for (int k = 0; k < 4; ++k)
        {
            const float ux = unit[k][0], uy = unit[k][1];
            const float c = std::cos(rotation), s = std::sin(rotation);
            ExpectNear(v[size_t(k)].position, P + Vector3f(h * (ux * c + uy * s), h * (uy * c - ux * s), 0.0f),
                       "billboard");
            EXPECT_EQ(v[size_t(k)].normal, Vector3f(0, 0, 1));
            EXPECT_EQ(v[size_t(k)].color, ColorRGBA32(10, 20, 30, 40));
        }
    }
}

TEST_F(LegacyRendererTest, HorizontalBillboardsHalveTheirAreaOnceRotated)
{
    renderer->SetRenderMode(kParticleHorizontalBillboard);
    // Looking straight down: the view maps world x to x and world z to y.
    Matrix4x4f view;
    view.SetTRS(Vector3f(0, 0, -10), EulerToQuaternion(Vector3f(-1.5707964f, 0, 0)), Vector3f(1, 1, 1));
    const float flat = Area(Corners(Make(Vector3f::zero, 2.0f), view));
    const float turned = Area(Corners(Make(Vector3f::zero, 2.0f, 1e-4f), view));
    EXPECT_NEAR(flat, 4.0f, 1e-3f);
    EXPECT_NEAR(turned, 2.0f, 1e-3f);
}

TEST_F(LegacyRendererTest, StretchedQuadsAtRestHaveNoAreaAndMovingOnesFollowTheReference)
{
    renderer->SetLengthScale(2.0f);
    renderer->SetVelocityScale(0.5f);
    for (const int mode : {kParticleScreenStretch, kParticleStretch})
    {
        renderer->SetRenderMode(mode);
        EXPECT_NEAR(Area(Corners(Make(Vector3f(0, 0, -5), 1.0f))), 0.0f, 1e-6f) << mode;
    }
    // Mode 1, moving along +x at speed 2 in front of the camera: head at p + v·k.
    renderer->SetRenderMode(kParticleScreenStretch);
    const Particle p = Make(Vector3f(0, 0, -5), 1.0f, 0.0f, Vector3f(2, 0, 0));
    const float k = 0.5f + 2.0f * 1.0f / 2.0f;
    const std::vector<ParticleVertex> v = Corners(p);
    ExpectNear(v[0].position, Vector3f(0, 0.5f, -5), "tail +N");
    ExpectNear(v[1].position, Vector3f(2 * k, 0.5f, -5), "head +N");
    ExpectNear(v[2].position, Vector3f(2 * k, -0.5f, -5), "head -N");
    ExpectNear(v[3].position, Vector3f(0, -0.5f, -5), "tail -N");
    // Mode 3 stretches backwards.
    renderer->SetRenderMode(kParticleStretch);
    const std::vector<ParticleVertex> w = Corners(p);
    EXPECT_NEAR(w[1].position.x, -2 * k, 1e-4f);
    EXPECT_NEAR(std::abs(w[0].position.y), 0.5f, 1e-4f);
}

TEST_F(LegacyRendererTest, DepthSortIsTheStableExchangeSort)
{
    Rand rand(4);
    ParticleArray particles;
    std::vector<float> keys;
    for (int i = 0; i < 300; ++i)
    {
        // Few distinct depths: many ties.
        const float z = -static_cast<float>(rand.Get() % 7);
        Particle p = Make(Vector3f(0, 0, z), 1.0f);
        p.energy = static_cast<float>(i); // the original index
        particles.push_back(p);
        keys.push_back(z);
    }
    particles[5].position.z = std::numeric_limits<float>::quiet_NaN();
    keys[5] = -std::numeric_limits<float>::infinity();
    // The exchange sort: adjacent swaps on strictly greater keys, one step back after each.
    std::vector<int> order(particles.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    for (size_t i = 1; i < order.size();)
    {
        if (i > 0 && keys[size_t(order[i - 1])] > keys[size_t(order[i])])
        {
            std::swap(order[i - 1], order[i]);
            --i;
        }
        else
            ++i;
    }
    ParticleRenderer::SortByDepth(particles, Matrix4x4f::identity);
    for (size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(particles[i].energy, static_cast<float>(order[i])) << i;
}

TEST_F(LegacyRendererTest, BoundsArePaddedByHalfTheLargestDiagonal)
{
    SimpleParticle s[2] = {};
    s[0].position = Vector3f(1, 2, 3);
    s[1].position = Vector3f(-1, 0, 5);
    s[0].energy = s[1].energy = s[0].startEnergy = s[1].startEnergy = 1.0f;
    emitter->WriteParticles(s, 2);
    emitter->SetMaxSize(2.0f);
    emitter->UpdateParticleSystem(0.02f);
    renderer->UpdateTransformInfo();
    const AABB& world = renderer->GetTransformInfo().worldAABB;
    const float pad = 2.0f * 0.70710677f;
    ExpectNear(world.GetMin(), Vector3f(-1 - pad, 0 - pad, 3 - pad), "min");
    ExpectNear(world.GetMax(), Vector3f(1 + pad, 2 + pad, 5 + pad), "max");
}

TEST_F(LegacyRendererTest, RenderWritesFourVerticesPerParticleIntoOneDraw)
{
    SimpleParticle s[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        s[i].position = Vector3f(static_cast<float>(i), 0, 0);
        s[i].size = 0.5f;
        s[i].energy = s[i].startEnergy = 1.0f;
        s[i].color = ColorRGBAf(1, 0, 0, 1);
    }
    emitter->WriteParticles(s, 3);
    camera->GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 0, -10));
    GetRenderManager().SetCurrentCamera(camera);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -10));
    device.SetViewMatrix(view);
    renderer->Render(0, channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    EXPECT_EQ(draw.stride, 36u);
    EXPECT_EQ(draw.range.vertexCount, 12u);
    const auto& bytes = static_cast<const RecordingGfxBuffer*>(draw.vertexBuffer)->bytes;
    ParticleVertex v;
    std::memcpy(&v, bytes.data() + size_t(draw.range.firstVertex + draw.range.baseVertex) * 36 + 36 * 4, 36);
    ExpectNear(v.position, Vector3f(1 - 0.25f, 0.25f, -10), "second particle, first corner, in view space");
    EXPECT_EQ(v.color, ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(device.GetViewMatrix().Get(2, 3), -10.0f) << "the view matrix is restored";
}
// Mode 3 worked by hand, identity view, length scale 2, velocity scale 0.5, size 1, so
// k = 0.5 + 2 / |v'| and the tail Q = p − v'·k:
// - p (1, 0, −5) moving up at 2: k 1.5, Q (1, −3, −5); P × (P − Q) has x, y (15, 0), so the
//   width runs along x; the limit at depth 5 (1.44) does not bind: h 0.5.
// - the same particle at 4 with the camera moving up at 4 and camera velocity scale 0.5: the
//   relative velocity is again (0, 2, 0), the same quad.
// - p (2, 0, −5) moving away at 2: Q (2, 0, −2); P × (P − Q) has x, y (0, 6), the width runs
//   along y; the limit at the tail's depth 2 is 2 · 115.47 · 0.25 / 100 = 0.577, so h 0.2887.
TEST_F(LegacyRendererTest, StretchedBackwardQuadsMatchTheHandReference)
{
    renderer->SetRenderMode(kParticleStretch);
    renderer->SetLengthScale(2.0f);
    renderer->SetVelocityScale(0.5f);
    renderer->SetMaxParticleSize(0.25f);
    renderer->SetCameraVelocityScale(0.5f);
    struct Case
    {
        const char* name;
        Vector3f position, velocity, cameraVelocity;
        Vector3f corners[4];
    };
    const float h = 0.28867513f;
    const Case cases[] = {
        {"up", {1, 0, -5}, {0, 2, 0}, {0, 0, 0}, {{1.5f, 0, -5}, {1.5f, -3, -5}, {0.5f, -3, -5}, {0.5f, 0, -5}}},
        {"camera moving", {1, 0, -5}, {0, 4, 0}, {0, 4, 0},
         {{1.5f, 0, -5}, {1.5f, -3, -5}, {0.5f, -3, -5}, {0.5f, 0, -5}}},
        {"away", {2, 0, -5}, {0, 0, -2}, {0, 0, 0}, {{2, h, -5}, {2, h, -2}, {2, -h, -2}, {2, -h, -5}}},
    };
    for (const Case& test : cases)
    {
        ParticleRenderer::DrawSetup setup;
        setup.view = Matrix4x4f::identity;
        setup.camera = camera;
        setup.cameraVelocity = test.cameraVelocity;
        setup.right = Vector3f(1, 0, 0);
        setup.up = Vector3f(0, 0, 1);
        const Particle p = Make(test.position, 1.0f, 0.0f, test.velocity);
        ParticleVertex v[4];
        renderer->BuildVertices(&p, 1, setup, v);
        for (int k = 0; k < 4; ++k)
            ExpectNear(v[k].position, test.corners[k], test.name);
    }
}

// Mode 5 through Render, worked by hand. The camera turned 90° about Y looks along +x, pitched
// down by 0.5 rad its forward is (0.878, −0.479, 0): the right axis is (F.z, 0, −F.x) normalised,
// (0, 0, −1), and up is world Y whatever the pitch. The device's view moves the world 10 back.
// - size 2 at the origin, rotation 0: corners p ∓ Rt + U, p ± Rt − U: (0, 1, 1), (0, 1, −1),
//   (0, −1, −1), (0, −1, 1) before the view;
// - rotation 90° (written in degrees, as scripts give it): A = U, B = −Rt: corners (0, 1, 0), (0, 0, 1), (0, −1, 0), (0, 0, −1);
// - a camera looking straight down has no right axis: the quad folds onto the vertical.
TEST_F(LegacyRendererTest, VerticalBillboardsMatchTheHandReference)
{
    renderer->SetRenderMode(kParticleVerticalBillboard);
    renderer->SetMaxParticleSize(1.0f); // limit 11.4 at depth 10 + 1.41: no clamp
    const Quaternionf yaw = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f);
    const Quaternionf pitch = AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5f);
    const Quaternionf down = AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f);
    struct Case
    {
        const char* name;
        Quaternionf cameraRotation;
        float rotationDegrees;
        Vector3f corners[4];
    };
    const Case cases[] = {
        {"upright", yaw * pitch, 0.0f, {{0, 1, -9}, {0, 1, -11}, {0, -1, -11}, {0, -1, -9}}},
        {"turned", yaw * pitch, 90.0f, {{0, 1, -10}, {0, 0, -9}, {0, -1, -10}, {0, 0, -11}}},
        {"looking down", down, 0.0f, {{0, 1, -10}, {0, 1, -10}, {0, -1, -10}, {0, -1, -10}}},
    };
    GetRenderManager().SetCurrentCamera(camera);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -10));
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        camera->GetGameObject().GetComponentTransform().SetRotation(test.cameraRotation);
        SimpleParticle s{};
        s.size = 2.0f;
        s.rotation = test.rotationDegrees;
        s.energy = s.startEnergy = 1.0f;
        emitter->WriteParticles(&s, 1);
        device.SetViewMatrix(view);
        const size_t before = device.Draws().size();
        renderer->Render(0, channels);
        ASSERT_EQ(device.Draws().size(), before + 1);
        const RecordedDraw& draw = device.Draws().back();
        ASSERT_EQ(draw.range.vertexCount, 4u);
        const auto& bytes = static_cast<const RecordingGfxBuffer*>(draw.vertexBuffer)->bytes;
        for (int k = 0; k < 4; ++k)
        {
            ParticleVertex v;
            std::memcpy(&v, bytes.data() + (size_t(draw.range.firstVertex + draw.range.baseVertex) + size_t(k)) * 36,
                        36);
            ExpectNear(v.position, test.corners[k], test.name);
        }
        emitter->ClearParticles();
    }
}

// Data stored before version 2 held only the sheet's column count, as an int
// "m_AnimatedTextureCount" in place of "UV Animation": the checked read takes it as "x Tile"
// and keeps the other sheet settings and every field before it.
TEST_F(LegacyRendererTest, FirstVersionDataReadsTheTextureCountAsColumns)
{
    renderer->SetRenderMode(kParticleStretch);
    renderer->SetLengthScale(3.0f);
    renderer->SetMaxParticleSize(0.5f);
    renderer->SetUVAnimationXTile(1);
    renderer->SetUVAnimationYTile(1);
    TypeTree current;
    ObjectTransferTesting::GenerateObjectTree(*renderer, current);
    TypeTree old;
    old.GetNode(0) = current.GetNode(0);
    old.AssignTypeString(old.Root(), current.Root().Type());
    old.AssignNameString(old.Root(), current.Root().Name());
    old.GetNode(0).m_Version = 1;
    CopyAsFirstVersion(current.Root(), old, old.Root());
    ASSERT_TRUE(ObjectTransferTesting::FindNode(old.Root(), "UV Animation").IsNull());
    ASSERT_FALSE(ObjectTransferTesting::FindNode(old.Root(), "m_AnimatedTextureCount").IsNull());

    // The sheet record (x Tile, y Tile, cycles) is the last 12 bytes; the old form ends in one int.
    dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*renderer);
    ASSERT_GE(bytes.size(), 12u);
    bytes.resize_initialized(bytes.size() - 12);
    const int32_t count = 6;
    bytes.resize_initialized(bytes.size() + 4);
    std::memcpy(&bytes[bytes.size() - 4], &count, 4);

    // Read back into the same component (the stored game object is its own), values reset.
    ParticleRenderer& read = *renderer;
    read.Reset();
    ASSERT_EQ(read.GetLengthScale(), 2.0f);
    ObjectTransferTesting::SafeReadObject(read, old, bytes);
    read.CheckConsistency();
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(read.GetUVAnimationXTile(), 6);
    EXPECT_EQ(read.GetUVAnimationYTile(), 1);
    EXPECT_EQ(read.GetUVAnimationCycles(), 1.0f);
    EXPECT_EQ(read.GetNumUVFrames(), 6);
    EXPECT_EQ(read.GetRenderMode(), kParticleStretch);
    EXPECT_EQ(read.GetLengthScale(), 3.0f);
    EXPECT_EQ(read.GetMaxParticleSize(), 0.5f);
}
} // namespace ParticleRendererTests
