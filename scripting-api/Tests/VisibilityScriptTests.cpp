// The script faces of the visibility components: LOD levels set as a whole (clamped, cut to
// eight, refused when heights do not decrease), the cross-fade duration's refusal, occlusion
// areas and portals, a projector that keeps its frustum sound whatever a script writes, and lens
// flares with their asset.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/LODGroupRef.h"
#include "scripting-api/LensFlareRef.h"
#include "scripting-api/OcclusionRef.h"
#include "scripting-api/ProjectorRef.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace visibilityscripttests
{
using OrvaneEngine::FaceOf;
using OrvaneEngine::LOD;
using OrvaneEngine::LODGroupRef;
using OrvaneEngine::RendererRef;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Starts an LOD group manager only when none exists yet, and records that it did, so that TearDown
// removes just the manager this fixture created.
class VisibilityScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        if (GetLODGroupManagerPtr() == nullptr)
        {
            InitializeLODGroupManager();
            m_OwnsLODManager = true;
        }
    }
    void TearDown() override
    {
        // The base fixture tears down while the LOD manager still exists, the reverse of the order
        // in SetUp, so anything released there can still reach it.
        ScriptingApiTest::TearDown();
        if (m_OwnsLODManager)
            CleanupLODGroupManager();
    }
    // The component's class name also serves as the object's name. T must be the native type of
    // that name, because the query's result is dereferenced directly. The nullptr ends the
    // variable-length list of component names.
    template<class T>
    T& Make(const char* component)
    {
        Orvane::GameObject& go = CreateGameObject(component, "Transform", component, nullptr);
        return *go.QueryComponent<T>();
    }
    // The mesh filter is given no mesh, so the renderer's bounds shrink to a point at its
    // transform's position. The bounds test below relies on that.
    RendererRef MakeRenderer(const char* name)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        return RendererRef::From(go.QueryComponent<::Renderer>());
    }
    // Reads the levels from the native group and not through the script face, so a comparison
    // shows what the engine really stored.
    static std::vector<float> Heights(const ::LODGroup& group)
    {
        std::vector<float> heights;
        for (const ::LODGroup::LOD& level : group.GetLODs())
            heights.push_back(level.screenRelativeHeight);
        return heights;
    }

    bool m_OwnsLODManager = false;
};

// The levels a script sets: every case starts from the same two levels, so a refused array shows
// as those two left in place.
TEST_F(VisibilityScriptTest, LevelsAreClampedCutToEightOrRefusedWholeWhenHeightsDoNotDecrease)
{
    ::LODGroup& native = Make<::LODGroup>("LODGroup");
    const LODGroupRef group = FaceOf<LODGroupRef>(&native);
    const RendererRef near = MakeRenderer("near");
    const RendererRef far = MakeRenderer("far");

    // The heights fall from 0.9 in steps of 0.05, so the order is valid and only the limit of
    // eight applies: levels 0 to 7 stay, the last of them at about 0.55. The expected heights are
    // copied from the levels themselves, which lets them be compared exactly as floats.
    std::vector<LOD> ten;
    std::vector<float> firstEight;
    for (int i = 0; i < 10; ++i)
    {
        ten.emplace_back(0.9f - 0.05f * static_cast<float>(i), std::vector<RendererRef>{});
        if (i < 8)
            firstEight.push_back(ten.back().screenRelativeTransitionHeight);
    }
    // A fade width of 4 lies above the allowed maximum and must come back as 1.
    LOD wide(0.3f, {far});
    wide.fadeTransitionWidth = 4.0f;
    // Each case gives the array to set, the heights the native group must hold afterwards, and a
    // part of the expected log text. A null text means that nothing at all may be logged.
    const struct Case
    {
        const char* what;
        std::vector<LOD> lods;
        std::vector<float> heights;
        const char* logged;
    } cases[] = {
        {"equal heights",
         {LOD(0.6f, {near}), LOD(0.6f, {far})},
         {0.5f, 0.1f},
         "SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a higher detail "
         "LOD level."},
        {"a rising height after clamping", {LOD(1.5f, {}), LOD(2.0f, {})}, {0.5f, 0.1f}, "greater then or equal"},
        {"ten levels", ten, firstEight, "SetLODs: Attempting to set more then the maximum number of LODS (8) clamping"},
        {"a height above 1", {LOD(1.5f, {near}), wide}, {1.0f, 0.3f}, nullptr},
        {"a NaN height", {LOD(std::numeric_limits<float>::quiet_NaN(), {near})}, {0.0f}, nullptr},
    };
    // Clamping comes before the order check: 1.5 and 2.0 both become 1.0, count as equal and are
    // refused, which leaves 0.5 and 0.1. The pair 1.5 and 0.3 becomes 1.0 and 0.3 and is accepted
    // without a message, and a NaN height turns into 0.
    for (const Case& c : cases)
    {
        // Set before the log capture opens, so the capture holds only what the case's own call
        // writes.
        group.SetLODs({LOD(0.5f, {near}), LOD(0.1f, {far})});
        CapturedLog log;
        group.SetLODs(c.lods);
        EXPECT_EQ(Heights(native), c.heights) << c.what;
        if (c.logged != nullptr)
            EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
        else
            EXPECT_EQ(log.Text(), "") << c.what;
    }
    // The last accepted case: the fade width clamped, the renderers kept by identity.
    group.SetLODs({LOD(1.5f, {near}), wide});
    const std::vector<LOD> read = group.GetLODs();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].fadeTransitionWidth, 1.0f);
    EXPECT_EQ(read[0].fadeTransitionWidth, 0.0f) << "the two-argument level fades over nothing";
    ASSERT_EQ(read[1].renderers.size(), 1u);
    // Compares the faces, so the level must return the very renderer that was put in, not merely
    // one renderer.
    EXPECT_TRUE(read[1].renderers[0] == far);
    EXPECT_EQ(group.get_lodCount(), 2);
}

TEST_F(VisibilityScriptTest, NullAndDestroyedRenderersAreKeptAsNoneAndTheBoundsAreRecomputed)
{
    ::LODGroup& native = Make<::LODGroup>("LODGroup");
    const LODGroupRef group = FaceOf<LODGroupRef>(&native);
    const RendererRef gone = MakeRenderer("gone");
    const RendererRef kept = MakeRenderer("kept");
    // The offset of 2 along x makes this renderer's place recognisable in the recomputed reference
    // point.
    kept.Native().GetGameObject().GetComponentTransform().SetPosition(Vector3f(2, 0, 0));
    // Destroying the object takes its renderer along, while the script face in `gone` is still
    // held, as a script might hold it.
    DestroyObjectHighLevel(gone.Native().GetGameObjectPtr());
    // Neither 5 nor 9 can result from the renderers below, so finding 2 and 0 later proves that
    // SetLODs replaced both values.
    group.set_localReferencePoint(OrvaneEngine::Vector3(5, 5, 5));
    group.set_size(9.0f);

    group.SetLODs({LOD(0.5f, {RendererRef(), gone, kept})});
    ASSERT_EQ(native.GetLODs().size(), 1u);
    const std::vector<::LODGroup::LODRenderer>& stored = native.GetLODs()[0].renderers;
    // Missing renderers keep their slots: three entries go in and three are stored, the first two
    // with instance ID 0. Dropping them would shift the positions of the live ones.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].renderer.GetInstanceID(), 0);
    EXPECT_EQ(stored[1].renderer.GetInstanceID(), 0) << "a destroyed renderer is none";
    EXPECT_EQ(stored[2].renderer.GetInstanceID(), kept.GetInstanceID());
    // The bounds are those of the one live renderer: a point, as it has no mesh.
    EXPECT_EQ(group.get_size(), 0.0f);
    EXPECT_EQ(group.get_localReferencePoint().x, 2.0f);

    DestroyObjectHighLevel(native.GetGameObjectPtr());
    // Even an empty array raises once the group is gone. Searching backwards from position 0 can
    // match only at the start, so this checks the exception's type and leaves its message open.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { group.SetLODs({}); }).rfind("NullReferenceException", 0), 0u);
}

TEST_F(VisibilityScriptTest, TheCrossFadeDurationMustBePositive)
{
    // The duration is static and shared by all groups, so the old value is saved here and put back
    // at the end.
    const float before = LODGroupRef::get_crossFadeAnimationDuration();
    // NaN needs its own case because every ordered comparison with it is false: a guard that only
    // asked for `value <= 0` would let it through.
    for (const float refused : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { LODGroupRef::set_crossFadeAnimationDuration(refused); }),
                  "ArgumentException: Duration must be positive.")
            << refused;
        EXPECT_EQ(LODGroupRef::get_crossFadeAnimationDuration(), before);
    }
    LODGroupRef::set_crossFadeAnimationDuration(2.0f);
    // Read from the manager itself, to show that the static setter reaches the engine's value.
    EXPECT_EQ(GetLODGroupManager().GetCrossFadeAnimationDuration(), 2.0f);
    LODGroupRef::set_crossFadeAnimationDuration(before);
}

TEST_F(VisibilityScriptTest, OcclusionAreasStoreTheirBoxAndPortalsTheirState)
{
    ::OcclusionArea& area = Make<::OcclusionArea>("OcclusionArea");
    const auto areaFace = FaceOf<OrvaneEngine::OcclusionAreaRef>(&area);
    areaFace.set_center(OrvaneEngine::Vector3(1, 2, 3));
    // The negative extent checks that the sign survives: the size is neither made absolute nor
    // clamped, in the native area or on reading back.
    areaFace.set_size(OrvaneEngine::Vector3(-4, 5, 6));
    EXPECT_EQ(area.GetCenter(), Vector3f(1, 2, 3));
    EXPECT_EQ(area.GetSize(), Vector3f(-4, 5, 6)) << "stored as given";
    EXPECT_EQ(areaFace.get_size().x, -4.0f);

    ::OcclusionPortal& portal = Make<::OcclusionPortal>("OcclusionPortal");
    const auto portalFace = FaceOf<OrvaneEngine::OcclusionPortalRef>(&portal);
    // A new portal starts open, so the closed state checked below can only come from the setter.
    EXPECT_TRUE(portalFace.get_open());
    portalFace.set_open(false);
    EXPECT_FALSE(portal.GetIsOpen());
    EXPECT_FALSE(portal.CalculatePortalEnabled()) << "a closed portal on an active object blocks";
}

// Every frustum write is checked again at once, so the projector's matrices never see a
// non-finite value or a far plane at the near one.
TEST_F(VisibilityScriptTest, EachProjectorWriteLeavesASoundFrustum)
{
    ::Projector& native = Make<::Projector>("Projector");
    const auto projector = FaceOf<OrvaneEngine::ProjectorRef>(&native);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The order of these writes matters. The NaN is replaced by 0.1, and the far plane of 0.05 set
    // next is measured against that near plane and moved to 0.11, which is 0.01 beyond it.
    projector.set_nearClipPlane(nan);
    EXPECT_EQ(native.m_NearClipPlane, 0.1f);
    projector.set_farClipPlane(0.05f);
    EXPECT_FLOAT_EQ(projector.get_farClipPlane(), 0.11f) << "just beyond the near plane";
    projector.set_fieldOfView(nan);
    EXPECT_EQ(projector.get_fieldOfView(), 60.0f);
    projector.set_aspectRatio(2.0f);
    EXPECT_EQ(native.m_AspectRatio, 2.0f);
    projector.set_orthographicSize(3.0f);
    // The matrix is computed with the orthographic switch on and from the state that the repaired
    // writes left behind, so a NaN that had slipped into a value it uses would show among its 16
    // elements.
    projector.set_orthographic(true);
    EXPECT_TRUE(native.m_Orthographic);
    EXPECT_EQ(native.m_OrthographicSize, 3.0f);
    const Matrix4x4f m = native.CalculateProjectionMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(m.m_Data[i])) << i;

    // Bit 4 set alone is 16, and the script's signed mask arrives in the native unsigned field
    // with the same bits.
    projector.set_ignoreLayers(1 << 4);
    EXPECT_EQ(native.m_IgnoreLayers, 16u);
    Orvane::Material* material = Orvane::Material::CreateWithoutShader(0);
    projector.set_material(material);
    EXPECT_EQ(projector.get_material(), material);
    EXPECT_EQ(native.GetMaterial(), material);
}

TEST_F(VisibilityScriptTest, ALensFlareTakesItsAssetAndValuesThroughItsSetters)
{
    // The managed asset brings its own native flare, reached through Native(). The lens setter
    // below takes that native pointer.
    ScriptRef<OrvaneEngine::Flare> asset = Scripting::New<OrvaneEngine::Flare>();
    ::Flare& flare = asset->Native();
    EXPECT_TRUE(flare.GetElements().empty()) << "a new asset has no elements";

    ::LensFlare& native = Make<::LensFlare>("LensFlare");
    const auto lens = FaceOf<OrvaneEngine::LensFlareRef>(&native);
    lens.set_flare(&flare);
    lens.set_brightness(2.5f);
    lens.set_fadeSpeed(7.0f);
    lens.set_color(OrvaneEngine::Color(1, 0.5f, 0, 1));
    EXPECT_EQ(native.GetFlare(), &flare);
    EXPECT_EQ(lens.get_flare(), &flare);
    EXPECT_EQ(native.GetBrightness(), 2.5f);
    EXPECT_EQ(lens.get_fadeSpeed(), 7.0f);
    EXPECT_EQ(native.GetColor().g, 0.5f);

    // The lens still refers to the asset when it is destroyed, so the getter has to notice a dead
    // target and not hand out the old pointer.
    DestroySingleObject(&flare);
    EXPECT_EQ(lens.get_flare(), nullptr) << "a destroyed asset reads as none";
    // The managed object outlives its native flare, and asking it for the native side then raises
    // instead of returning a stale reference.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { asset->Native(); }).rfind("NullReferenceException", 0), 0u);
}
// Scripts find each face's class by name under its base, and the engine's components get their
// wrappers of that class.
TEST_F(VisibilityScriptTest, EachComponentHasItsScriptClassUnderItsBase)
{
    // The table from native class IDs to script classes is rebuilt before the loop creates any
    // wrapper, since a wrapper's class depends on it.
    m_Manager->RebuildClassIDToScriptingClass();
    const struct Case
    {
        const char* name;
        const char* parent;
    } cases[] = {{"LODGroup", "Component"},  {"OcclusionArea", "Component"}, {"OcclusionPortal", "Component"},
                 {"Projector", "Behaviour"}, {"LensFlare", "Behaviour"},     {"FlareLayer", "Behaviour"},
                 {"Light", "Behaviour"}};
    for (const Case& c : cases)
    {
        // One name does three jobs: it names the object, picks the native component and is the
        // script class name expected further down.
        Orvane::GameObject& go = CreateGameObject(c.name, "Transform", c.name, nullptr);
        ::Object* native = go.QueryComponentExactTypeImplementation(::Object::StringToClassID(c.name));
        // An assertion and not an expectation, because the pointer is handed straight on to the
        // wrapper lookup.
        ASSERT_NE(native, nullptr) << c.name;
        MonoClass* klass = mono_object_get_class(Scripting::ScriptingWrapperFor(native));
        ASSERT_NE(klass, nullptr) << c.name;
        EXPECT_STREQ(mono_class_get_name(klass), c.name);
        EXPECT_STREQ(mono_class_get_namespace(klass), "OrvaneEngine");
        // Compares the direct parent only, so a Behaviour class that was registered straight under
        // Component would fail here.
        EXPECT_STREQ(mono_class_get_name(mono_class_get_parent(klass)), c.parent) << c.name;
    }
}
} // namespace visibilityscripttests
