// GI change hashes: quantisation, the order-free material hash, the environment hash per
// ambient mode, the light hash (directional position ignored), light extraction filters and the
// exact-class lookups.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GI/GIHashing.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace GIHashingTests
{
// Pins down which scene changes alter the GI change hashes and which leave them alone. The tests
// that need a scene run on one fixture, which registers the classes, rebuilds the shader property
// names and installs a RenderSettings as the context's manager. The environment functions take no
// arguments, so a test steers them by setting values on that shared object. The usual pattern is
// to take a baseline hash, change one input, and expect the hash to stay or to move. Because a
// later step often builds on the state left by an earlier one, reordering the steps can change
// what an expectation proves.
bool Same(const Hash128& a, const Hash128& b)
{
    return a == b;
}

// The results fit scaling by 1000, adding 0.5 and cutting toward zero. 1.2345 gives 1234.5 + 0.5,
// so 1235. -0.0016 gives -1.6 + 0.5 = -1.1, so -1, where rounding to nearest would give -2.
TEST(GIHashing, QuantisationTruncatesTowardZero)
{
    EXPECT_EQ(QuantiseForHash(0.0004f), 0);
    EXPECT_EQ(QuantiseForHash(-0.0004f), 0);
    EXPECT_EQ(QuantiseForHash(-0.0016f), -1);
    EXPECT_EQ(QuantiseForHash(1.2345f), 1235);
    // 1.0 and 1.0001 both land on 1000 and hash alike, while 1.01 lands on 1010 and must show as a
    // change.
    EXPECT_TRUE(Same(QuantisedVectorHash(Vector3f(1.0f, 2.0f, 3.0f)), QuantisedVectorHash(Vector3f(1.0001f, 2.0f, 3.0f))));
    EXPECT_FALSE(Same(QuantisedVectorHash(Vector3f(1.0f, 2.0f, 3.0f)), QuantisedVectorHash(Vector3f(1.01f, 2.0f, 3.0f))));
}

// A plain function, because ClassRegistration() hands its address to the base fixture. It adds
// Material to the camera tests' classes, since the tests here create materials.
void RegisterGIHashingTestClasses()
{
    RegisterCameraTestClasses();
    RegisterClass_Material();
}

class GIHashingTest : public CameraTest
{
protected:
    Registration ClassRegistration() const override { return &RegisterGIHashingTestClasses; }
    // The order matters: the base fixture comes first, then the name table, then the built-in
    // shader names that are entered in it, and last the settings object.
    void SetUp() override
    {
        CameraTest::SetUp();
        // A fresh name table, so the test's property names intern to distinct indices.
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
        InitializeBuiltinShaderParamNames();
        settings = ObjectTransferTesting::Produce<RenderSettings>();
        settings->Reset();
        // From here on the environment hash and colour functions, which receive no settings
        // argument, see the values a test sets on this object.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    }
    // The materials go while the settings are still installed, so a test that gave the settings
    // one of them as its sky has to detach it before it ends.
    void TearDown() override
    {
        for (Orvane::Material* m : materials)
            DestroySingleObject(m);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        CameraTest::TearDown();
    }
    // The list holds pointers, so a reference returned here stays good when later calls make the
    // vector grow. TearDown() destroys the material.
    Orvane::Material& MakeMaterial()
    {
        Orvane::Material* m = Orvane::Material::CreateWithoutShader(61);
        materials.push_back(m);
        return *m;
    }
    // The object needs its Transform as well as the Light, since tests move and turn it. The
    // closing nullptr ends the list of component names.
    Light& MakeLight(const char* name = "light")
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "Light", nullptr);
        return *go.QueryComponent<Light>();
    }
    RenderSettings* settings = nullptr;
    // Owned by the fixture: whatever is in this list is destroyed in TearDown(), so a test must
    // not destroy its materials itself.
    std::vector<Orvane::Material*> materials;
};

TEST_F(GIHashingTest, TheMaterialHashIgnoresPropertyOrderAndTheTextureButNotTiling)
{
    Orvane::Material& a = MakeMaterial();
    Orvane::Material& b = MakeMaterial();
    const Prismel::FastPropertyName f1("_GIHashA"), f2("_GIHashB"), tex("_GIHashTex");
    // The two floats go into a and b in opposite order with equal values, so a hash that depended
    // on insertion order would differ here.
    a.GetWritableSavedProperties().m_Floats[f1] = 1.0f;
    a.GetWritableSavedProperties().m_Floats[f2] = 2.0f;
    b.GetWritableSavedProperties().m_Floats[f2] = 2.0f;
    b.GetWritableSavedProperties().m_Floats[f1] = 1.0f;
    a.GetWritableSavedProperties().m_TexEnvs[tex] = {};
    b.GetWritableSavedProperties().m_TexEnvs[tex] = {};
    EXPECT_TRUE(Same(gi::ComputeAllPropsHash(&a), gi::ComputeAllPropsHash(&b)));
    // Swapping a float between names is a change even though the multiset of values is the same.
    b.GetWritableSavedProperties().m_Floats[f1] = 2.0f;
    b.GetWritableSavedProperties().m_Floats[f2] = 1.0f;
    EXPECT_FALSE(Same(gi::ComputeAllPropsHash(&a), gi::ComputeAllPropsHash(&b)));
    // The floats go back to their matching values, so that the texture checks below start from
    // equal materials.
    b.GetWritableSavedProperties().m_Floats[f1] = 1.0f;
    b.GetWritableSavedProperties().m_Floats[f2] = 2.0f;

    // Only b refers to a texture now. The equal hash means that replacing a texture is not noticed
    // through this hash, while its scale, changed next, is.
    b.GetWritableSavedProperties().m_TexEnvs[tex].m_Texture.SetInstanceID(12345);
    EXPECT_TRUE(Same(gi::ComputeAllPropsHash(&a), gi::ComputeAllPropsHash(&b)));
    b.GetWritableSavedProperties().m_TexEnvs[tex].m_Scale = Vector2f(2.0f, 1.0f);
    EXPECT_FALSE(Same(gi::ComputeAllPropsHash(&a), gi::ComputeAllPropsHash(&b)));
    b.GetWritableSavedProperties().m_TexEnvs[tex].m_Scale = Vector2f(1.0f, 1.0f);
    // The exclusive or flips the lowest flag whatever a holds, so the two materials are certain to
    // differ in it.
    b.SetGlobalIlluminationFlags(a.GetGlobalIlluminationFlags() ^ 1u);
    EXPECT_FALSE(Same(gi::ComputeAllPropsHash(&a), gi::ComputeAllPropsHash(&b)));
    // A null material is accepted and gives the default hash.
    EXPECT_TRUE(Same(gi::ComputeAllPropsHash(nullptr), Hash128()));
}

// Bit 1 stands for realtime and bit 2 for baked, and bit 4 overrides both. Flags 3 give both
// answers true, while 7 = 4 + 2 + 1 gives both false.
TEST_F(GIHashingTest, EmissiveFlagsHonourTheBlackBit)
{
    struct Case
    {
        uint32_t flags;
        bool baked, realtime;
    };
    const Case cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}, {5, false, false},
                          {6, false, false}, {7, false, false}};
    Orvane::Material& m = MakeMaterial();
    for (const Case& c : cases)
    {
        m.SetGlobalIlluminationFlags(c.flags);
        EXPECT_EQ(gi::HasBakedEmissive(m), c.baked) << c.flags;
        EXPECT_EQ(gi::HasRealtimeEmissive(m), c.realtime) << c.flags;
    }
}

TEST_F(GIHashingTest, TheEnvironmentHashFollowsTheAmbientMode)
{
    settings->SetSkyboxMaterial(nullptr);
    settings->SetAmbientMode(1);
    settings->SetAmbientIntensity(1.0f);
    settings->SetAmbientSkyColor(ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f));
    settings->SetAmbientGroundColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
    settings->SetAmbientEquatorColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    const Hash128 trilight = ComputeEnvironmentLightingHash();
    // Only the equator's red moves, from 0.5 to 0.6, so the difference can come from nothing else.
    settings->SetAmbientEquatorColor(ColorRGBAf(0.6f, 0.5f, 0.5f, 1.0f));
    EXPECT_FALSE(Same(trilight, ComputeEnvironmentLightingHash())) << "mode 1 hashes the equator";

    settings->SetAmbientMode(3);
    // The baseline is taken after the mode switch. Compared with the hash from mode 1, it would
    // differ for more reasons than the equator.
    const Hash128 flat = ComputeEnvironmentLightingHash();
    settings->SetAmbientEquatorColor(ColorRGBAf(0.9f, 0.5f, 0.5f, 1.0f));
    EXPECT_TRUE(Same(flat, ComputeEnvironmentLightingHash())) << "flat mode ignores the equator";
    settings->SetAmbientSkyColor(ColorRGBAf(0.2f, 0.3f, 0.5f, 1.0f));
    EXPECT_FALSE(Same(flat, ComputeEnvironmentLightingHash()));

    // Black times 1 and black times 2 are the same colour, yet the hashes must differ. The
    // intensity therefore has to enter the hash by itself and not just through the product.
    settings->SetAmbientSkyColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    const Hash128 black = ComputeEnvironmentLightingHash();
    EXPECT_FALSE(Same(black, Hash128())) << "intensity and the constant are still chained";
    settings->SetAmbientIntensity(2.0f);
    EXPECT_FALSE(Same(black, ComputeEnvironmentLightingHash()));

    // Zero intensity wins over the colours: a sky that is not black still gives the default hash,
    // in flat mode and in mode 1 alike.
    settings->SetAmbientIntensity(0.0f);
    settings->SetAmbientSkyColor(ColorRGBAf(0.7f, 0.3f, 0.5f, 1.0f));
    EXPECT_TRUE(Same(ComputeEnvironmentLightingHash(), Hash128()));
    settings->SetAmbientMode(1);
    EXPECT_TRUE(Same(ComputeEnvironmentLightingHash(), Hash128()));
}

TEST_F(GIHashingTest, InSkyboxModeTheSkyMaterialAndIntensityFeedTheHash)
{
    Orvane::Material& sky = MakeMaterial();
    const Prismel::FastPropertyName exposure("_GIHashExposure");
    sky.GetWritableSavedProperties().m_Floats[exposure] = 1.0f;
    settings->SetAmbientMode(RenderSettings::kAmbientSkybox);
    settings->SetAmbientIntensity(1.0f);
    settings->SetAmbientSkyColor(ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f));
    settings->SetSkyboxMaterial(nullptr);
    const Hash128 noSky = ComputeEnvironmentLightingHash();
    // Only the mode changes between the two hashes, so their equality also shows that the mode
    // number itself is not hashed.
    settings->SetAmbientMode(3);
    EXPECT_TRUE(Same(noSky, ComputeEnvironmentLightingHash())) << "skybox mode without a sky is the flat colour";

    settings->SetAmbientMode(RenderSettings::kAmbientSkybox);
    settings->SetSkyboxMaterial(&sky);
    const Hash128 withSky = ComputeEnvironmentLightingHash();
    EXPECT_FALSE(Same(withSky, noSky));
    settings->SetAmbientSkyColor(ColorRGBAf(0.9f, 0.3f, 0.4f, 1.0f));
    EXPECT_TRUE(Same(withSky, ComputeEnvironmentLightingHash())) << "the flat colour does not count with a sky";
    sky.GetWritableSavedProperties().m_Floats[exposure] = 1.5f;
    EXPECT_FALSE(Same(withSky, ComputeEnvironmentLightingHash()));
    // The exposure returns to its baseline value, so that the intensity, 1.25 against 1.0, is what
    // sets the next hash apart from withSky.
    sky.GetWritableSavedProperties().m_Floats[exposure] = 1.0f;
    settings->SetAmbientIntensity(1.25f);
    EXPECT_FALSE(Same(withSky, ComputeEnvironmentLightingHash()));
    // TearDown() destroys the sky material before it takes the settings out of the context, so the
    // reference is dropped first.
    settings->SetSkyboxMaterial(nullptr);
}

// The intensity is applied before the conversion to linear: red is 0.25 * 2 = 0.5, which converts
// to about 0.214. Converting first would give about 0.051 * 2 = 0.102. Alpha is scaled too, 0.4 *
// 2 = 0.8, but is not converted.
TEST_F(GIHashingTest, EnvironmentColoursAreTimesIntensityAndLinearKeepsAlpha)
{
    settings->SetAmbientIntensity(2.0f);
    settings->SetAmbientGroundColor(ColorRGBAf(0.25f, 0.5f, 0.1f, 0.4f));
    const ColorRGBAf gamma = GetEnvironmentGroundColorFromGuiGamma();
    EXPECT_FLOAT_EQ(gamma.r, 0.5f);
    EXPECT_FLOAT_EQ(gamma.a, 0.8f);
    const ColorRGBAf linear = GetEnvironmentGroundColorFromGuiLinear();
    EXPECT_NEAR(linear.r, 0.214f, 0.002f);
    EXPECT_FLOAT_EQ(linear.g, 1.0f);
    EXPECT_FLOAT_EQ(linear.a, 0.8f);
}

TEST_F(GIHashingTest, ADirectionalLightIgnoresMovingButNotTurningAPointLightDoesNot)
{
    Light& sun = MakeLight("sun");
    sun.SetType(kLightDirectional);
    Transform& t = *sun.GetGameObjectPtr()->QueryComponent<Transform>();
    const Hash128 start = ComputeHashForLight(sun);
    t.SetPosition(Vector3f(10.0f, 5.0f, -3.0f));
    // The test tells the light about the move by hand, so that the hash is taken from a light that
    // has been notified of its new transform.
    sun.TransformChanged();
    EXPECT_TRUE(Same(start, ComputeHashForLight(sun)));
    // A quarter turn about the y axis, with sine and cosine of 45 degrees as the y and w parts.
    // The light's direction changes while its position stays.
    t.SetRotation(Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f));
    sun.TransformChanged();
    EXPECT_FALSE(Same(start, ComputeHashForLight(sun)));

    Light& point = MakeLight("point");
    point.SetType(kLightPoint);
    const Hash128 before = ComputeHashForLight(point);
    point.GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    point.TransformChanged();
    EXPECT_FALSE(Same(before, ComputeHashForLight(point)));
    // A new baseline after the move, so that the bounce intensity is tested alone.
    const Hash128 moved = ComputeHashForLight(point);
    point.SetBounceIntensity(2.0f);
    EXPECT_FALSE(Same(moved, ComputeHashForLight(point)));
}

TEST_F(GIHashingTest, ExtractionSkipsInactiveDisabledAndAssetLightsAndAreaNeedsBakedBit)
{
    Light& kept = MakeLight("kept");
    kept.GetLightData().m_Lightmapping = kLightmappingRealtimeOnly;
    Light& disabled = MakeLight("disabled");
    disabled.SetEnabled(false);
    Light& inactive = MakeLight("inactive");
    inactive.GetGameObjectPtr()->Deactivate(Orvane::kNormalDeactivate);
    Light& asset = MakeLight("asset");
    asset.SetIsPersistent(true);
    Light& area = MakeLight("area");
    area.SetType(kLightArea);

    dynamic_array<Light*> lights;
    // The null entry stands for earlier content. The call must leave it at index 0 and return 1,
    // the number it added, not the array's size of 2.
    lights.push_back(nullptr);
    EXPECT_EQ(ExtractLights(lights, kLightmappingRealtimeOnly), 1);
    ASSERT_EQ(lights.size(), 2u) << "appended, not cleared";
    EXPECT_EQ(lights[1], &kept);

    lights.clear();
    // Sharing one bit with the mask is enough: the realtime-only light is still taken, and the
    // baked bit now lets the area light in. The disabled, inactive and persistent lights stay out
    // under the wider mask too.
    EXPECT_EQ(ExtractLights(lights, LightmappingMask(kLightmappingRealtimeOnly | kLightmappingBakedOnly)), 2);
    EXPECT_EQ(lights.size(), 2u);
    EXPECT_TRUE(std::find(lights.begin(), lights.end(), &area) != lights.end());
    asset.SetIsPersistent(false);
}

TEST_F(GIHashingTest, TypedLookupsMatchTheClassExactly)
{
    Light& light = MakeLight();
    const int id = light.GetInstanceID();
    EXPECT_EQ(GetLightFromInstanceId(id), &light);
    EXPECT_EQ(GetObjectFromInstanceId(id), &light);
    // The id is that of a live object, but of another class: the typed lookup answers null instead
    // of casting it.
    EXPECT_EQ(GetRendererFromInstanceId(id), nullptr);
    EXPECT_EQ(GetTerrainFromInstanceId(id), nullptr);
    EXPECT_EQ(GetObjectFromInstanceId(0), nullptr);

    Orvane::GameObject& go = CreateGameObject("skinned", "Transform", "SkinnedMeshRenderer", nullptr);
    // The component query accepts a derived class and finds the skinned renderer through Renderer.
    // The lookup by id below does not, and returns a renderer just for the mesh renderer.
    Object* skinned = go.QueryComponent<Renderer>();
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(GetRendererFromInstanceId(skinned->GetInstanceID()), nullptr);
    Orvane::GameObject& meshGo = CreateGameObject("mesh", "Transform", "MeshRenderer", nullptr);
    Renderer* mesh = meshGo.QueryComponent<Renderer>();
    EXPECT_EQ(GetRendererFromInstanceId(mesh->GetInstanceID()), mesh);
    // The skinned renderer holds a device pose buffer that only its destruction gives back.
    DestroyObjectHighLevel(&go);
}
} // namespace GIHashingTests
