// Curve binding: curve identities and their hash, the dense lookup, binding each kind of target
// (transform fields, active flag, blend shapes, material properties, type-tree and script fields,
// generic values) and writing values into them.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoTypes.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/Animation/Testing/BindingScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace AnimationBinderTests
{
// A script whose float field animation drives.
struct BoundProbe : OrvaneEngine::MonoBehaviour
{
    // SetUp registers both fields by their offset in this struct, so a field added here is not
    // bindable until it is registered there too. The float binds as target type 5 and the bool as
    // 6.
    float speed = 0.0f;
    bool flag = false;
};

// Gives each test a fresh scene with one object per kind of target, plus the Bind helper that
// resolves a single curve against the scene's root.
class AnimationBinderTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        // Engine classes register their custom bindings while the classes initialise.
        SetIAnimation(&m_Bindings);
        BehaviourScriptTest::SetUp();
        ContentShadersForTests::InitializeRegistries();
        ResetSharedPassContextForTests();
        SetGfxDevice(&m_Device);
        // The tests count cached type trees from zero, so trees kept from an earlier test have to
        // go.
        GetAnimationBinder().ClearForTests();
        // The class and its fields have to exist before BuildScene attaches a behaviour of it.
        m_Probe = ManagedClassBuilder(m_TestImage, "Tests", "BoundProbe")
                      .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                      .CppType<BoundProbe>();
        ManagedClassBuilder(m_Probe).AddField(
            {"speed", MONO_TYPE_R4, ManagedBinding::ClassOf<float>(), ORVANE_SCRIPT_FIELD_OFFSET(BoundProbe, speed)});
        ManagedClassBuilder(m_Probe).AddField(
            {"flag", MONO_TYPE_BOOLEAN, ManagedBinding::ClassOf<bool>(), ORVANE_SCRIPT_FIELD_OFFSET(BoundProbe, flag)});
        BuildScene();
    }
    // The base is taken down first, while the device and the animation interface are still set;
    // both point at members of this fixture and so must be reset before it is destroyed.
    void TearDown() override
    {
        BehaviourScriptTest::TearDown();
        SetGfxDevice(nullptr);
        ResetSharedPassContextForTests();
        SetIAnimation(nullptr);
        OrvaneEngine::Animation::GetGenericAnimationBindingCache().ClearForTests();
    }

    void BuildScene()
    {
        Shader* shader = ContentShadersForTests::LoadContentShader("Diffuse");
        // A fatal failure here ends only this function, but since it happens during SetUp, gtest
        // then skips the test body, which would otherwise use null scene pointers.
        ASSERT_NE(shader, nullptr);
        // The loop variable is a reference to the pointer, so the assignment fills m_Shared
        // itself. The two materials become the shared ones of the renderer's slots 0 and 1.
        for (Orvane::Material*& material : m_Shared)
            material = Orvane::Material::CreateMaterial(*shader, 0);
        const BindingSceneTesting::Scene scene = BindingSceneTesting::BuildScene(m_Shared[0], m_Shared[1]);
        m_Root = scene.root;
        m_Renderer = scene.renderer;
        m_Body = scene.body;
        m_Skin = scene.skin;
        m_Arm = scene.arm;
        m_Lamp = scene.lamp;
        m_Behaviour = &Attach(*scene.scripted, m_Probe);
        // Curves on script fields need this script in their CurveID; class 114 alone does not bind
        // them.
        m_Script = &ScriptFor(m_Probe);
    }

    BoundProbe& ProbeInstance() { return Script<BoundProbe>(*m_Behaviour); }

    // One curve bound alone.
    BoundCurveDeprecated Bind(const char* path, int classID, const char* attribute, MonoScript* script = nullptr)
    {
        // The odd start value makes a refused binding visible: the tests expect 0 for it, so a
        // binder that returned without touching the result would fail them.
        BoundCurveDeprecated bound;
        bound.targetType = 0xABCD; // overwritten by every binding
        // No hash is calculated for this ID, as no lookup takes part; the path is relative to
        // m_Root, and an empty one means the root itself.
        GetAnimationBinder().BindCurve(CurveID(path, classID, attribute, script, 0), bound, *m_Root);
        return bound;
    }

    // Handed out by raw pointer in SetUp, as is m_Device, so both have to live as members and not
    // as locals of SetUp.
    OrvaneEngine::Animation::AnimationBindingInterface m_Bindings;
    RecordingGfxDevice m_Device;
    MonoClass* m_Probe = nullptr;
    MonoScript* m_Script = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    // The pointers from here on are filled by BuildScene and stay null until it has run.
    Transform* m_Root = nullptr;
    Transform* m_Body = nullptr;
    Transform* m_Arm = nullptr;
    MeshRenderer* m_Renderer = nullptr;
    SkinnedMeshRenderer* m_Skin = nullptr;
    Light* m_Lamp = nullptr;
    Orvane::Material* m_Shared[2] = {nullptr, nullptr};
};

// ---- Identities and the lookup ----

TEST(CurveIDHash, EmptyNamesHashToFourAndSmallHashesAreRaisedToTwo)
{
    CurveID empty("", 4, "", nullptr, 0);
    empty.CalculateHash();
    EXPECT_EQ(empty.hash, 4u);
    // "\x04" hashes to 4 and 4 ^ 4 ^ 0 is 0; "\x05" gives 5 ^ 4 = 1: both are reserved keys.
    for (const char* path : {"\x04", "\x05"})
    {
        CurveID id(path, 4, "", nullptr, 0);
        id.CalculateHash();
        EXPECT_EQ(id.hash, 2u) << int(path[0]);
    }
    // Bytes are signed: 0xE9 counts as -23 before the shift folding.
    EXPECT_EQ(ElfHash("\xE9"), uint32_t(-23) ^ (uint32_t(-23) & 0xF0000000u) ^ ((uint32_t(-23) & 0xF0000000u) >> 24));
    // With 'a' = 97 and 'b' = 98 this is 97 * 16 + 98 = 1650: each step shifts the sum by four
    // bits and then adds the next byte. The high bits are still clear, so no folding happens.
    EXPECT_EQ(ElfHash("ab"), (uint32_t('a') << 4) + uint32_t('b'));
}

TEST(CurveIDLookupTest, InsertGivesDenseIndexesAndOldIndexesForKnownIDs)
{
    CurveIDLookup lookup;
    AnimationBinder::InitCurveIDLookup(lookup);
    EXPECT_GE(lookup.bucket_count(), 1024u);
    CurveID position("arm", 4, "m_LocalPosition", nullptr, 0);
    CurveID onLight("arm", 108, "m_LocalPosition", nullptr, 0);
    CurveID scale("arm", 4, "m_LocalScale", nullptr, 0);
    for (CurveID* id : {&position, &onLight, &scale})
        id->CalculateHash();
    // The class ID takes no part in the hash: class 4 and class 108 must give the same value here.
    // The comparison alone keeps the two curves apart, so it has to look at the class ID.
    EXPECT_EQ(position.hash, onLight.hash);
    EXPECT_FALSE(position == onLight);
    // An index is the number of distinct IDs inserted before, so the order of these calls decides
    // the values 0, 1 and 2.
    EXPECT_EQ(AnimationBinder::InsertCurveIDIntoLookup(lookup, position), 0u);
    EXPECT_EQ(AnimationBinder::InsertCurveIDIntoLookup(lookup, onLight), 1u);
    EXPECT_EQ(AnimationBinder::InsertCurveIDIntoLookup(lookup, scale), 2u);
    // The same names from another clip's record: equal by content, not by pointer.
    const std::string otherPath = "arm", otherAttribute = "m_LocalPosition";
    CurveID again(otherPath.c_str(), 4, otherAttribute.c_str(), nullptr, 0);
    again.CalculateHash();
    EXPECT_EQ(AnimationBinder::InsertCurveIDIntoLookup(lookup, again), 0u);
    // The repeated ID added no entry; a fourth one would leave a gap in the dense indexes.
    EXPECT_EQ(lookup.size(), 3u);
}

// ---- Targets ----

TEST_F(AnimationBinderTest, MaterialAttributeGrammar)
{
    const int color = Prismel::GetFastPropertyIndexByName("_Color");
    const int texture = Prismel::GetFastPropertyIndexByName("_MainTex");
    const int gloss = Prismel::GetFastPropertyIndexByName("_Glossiness");
    // The property is read back below from a 24-bit field, which is never negative, so a negative
    // index could not match.
    ASSERT_GE(color, 0);
    struct Case
    {
        const char* attribute;
        // The low four bits of targetType: 12 for a plain float, 13 for a colour component, 14 for
        // a texture's scale or offset.
        uint32_t kind; // 0: refused
        int property;
        // The top four bits of targetType. Colours count r, g, b, a (or x, y, z, w) from 0 to 3;
        // textures put scale x and y at 0 and 1, offset x and y at 2 and 3.
        uint32_t component;
        // Taken from the "[n]." prefix, and 0 without one. It is read through MaterialSlot and not
        // from the bits of targetType checked here.
        int slot;
    } cases[] = {
        {"_Color.r", 13, color, 0, 0},
        {"_Color.red", 0, 0, 0, 0},
        {"_Color.x", 13, color, 0, 0},
        {"_Color.g", 13, color, 1, 0},
        {"_Color.y", 13, color, 1, 0},
        {"_Color.b", 13, color, 2, 0},
        {"_Color.z", 13, color, 2, 0},
        {"_Color.a", 13, color, 3, 0},
        {"_Color.w", 13, color, 3, 0},
        {"_Color.q", 0, 0, 0, 0},
        {"[1]._MainTex.offset.y", 14, texture, 3, 1},
        {"_MainTex.offset.x", 14, texture, 2, 0},
        {"_MainTex.scale.x", 14, texture, 0, 0},
        {"_MainTex.scale.y", 14, texture, 1, 0},
        {"_Glossiness", 12, gloss, 0, 0},
        {"[1]._Glossiness", 12, gloss, 0, 1},
        {"[2]_Foo", 0, 0, 0, 0},
        {"[-1]._Color.r", 0, 0, 0, 0},
        {"[x]._Color.r", 0, 0, 0, 0},
        {"[99999999999]._Color.r", 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        const BoundCurveDeprecated bound = Bind("", 21, c.attribute);
        EXPECT_EQ(bound.targetType & 0xF, c.kind);
        if (c.kind == 0)
        {
            EXPECT_EQ(bound.targetPtr, nullptr);
            EXPECT_EQ(bound.targetType, 0u);
            // For a refused row the other columns are only fillers and are not compared.
            continue;
        }
        // For "[1]._MainTex.offset.y" the whole value is 3 << 28 | texture << 4 | 14; the shift
        // drops the kind and the mask drops the component.
        EXPECT_EQ(int((bound.targetType >> 4) & 0xFFFFFF), c.property);
        EXPECT_EQ(bound.targetType >> 28, c.component);
        EXPECT_EQ(bound.MaterialSlot(), c.slot);
        EXPECT_EQ(bound.targetObject, m_Renderer);
    }
}

TEST_F(AnimationBinderTest, MaterialWritesGoToTheRenderersOwnInstanceAndASlotPastTheEndIsRefused)
{
    const Prismel::FastPropertyName color("_Color");
    // Copied before the write, so the last check can tell whether the shared material was changed.
    const ColorRGBAf sharedBefore = m_Shared[1]->GetColor(color);
    BoundCurveDeprecated green = Bind("", 21, "[1]._Color.g");
    ASSERT_EQ(green.targetType & 0xF, 13u);
    EXPECT_TRUE(AnimationBinder::SetFloatValue(green, 0.25f));
    Orvane::Material* own = m_Renderer->GetMaterial(1);
    ASSERT_NE(own, nullptr);
    // The write must have given the renderer a material of its own; otherwise animating one object
    // would recolour every user of the shared material.
    EXPECT_NE(own, m_Shared[1]);
    EXPECT_FLOAT_EQ(own->GetColor(color).g, 0.25f);
    EXPECT_FLOAT_EQ(m_Shared[1]->GetColor(color).g, sharedBefore.g);

    // Slot 3 of two: bound, but nothing to write to.
    BoundCurveDeprecated third = Bind("", 21, "[3]._Color.r");
    // Binding does not check the slot against the material count; the refusal comes at write time,
    // which is why the type is still a colour here.
    EXPECT_EQ(third.targetType & 0xF, 13u);
    EXPECT_EQ(third.MaterialSlot(), 3);
    for (float value : {0.0f, 1.0f, -5.0f})
        EXPECT_FALSE(AnimationBinder::SetFloatValue(third, value));
    // The refused writes must not have grown the material list to reach slot 3.
    EXPECT_EQ(m_Renderer->GetMaterialCount(), 2);
}

TEST_F(AnimationBinderTest, TransformActiveFlagAndBlendShapeTargets)
{
    BoundCurveDeprecated position = Bind("body/arm", 4, "m_LocalPosition");
    EXPECT_EQ(position.targetType, 1u);
    // The curve points straight at the transform's stored field, so it is valid only as long as
    // the transform is.
    EXPECT_EQ(position.targetPtr, &m_Arm->GetLocalPositionField());
    EXPECT_EQ(position.targetObject, m_Arm);
    EXPECT_EQ(position.targetInstanceID, m_Arm->GetInstanceID());
    EXPECT_EQ(Bind("body", 4, "m_LocalRotation").targetType, 2u);
    EXPECT_EQ(Bind("body", 4, "m_LocalScale").targetType, 3u);
    const BoundCurveDeprecated euler = Bind("body", 4, "m_LocalEuler");
    EXPECT_EQ(euler.targetType, 4u);
    // Euler curves share the rotation field with type 2, so only the target type tells a writer
    // how to treat the value.
    EXPECT_EQ(euler.targetPtr, &m_Body->GetLocalRotationField());

    BoundCurveDeprecated active = Bind("body/arm", 1, "m_IsActive");
    ASSERT_EQ(active.targetType, 8u);
    // The flag is on when the magnitude is greater than 0.001. Exactly 0.001 therefore switches
    // the object off, and -0.0011 switches it on again.
    EXPECT_TRUE(AnimationBinder::SetFloatValue(active, 0.001f));
    EXPECT_FALSE(m_Arm->GetGameObject().IsSelfActive());
    EXPECT_TRUE(AnimationBinder::SetFloatValue(active, -0.0011f));
    EXPECT_TRUE(m_Arm->GetGameObject().IsSelfActive());

    BoundCurveDeprecated blink = Bind("body", 137, "blendShape.Blink");
    // The shape's index sits above the low four bits, which hold kind 7: index 1 gives 16 + 7 =
    // 23.
    ASSERT_EQ(blink.targetType, (1u << 4) | 7u);
    EXPECT_TRUE(AnimationBinder::SetFloatValue(blink, 40.0f));
    EXPECT_FLOAT_EQ(m_Skin->GetBlendShapeWeight(1), 40.0f);
    EXPECT_FLOAT_EQ(m_Skin->GetBlendShapeWeight(0), 0.0f);
    EXPECT_EQ(Bind("body", 137, "blendShape.Frown").targetType, 0u);
}

TEST_F(AnimationBinderTest, AMissingPathOrComponentLeavesTheCurveUnbound)
{
    // In order: no such child, a child without a light, an attribute the transform lacks, an
    // unknown class ID and a negative one. Each must end in the same fully reset result.
    for (const BoundCurveDeprecated& bound :
         {Bind("body/leg", 4, "m_LocalPosition"), Bind("body", 108, "m_Intensity"), Bind("", 4, "m_Bogus"),
          Bind("lamp", 99999, "m_Intensity"), Bind("lamp", -3, "m_Intensity")})
    {
        EXPECT_EQ(bound.targetType, 0u);
        EXPECT_EQ(bound.targetPtr, nullptr);
        EXPECT_EQ(bound.targetObject, nullptr);
        EXPECT_EQ(bound.targetInstanceID, 0);
    }
}

TEST_F(AnimationBinderTest, ScriptFieldsAreWrittenThroughTheScriptObjectAndBoolsUseTheThreshold)
{
    BoundCurveDeprecated speed = Bind("scripted", 114, "speed", m_Script);
    ASSERT_EQ(speed.targetType, 5u);
    // The pointer leads into the script object itself, so a write is seen by the script without a
    // copy back.
    EXPECT_EQ(speed.targetPtr, &ProbeInstance().speed);
    EXPECT_EQ(speed.targetObject, m_Behaviour);
    EXPECT_TRUE(AnimationBinder::SetFloatValue(speed, 2.5f));
    EXPECT_FLOAT_EQ(ProbeInstance().speed, 2.5f);
    // Non-finite values keep the last one.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(AnimationBinder::SetFloatValue(speed, bad));
    EXPECT_FLOAT_EQ(ProbeInstance().speed, 2.5f);
    // Script trees are made per object, never kept.
    EXPECT_EQ(GetAnimationBinder().GetCachedTypeTreeCountForTests(), 0u);

    BoundCurveDeprecated flag = Bind("scripted", 114, "flag", m_Script);
    ASSERT_EQ(flag.targetType, 6u);
    const struct
    {
        float value;
        bool expected;
    } thresholds[] = {{0.0011f, true}, {0.001f, false}, {-0.0011f, true}, {0.0f, false}, {-0.001f, false}};
    for (const auto& t : thresholds)
    {
        EXPECT_TRUE(AnimationBinder::SetFloatValue(flag, t.value));
        EXPECT_EQ(ProbeInstance().flag, t.expected) << t.value;
    }
    // An unknown field name is refused, and so is a known field without its script, since the
    // class ID by itself does not say which script is meant.
    EXPECT_EQ(Bind("scripted", 114, "missing", m_Script).targetType, 0u);
    EXPECT_EQ(Bind("scripted", 114, "speed", nullptr).targetType, 0u);
}

TEST_F(AnimationBinderTest, NativeFieldsAreFoundThroughTheCachedTypeTree)
{
    // The skinned renderer's "m_UpdateWhenOffscreen" is a stored bool.
    BoundCurveDeprecated offscreen = Bind("body", 137, "m_UpdateWhenOffscreen");
    ASSERT_EQ(offscreen.targetType, 6u);
    EXPECT_TRUE(AnimationBinder::SetFloatValue(offscreen, 1.0f));
    EXPECT_TRUE(m_Skin->GetUpdateWhenOffscreen());
    // The first native lookup stores one tree; the repeated bind below has to reuse it, so the
    // count stays at 1.
    EXPECT_EQ(GetAnimationBinder().GetCachedTypeTreeCountForTests(), 1u);
    EXPECT_EQ(Bind("body", 137, "m_UpdateWhenOffscreen").targetPtr, offscreen.targetPtr);
    EXPECT_EQ(GetAnimationBinder().GetCachedTypeTreeCountForTests(), 1u);
    // Through the base class (25, Renderer): the skinned renderer's field is found on it, and
    // the mesh renderer, which has no such field, is not given the skinned renderer's offset.
    EXPECT_EQ(Bind("body", 25, "m_UpdateWhenOffscreen").targetPtr, offscreen.targetPtr);
    EXPECT_EQ(Bind("", 25, "m_UpdateWhenOffscreen").targetType, 0u);
    // m_Enabled is found on the mesh renderer through the same base class ID that was just refused
    // for the other field, so that refusal concerns the field and not the class.
    const BoundCurveDeprecated enabled = Bind("", 25, "m_Enabled");
    ASSERT_EQ(enabled.targetType, 6u);
    EXPECT_TRUE(AnimationBinder::SetFloatValue(enabled, 0.0f));
    EXPECT_FALSE(m_Renderer->GetEnabled());
}

TEST_F(AnimationBinderTest, ALightsIntensityGoesThroughTheGenericCache)
{
    BoundCurveDeprecated intensity = Bind("lamp", 108, "m_Intensity");
    ASSERT_EQ(intensity.targetType, 9u);
    EXPECT_EQ(intensity.targetObject, m_Lamp);
    // The generic part carries its own target beside the outer one, and the two have to name the
    // same light.
    EXPECT_EQ(intensity.genericBoundCurve.targetObject, m_Lamp);
    EXPECT_TRUE(AnimationBinder::SetFloatValue(intensity, 3.5f));
    EXPECT_FLOAT_EQ(m_Lamp->GetIntensity(), 3.5f);
    // The finite-value rule of script fields holds on the generic route too: the write reports
    // false and 3.5 stays.
    EXPECT_FALSE(AnimationBinder::SetFloatValue(intensity, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FLOAT_EQ(m_Lamp->GetIntensity(), 3.5f);
    EXPECT_EQ(Bind("lamp", 108, "m_Bogus").targetType, 0u);
}

TEST_F(AnimationBinderTest, BindCurvesGivesOneRootForAChildRotationAndParentScale)
{
    CurveIDLookup lookup;
    AnimationBinder::InitCurveIDLookup(lookup);
    // Chosen so that one curve fails in the middle and one after it succeeds, which shows whether
    // indexes shift when a curve stays unbound.
    std::vector<CurveID> ids = {
        CurveID("body/arm", 4, "m_LocalRotation", nullptr, 0), CurveID("body", 4, "m_LocalScale", nullptr, 0),
        CurveID("body/missing", 4, "m_LocalPosition", nullptr, 0), CurveID("lamp", 108, "m_Intensity", nullptr, 0)};
    for (CurveID& id : ids)
    {
        // The hash has to be ready before the insert, because the lookup files the ID by it.
        id.CalculateHash();
        AnimationBinder::InsertCurveIDIntoLookup(lookup, id);
    }
    // A mark left by an earlier pass is cleared first.
    m_Root->SetTemporaryFlags(2);
    BoundCurves bound;
    std::vector<Transform*> roots;
    // Starts with all bits set, so a call that merely added bits to the old value could not
    // produce 2 | 8.
    int mask = -1;
    GetAnimationBinder().BindCurves(lookup, *m_Root, bound, roots, mask);
    EXPECT_EQ(mask, 2 | 8);
    // The arm is animated too but lies below the body, so the body covers it. The stale mark on
    // m_Root must not add the root to the list.
    EXPECT_EQ(roots, std::vector<Transform*>{m_Body});
    ASSERT_EQ(bound.size(), 4u);
    EXPECT_EQ(bound[0].targetType, 2u);
    EXPECT_EQ(bound[1].targetType, 3u);
    EXPECT_EQ(bound[2].targetType, 0u); // unbound, keeps its index
    EXPECT_EQ(bound[3].targetType, 9u);
    // Here the call takes nothing out of either container, although curve 2 is unbound. The curve
    // at index 3 therefore keeps its place, and the indexes given out by the lookup stay valid.
    AnimationBinder::RemoveUnboundCurves(lookup, bound);
    EXPECT_EQ(bound.size(), 4u);
    EXPECT_EQ(bound[2].targetType, 0u);
    EXPECT_EQ(lookup.size(), 4u);
}
} // namespace AnimationBinderTests
