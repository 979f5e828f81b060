// Lens flares: the asset's defaults, the manager's slots and per-camera visibilities with their
// fading and occlusion rays, the image layouts and element quads, the geometry jobs' chunk and
// texture runs, and on Mesa what a camera with a flare layer draws of them.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ScreenVertex.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/ColorSpaceConversion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// Colliders as layers, each on the segment from the camera when the ray's mask holds its layer.
// Read-only while the jobs run, so it is safe from several workers at once.
class FakeRaycast : public IRaycast
{
public:
    // Records each call and reports a hit when the mask and the colliders share a layer. It never
    // fills in the RaycastHit, so only the returned value means anything. The lock covers the two
    // vectors, which several jobs may append to at once.
    bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, int, RaycastHit&) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            rays.push_back(ray);
            distances.push_back(maxDistance);
        }
        return (layerMask & colliderLayers) != 0;
    }
    // Read without the lock, so tests change it only between updates.
    uint32_t colliderLayers = 0;
    // With workers the order of entries depends on scheduling. Tests that index into it run
    // without a job system; the threaded one checks only the size.
    std::vector<Ray> rays;
    std::vector<float> distances;

private:
    std::mutex m_Mutex;
};

// Registers a raycast for the length of a scope. Declare it after the FakeRaycast it points to, so
// that it is destroyed first and the interface never holds a dead object. It resets to null and
// does not restore an earlier interface, so scopes do not nest.
class ScopedRaycast
{
public:
    explicit ScopedRaycast(IRaycast* raycast) { SetRaycastInterface(raycast); }
    ~ScopedRaycast() { SetRaycastInterface(nullptr); }
};

// Uses plain white and no light colour, so that a quad's colour depends on the brightness alone.
// m_Fade and m_Rotate keep the values the constructor gave them.
Flare::FlareElement Element(float position, float size, bool zoom = false)
{
    Flare::FlareElement e;
    e.m_Position = position;
    e.m_Size = size;
    e.m_Zoom = zoom;
    e.m_UseLightColor = false;
    e.m_Color = ColorRGBAf(1, 1, 1, 1);
    return e;
}

// Builds a record by hand as input for WriteElementVertices. Layout 2 maps the whole texture, and
// the half-texel insets stay as constructed unless the caller sets them.
FlareManager::ElementRecord RecordAt(const Vector3f& p, const Flare::FlareElement& e, float brightness = 1.0f)
{
    FlareManager::ElementRecord r;
    r.element = e;
    r.brightness = brightness;
    r.color = ColorRGBAf(1, 1, 1, 1);
    r.textureLayout = 2;
    r.cameraPosition = p;
    return r;
}
} // namespace

// ---- The asset ----

TEST(FlareAssetTest, ResetLeavesOneZoomingFadingElementAndOutOfRangeLayoutsAreClamped)
{
    ObjectModelTesting::StartObjectModel(nullptr);
    auto* flare = static_cast<Flare*>(Object::Produce(Flare::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_TRUE(flare->GetElements().empty()) << "construction leaves no element";
    flare->Reset();
    ASSERT_EQ(flare->GetElements().size(), 1u);
    const Flare::FlareElement& e = flare->GetElements()[0];
    EXPECT_EQ(e.m_Size, 0.5f);
    EXPECT_EQ(e.m_Color.a, 0.0f);
    EXPECT_TRUE(e.m_UseLightColor && e.m_Zoom && e.m_Fade && !e.m_Rotate);
    EXPECT_TRUE(flare->GetUseFog());
    // Pairs of the value set and the value read back: the accepted range is 0 to 5.
    const int cases[][2] = {{-3, 0}, {0, 0}, {4, 4}, {5, 5}, {6, 5}};
    for (const auto& c : cases)
    {
        flare->SetTextureLayout(c[0]);
        EXPECT_EQ(flare->GetTextureLayout(), c[1]) << c[0];
    }
    // The flare has to go while the object model is still running.
    DestroySingleObject(flare);
    ObjectModelTesting::StopObjectModel();
}

// ---- Slots ----

TEST_F(CameraTest, FlareSlotsAreReusedInIndexOrderWithVisibilityZeroForEveryCamera)
{
    FlareManager manager;
    Camera& a = MakeCamera("a");
    Camera& b = MakeCamera("b");
    // One camera registers before the flares and one after, so both ways of filling the visibility
    // list are covered: growing with each flare and starting at the current count.
    manager.AddCamera(a);
    EXPECT_EQ(manager.AddFlare(), 0);
    EXPECT_EQ(manager.AddFlare(), 1);
    EXPECT_EQ(manager.AddFlare(), 2);
    manager.AddCamera(b);
    ASSERT_EQ(manager.GetVisibilities(a)->size(), 3u);
    ASSERT_EQ(manager.GetVisibilities(b)->size(), 3u);
    const FlareManager::FlareEntry& fresh = manager.GetEntries()[2];
    EXPECT_EQ(fresh.ignoreLayers, ~0u);
    EXPECT_EQ(fresh.fadeSpeed, 3.0f);

    // Both cameras see entry 1 fully, then it is deleted and its slot taken again.
    for (Camera* camera : {&a, &b})
    {
        // Fade speed 100 over a full second takes the visibility from 0 to 1 in a single step.
        manager.UpdateFlare(1, nullptr, Vector3f(0, 0, 10), false, 1, ColorRGBAf(1, 1, 1, 1), 100, 1, 0);
        manager.UpdateCamera(*camera, 1.0f);
        EXPECT_EQ((*manager.GetVisibilities(*camera))[1], 1.0f);
    }
    manager.DeleteFlare(1);
    manager.DeleteFlare(7); // unknown: nothing
    EXPECT_FALSE(manager.GetEntries()[1].used);
    EXPECT_EQ(manager.AddFlare(), 1) << "the first free slot, not a new one";
    EXPECT_EQ(manager.GetEntries().size(), 3u);
    // The old flare left a 1 here. Without a reset on reuse, the new flare would appear at full
    // strength instead of fading in.
    EXPECT_EQ((*manager.GetVisibilities(a))[1], 0.0f);
    EXPECT_EQ((*manager.GetVisibilities(b))[1], 0.0f);
    // All slots are taken, so the list grows, and with it the visibilities of both cameras.
    EXPECT_EQ(manager.AddFlare(), 3);
    EXPECT_EQ(manager.GetVisibilities(b)->size(), 4u);
    manager.RemoveCamera(a);
    EXPECT_EQ(manager.GetVisibilities(a), nullptr);
}

// ---- Visibility ----

class FlareVisibilityTest : public CameraTest
{
protected:
    // An orthographic camera at the origin looking along +z, its view a 2 x 2 square.
    Camera& SquareCamera(float farClip = 100.0f)
    {
        // An orthographic size of 1 is half the view's height, so x and y run from -1 to 1 and
        // world x maps to viewport (x + 1) / 2.
        Camera& camera = MakeCamera();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.0f);
        camera.SetAspect(1.0f);
        camera.SetNear(0.1f);
        camera.SetFar(farClip);
        manager.AddCamera(camera);
        return camera;
    }
    // Adds a flare without an asset, which is enough for visibility. The default ignore mask 6 is
    // binary 110, layers 1 and 2, so a collider on layer 0 or 4 blocks the ray.
    int AddAt(const Vector3f& position, bool directional = false, uint32_t ignoreLayers = 6, float fadeSpeed = 3.0f)
    {
        const int handle = manager.AddFlare();
        manager.UpdateFlare(handle, nullptr, position, directional, 1.0f, ColorRGBAf(1, 1, 1, 1), fadeSpeed, 1,
                            ignoreLayers);
        return handle;
    }
    // Dereferences without a check, so the camera must be registered with this manager.
    float Visibility(const Camera& camera, int handle) const
    {
        return (*manager.GetVisibilities(camera))[static_cast<size_t>(handle)];
    }

    // Each test has its own manager, separate from the process-wide one that the components use
    // through GetFlareManager().
    FlareManager manager;
};

TEST_F(FlareVisibilityTest, AFlareOnTheViewportEdgeOrAtTheFarPlaneFadesOutAndADirectionalOneIgnoresFar)
{
    // The edges themselves count as outside: x = -1 maps to viewport 0 and fails, while -0.99 maps
    // to 0.005 and passes.
    struct Case
    {
        const char* what;
        Vector3f position;
        bool directional;
        float visible;
    };
    // With far 5: a point at z 5 is on the far plane; a directional one looks at camera + direction.
    const Case cases[] = {
        {"inside", Vector3f(0.5f, -0.5f, 2), false, 1},
        {"on the left edge", Vector3f(-1, 0, 2), false, 0},
        {"on the right edge", Vector3f(1, 0, 2), false, 0},
        {"on the top edge", Vector3f(0, 1, 2), false, 0},
        {"on the bottom edge", Vector3f(0, -1, 2), false, 0},
        {"just in from the left", Vector3f(-0.99f, 0, 2), false, 1},
        {"on the far plane", Vector3f(0, 0, 5), false, 0},
        {"beyond the far plane", Vector3f(0, 0, 50), false, 0},
        {"directional, beyond far", Vector3f(0, 0, 50), true, 1},
        {"directional off the side", Vector3f(3, 0, 1), true, 0},
    };
    Camera& camera = SquareCamera(5.0f);
    for (const Case& c : cases)
    {
        // A fresh flare starts at 0, so a case expecting 0 checks that it never fades in, and one
        // expecting 1 that it does.
        const int handle = AddAt(c.position, c.directional);
        manager.UpdateCamera(camera, 1.0f); // one step of 3 reaches either end
        EXPECT_EQ(Visibility(camera, handle), c.visible) << c.what;
        manager.DeleteFlare(handle);
    }
}

TEST_F(FlareVisibilityTest, FadeSpeedThreeTakesFourFramesInAndSevenOutAtATenthOfASecond)
{
    FakeRaycast raycast;
    ScopedRaycast scoped(&raycast);
    Camera& camera = SquareCamera();
    const int handle = AddAt(Vector3f(0, 0, 10));
    // Speed 3 times 0.1 s adds 0.3 a frame, and the fourth step is clamped from 1.2 to 1.
    const float in[] = {0.3f, 0.6f, 0.9f, 1.0f};
    for (float expected : in)
    {
        manager.UpdateCamera(camera, 0.1f);
        EXPECT_NEAR(Visibility(camera, handle), expected, 1e-5f);
    }
    raycast.colliderLayers = 1; // the default layer now blocks the ray
    for (int frame = 1; frame <= 7; ++frame)
    {
        manager.UpdateCamera(camera, 0.1f);
        // Fading out runs at half the speed, 0.15 a frame. After six frames 0.1 is left, and the
        // seventh would go below zero and is clamped.
        const float expected = std::max(1.0f - 0.15f * frame, 0.0f);
        EXPECT_NEAR(Visibility(camera, handle), expected, 1e-5f) << "frame " << frame;
        if (frame < 7)
        {
            EXPECT_GT(Visibility(camera, handle), 0.0f) << "frame " << frame;
        }
    }
    // Exact, not near: BuildQuads skips a flare only when its visibility is exactly 0, so a tiny
    // remainder would keep it drawing.
    EXPECT_EQ(Visibility(camera, handle), 0.0f);
}

TEST_F(FlareVisibilityTest, RaysGoFromTheCameraToThePointOrAgainstTheDirectionAndSkipIgnoredLayers)
{
    FakeRaycast raycast;
    ScopedRaycast scoped(&raycast);
    Camera& camera = SquareCamera();
    // Moving the camera off the origin makes the ray length differ from the flare's coordinate:
    // from z -2 to the point at z 2 is 4.
    camera.GetGameObjectPtr()->GetComponentTransform().SetPosition(Vector3f(0, 0, -2));
    struct Case
    {
        const char* what;
        uint32_t colliderLayers, ignoreLayers;
        float visible;
    };
    // Ignore mask 6 holds layers 1 and 2, so the collider on layer 1 is passed over and the one on
    // layer 4 blocks. In the last case colliders fill every layer, and only an empty ray mask can
    // leave the flares visible.
    const Case cases[] = {
        {"nothing in the way", 0, 6, 1},
        {"a collider on an ignored layer", 1u << 1, 6, 1},
        {"a collider on a seen layer", 1u << 4, 6, 0},
        {"everything ignored", ~0u, ~0u, 1},
    };
    for (const Case& c : cases)
    {
        raycast.colliderLayers = c.colliderLayers;
        // The list is emptied for each case, since the count and the indices below refer to one
        // update.
        raycast.rays.clear();
        raycast.distances.clear();
        const int point = AddAt(Vector3f(0, 0, 2), false, c.ignoreLayers, 100);
        const int sun = AddAt(Vector3f(0, 0, -1), true, c.ignoreLayers, 100);
        manager.UpdateCamera(camera, 1.0f);
        EXPECT_EQ(Visibility(camera, point), c.visible) << c.what;
        EXPECT_EQ(Visibility(camera, sun), c.visible) << c.what;
        // One ray is cast per flare even when all layers are ignored. Without a job system the
        // rays come in slot order, and the two slots freed by the last case are reused in order,
        // so index 0 is the point and index 1 the sun.
        ASSERT_EQ(raycast.rays.size(), 2u) << c.what;
        for (size_t i = 0; i < 2; ++i)
        {
            const Ray& ray = raycast.rays[i];
            EXPECT_EQ(ray.m_Origin.z, -2.0f);
            EXPECT_EQ(ray.m_Direction.z, 1.0f) << "toward the point, and against the sun's direction";
            // Point: the distance to it. Sun: as far as a ray goes.
            EXPECT_FLOAT_EQ(raycast.distances[i], i == 0 ? 4.0f : 10000.0f);
        }
        manager.DeleteFlare(point);
        manager.DeleteFlare(sun);
    }
}

TEST_F(FlareVisibilityTest, ACameraWithoutAnEnabledFlareLayerNeitherUpdatesNorDraws)
{
    GetFlareManager(); // the components register with the process-wide one
    Orvane::GameObject& go = CreateGameObject("lensed", "Transform", "Camera", "FlareLayer", nullptr);
    Camera& camera = *go.QueryComponent<Camera>();
    FlareLayer& layer = *go.QueryComponent<FlareLayer>();
    FlareManager& global = GetFlareManager();
    ASSERT_NE(global.GetVisibilities(camera), nullptr) << "an enabled layer registers its camera";
    const int handle = global.AddFlare();
    // Registered with the global manager, not the fixture's, because the FlareLayer component
    // knows only that one.
    global.UpdateFlare(handle, nullptr, Vector3f(0, 0, 10), false, 1, ColorRGBAf(1, 1, 1, 1), 100, 1, 0);
    global.UpdateCamera(camera, 1.0f);
    EXPECT_EQ((*global.GetVisibilities(camera))[static_cast<size_t>(handle)], 1.0f);

    layer.SetEnabled(false);
    // Disabling the layer drops the camera's visibilities altogether, which is why enabling it
    // again starts from 0.
    EXPECT_EQ(global.GetVisibilities(camera), nullptr);
    global.UpdateCamera(camera, 1.0f); // nothing to update
    // A camera the manager does not know yields empty quads, not an error.
    EXPECT_EQ(global.BuildQuads(camera).vertexCount, 0u);
    layer.SetEnabled(true);
    EXPECT_EQ((*global.GetVisibilities(camera))[static_cast<size_t>(handle)], 0.0f)
        << "re-enabling restarts every flare at 0";
    global.DeleteFlare(handle);
    CleanupFlareManager();
}

TEST_F(CameraTest, ALensFlarePushesItsStateOnEveryChangeAndLeavesItsSlotWhenDisabled)
{
    Orvane::GameObject& go = CreateGameObject("sun", "Transform", "LensFlare", nullptr);
    go.SetLayer(3);
    LensFlare& lens = *go.QueryComponent<LensFlare>();
    lens.Reset();
    ASSERT_NE(lens.GetHandle(), -1);
    FlareManager& manager = GetFlareManager();
    // This refers to the manager's own entry, so each check below sees what the component pushed
    // by itself, with no update call in between.
    const FlareManager::FlareEntry& entry = manager.GetEntries()[static_cast<size_t>(lens.GetHandle())];
    lens.SetBrightness(0.25f);
    lens.SetColor(ColorRGBAf(1, 0.5f, 0, 1));
    // The move goes through the transform, not the lens, so the lens has to react to the
    // transform's change to pass on the new position.
    go.GetComponentTransform().SetPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(entry.brightness, 0.25f);
    EXPECT_EQ(entry.color.g, 0.5f);
    EXPECT_EQ(entry.position.y, 5.0f);
    EXPECT_EQ(entry.layerMask, 1u << 3);
    EXPECT_EQ(entry.ignoreLayers, 6u);
    EXPECT_FALSE(entry.directional);
    lens.SetDirectional(true);
    EXPECT_TRUE(entry.directional);
    // The transform is not rotated, so its forward axis is (0, 0, 1); the position's z would have
    // been 6.
    EXPECT_FLOAT_EQ(entry.position.z, 1.0f) << "the forward axis in place of the position";

    // Saved first, because disabling sets the component's handle to -1 and the freed slot could
    // not be looked up afterwards.
    const int handle = lens.GetHandle();
    lens.SetEnabled(false);
    EXPECT_EQ(lens.GetHandle(), -1);
    EXPECT_FALSE(manager.GetEntries()[static_cast<size_t>(handle)].used);
    CleanupFlareManager();
}

// ---- Layouts and quads ----

TEST(FlareQuadTest, ImagesOfEachLayoutAndTheirHalfTexelInsets)
{
    // Expected rectangles are written as the image's plain bounds plus or minus the inset. In
    // layout 0, image 0 is the lower half and image 4 the upper right of the four half-wide images
    // above it. In layout 5, image 6 = 1 * 4 + 2 is column 2 of row 1 in a grid four wide, hence u
    // from 0.5 and v from 0.25.
    struct Case
    {
        int layout;
        uint32_t image;
        FlareManager::ImageRect rect;
    };
    const float h = 0.01f; // half a texel both ways
    const Case cases[] = {
        {0, 0, {h, 1 - h, h, 0.5f - h}},
        {0, 1, {h, 0.5f - h, 0.5f + h, 0.75f - h}},
        {0, 4, {0.5f + h, 1 - h, 0.75f + h, 1 - h}},
        {1, 0, {0, 1 - h, 0, 0.5f - h}}, // the first three of layout 1: no inset on the low edges
        {1, 1, {0, 0.5f - h, 0.5f, 0.75f - h}},
        {1, 2, {0, 0.5f - h, 0.75f, 1 - h}},
        {1, 3, {0.5f + h, 0.75f - h, 0.5f + h, 0.625f - h}},
        {1, 10, {0.75f + h, 1 - h, 0.875f + h, 1 - h}},
        {2, 0, {h, 1 - h, h, 1 - h}}, // the whole texture
        {3, 3, {0.5f + h, 1 - h, 0.5f + h, 1 - h}},
        {5, 6, {0.5f + h, 0.75f - h, 0.25f + h, 0.5f - h}},
    };
    for (const Case& c : cases)
    {
        const FlareManager::ImageRect r = FlareManager::GetImageRect(c.layout, c.image, h, h);
        EXPECT_FLOAT_EQ(r.uMin, c.rect.uMin) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.uMax, c.rect.uMax) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.vMin, c.rect.vMin) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(r.vMax, c.rect.vMax) << c.layout << "/" << c.image;
    }
}

TEST(FlareQuadTest, ElementsSitAlongTheLineThroughTheCentreAndZoomWithBrightness)
{
    // The centre is the flare's x and y times (1 - position): position 2 turns (2, 1) into (-2,
    // -1). The half size is 10 * 10 * 0.01 = 1, and zoom multiplies it by the brightness, so 0.5
    // halves the quad and 0 shrinks it to a point.
    struct Case
    {
        const char* what;
        float position, size, brightness;
        bool zoom;
        float cx, cy, half; // the quad's centre and half width
    };
    // The flare at camera-space (2, 1, -10): half size = size * z * 0.01.
    const Case cases[] = {
        {"at the flare", 0, 10, 1, false, 2, 1, 1},
        {"at the centre", 1, 10, 1, false, 0, 0, 1},
        {"mirrored through the centre", 2, 10, 1, false, -2, -1, 1},
        {"zoomed at brightness 0.5", 0, 10, 0.5f, true, 2, 1, 0.5f},
        {"zoomed at brightness 0", 0, 10, 0, true, 2, 1, 0},
    };
    for (const Case& c : cases)
    {
        ScreenVertex v[4];
        FlareManager::WriteElementVertices(
            RecordAt(Vector3f(2, 1, -10), Element(c.position, c.size, c.zoom), c.brightness), false, v);
        // Corners 0 and 2 lie diagonally opposite each other, so their midpoint is the centre.
        const float cx = (v[0].position.x + v[2].position.x) / 2, cy = (v[0].position.y + v[2].position.y) / 2;
        EXPECT_NEAR(cx, c.cx, 1e-5f) << c.what;
        EXPECT_NEAR(cy, c.cy, 1e-5f) << c.what;
        // The negative camera-space z makes the size negative and swaps the corners' sides, so the
        // width is taken without its sign.
        EXPECT_NEAR(std::fabs(v[2].position.x - v[0].position.x) / 2, c.half, 1e-5f) << c.what;
        for (const ScreenVertex& vertex : v)
            EXPECT_EQ(vertex.position.z, -10.0f) << c.what;
    }
}

TEST(FlareQuadTest, TheQuadsCornersTexelsTurnAndColour)
{
    Flare::FlareElement e = Element(0, 10);
    e.m_Rotate = true;
    e.m_UseLightColor = true;
    e.m_Fade = true;
    e.m_Color = ColorRGBAf(1, 0.5f, 1, 1);
    // With x = 0 the line from the view's centre to the flare points straight up, which keeps the
    // rotated corners easy to work out by hand.
    FlareManager::ElementRecord r = RecordAt(Vector3f(0, 3, -10), e, 0.5f);
    r.color = ColorRGBAf(0.5f, 1, 0, 1);
    ScreenVertex v[4];
    FlareManager::WriteElementVertices(r, false, v);
    // Direction (0, 1): hx = 0, hy = 1.4 * s with s = -1.
    const float s = -1.4f;
    // The turned quad is a diamond around (0, 3): its corners are (0, 4.4), (-1.4, 3), (0, 1.6)
    // and (1.4, 3). The factor 1.4 is close to the square root of 2, so the corners are about as
    // far out as those of an unturned quad.
    EXPECT_FLOAT_EQ(v[0].position.x, 0);
    EXPECT_FLOAT_EQ(v[0].position.y, 3 - s);
    EXPECT_FLOAT_EQ(v[1].position.x, s);
    EXPECT_FLOAT_EQ(v[1].position.y, 3);
    EXPECT_FLOAT_EQ(v[2].position.y, 3 + s);
    EXPECT_FLOAT_EQ(v[3].position.x, -s);
    // Layout 2, no inset: the corners run (1, 1), (0, 1), (0, 0), (1, 0).
    const float uv[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v[i].u, uv[i][0]) << i;
        EXPECT_EQ(v[i].v, uv[i][1]) << i;
    }
    // Light colour times element colour, faded by the sRGB encoding of 0.5.
    const float f = LinearToGammaSpace(0.5f);
    // Built through the same 8-bit conversion as the vertex colour, so the comparison can be
    // exact.
    const ColorRGBA32 expected(ColorRGBAf(0.5f, 0.5f, 0, 1) * f);
    EXPECT_EQ(v[0].color.r, expected.r);
    EXPECT_EQ(v[0].color.g, expected.g);
    EXPECT_EQ(v[0].color.b, 0);
    EXPECT_EQ(v[0].color.a, expected.a);
    // The encoding of 0.5 is about 0.735, so red is near 0.5 * 0.735 * 255 = 94. Fading by the
    // plain 0.5 would give about 64.
    EXPECT_GT(v[0].color.r, 90) << "encoded, so brighter than half of half";

    // Without the light colour the fade flag is not consulted: the element colour is faded.
    r.element.m_UseLightColor = false;
    r.element.m_Fade = false;
    FlareManager::WriteElementVertices(r, true, v);
    // The order matters for an exact match: the faded colour is first rounded to 8 bits, and only
    // then decoded to linear and rounded again. Decoding the float colour directly could differ by
    // a step.
    const ColorRGBA32 gamma(ColorRGBAf(1, 0.5f, 1, 1) * f);
    const ColorRGBA32 linear(GammaToLinearSpace(static_cast<ColorRGBAf>(gamma)));
    EXPECT_EQ(v[3].color.r, linear.r);
    EXPECT_EQ(v[3].color.g, linear.g);
    EXPECT_EQ(v[3].color.a, gamma.a) << "alpha is not decoded";
}

// ---- Geometry jobs ----

class FlareQuadsTest : public FlareVisibilityTest
{
protected:
    // Ends the device's geometry frame, then destroys the flares and textures made here while the
    // base fixture's object model is still up.
    void TearDown() override
    {
        m_Device.EndGeometryJobFrame();
        for (Object* o : objects)
            DestroySingleObject(o);
        FlareVisibilityTest::TearDown();
    }
    // The texels are never filled in. These tests depend only on the texture's identity, which
    // separates runs, and its size, which sets the half-texel inset.
    Texture2D& MakeTexture(int size)
    {
        auto* t = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        EXPECT_TRUE(t->InitTexture(size, size, kTexFormatRGBA32, 0, 1, -1));
        objects.push_back(t);
        return *t;
    }
    // Each element sits 0.01 further along the line than the one before, so no two quads are alike
    // and a swapped order shows. Fog is off to keep full colours, and the fog test turns it on for
    // itself.
    Flare& MakeFlare(Texture& texture, int elements)
    {
        auto* f = static_cast<Flare*>(Object::Produce(Flare::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        f->SetTexture(&texture);
        f->SetTextureLayout(2);
        f->SetUseFog(false);
        std::vector<Flare::FlareElement> list;
        for (int i = 0; i < elements; ++i)
            list.push_back(Element(0.01f * i, 1.0f));
        f->SetElements(list);
        objects.push_back(f);
        return *f;
    }
    // Adds the flare through AddAt and then updates the same slot with its asset. Its visibility
    // stays 0 until the next UpdateCamera, so a test calls that before BuildQuads.
    int Show(Flare* flare, const Vector3f& position, bool directional = false)
    {
        const int handle = AddAt(position, directional);
        manager.UpdateFlare(handle, flare, position, directional, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 1, 6);
        return handle;
    }
    // Finds the quads' chunk and returns its vertices from the bytes the recording device kept.
    // The result is null when there is no chunk or when the buffer is too short for all the
    // vertices. The pointer goes into the buffer's own vector and lasts only while that is not
    // resized.
    const ScreenVertex* Written(const FlareManager::Quads& quads)
    {
        const GenericDynamicVBOChunk* record =
            static_cast<GenericDynamicVBO&>(m_Device.GetDynamicVBO()).HandleToChunk(quads.chunk, false);
        if (record == nullptr)
            return nullptr;
        const std::vector<uint8_t>& bytes = static_cast<RecordingGfxBuffer*>(record->vertexBuffer)->bytes;
        if (bytes.size() < record->vertexOffset + quads.vertexCount * sizeof(ScreenVertex))
            return nullptr;
        return reinterpret_cast<const ScreenVertex*>(bytes.data() + record->vertexOffset);
    }
    std::vector<Object*> objects;
};

TEST_F(FlareQuadsTest, FlaresSharingATextureInARowDrawAsOneRun)
{
    Camera& camera = SquareCamera();
    Texture2D& a = MakeTexture(4);
    Texture2D& b = MakeTexture(8);
    Flare& onA = MakeFlare(a, 2);
    Flare& onB = MakeFlare(b, 1);
    Flare& missing = MakeFlare(a, 1);
    // This flare has an element but nothing to draw it with, so it must add no vertices and must
    // not split the run around it.
    missing.SetTexture(nullptr);
    struct Case
    {
        const char* what;
        std::vector<Flare*> flares;
        std::vector<uint32_t> runVertices;
    };
    // Each element takes four vertices, so A with two elements gives 8 and B with one gives 4.
    // Only neighbours merge: A, A makes 16, while B in between keeps the two As apart.
    const Case cases[] = {
        {"A, B, A", {&onA, &onB, &onA}, {8, 4, 8}},
        {"A, A, B", {&onA, &onA, &onB}, {16, 4}},
        {"A, no texture, A", {&onA, &missing, &onA}, {16}},
        {"A, no asset", {&onA, nullptr}, {8}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> handles;
        for (Flare* f : c.flares)
            handles.push_back(Show(f, Vector3f(0, 0, 10)));
        manager.UpdateCamera(camera, 1.0f);
        // Shown after the camera update, so it has not faded in yet. If it were drawn, its
        // different texture would add a run and the count below would fail.
        const int hidden = Show(&onB, Vector3f(0, 0, 10)); // visibility exactly 0: skipped
        const FlareManager::Quads quads = manager.BuildQuads(camera);
        // Stops the test on a mismatch, since the loop and the check after it index into the runs.
        ASSERT_EQ(quads.runs.size(), c.runVertices.size()) << c.what;
        for (size_t i = 0; i < c.runVertices.size(); ++i)
            EXPECT_EQ(quads.runs[i].vertexCount, c.runVertices[i]) << c.what << " run " << i;
        EXPECT_EQ(quads.runs[0].texture, &a) << c.what;
        for (int h : handles)
            manager.DeleteFlare(h);
        manager.DeleteFlare(hidden);
    }
}

// A flare that takes fog is dimmed by the scene's fog at its depth; one that does not, or a
// scene with fog off, draws at full brightness.
TEST_F(FlareQuadsTest, FogDimsOnlyTheFlaresThatTakeIt)
{
    Camera& camera = SquareCamera();
    Texture2D& texture = MakeTexture(4);
    RenderSettings* settings = ObjectTransferTesting::Produce<RenderSettings>();
    settings->Reset();
    settings->SetFogDensity(0.1f);
    // The fog state is looked up through the manager context, so the settings have to be installed
    // there before BuildQuads runs.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    struct Case
    {
        const char* what;
        bool sceneFog, flareFog, dimmed;
    };
    // The first case has to be one without fog, because it supplies the full brightness that the
    // others are compared with.
    const Case cases[] = {
        {"no fog anywhere", false, false, false},
        {"the scene has none", false, true, false},
        {"the flare takes none", true, false, false},
        {"both", true, true, true},
    };
    uint8_t full = 0;
    for (const Case& c : cases)
    {
        settings->SetUseFog(c.sceneFog);
        Flare& flare = MakeFlare(texture, 1);
        flare.SetUseFog(c.flareFog);
        const int handle = Show(&flare, Vector3f(0, 0, 10));
        manager.UpdateCamera(camera, 1.0f);
        const FlareManager::Quads quads = manager.BuildQuads(camera);
        const ScreenVertex* v = Written(quads);
        ASSERT_NE(v, nullptr) << c.what;
        // Zero marks the reference as not taken yet; the check after the loop makes sure that it
        // was really set.
        if (full == 0)
            full = v[0].color.r;
        if (c.dimmed)
            EXPECT_LT(v[0].color.r, full) << c.what;
        else
            EXPECT_EQ(v[0].color.r, full) << c.what;
        manager.DeleteFlare(handle);
    }
    EXPECT_GT(full, 0);
    // Taken out of the context before it is destroyed, so the context never points to a dead
    // object.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    DestroySingleObject(settings);
}

// The update and the quads on job threads: 0 workers runs the jobs inline, 3 on the workers.
class FlareThreadedTest : public FlareQuadsTest
{
};

// 25 flares make three update jobs; every other one is behind a collider. Both worker counts
// see the same visibilities, step by step.
TEST_F(FlareThreadedTest, VisibilityJobsFadeEveryEntryAlikeWithAnyNumberOfWorkers)
{
    std::vector<std::vector<float>> seen;
    for (int workers : {0, 3})
    {
        // For 0 no job system is created at all.
        if (workers > 0)
            CreateJobSystem(workers);
        FakeRaycast raycast;
        raycast.colliderLayers = 1u << 4;
        ScopedRaycast scoped(&raycast);
        // A new manager for each worker count, so the flares get slots 0 to 24 and start at
        // visibility 0 in both rounds.
        FlareManager local;
        Camera& camera = MakeCamera();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.0f);
        camera.SetAspect(1.0f);
        local.AddCamera(camera);
        for (int i = 0; i < 25; ++i)
        {
            const int handle = local.AddFlare();
            const uint32_t ignore = i % 2 == 0 ? ~0u : 6u; // odd ones see the collider
            // The flares run from x -0.9 to 0.78, all inside the view, so the collider alone
            // decides who is hidden. Every flare has its own fade speed, 1 to 25, so a result
            // written to the wrong slot shows.
            local.UpdateFlare(handle, nullptr, Vector3f(-0.9f + 0.07f * i, 0, 10), false, 1, ColorRGBAf(1, 1, 1, 1),
                              1.0f + i, 1, ignore);
        }
        std::vector<float> steps;
        for (int frame = 0; frame < 3; ++frame)
        {
            local.UpdateCamera(camera, 0.1f);
            const std::vector<float>& v = *local.GetVisibilities(camera);
            steps.insert(steps.end(), v.begin(), v.end());
        }
        // 25 flares over 3 frames, one ray each, including those whose ignore mask covers every
        // layer.
        EXPECT_EQ(raycast.rays.size(), 75u) << workers;
        seen.push_back(steps);
        if (workers > 0)
            DestroyJobSystem();
    }
    // Compares the floats exactly: both rounds take the same steps per entry, so dividing them
    // among workers may not change a bit.
    EXPECT_EQ(seen[0], seen[1]);
    // The frames lie one after another, 25 values each, so index 50 is flare 0 in the third frame.
    // Its speed is 1.
    EXPECT_NEAR(seen[0][50], 0.3f, 1e-5f) << "flare 0, frame 3: three steps of 0.1";
    EXPECT_EQ(seen[0][51], 0.0f) << "flare 1 stays behind its collider";
}

// 65 elements fill more than one job; a second flare and a directional one follow. Every
// element's quad is in the chunk in order, with 0 workers (jobs inline) and 3.
TEST_F(FlareThreadedTest, JobsWriteEveryElementInOrderAndADirectionalFlareSitsAtTwiceTheNearDistance)
{
    for (int workers : {0, 3})
    {
        SCOPED_TRACE(workers);
        if (workers > 0)
            CreateJobSystem(workers);
        Camera& camera = SquareCamera(); // near 0.1
        Texture2D& texture = MakeTexture(16);
        Flare& big = MakeFlare(texture, 65);
        Flare& small = MakeFlare(texture, 3);
        const int h1 = Show(&big, Vector3f(0.5f, 0.25f, 10));
        const int h2 = Show(&small, Vector3f(-0.5f, 0, 3));
        // A directional flare has no place of its own, so its quad is put in front of the camera
        // at twice the near distance: 2 * 0.1 = 0.2, or z -0.2 in camera space.
        const int h3 = Show(&small, Vector3f(0, 0, -1), true); // beyond any far plane
        manager.UpdateCamera(camera, 1.0f);
        const FlareManager::Quads quads = manager.BuildQuads(camera);
        ASSERT_EQ(quads.vertexCount, (65u + 3u + 3u) * 4u);
        const ScreenVertex* written = Written(quads);
        ASSERT_NE(written, nullptr);
        // Half a texel of the texture that is 16 wide and high, about 0.031 in both directions.
        const float half = 0.5f / 16.0f;
        // Rebuilds each expected quad with WriteElementVertices, whose results the FlareQuadTest
        // cases check on their own, and compares bytes. What is tested here is the record each job
        // received and the place it wrote to. The parameter first counts elements, not vertices.
        auto expect = [&](const Flare& flare, const Vector3f& p, size_t first)
        {
            for (size_t i = 0; i < flare.GetElements().size(); ++i)
            {
                // RecordAt's default brightness of 1 and white colour match what Show passes once
                // the flare has fully faded in.
                FlareManager::ElementRecord r = RecordAt(p, flare.GetElements()[i]);
                r.halfTexelX = r.halfTexelY = half;
                ScreenVertex v[4];
                FlareManager::WriteElementVertices(r, false, v);
                EXPECT_EQ(std::memcmp(written + (first + i) * 4, v, sizeof(v)), 0) << "element " << first + i;
            }
        };
        // Positions are in camera space, where the view runs along -z, so world z 10 becomes -10.
        // The offsets 0, 65 and 68 follow the order in which the flares were added.
        expect(big, Vector3f(0.5f, 0.25f, -10), 0);
        expect(small, Vector3f(-0.5f, 0, -3), 65);
        expect(small, Vector3f(0, 0, -0.2f), 68);
        EXPECT_FLOAT_EQ(written[68 * 4].position.z, -0.2f);
        for (int h : {h1, h2, h3})
            manager.DeleteFlare(h);
        // The frame is ended in each round while the workers still exist; TearDown ends it once
        // more.
        m_Device.EndGeometryJobFrame();
        if (workers > 0)
            DestroyJobSystem();
    }
}

// ---- On Mesa ----

class FlarePixels : public RenderablePixelTest
{
protected:
    void TearDown() override
    {
        // The test sets its raycast without a ScopedRaycast, so it is removed here, which also
        // covers a body that a failed ASSERT left early.
        SetRaycastInterface(nullptr);
        CleanupFlareManager();
        RenderablePixelTest::TearDown();
    }
    Flare& MakeFlare(Texture& texture, const ColorRGBAf& color)
    {
        auto* f = static_cast<Flare*>(Object::Produce(Flare::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        f->SetTexture(&texture);
        f->SetTextureLayout(2);
        f->SetUseFog(false);
        Flare::FlareElement e = Element(0, 2.5f); // half size 2.5 * 20 * 0.01 = 0.5 at distance 20
        e.m_Color = color;
        f->SetElements({e});
        return *f;
    }
};

TEST_F(FlarePixels, AFlareElementShowsAtItsPlaceAndVanishesWhenOccluded)
{
    Camera& camera = MakeCamera();
    // Registered under the name before the first render, so that the flare shader can be found by
    // it.
    Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("Internal-Flare.shader")), "Hidden/Internal-Flare");
    Orvane::GameObject& go = *camera.GetGameObjectPtr();
    // The layer is added to a camera that already exists, and the check below confirms that it
    // registers the camera with the manager.
    AddComponents(go, "FlareLayer", nullptr);
    ASSERT_NE(GetFlareManager().GetVisibilities(camera), nullptr);
    Texture2D& white = MakeTexture(4, 4, std::vector<ColorRGBA32>(16, ColorRGBA32(255, 255, 255, 255)));
    Flare& flare = MakeFlare(white, ColorRGBAf(1, 0.5f, 0, 1));
    FlareManager& manager = GetFlareManager();
    const int handle = manager.AddFlare();
    // The camera's view is 2 units high: world (0.5, 0) is a quarter of the width right of the centre.
    manager.UpdateFlare(handle, &flare, Vector3f(0.5f, 0, 20), false, 1, ColorRGBAf(1, 1, 1, 1), 3, 1, 6);

    // No update is called by hand: rendering the camera has to advance the visibility itself and
    // draw the flare in the same frame.
    std::vector<Pixel> pixels = RenderAndRead();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    // World x 0.5 lies at (0.5 + 1) / 2 = 3/4 of the width, and y 0 at half the height.
    const int x = kSize * 3 / 4, y = kSize / 2;
    // Green 0.5 comes out as about 128; the tolerance of 3 leaves room for rounding. The black
    // pixels below are compared exactly, because nothing may be drawn there.
    EXPECT_TRUE(Near(At(pixels, x, y), Pixel{255, 128, 0, 255}, 3)) << Text(At(pixels, x, y));
    EXPECT_TRUE(Near(At(pixels, x - 7, y + 7), Pixel{255, 128, 0, 255}, 3)) << "inside the quad";
    EXPECT_TRUE(Near(At(pixels, kSize / 4, y), Pixel{0, 0, 0, 255}, 0)) << "the other side stays clear";
    EXPECT_TRUE(Near(At(pixels, x, y + 20), Pixel{0, 0, 0, 255}, 0)) << "above the quad";

    FakeRaycast raycast;
    // Mask 1 is layer 0, which the flare's ignore mask 6 does not cover, so the ray is blocked.
    raycast.colliderLayers = 1;
    SetRaycastInterface(&raycast);
    pixels = RenderAndRead(); // one step of 3 fades out at once
    EXPECT_TRUE(Near(At(pixels, x, y), Pixel{0, 0, 0, 255}, 0)) << "occluded: " << Text(At(pixels, x, y));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
