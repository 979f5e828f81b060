// Lights: the clamps of the setters and of the consistency check, the derived values, the
// private copy a write makes while culling results hold the block, the manager list and the
// halo over the life cycle, the stored form with its older versions, and animation curves.
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/RecordingAnimation.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightAnimationBinding.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Math/ActiveColorSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Shared base of the light tests. A test makes a light, drives it through setters or by writing
// its block directly, and reads the outcome from the block that GetLightData returns, where stored
// and derived values sit side by side.
class LightTest : public CameraTest
{
protected:
    Light& MakeLight(const char* name = "light")
    {
        // The list of component names is closed by nullptr. The light is attached to a game
        // object, so tests can move it, change its layer or deactivate it through GetGameObject.
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "Light", nullptr);
        return *go.QueryComponent<Light>();
    }
};

TEST_F(LightTest, IntensityIsClampedToZeroToEight)
{
    struct Case
    {
        float given, stored;
    };
    // All cases run on one light, so each starts from the previous result. NaN comes after 2.5 on
    // purpose: a setter that merely ignored NaN would leave 2.5 behind and fail, while the
    // expected result is 0.
    const Case cases[] = {{-3.0f, 0.0f}, {20.0f, 8.0f}, {2.5f, 2.5f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    Light& light = MakeLight();
    for (const Case& c : cases)
    {
        light.SetIntensity(c.given);
        EXPECT_EQ(light.GetIntensity(), c.stored) << c.given;
    }
}

TEST_F(LightTest, TheConsistencyCheckClampsStoredValuesAndTheSpotConstantsFollow)
{
    // Each case is a pair of captureless lambdas, stored as plain function pointers: one spoils
    // fields of the block, the other says what must hold after the check. Writing the fields
    // directly goes round the setters, as loading stored data would.
    struct Case
    {
        const char* name;
        void (*set)(SharedLightData&);
        bool (*holds)(const SharedLightData&);
    };
    // Lightmapping cannot be handled by a plain range clamp: 2 is kept, but 3, which lies between
    // the accepted values 2 and 4, has to move up to 4, just as 8 has to move down to it.
    const Case cases[] = {
        {"spot angle 0 becomes 1", [](SharedLightData& d) { d.m_SpotAngle = 0.0f; },
         [](const SharedLightData& d) { return d.m_SpotAngle == 1.0f; }},
        {"spot angle 200 becomes 179, cotan of 89.5 degrees", [](SharedLightData& d) { d.m_SpotAngle = 200.0f; },
         [](const SharedLightData& d)
         {
             // Half of the clamped 179 degrees is 89.5: its cotangent is about 0.00873 and one
             // over its cosine about 114.593. The second value is large and steep near 90 degrees,
             // hence its wider tolerance.
             return d.m_SpotAngle == 179.0f && std::fabs(d.m_CotanHalfSpotAngle - 0.0087268f) < 1e-5f &&
                    std::fabs(d.m_InvCosHalfSpotAngle - 114.5930f) < 1e-2f;
         }},
        {"lightmapping 3 becomes 4", [](SharedLightData& d) { d.m_Lightmapping = 3; },
         [](const SharedLightData& d) { return d.m_Lightmapping == 4; }},
        {"lightmapping 8 becomes 4", [](SharedLightData& d) { d.m_Lightmapping = 8; },
         [](const SharedLightData& d) { return d.m_Lightmapping == 4; }},
        {"lightmapping 2 stays", [](SharedLightData& d) { d.m_Lightmapping = 2; },
         [](const SharedLightData& d) { return d.m_Lightmapping == 2; }},
        {"type 7 becomes 3", [](SharedLightData& d) { d.m_Type = 7; },
         [](const SharedLightData& d) { return d.m_Type == 3; }},
        {"negative range and cookie size become 0",
         [](SharedLightData& d)
         {
             d.m_Range = -4.0f;
             d.m_CookieSize = -1.0f;
         },
         [](const SharedLightData& d) { return d.m_Range == 0.0f && d.m_CookieSize == 0.0f; }},
        {"biases clamped",
         [](SharedLightData& d)
         {
             // The two biases break opposite ends of their ranges: 20 comes down to 10 and -1
             // comes up to 0.
             d.m_Shadows.m_Bias = 20.0f;
             d.m_Shadows.m_NormalBias = -1.0f;
         },
         [](const SharedLightData& d) { return d.m_Shadows.m_Bias == 10.0f && d.m_Shadows.m_NormalBias == 0.0f; }},
        {"near plane at least a hundredth of a short range",
         [](SharedLightData& d)
         {
             // The lower limit of the near plane depends on the range, so both are set together: a
             // range of 2 gives 2 x 0.01 = 0.02, which replaces the stored 0.
             d.m_Range = 2.0f;
             d.m_Shadows.m_NearPlane = 0.0f;
         },
         [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane == 0.02f; }},
        {"a stored NaN range takes the default", [](SharedLightData& d) { d.m_Range = std::nanf(""); },
         [](const SharedLightData& d) { return d.m_Range == 10.0f; }},
    };
    for (const Case& c : cases)
    {
        // A new light for each case keeps a spoiled field from reaching the next one. A range of 2
        // left over, for example, would also affect the near plane.
        Light& light = MakeLight(c.name);
        c.set(light.GetLightData());
        // The clamp has to come before Precalc, because the spot constants must belong to the
        // corrected angle. Derived from the raw 200 degrees, the cotangent would be that of 100
        // degrees, about -0.176, instead of 0.0087.
        light.CheckConsistency();
        light.Precalc();
        EXPECT_TRUE(c.holds(light.GetLightData())) << c.name;
    }
}

// Covers copy on write. A setter may replace the light's block when someone else holds it, so a
// pointer or reference taken from GetLightData before a write may no longer be the light's current
// block afterwards.
TEST_F(LightTest, AWriteWhileCullResultsHoldTheBlockLeavesTheirCopyUnchanged)
{
    Light& light = MakeLight();
    light.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // The address is taken before the extra reference, while the light is still the only owner, so
    // it can be compared with the block in use after the write.
    SharedLightData* held = &light.GetLightData();
    held->AddRef(); // as a camera's active light does
    // With two references on the block, this write must not touch it. The light moves to a copy
    // that turns blue, and the held block stays red.
    light.SetColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_NE(&light.GetLightData(), held);
    EXPECT_EQ(held->m_Color.r, 1.0f);
    EXPECT_EQ(held->m_Color.b, 0.0f);
    EXPECT_EQ(light.GetLightData().m_Color.b, 1.0f);
    // One reference is left, the one taken by this test: the light gave up its own when it moved
    // to the copy. The Release that follows therefore drops the last one, and held must not be
    // used after it.
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release(kMemDefault);

    // Unshared, the block is written in place.
    SharedLightData* own = &light.GetLightData();
    light.SetRange(3.0f);
    EXPECT_EQ(&light.GetLightData(), own);
}

TEST_F(LightTest, CommandBuffersJoinAPrivateBlockAndGoWithTheLight)
{
    Light& light = MakeLight();
    // Create returns a buffer with one reference, which belongs to the test until the last line.
    // Adding it to the light brings the count to 2.
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create();
    light.AddCommandBuffer(0, buffer);
    EXPECT_EQ(light.GetCommandBufferCount(), 1u);
    EXPECT_EQ(buffer->GetRefCount(), 2);

    // Culling results holding the block keep the buffers they saw; the light's private copy
    // (with copies of its buffers) gets the new one.
    SharedLightData* held = &light.GetLightData();
    // From here the block has a second owner, so the next AddCommandBuffer has to split it instead
    // of extending the list that the holder sees.
    held->AddRef();
    light.AddCommandBuffer(3, buffer);
    EXPECT_NE(&light.GetLightData(), held);
    // The held block still has its single buffer under event 0. The light's own block has two: the
    // duplicate under event 0 and the original under event 3.
    EXPECT_EQ(held->m_RenderEvents.GetCommandBufferCount(), 1u);
    EXPECT_EQ(light.GetCommandBufferCount(), 2u);
    ASSERT_EQ(light.GetCommandBuffers(3).size(), 1u);
    EXPECT_EQ(light.GetCommandBuffers(3)[0], buffer);
    ASSERT_EQ(light.GetCommandBuffers(0).size(), 1u);
    EXPECT_NE(light.GetCommandBuffers(0)[0], buffer) << "the copy holds a copy of the earlier buffer";
    // Before this line the original has three references: the test's, the held block's for event 0
    // and the light's for event 3. Emptying the held lists drops one, which gives the 2 checked
    // below.
    held->m_RenderEvents.RemoveAllCommandBuffers();
    held->Release(kMemDefault);
    EXPECT_EQ(buffer->GetRefCount(), 2);

    DestroyObjectHighLevel(&light.GetGameObject(), false);
    EXPECT_EQ(buffer->GetRefCount(), 1) << "the light's buffers are released with it";
    buffer->Release(RenderingCommandBuffer::kMemLabel);
}

TEST_F(LightTest, TheVertexRecordAndLinearColourFollowTypeTransformAndColour)
{
    struct Case
    {
        LightType type;
        Vector4f position;
        float angle, attenuation;
    };
    // The light sits at (1, 2, 3) looking down +z (no rotation).
    const Case cases[] = {
        {kLightSpot, Vector4f(1, 2, 3, 1), 30.0f, 25.0f / 25.0f},
        {kLightDirectional, Vector4f(0, 0, 1, 0), -1.0f, 0.0f},
        {kLightPoint, Vector4f(1, 2, 3, 1), -1.0f, 25.0f / 25.0f},
    };
    for (const Case& c : cases)
    {
        Light& light = MakeLight();
        // No explicit refresh follows the move or the setters. The record is read directly after
        // them, so each of these changes has to keep the derived values up to date by itself.
        light.GetGameObject().GetComponentTransform().SetPosition(Vector3f(1, 2, 3));
        light.SetRange(5.0f);
        light.SetType(c.type);
        light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
        light.SetIntensity(2.0f);
        const SharedLightData& d = light.GetLightData();
        const GfxVertexLight& v = d.m_VertexLight;
        EXPECT_EQ(v.type, c.type);
        // Spot and point lights store their position with w = 1. A directional light ignores the
        // place (1, 2, 3) and stores its forward axis with w = 0.
        EXPECT_EQ(v.position.x, c.position.x) << c.type;
        EXPECT_EQ(v.position.y, c.position.y) << c.type;
        EXPECT_EQ(v.position.z, c.position.z) << c.type;
        EXPECT_EQ(v.position.w, c.position.w) << c.type;
        // Only the spot light has an angle, here the default of 30 since no angle is set. The
        // other types hold -1.
        EXPECT_EQ(v.spotAngle, c.angle) << c.type;
        EXPECT_FLOAT_EQ(v.quadAtten, c.attenuation) << c.type;
        EXPECT_EQ(v.range, 5.0f);
        // Gamma space: the record's colour is colour x intensity as is; the linear colour
        // converts it (1 stays 1, 0.5 becomes about 0.214, above 1 a power of 2.2).
        EXPECT_FLOAT_EQ(v.color.r, 1.0f) << c.type;
        // Green is 0.25 x 2 = 0.5, and red 0.5 x 2 = 1.
        EXPECT_FLOAT_EQ(v.color.g, 0.5f) << c.type;
        EXPECT_FLOAT_EQ(d.m_LinearColor.r, 1.0f);
        EXPECT_NEAR(d.m_LinearColor.g, 0.2140f, 1e-4f);
        // Blue is 1 x 2 = 2. Being above 1 it takes the plain power, 2 to the 2.2, about 4.595.
        EXPECT_NEAR(d.m_LinearColor.b, std::pow(2.0f, 2.2f), 1e-4f);
        // Alpha is multiplied by the intensity, 1 x 2, but not converted to linear space.
        EXPECT_EQ(d.m_LinearColor.a, 2.0f);
    }
}

TEST_F(LightTest, TheManagerListsALightOnlyWhileItIsEnabledAndActive)
{
    Light& light = MakeLight();
    EXPECT_TRUE(GetLightManager().IsListed(&light));
    light.SetEnabled(false);
    EXPECT_FALSE(GetLightManager().IsListed(&light));
    // The light is enabled again before its object is deactivated, so the next check depends on
    // the inactive object alone.
    light.SetEnabled(true);
    light.GetGameObject().SetSelfActive(false);
    EXPECT_FALSE(GetLightManager().IsListed(&light));
    light.GetGameObject().SetSelfActive(true);
    EXPECT_TRUE(GetLightManager().IsListed(&light));
    DestroyObjectHighLevel(&light.GetGameObject(), false);
    // This is the only light of the test, so the count also shows that destroying the object
    // leaves no entry behind.
    EXPECT_EQ(GetLightManager().GetLightCount(), 0u);
}

// The skybox's sun (the brightest directional light of the manager) is ranked as a camera's
// light culling ranks its main light: shadows count 16 times, and a light that is never per
// pixel is never chosen, however bright; with onlyRenderable a baked-only light is not either.
TEST_F(LightTest, TheSunIsRankedAsTheCamerasMainLight)
{
    // Four candidates, each testing one rule: the first is bright but never per pixel, the second
    // is the plain reference, the third wins only through its shadows, and the point light is as
    // bright as the first but has the wrong type.
    Light& bright = MakeLight("bright but per vertex");
    bright.SetType(kLightDirectional);
    bright.SetIntensity(8.0f);
    bright.SetRenderMode(kLightRenderModeNotImportant);
    Light& dim = MakeLight("dim");
    dim.SetType(kLightDirectional);
    dim.SetIntensity(1.0f);
    Light& shadowed = MakeLight("shadowed");
    shadowed.SetType(kLightDirectional);
    shadowed.SetIntensity(0.25f);
    Light& point = MakeLight("point");
    point.SetType(kLightPoint);
    point.SetIntensity(8.0f);
    LightManager& manager = GetLightManager();

    // Without shadows the third light counts 0.25 against 1 for dim, so dim wins.
    EXPECT_EQ(manager.FindBrightestDirectionalLight(false), &dim);
    // The same ranking through the culling function, which takes blocks instead of lights and
    // answers with an index into the array. Index 1 is dim, although index 0 is eight times as
    // bright.
    SharedLightData* lights[] = {&bright.GetLightData(), &dim.GetLightData()};
    EXPECT_EQ(GetBrightestDirectionalLightIndex(lights, 2), 1);
    // A quarter of the intensity with shadows outranks the unshadowed light.
    shadowed.SetShadowType(kShadowHard);
    // With shadows the light counts 0.25 x 16 = 4, which beats 1.
    EXPECT_EQ(manager.FindBrightestDirectionalLight(false), &shadowed);
    // Baked only: a candidate for the sun, but not a light that renders.
    shadowed.GetLightData().m_ActuallyLightmapped = true;
    shadowed.GetLightData().m_Lightmapping = 2;
    EXPECT_EQ(manager.FindBrightestDirectionalLight(false), &shadowed);
    EXPECT_EQ(manager.FindBrightestDirectionalLight(true), &dim);
    dim.SetEnabled(false);
    // With dim disabled nothing qualifies: one light is per vertex, one is baked only and one is a
    // point light. The answer is then null, so callers have to expect it.
    EXPECT_EQ(manager.FindBrightestDirectionalLight(true), nullptr) << "the per-vertex light is never the sun";
}

TEST_F(LightTest, AHaloExistsWhileDrawHaloIsOnAndTheLightIsEnabled)
{
    HaloManager* halos = GetHaloManager();
    ASSERT_NE(halos, nullptr);
    Light& light = MakeLight();
    // Layer and range are set before the halo exists, so the entry has to pick them up when it is
    // created.
    light.GetGameObject().SetLayer(3);
    light.SetRange(4.0f);
    // Handle 0 means that there is no halo.
    EXPECT_EQ(light.GetHaloHandle(), 0);
    light.SetDrawHalo(true);
    ASSERT_NE(light.GetHaloHandle(), 0);
    ASSERT_EQ(halos->GetHalos().size(), 1u);
    // Without render settings the halo strength is 0.5: size 0.5 x range.
    EXPECT_FLOAT_EQ(halos->GetHalos()[0].size, 2.0f);
    EXPECT_EQ(halos->GetHalos()[0].layerMask, 1u << 3);
    light.SetDrawHalo(false);
    EXPECT_EQ(light.GetHaloHandle(), 0);
    EXPECT_TRUE(halos->GetHalos().empty());
    // The halo is turned on again first, so that it is the disabled light, and not the flag, that
    // removes it this time.
    light.SetDrawHalo(true);
    light.SetEnabled(false);
    EXPECT_EQ(light.GetHaloHandle(), 0);
    EXPECT_TRUE(halos->GetHalos().empty());
}

TEST_F(LightTest, AFlareFollowsTheLightWhileItIsEnabledAndHasAFlareAsset)
{
    Light& light = MakeLight();
    light.GetGameObject().SetLayer(4);
    light.SetType(kLightDirectional);
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    light.SetIntensity(2.0f);
    // Flares use -1 for none, unlike halos with their 0, because a flare handle is an index into
    // the entries and 0 is a valid one.
    EXPECT_EQ(light.GetFlareHandle(), -1) << "no flare asset";
    Flare* flare = ObjectTransferTesting::Produce<Flare>();
    light.SetFlare(flare);
    // This must stop the test on failure: -1 cast to size_t would index far outside the entries.
    ASSERT_NE(light.GetFlareHandle(), -1);
    // The reference points into the manager's own list, so it is read only until the light is
    // disabled below, which removes the entry.
    const FlareManager::FlareEntry& entry = GetFlareManager().GetEntries()[static_cast<size_t>(light.GetFlareHandle())];
    EXPECT_TRUE(entry.directional);
    EXPECT_EQ(entry.position.z, 1.0f) << "a directional flare takes the forward axis";
    // Green is 0.5 x 2 = 1.
    EXPECT_EQ(entry.color.g, 1.0f) << "colour times intensity";
    EXPECT_EQ(entry.layerMask, 1u << 4);
    EXPECT_EQ(entry.ignoreLayers, 6u);
    EXPECT_EQ(entry.brightness, 1.0f) << "without render settings";
    light.SetEnabled(false);
    EXPECT_EQ(light.GetFlareHandle(), -1);
    light.SetEnabled(true);
    EXPECT_NE(light.GetFlareHandle(), -1);
    // The light is still enabled here, so taking away the asset is enough by itself to end the
    // flare.
    light.SetFlare(nullptr);
    EXPECT_EQ(light.GetFlareHandle(), -1);
}

TEST_F(LightTest, OlderVersionsDeriveTheCookieSizeAndDoubleTheIntensity)
{
    Light& written = MakeLight("written");
    written.SetSpotAngle(40.0f);
    written.GetLightData().m_CookieSize = 3.0f;
    written.SetIntensity(0.5f);
    // The bytes are written once in the current layout and shared by all cases. Only the version
    // number claimed by the type tree differs, so differences in the result come from the version
    // steps alone.
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(written);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(written, tree);
    struct Case
    {
        int version;
        float cookieSize, intensity;
    };
    // Version 6 reads the values as they are. Version 5 doubles the intensity, 0.5 to 1. Version 2
    // does that too and replaces the stored cookie size of 3 by twice the spot angle, 2 x 40 = 80.
    const Case cases[] = {{6, 3.0f, 0.5f}, {5, 3.0f, 1.0f}, {2, 80.0f, 1.0f}};
    for (const Case& c : cases)
    {
        TypeTree stored = tree;
        // Node 0 is the root, the light itself. The tree is copied for each case, so the shared
        // one keeps its version.
        stored.GetNode(0).m_Version = c.version;
        Light* read = ObjectTransferTesting::Produce<Light>();
        read->Reset();
        ObjectTransferTesting::SafeReadObject(*read, stored, bytes);
        EXPECT_EQ(read->GetLightData().m_CookieSize, c.cookieSize) << c.version;
        EXPECT_EQ(read->GetIntensity(), c.intensity) << c.version;
        EXPECT_EQ(read->GetSpotAngle(), 40.0f) << c.version;
        DestroySingleObject(read);
    }
}

TEST_F(LightTest, TheStoredFormRoundTripsEveryField)
{
    Light& written = MakeLight("written");
    written.SetType(kLightSpot);
    written.SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    written.SetRange(7.0f);
    written.SetShadowType(kShadowSoft);
    written.SetRenderMode(kLightRenderModeImportant);
    written.SetCullingMask(0x00F0u);
    written.SetBounceIntensity(2.0f);
    // The first lambda supplies new lights to read into, and the second checks a light after
    // reading. The written values must differ from the defaults, or a field that was skipped would
    // go unnoticed.
    ObjectTransferTesting::ExpectRoundTripsAllWays<Light>(
        written, [] { return ObjectTransferTesting::Produce<Light>(); },
        [](Light& read)
        {
            const SharedLightData& d = read.GetLightData();
            EXPECT_EQ(d.m_Type, kLightSpot);
            EXPECT_EQ(d.m_Color.b, 0.3f);
            EXPECT_EQ(d.m_Range, 7.0f);
            EXPECT_EQ(d.m_Shadows.m_Type, kShadowSoft);
            EXPECT_EQ(d.m_RenderMode, kLightRenderModeImportant);
            EXPECT_EQ(d.m_CullingMask, 0x00F0u);
            EXPECT_EQ(read.GetBounceIntensity(), 2.0f);
        });
}
} // namespace

// ---- Animation ----

namespace
{
// Adds a recording animation module to the light fixture and finds the light's binding among its
// registrations, so that curves can be bound and played without a real animation system.
class LightBindingTest : public LightTest
{
protected:
    void SetUp() override
    {
        // The recorder has to be in place before the base SetUp, since the loop below looks for
        // what was registered with it by then. If no entry matches, binding stays null, which is
        // why the tests assert on it first.
        SetIAnimation(&animation);
        LightTest::SetUp();
        for (const RecordingAnimation::Registration& r : animation.registrations)
            if (r.classID == Light::kClassID && r.customBindingType == 25)
                binding = r.binding;
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the base is taken down while the recorder is still installed.
        LightTest::TearDown();
        SetIAnimation(nullptr);
    }
    // The bound curve of a path on the light; value type -1 when it does not bind.
    int Bind(Light& light, const char* path, OrvaneEngine::Animation::BoundCurve& bound, bool pptr = false)
    {
        OrvaneEngine::Animation::GenericBinding generic;
        generic.isPPtrCurve = pptr;
        // The returned success flag is not looked at here. A path that was refused shows up as -1
        // from BindValue.
        binding->GenerateBinding(path, pptr, generic);
        bound.targetObject = &light;
        return binding->BindValue(light, generic, bound);
    }
    RecordingAnimation animation;
    IAnimationBinding* binding = nullptr;
};

TEST_F(LightBindingTest, CurvesWriteThroughTheSettersWithTheirClamps)
{
    ASSERT_NE(binding, nullptr);
    struct Case
    {
        const char* path;
        float value;
        float stored;
        int type;
    };
    // 0.3 reads back as 1 for the halo switch, so the value is not rounded; 0 turns it off. The
    // two halo cases must stay last and in this order, because the check after the loop relies on
    // the halo ending switched off.
    const Case cases[] = {
        {"m_Intensity", 12.0f, 8.0f, 100002},       {"m_Range", -1.0f, 0.0f, 100002},
        {"m_SpotAngle", 200.0f, 179.0f, 100002},    {"m_Color.g", 0.25f, 0.25f, 100002},
        {"m_Shadows.m_Bias", 20.0f, 20.0f, 100002}, // stored without the check
        {"m_DrawHalo", 0.3f, 1.0f, 100001},         {"m_DrawHalo", 0.0f, 0.0f, 100001},
    };
    Light& light = MakeLight();
    for (const Case& c : cases)
    {
        OrvaneEngine::Animation::BoundCurve bound;
        ASSERT_EQ(Bind(light, c.path, bound), c.type) << c.path;
        // The value is read back through the same bound curve, so each case covers both directions
        // of the binding.
        binding->SetFloatValue(bound, c.value);
        EXPECT_EQ(binding->GetFloatValue(bound), c.stored) << c.path;
    }
    EXPECT_EQ(light.GetHaloHandle(), 0) << "the last curve turned the halo off";
}

TEST_F(LightBindingTest, OnlyTheTwelveExactPathsBindAndNeverAsReferences)
{
    ASSERT_NE(binding, nullptr);
    Light& light = MakeLight();
    OrvaneEngine::Animation::GenericBinding generic;
    EXPECT_TRUE(binding->GenerateBinding("m_Range", false, generic));
    EXPECT_EQ(generic.attribute, 0x1EB1CA29u) << "the standard CRC-32 of the seven bytes";
    OrvaneEngine::Animation::BoundCurve bound;
    // Differs from the real path only in the case of one letter. The match is exact, so it does
    // not bind.
    EXPECT_EQ(Bind(light, "m_range", bound), -1);
    // The right path, but asked for as an object reference. A float field must refuse that.
    EXPECT_EQ(Bind(light, "m_Range", bound, true), -1);
    EXPECT_EQ(Bind(light, "m_Shadows.m_NormalBias", bound), 100002);
}
} // namespace
