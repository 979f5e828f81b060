// Halos: the manager's records and handles, the strip each halo becomes (fade, centre, ring
// order, colour space), the component's record, and on Mesa what a camera draws of them.
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ScreenVertex.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Tests halos at three levels: HaloManager on its own, the Halo component whose record lives in
// the shared manager, and pixels read back from a draw. WriteHaloVertices is first checked against
// hand-worked numbers, and then serves as the reference for what BuildStrip's jobs leave in the
// dynamic vertex buffer. The pixel tests put records into the shared manager by hand, without
// components, and draw through a camera or by calling RenderRenderable. Records are updated and
// deleted by handle, because a record's index shifts when an earlier one is deleted.
std::vector<int> HandlesOf(const HaloManager& manager)
{
    std::vector<int> handles;
    for (const HaloManager::Halo& halo : manager.GetHalos())
        handles.push_back(halo.handle);
    return handles;
}

// WriteHaloVertices works from the camera-space centre, so the world position and the handle stay
// as the empty braces leave them. In front of the camera means negative z here: a centre at z -10
// is ten units away.
HaloManager::Halo HaloAt(const Vector3f& cameraPosition, float size, ColorRGBA32 color)
{
    HaloManager::Halo halo{};
    halo.cameraPosition = cameraPosition;
    halo.size = size;
    halo.color = color;
    return halo;
}
} // namespace

TEST(HaloManagerTest, HandlesGrowFromOneAndADeletedMiddleKeepsTheOthersInOrder)
{
    HaloManager manager;
    EXPECT_EQ(manager.AddHalo(), 1);
    EXPECT_EQ(manager.AddHalo(), 2);
    EXPECT_EQ(manager.AddHalo(), 3);
    const HaloManager::Halo& fresh = manager.GetHalos()[0];
    EXPECT_EQ(fresh.color.a, 255);
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layerMask, 1u);

    // The update finds its record by handle, not by index: handle 3 is at index 2 now and at index
    // 1 once handle 2 is deleted.
    manager.UpdateHalo(3, Vector3f(1, 2, 3), ColorRGBA32(9, 8, 7, 6), 4.0f, 0x20);
    manager.UpdateHalo(99, Vector3f(5, 5, 5), ColorRGBA32(), 7.0f, 0); // unknown: nothing
    manager.DeleteHalo(2);
    manager.DeleteHalo(42);
    EXPECT_EQ(HandlesOf(manager), (std::vector<int>{1, 3}));
    const HaloManager::Halo& third = manager.GetHalos()[1];
    EXPECT_EQ(third.position.z, 3.0f);
    EXPECT_EQ(third.size, 4.0f);
    EXPECT_EQ(third.layerMask, 0x20u);
    EXPECT_EQ(manager.GetHalos()[0].size, 1.0f);

    // The list holds {1, 3} at this point, so the last handle, 3, gives 4. Handles therefore keep
    // rising along the list.
    EXPECT_EQ(manager.AddHalo(), 4) << "one past the last, not the freed 2";
    // With every record gone the count restarts, so handle 1 is given out a second time. A caller
    // has to forget its handle once the record is deleted, or it will name somebody else's halo.
    manager.DeleteHalo(1);
    manager.DeleteHalo(3);
    manager.DeleteHalo(4);
    EXPECT_EQ(manager.AddHalo(), 1) << "an emptied list starts again";
}

// With size 2 the fade runs from z -2 to z -4. At z -3, k is 382.5 - 255 = 127.5, rounded to 128;
// red becomes 255 * 129 >> 8 = 128 and alpha 128 * 129 >> 8 = 64. The + 1 lets k = 255 leave a
// byte unchanged, as 255 * 256 >> 8 = 255. At z -50 the formula alone gives 6120, so k has to be
// held at 255.
TEST(HaloManagerTest, TheColourFadesBetweenOneAndTwoSizesInFront)
{
    struct Case
    {
        // Camera-space depth of the centre. At -3.96, k is 504.9 - 255 = 249.9; cutting it to 249
        // instead of rounding to 250 would give red 249.
        float z;
        uint8_t red, alpha; // of (255, _, _, 128)
    };
    // k = round(-255 z / s - 255); each byte * (k + 1) >> 8.
    const Case cases[] = {
        {-2.0f, 0, 0},      // one size: k = 0, 1/256
        {-3.0f, 128, 64},   // one and a half: k = 128 (127.5 rounded up)
        {-3.96f, 250, 125}, // k = 250
        {-4.0f, 255, 128},  // two sizes: untouched
        {-50.0f, 255, 128},
    };
    for (const Case& c : cases)
    {
        ScreenVertex v[HaloManager::kVerticesPerHalo];
        HaloManager::WriteHaloVertices(HaloAt(Vector3f(0, 0, c.z), 2.0f, ColorRGBA32(255, 40, 0, 128)), false, v);
        EXPECT_EQ(v[0].color.r, c.red) << "z " << c.z;
        EXPECT_EQ(v[0].color.a, c.alpha) << "z " << c.z;
        EXPECT_EQ(v[7].color.r, c.red) << "every vertex has the colour";
    }
}

// The centre stands at index 0, at each odd index and at 20; ring point k stands at 2 + 2k. Each
// visible triangle is two neighbouring ring points and the centre, with flat triangles in between.
// The doubled centre at both ends also flattens the triangles that join one halo to the next, so
// halos laid end to end can be drawn as one strip.
TEST(HaloManagerTest, TheStripCirclesTheSquareAroundACentrePulledTowardTheCamera)
{
    ScreenVertex v[HaloManager::kVerticesPerHalo];
    HaloManager::WriteHaloVertices(HaloAt(Vector3f(1, 2, -30), 3.0f, ColorRGBA32(1, 2, 3, 4)), false, v);
    // A third of the size toward the camera: -30 + 0.999 = -29.001. The factor is not exact in
    // floating point, hence the tolerant comparison below, while the ring's whole numbers and
    // halves can be compared exactly.
    const float cz = -30.0f + 0.333f * 3.0f;
    // Ring points in strip order, each after a centre vertex.
    const float ring[9][4] = {{-2, 2, 0, 0.5f}, {-2, -1, 0, 0},  {1, -1, 0.5f, 0}, {4, -1, 1, 0},   {4, 2, 1, 0.5f},
                              {4, 5, 1, 1},     {1, 5, 0.5f, 1}, {-2, 5, 0, 1},    {-2, 2, 0, 0.5f}};
    for (int i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
    {
        EXPECT_EQ(v[i].position.x, 1.0f) << i;
        EXPECT_EQ(v[i].position.y, 2.0f) << i;
        EXPECT_FLOAT_EQ(v[i].position.z, cz) << i;
        EXPECT_EQ(v[i].u, 0.5f) << i;
        EXPECT_EQ(v[i].v, 0.5f) << i;
    }
    // Ring point 8 repeats point 0; without it the last eighth of the square would stay open. The
    // size is half the side: around (1, 2) with size 3, x runs from -2 to 4 and y from -1 to 5.
    for (int k = 0; k < 9; ++k)
    {
        const ScreenVertex& p = v[2 + 2 * k];
        EXPECT_EQ(p.position.x, ring[k][0]) << "ring " << k;
        EXPECT_EQ(p.position.y, ring[k][1]) << "ring " << k;
        EXPECT_EQ(p.position.z, -30.0f) << "ring " << k;
        EXPECT_EQ(p.u, ring[k][2]) << "ring " << k;
        EXPECT_EQ(p.v, ring[k][3]) << "ring " << k;
    }
}

TEST(HaloManagerTest, InLinearColourSpaceRedGreenAndBlueAreDecodedAndAlphaIsNot)
{
    const ColorRGBA32 gamma(128, 255, 10, 128);
    ScreenVertex v[HaloManager::kVerticesPerHalo];
    // Ten sizes away is beyond the fade, so the decoding alone changes the bytes.
    HaloManager::WriteHaloVertices(HaloAt(Vector3f(0, 0, -10), 1.0f, gamma), true, v);
    const ColorRGBA32 expected(GammaToLinearSpace(static_cast<ColorRGBAf>(gamma)));
    EXPECT_EQ(v[0].color.r, expected.r);
    // Catches the case where neither side was decoded and both still agree: 128 decodes to about
    // 55.
    EXPECT_LT(v[0].color.r, 64) << "mid grey decodes dark";
    EXPECT_EQ(v[0].color.g, 255);
    EXPECT_EQ(v[0].color.b, expected.b);
    EXPECT_EQ(v[0].color.a, 128);
}

// The node points at the manager itself and has no renderer or materials, so the manager must live
// as long as the queue is used. The caller's value goes through unchanged, negative ones included.
TEST(HaloManagerTest, ACameraRenderableStandsInARenderNodeQueueAsANodeOfKindOne)
{
    HaloManager manager;
    RenderNodeQueue queue;
    manager.AddAsRenderNode(queue, 7);
    manager.AddAsRenderNode(queue, -3);
    ASSERT_EQ(queue.nodes.size(), 2u);
    const RenderNodeQueue::Node& node = queue.nodes[0];
    EXPECT_EQ(node.callerValues[0], 7);
    EXPECT_EQ(node.callerValues[1], 0);
    EXPECT_EQ(node.cameraRenderable, 1u);
    EXPECT_EQ(node.renderable, &manager);
    EXPECT_EQ(node.renderer, nullptr);
    EXPECT_EQ(node.materialCount, 0u);
    EXPECT_EQ(node.probeAnchor[0], 0);
    EXPECT_EQ(node.worldMatrix.Get(0, 0), 0.0f);
    EXPECT_EQ(queue.nodes[1].callerValues[0], -3);
}

// Every visible halo's strip, in record order, from the chunk the jobs wrote: 0 workers runs
// the jobs inline, 3 on the job threads. 150 halos make three jobs.
TEST(HaloManagerThreadedTest, JobsLayEveryVisibleHaloOutInRecordOrderInOneChunk)
{
    // Both runs are held to the same bytes, so the result may not depend on which job finishes
    // first.
    for (int workers : {0, 3})
    {
        SCOPED_TRACE(workers);
        if (workers > 0)
            CreateJobSystem(workers);
        RecordingGfxDevice device;
        SetGfxDevice(&device);
        HaloManager manager;
        Matrix4x4f worldToCamera;
        // Flips z, so that a world z of 10 lands at camera z -10, in front of the camera.
        worldToCamera.SetScale(Vector3f(1, 1, -1));
        std::vector<HaloManager::Halo> visible;
        for (int i = 0; i < 150; ++i)
        {
            // Every fifth on layer 4, which the mask leaves out; every seventh closer than its size.
            const int handle = manager.AddHalo();
            // World z 0.5 with size 1 is half a size away and gets left out. The others are at
            // least ten sizes away, past the fade.
            const float z = i % 7 == 0 ? 0.5f : 10.0f + i;
            manager.UpdateHalo(handle, Vector3f(float(i), 1.0f, z), ColorRGBA32(uint8_t(i), 2, 3, 255), 1.0f,
                               i % 5 == 0 ? 1u << 4 : 1u);
            // Of the 150, 30 are multiples of 5, 22 of 7 and 5 of both, which leaves 150 - 30 - 22
            // + 5 = 103 visible. The record just updated is the last in the list.
            if (i % 5 != 0 && i % 7 != 0)
                visible.push_back(manager.GetHalos().back());
        }
        const HaloManager::Strip strip = manager.BuildStrip(worldToCamera, ~(1u << 4));
        ASSERT_EQ(strip.vertexCount, visible.size() * HaloManager::kVerticesPerHalo);
        // The recording device keeps what the jobs wrote in the chunk's buffer once it is closed.
        const GenericDynamicVBOChunk* record =
            static_cast<GenericDynamicVBO&>(device.GetDynamicVBO()).HandleToChunk(strip.chunk, false);
        ASSERT_NE(record, nullptr);
        const std::vector<uint8_t>& bytes = static_cast<RecordingGfxBuffer*>(record->vertexBuffer)->bytes;
        // The chunk may begin part way into the buffer, so its offset counts in the size check as
        // well as in the read pointer.
        ASSERT_GE(bytes.size(), record->vertexOffset + strip.vertexCount * sizeof(ScreenVertex));
        const auto* written = reinterpret_cast<const ScreenVertex*>(bytes.data() + record->vertexOffset);
        for (size_t h = 0; h < visible.size(); ++h)
        {
            HaloManager::Halo expectedHalo = visible[h];
            // The jobs derive the camera position from the matrix, so the reference has to be
            // given it by hand.
            expectedHalo.cameraPosition = worldToCamera.MultiplyPoint3(expectedHalo.position);
            ScreenVertex expected[HaloManager::kVerticesPerHalo];
            HaloManager::WriteHaloVertices(expectedHalo, false, expected);
            // Comparing raw bytes at slot h also shows that a halo left out leaves no gap in the
            // strip.
            EXPECT_EQ(std::memcmp(written + h * HaloManager::kVerticesPerHalo, expected, sizeof(expected)), 0)
                << "halo " << h;
        }
        // The geometry frame ends while this device is still current and before the worker threads
        // are taken down.
        device.EndGeometryJobFrame();
        SetGfxDevice(nullptr);
        if (workers > 0)
            DestroyJobSystem();
    }
}

class HaloComponentTest : public CameraTest
{
};

// An enabled component has a record and a handle; disabling it removes the record and sets the
// handle to 0. Zero can stand for "none" because handles start at 1.
TEST_F(HaloComponentTest, AnEnabledHaloKeepsItsPlaceColourSizeAndLayerInItsRecord)
{
    HaloManager* manager = GetHaloManager();
    ASSERT_NE(manager, nullptr) << "made by the render manager's class initialisation";
    // The manager is shared, so a leftover record would upset the count and the index 0 used
    // below.
    ASSERT_TRUE(manager->GetHalos().empty());
    Orvane::GameObject& go = CreateGameObject("glow", "Transform", "Halo", nullptr);
    go.SetLayer(5);
    Halo& halo = *go.QueryComponent<Halo>();
    EXPECT_EQ(halo.GetSize(), 5.0f);
    EXPECT_EQ(halo.GetColor().r, 128);
    ASSERT_NE(halo.GetHandle(), 0);
    halo.SetColor(ColorRGBA32(10, 20, 30, 40));
    halo.SetSize(2.5f);
    // The place comes from the transform, not from a setter of the halo, and the record has to
    // follow the move.
    go.GetComponentTransform().SetPosition(Vector3f(1, 2, 3));
    ASSERT_EQ(manager->GetHalos().size(), 1u);
    const HaloManager::Halo& record = manager->GetHalos()[0];
    EXPECT_EQ(record.handle, halo.GetHandle());
    EXPECT_EQ(record.position.x, 1.0f);
    EXPECT_EQ(record.position.z, 3.0f);
    EXPECT_EQ(record.color.g, 20);
    EXPECT_EQ(record.size, 2.5f);
    EXPECT_EQ(record.layerMask, 1u << 5);

    halo.SetEnabled(false);
    EXPECT_TRUE(manager->GetHalos().empty());
    EXPECT_EQ(halo.GetHandle(), 0);
}

// ---- On Mesa ----

class HaloPixels : public RenderablePixelTest
{
protected:
    void SetUp() override
    {
        RenderablePixelTest::SetUp();
        if (!m_Started)
            return;
        manager = GetHaloManager();
        ASSERT_NE(manager, nullptr);
    }
    // Kept out of SetUp because one test needs a draw in which the shader is not registered yet.
    void RegisterHaloShader()
    {
        Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("Internal-Halo.shader")), "Hidden/Internal-Halo");
    }
    // A red halo of the size at world (x, y, z), on the layer.
    int AddHalo(float x, float y, float z, float size, int layer = 0, ColorRGBA32 color = ColorRGBA32(255, 0, 0, 255))
    {
        const int handle = manager->AddHalo();
        manager->UpdateHalo(handle, Vector3f(x, y, z), color, size, 1u << layer);
        return handle;
    }
    // Looks at red only; the green halo is checked through its own channel.
    static bool Lit(const Pixel& p) { return p[0] > 180; }
    static bool Dark(const Pixel& p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

    HaloManager* manager = nullptr;
};

TEST_F(HaloPixels, AHaloInFrontGlowsAndOneTooCloseOrOnAMaskedLayerDoesNot)
{
    Camera& camera = MakeCamera();
    RegisterHaloShader();
    struct Case
    {
        const char* what;
        float z;
        int layer;
        bool drawn;
    };
    // The camera looks along +z: world z is the distance in front of it.
    const Case cases[] = {
        {"far in front", 20.0f, 0, true},
        {"closer than its size", 0.4f, 0, false},
        {"on a masked layer", 20.0f, 3, false},
    };
    camera.SetCullingMask(~(1 << 3));
    for (const Case& c : cases)
    {
        const int handle = AddHalo(0, 0, c.z, 0.5f, c.layer);
        const std::vector<Pixel> pixels = RenderAndRead();
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
        const Pixel centre = At(pixels, kSize / 2, kSize / 2);
        EXPECT_EQ(Lit(centre), c.drawn) << c.what << ": " << Text(centre);
        EXPECT_TRUE(Dark(At(pixels, 2, 2))) << c.what << ": outside the square";
        // The glow falls off: half way to the edge is dimmer than the centre.
        if (c.drawn)
        {
            EXPECT_LT(At(pixels, kSize / 2 + 8, kSize / 2)[0], centre[0] - 60) << c.what;
        }
        // A halo left behind would light the centre that the next case expects to be unlit.
        manager->DeleteHalo(handle);
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(HaloPixels, AllHalosOfACameraDrawAsOneStripAcrossJobsAndADeletedOneIsGone)
{
    MakeCamera();
    RegisterHaloShader();
    // 65 halos fill two jobs; the last one, alone in the second, sits on the right.
    for (int i = 0; i < 64; ++i)
        AddHalo(-0.6f, 0, 20, 0.25f, 0, ColorRGBA32(4, 0, 0, 4));
    // Sits at index 64, between the dim halos and the green one, so deleting it moves the green
    // record from index 65 to 64.
    const int middle = AddHalo(0.0f, 0, 20, 0.25f);
    AddHalo(0.6f, 0.0f, 20, 0.25f, 0, ColorRGBA32(0, 255, 0, 255));
    // 0.6 units are about 19 pixels, or some 32 pixels a unit. A halo of size 0.25 then reaches
    // about 8 pixels each way, so the three spots do not overlap.
    const int left = kSize / 2 - 19, centre = kSize / 2, right = kSize / 2 + 19;
    std::vector<Pixel> pixels = RenderAndRead();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    // The dim halos are added together: 64 * 4 = 256 reaches full red, while a single one gives no
    // more than 4.
    EXPECT_TRUE(Lit(At(pixels, left, kSize / 2))) << "64 dim halos add up: " << Text(At(pixels, left, kSize / 2));
    EXPECT_TRUE(Lit(At(pixels, centre, kSize / 2))) << Text(At(pixels, centre, kSize / 2));
    EXPECT_GT(At(pixels, right, kSize / 2)[1], 180) << Text(At(pixels, right, kSize / 2));

    manager->DeleteHalo(middle);
    pixels = RenderAndRead();
    EXPECT_TRUE(Dark(At(pixels, centre, kSize / 2))) << Text(At(pixels, centre, kSize / 2));
    EXPECT_GT(At(pixels, right, kSize / 2)[1], 180) << "the one after keeps its place";
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(HaloPixels, AReplacementShaderOrAMissingHaloShaderDrawsNothing)
{
    Camera& camera = MakeCamera();
    Shader& replacement = MakeShader(LoopTesting::UnlitColorShader("T/Replacement", "", ""));
    AddHalo(0, 0, 20, 0.5f);
    // The camera set up by hand, so the renderable is drawn alone.
    GetRenderManager().SetCurrentCamera(&camera);
    camera.SetupRender(GetDefaultPassContext(), 0);
    struct Case
    {
        const char* what;
        bool shaderKnown, replacement, drawn;
    };
    const Case cases[] = {
        {"no halo shader yet", false, false, false},
        {"a replacement shader", true, true, false},
        {"neither", true, false, true},
    };
    for (const Case& c : cases)
    {
        // Registration is not undone between cases, so the case without the shader has to come
        // first. The last case also needs the failed lookup of the first one not to be remembered.
        if (c.shaderKnown && LoadHaloMaterial() == nullptr)
            RegisterHaloShader();
        // New results for each case, so the replacement shader of the second does not reach the
        // third.
        CullResults results;
        if (c.replacement)
            results.shaderReplaceData.replacementShader = &replacement;
        // Starts from black, so a lit centre can come only from this case's draw.
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        manager->RenderRenderable(results, GetDefaultPassContext());
        const std::vector<Pixel> pixels = gpu.Read();
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
        EXPECT_EQ(Lit(At(pixels, kSize / 2, kSize / 2)), c.drawn) << c.what;
    }
    GetRenderManager().SetCurrentCamera(nullptr);
}
