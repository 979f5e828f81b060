// An animator's bindings of a set to a hierarchy: the constant tail against the scene, human
// bones left to the human pose, root slots, destroyed targets, one awake per changed object, the
// transform writes and change flags, the flattened variant's scale rule, and the defaults.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoTypes.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/BindingScene.h"
#include "Runtime/Animation/Testing/BindingScriptTest.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/torvik/Testing/CountingAllocator.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/generic/crc32.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/memory/Allocator.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace AnimatorGenericBindingsTests
{
namespace a = OrvaneEngine::Animation;

struct BindingProbe : OrvaneEngine::MonoBehaviour
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool flag = false;
    ScriptRef<MonoObject> target; // a transform
    int applied = 0;
    void OnDidApplyAnimationProperties() { ++applied; }
};

// A set's bindings written by hand: floats, references and transform channels in slot order,
// the constant tail's values, and the value layout the set would have built for them.
class HandSet
{
public:
    explicit HandSet(torvik::memory::Allocator& allocator) : m_Allocator(allocator) {}
    ~HandSet()
    {
        if (m_Set.animationSet != nullptr)
            torvik::animation::DestroyAnimationSet(m_Set.animationSet, m_Allocator);
    }
    HandSet(const HandSet&) = delete;

    void Float(const a::GenericBinding& binding) { m_Floats.push_back(binding); }
    void Reference(const a::GenericBinding& binding) { m_References.push_back(binding); }
    void Channel(const char* path, int channel) { m_Transforms.push_back({torvik::crc32(path), channel}); }
    void Constant(const char* path, int channel, std::vector<float> values)
    {
        m_Constants.push_back({torvik::crc32(path), channel});
        m_ConstantValues.insert(m_ConstantValues.end(), values.begin(), values.end());
    }
    // Controller parameters: parameter i drives float slot slots[i].
    void Parameters(std::vector<int32_t> slots) { m_ParameterSlots = slots; }

    const a::AnimationSetBindings& Build()
    {
        if (m_Set.animationSet != nullptr)
            return m_Set;
        m_AllTransforms = m_Transforms;
        m_AllTransforms.insert(m_AllTransforms.end(), m_Constants.begin(), m_Constants.end());
        m_Set.genericBindingsSize = uint32_t(m_Floats.size());
        m_Set.genericBindings = m_Floats.data();
        m_Set.genericPPtrBindingsSize = uint32_t(m_References.size());
        m_Set.genericPPtrBindings = m_References.data();
        m_Set.transformBindingsNonConstantSize = uint32_t(m_Transforms.size());
        m_Set.transformBindingsSize = uint32_t(m_AllTransforms.size());
        m_Set.transformBindings = m_AllTransforms.data();
        m_Set.constantCurveValueCount = uint32_t(m_ConstantValues.size());
        m_Set.constantCurveValues = m_ConstantValues.data();
        m_Set.animationSet =
            torvik::animation::CreateAnimationSet(0, 1, uint32_t(m_ParameterSlots.size()), m_Allocator);
        for (size_t i = 0; i < m_ParameterSlots.size(); ++i)
            m_Set.animationSet->m_ParameterValueIndex[i] = m_ParameterSlots[i];
        const uint32_t count = uint32_t(m_Floats.size() + m_References.size() + m_AllTransforms.size());
        torvik::ValueArrayConstant* layout = torvik::CreateValueArrayConstant(torvik::kFloatType, count, m_Allocator);
        torvik::ValueConstant* values = layout->m_ValueArray.Get();
        uint32_t next = 0;
        for (uint32_t i = 0; i < m_Floats.size(); ++i)
            values[next++] = {m_Floats[i].attribute, 0, torvik::kFloatType, i};
        for (uint32_t i = 0; i < m_References.size(); ++i)
            values[next++] = {m_References[i].attribute, 0, torvik::kInt32Type, i};
        uint32_t counts[3] = {0, 0, 0};
        for (const a::TransformBinding& t : m_AllTransforms)
        {
            const int kind = t.bindType == 1 ? 0 : t.bindType == 3 ? 2 : 1;
            const uint32_t type = kind == 0 ? torvik::kPositionType : kind == 1 ? torvik::kQuaternionType
                                                                                : torvik::kScaleType;
            values[next++] = {t.path, 0, type, counts[kind]++};
        }
        m_Set.animationSet->m_ValuesConstant = layout;
        return m_Set;
    }

private:
    torvik::memory::Allocator& m_Allocator;
    std::vector<a::GenericBinding> m_Floats, m_References;
    std::vector<a::TransformBinding> m_Transforms, m_Constants, m_AllTransforms;
    std::vector<float> m_ConstantValues;
    std::vector<int32_t> m_ParameterSlots;
    a::AnimationSetBindings m_Set = {};
};

// A skeleton whose node ids are path hashes below the root ("" is node 0), its local pose and
// maybe a human over some of its nodes; all records live in the blob.
struct HandAvatar
{
    HandAvatar(const std::vector<std::string>& paths, const std::vector<int32_t>& parents,
               const std::vector<std::string>& humanPaths = {})
        : blob(1 << 14)
    {
        skeleton = torvik::skeleton::CreateSkeleton(int32_t(paths.size()), 0, blob);
        for (size_t i = 0; i < paths.size(); ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            skeleton->m_ID[i] = paths[i].empty() ? 0 : torvik::crc32(paths[i].c_str());
            const size_t slash = paths[i].rfind('/');
            names.push_back(torvik::crc32(slash == std::string::npos ? paths[i].c_str() : paths[i].c_str() + slash + 1));
        }
        pose = torvik::skeleton::CreateSkeletonPose<math::trsX>(skeleton, blob);
        torvik::human::Human* human = nullptr;
        if (!humanPaths.empty())
        {
            torvik::skeleton::Skeleton* humanSkeleton =
                torvik::skeleton::CreateSkeleton(int32_t(humanPaths.size()), 0, blob);
            for (size_t i = 0; i < humanPaths.size(); ++i)
            {
                humanSkeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
                humanSkeleton->m_ID[i] = torvik::crc32(humanPaths[i].c_str());
            }
            human = torvik::human::CreateHuman(humanSkeleton, nullptr, 0, 0, blob);
        }
        const math::trsX identity = pose->m_X[0];
        avatar = torvik::animation::CreateAvatarConstant(skeleton, pose, pose, human, nullptr, -1, identity, blob);
        avatar->m_SkeletonNameIDCount = uint32_t(names.size());
        avatar->m_SkeletonNameIDArray.Set(names.data());
    }
    HandAvatar(const HandAvatar&) = delete;

    torvik::memory::ChainedAllocator blob;
    torvik::skeleton::Skeleton* skeleton = nullptr;
    torvik::skeleton::SkeletonPose* pose = nullptr;
    torvik::animation::AvatarConstant* avatar = nullptr;
    std::vector<uint32_t> names;
};

class AnimatorBindingsTest : public BindingScriptTesting::BindingScriptTest
{
protected:
    void SetUp() override
    {
        BindingScriptTest::SetUp();
        m_Probe = ManagedClassBuilder(m_TestImage, "Tests", "BindingProbe")
                      .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                      .CppType<BindingProbe>()
                      .Method<&BindingProbe::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties");
        for (const char* field : {"x", "y", "z"})
        {
            const int offset = field[0] == 'x'   ? ORVANE_SCRIPT_FIELD_OFFSET(BindingProbe, x)
                               : field[0] == 'y' ? ORVANE_SCRIPT_FIELD_OFFSET(BindingProbe, y)
                                                 : ORVANE_SCRIPT_FIELD_OFFSET(BindingProbe, z);
            ManagedClassBuilder(m_Probe).AddField({field, MONO_TYPE_R4, ManagedBinding::ClassOf<float>(), offset});
        }
        ManagedClassBuilder(m_Probe).AddField({"flag", MONO_TYPE_BOOLEAN, ManagedBinding::ClassOf<bool>(),
                                               ORVANE_SCRIPT_FIELD_OFFSET(BindingProbe, flag)});
        ManagedClassBuilder(m_Probe).AddField({"target", MONO_TYPE_CLASS, ClassNamed("OrvaneEngine", "Transform"),
                                               ORVANE_SCRIPT_FIELD_OFFSET(BindingProbe, target)});
        Orvane::GameObject& root = CreateGameObjectWithHideFlags("root", true, 0, "Transform", nullptr);
        m_Root = &root.GetComponentTransform();
        m_A = &BindingSceneTesting::Child("a", *m_Root);
        m_B = &BindingSceneTesting::Child("b", *m_Root);
        m_ProbeA = &Attach(*m_A, m_Probe);
        m_ProbeB = &Attach(*m_B, m_Probe);
        m_Script = &ScriptFor(m_Probe);
    }
    void TearDown() override
    {
        BindingScriptTest::TearDown();
        EXPECT_EQ(m_Allocator.LiveCount(), 0u);
        EXPECT_EQ(m_Allocator.BadReleases(), 0);
    }

    a::GenericBinding Field(const char* path, const char* field, bool pptr = false)
    {
        a::GenericBinding binding;
        a::GetGenericAnimationBindingCache().CreateGenericBinding(path, 114, m_Script, field, pptr, binding);
        return binding;
    }
    a::AnimatorGenericBindingConstant* Bind(const a::AnimationSetBindings& set, bool optimise,
                                            const torvik::animation::AvatarConstant* avatar = nullptr,
                                            const torvik::animation::ControllerConstant* controller = nullptr)
    {
        return a::CreateAnimatorGenericBindings(set, *m_Root, avatar, controller, optimise, m_Allocator,
                                                m_Root->GetGameObject());
    }
    BindingProbe& ProbeOf(MonoBehaviour* behaviour) { return Script<BindingProbe>(*behaviour); }
    Transform& TransformOf(Orvane::GameObject* go) { return go->GetComponentTransform(); }

    torvik_testing::CountingAllocator m_Allocator;
    MonoClass* m_Probe = nullptr;
    MonoScript* m_Script = nullptr;
    Transform* m_Root = nullptr;
    Orvane::GameObject* m_A = nullptr;
    Orvane::GameObject* m_B = nullptr;
    MonoBehaviour* m_ProbeA = nullptr;
    MonoBehaviour* m_ProbeB = nullptr;
};

TEST_F(AnimatorBindingsTest, TheConstantTailIsDroppedUpToTheLastChannelThatDiffersFromTheScene)
{
    const struct
    {
        Vector3f aPosition;
        Vector3f bScale;
        bool optimise;
        uint32_t bound;
        bool skip;
    } cases[] = {
        {Vector3f(1, 2, 3), Vector3f(1, 1, 1), true, 1, true},
        {Vector3f(1, 2, 3.000005f), Vector3f(1, 1, 1), true, 1, true}, // within the tolerance
        {Vector3f(1, 2, 3.1f), Vector3f(1, 1, 1), true, 2, false},
        {Vector3f(1, 2, 3), Vector3f(1, 2, 1), true, 3, false}, // the later one keeps the earlier
        {Vector3f(1, 2, 3), Vector3f(1, 1, 1), false, 3, false},
    };
    for (const auto& c : cases)
    {
        TransformOf(m_A).SetLocalPosition(c.aPosition);
        TransformOf(m_B).SetLocalScale(c.bScale);
        HandSet hand(m_Allocator);
        hand.Channel("", 2);
        hand.Constant("a", 1, {1, 2, 3});
        hand.Constant("b", 3, {1, 1, 1});
        const a::AnimationSetBindings& set = hand.Build();
        a::AnimatorGenericBindingConstant* bound = Bind(set, c.optimise);
        EXPECT_EQ(bound->transformBindingsSize, c.bound) << c.aPosition.z << " " << c.bScale.y;
        EXPECT_EQ(bound->skipConstantCurves, c.skip);
        EXPECT_EQ(bound->controllerBindingConstant->dynamicValuesConstant->m_Count, c.bound);
        EXPECT_EQ(bound->transformChangedMask, c.bound == 3 ? 11 : 3);
        a::DestroyAnimatorGenericBindings(bound, m_Allocator);
    }
}

TEST_F(AnimatorBindingsTest, AHumanBoneIsLeftToTheHumanPoseAndTheSkeletonMapsEachChannel)
{
    Orvane::GameObject& hips = BindingSceneTesting::Child("hips", *m_Root);
    Orvane::GameObject& arm = BindingSceneTesting::Child("arm", hips.GetComponentTransform());
    HandAvatar avatar({"", "hips", "hips/arm", "a"}, {-1, 0, 1, 0}, {"hips", "hips/arm"});
    HandSet hand(m_Allocator);
    hand.Channel("a", 1);
    hand.Channel("hips/arm", 2);
    hand.Channel("a", 2);
    const a::AnimationSetBindings& set = hand.Build();
    a::AnimatorGenericBindingConstant* bound = Bind(set, false, avatar.avatar);
    ASSERT_EQ(bound->transformBindingsSize, 3u);
    EXPECT_EQ(bound->transformBindings[0].targetObject, &TransformOf(m_A));
    EXPECT_EQ(bound->transformBindings[1].targetObject, nullptr);
    EXPECT_EQ(bound->transformBindings[1].bindType, 0);
    EXPECT_EQ(bound->transformBindings[2].targetObject, &TransformOf(m_A));
    const torvik::animation::SkeletonTQSMap* map = bound->controllerBindingConstant->skeletonTQSMap;
    ASSERT_NE(map, nullptr);
    const int32_t expected[4][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, 0, -1}, {0, 1, -1}};
    for (int n = 0; n < 4; ++n)
    {
        EXPECT_EQ(map[n].m_TIndex, expected[n][0]) << n;
        EXPECT_EQ(map[n].m_QIndex, expected[n][1]) << n;
        EXPECT_EQ(map[n].m_SIndex, expected[n][2]) << n;
    }
    // The human bones and the first one's ancestors bind to the skeleton; "a" is no bone.
    arm.GetComponentTransform().SetLocalPosition(Vector3f(0, 0.5f, 0));
    a::AvatarBindingConstant* skeleton = a::CreateAvatarBindingConstant(*m_Root, avatar.avatar, m_Allocator);
    ASSERT_EQ(skeleton->skeletonBindingsCount, 4u);
    EXPECT_EQ(skeleton->skeletonBindings[0], m_Root);
    EXPECT_EQ(skeleton->skeletonBindings[1], &hips.GetComponentTransform());
    EXPECT_EQ(skeleton->skeletonBindings[2], &arm.GetComponentTransform());
    EXPECT_EQ(skeleton->skeletonBindings[3], nullptr);
    EXPECT_EQ(skeleton->transformChangedMask, 3);
    EXPECT_FLOAT_EQ(skeleton->defaultSkeletonPose->m_X[2].t.y(), 0.5f);
    // Writing the pose moves the bones from the first node asked for.
    torvik::skeleton::SkeletonPose& pose = *skeleton->defaultSkeletonPose;
    pose.m_X[1].t = math::float4(0, 2, 0, 0);
    pose.m_X[2].t = math::float4(0, 3, 0, 0);
    pose.m_X[2].q = math::float4(0, 0, 0, 2); // normalised on the way
    a::SetHumanTransformPropertyValues(*skeleton, pose, 2);
    EXPECT_EQ(hips.GetComponentTransform().GetLocalPosition().y, 0.0f);
    EXPECT_EQ(arm.GetComponentTransform().GetLocalPosition().y, 3.0f);
    EXPECT_EQ(arm.GetComponentTransform().GetLocalRotation().w, 1.0f);
    // A destroyed bone leaves its node unbound.
    DestroyObjectHighLevel(&arm);
    EXPECT_EQ(skeleton->skeletonBindings[2], nullptr);
    a::DestroyAvatarBindingConstant(skeleton, m_Allocator);
    a::DestroyAnimatorGenericBindings(bound, m_Allocator);
}

TEST_F(AnimatorBindingsTest, RootSlotsAndWhetherTheRootHasGenericValues)
{
    const struct
    {
        std::vector<std::pair<const char*, int>> channels;
        int32_t position, rotation, scale;
        bool generic, human;
    } cases[] = {
        {{{"a", 1}, {"", 1}, {"", 2}}, 1, 0, -1, true, false},
        {{{"", 1}, {"", 3}}, 0, -1, 0, true, true},
        {{{"", 4}}, -1, 0, -1, true, false},
        {{{"a", 1}, {"", 3}}, -1, -1, 0, true, true},
        {{{"a", 1}}, -1, -1, -1, false, false},
    };
    for (const auto& c : cases)
    {
        HandSet hand(m_Allocator);
        for (const auto& [path, channel] : c.channels)
            hand.Channel(path, channel);
        a::AnimatorGenericBindingConstant* bound = Bind(hand.Build(), false);
        EXPECT_EQ(bound->rootPositionIndex, c.position) << c.channels.size();
        EXPECT_EQ(bound->rootRotationIndex, c.rotation);
        EXPECT_EQ(bound->rootScaleIndex, c.scale);
        EXPECT_EQ(a::HasGenericRootTransformPropertyValues(*bound, false), c.generic);
        EXPECT_EQ(a::HasGenericRootTransformPropertyValues(*bound, true), c.human);
        a::DestroyAnimatorGenericBindings(bound, m_Allocator);
    }
    // The root's own position is written unless the human body moves the root.
    HandSet hand(m_Allocator);
    hand.Channel("a", 1);
    hand.Channel("", 1);
    hand.Channel("", 3);
    a::AnimatorGenericBindingConstant* bound = Bind(hand.Build(), false);
    torvik::ValueArray* values =
        torvik::CreateValueArray(bound->controllerBindingConstant->dynamicValuesConstant, m_Allocator);
    values->m_PositionValues.Get()[1] = math::float4(4, 5, 6, 0);
    values->m_ScaleValues.Get()[0] = math::float4(2, 2, 2, 1);
    a::SetGenericRootTransformPropertyValues(*bound, *values, *m_Root, true);
    EXPECT_EQ(m_Root->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(m_Root->GetLocalScale(), Vector3f(2, 2, 2));
    a::SetGenericRootTransformPropertyValues(*bound, *values, *m_Root, false);
    EXPECT_EQ(m_Root->GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(TransformOf(m_A).GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(m_Root->GetPendingChangeMask(), 0); // notified
    torvik::DestroyValueArray(values, m_Allocator);
    a::DestroyAnimatorGenericBindings(bound, m_Allocator);
}

TEST_F(AnimatorBindingsTest, ADestroyedComponentsCurveIsClearedAndSkipped)
{
    HandSet hand(m_Allocator);
    hand.Float(Field("a", "x"));
    hand.Float(Field("b", "x"));
    hand.Reference(Field("a", "target", true));
    hand.Channel("a", 1);
    a::AnimatorGenericBindingConstant* bound = Bind(hand.Build(), false);
    ASSERT_EQ(bound->genericBindings[0].targetObject, m_ProbeA);
    ASSERT_EQ(bound->genericPPtrBindings[0].targetObject, m_ProbeA);
    DestroyObjectHighLevel(m_ProbeA);
    for (const a::BoundCurve* curve : {&bound->genericBindings[0], &bound->genericPPtrBindings[0]})
    {
        EXPECT_EQ(curve->bindType, 0);
        EXPECT_EQ(curve->targetPtr, nullptr);
        EXPECT_EQ(curve->targetObject, nullptr);
    }
    EXPECT_EQ(bound->genericBindings[1].targetObject, m_ProbeB);
    torvik::ValueArray* values =
        torvik::CreateValueArray(bound->controllerBindingConstant->dynamicValuesConstant, m_Allocator);
    values->m_FloatValues.Get()[0] = 5.0f;
    values->m_FloatValues.Get()[1] = 6.0f;
    a::SetGenericFloatPropertyValues(*bound, *values);
    a::SetGenericPPtrPropertyValues(*bound, *values);
    EXPECT_EQ(ProbeOf(m_ProbeB).x, 6.0f);
    // The transform goes too; destroying the bindings afterwards touches neither.
    DestroyObjectHighLevel(m_A);
    EXPECT_EQ(bound->transformBindings[0].targetObject, nullptr);
    a::SetGenericTransformPropertyValues(*bound, *values, nullptr);
    torvik::DestroyValueArray(values, m_Allocator);
    a::DestroyAnimatorGenericBindings(bound, m_Allocator);
    // Once destroyed, the bindings no longer listen.
    a::AnimatorGenericBindingConstant* again = Bind(hand.Build(), false);
    a::DestroyAnimatorGenericBindings(again, m_Allocator);
    DestroyObjectHighLevel(m_ProbeB);
}

TEST_F(AnimatorBindingsTest, EachChangedComponentIsAwakenedOncePerPassAndOnlyOnChange)
{
    // A's bool curve goes through the general write between its float runs: A is still one
    // object to tell.
    HandSet hand(m_Allocator);
    hand.Float(Field("a", "x"));
    hand.Float(Field("a", "flag"));
    hand.Float(Field("a", "y"));
    hand.Float(Field("a", "z"));
    hand.Float(Field("b", "x"));
    hand.Reference(Field("b", "target", true));
    a::AnimatorGenericBindingConstant* bound = Bind(hand.Build(), false);
    torvik::ValueArray* values =
        torvik::CreateValueArray(bound->controllerBindingConstant->dynamicValuesConstant, m_Allocator);
    BindingProbe& probeA = ProbeOf(m_ProbeA);
    BindingProbe& probeB = ProbeOf(m_ProbeB);
    const struct
    {
        float v[5]; // a.x, a.flag, a.y, a.z, b.x
        int appliedA, appliedB;
    } passes[] = {
        {{1, 1, 2, 3, 4}, 1, 1}, {{1, 1, 2, 3, 4}, 1, 1}, // the same values: nobody is told
        {{1, 0, 2, 3, 4}, 2, 1},                          // the bool alone
        {{1, 0, 9, 3, 4}, 3, 1}, {{1, 0, 9, 3, 5}, 3, 2}, {{0, 1, 0, 0, 0}, 4, 3},
    };
    for (const auto& pass : passes)
    {
        for (int i = 0; i < 5; ++i)
            values->m_FloatValues.Get()[i] = pass.v[i];
        a::SetGenericFloatPropertyValues(*bound, *values);
        EXPECT_EQ(probeA.y, pass.v[2]);
        EXPECT_EQ(probeA.flag, pass.v[1] != 0.0f);
        EXPECT_EQ(probeA.applied, pass.appliedA) << pass.v[1] << " " << pass.v[2] << " " << pass.v[4];
        EXPECT_EQ(probeB.applied, pass.appliedB) << pass.v[1] << " " << pass.v[2] << " " << pass.v[4];
    }
    // References through the integer slots, told the same way.
    values->m_IntValues.Get()[0] = m_Root->GetInstanceID();
    a::SetGenericPPtrPropertyValues(*bound, *values);
    EXPECT_EQ(probeB.target.Get(), Scripting::ScriptingWrapperFor(m_Root));
    EXPECT_EQ(probeB.applied, 4);
    a::SetGenericPPtrPropertyValues(*bound, *values);
    EXPECT_EQ(probeB.applied, 4);
    torvik::DestroyValueArray(values, m_Allocator);
    a::DestroyAnimatorGenericBindings(bound, m_Allocator);
}

TEST_F(AnimatorBindingsTest, TransformWritesRaiseTheirChangeFlagsAndScaleRecalculatesTheType)
{
    const struct
    {
        int channel;
        int mask;
        int pending;
    } cases[] = {{1, 3, 1}, {2, 3, 2}, {4, 3, 2}, {3, 11, 8}};
    for (const auto& c : cases)
    {
        Transform& target = TransformOf(m_A);
        target.SetLocalTRS(Vector3f(0, 0, 0), Quaternionf::identity, Vector3f(1, 1, 1));
        m_Root->SendTransformChangedToModifiedTransforms();
        ASSERT_EQ(target.GetPendingChangeMask(), 0);
        HandSet hand(m_Allocator);
        hand.Channel("a", c.channel);
        a::AnimatorGenericBindingConstant* bound = Bind(hand.Build(), false);
        EXPECT_EQ(bound->transformChangedMask, c.mask) << c.channel;
        torvik::ValueArray* values =
            torvik::CreateValueArray(bound->controllerBindingConstant->dynamicValuesConstant, m_Allocator);
        const math::float4 value = c.channel == 1 ? math::float4(1, 2, 3, 0)
                                   : c.channel == 3 ? math::float4(2, 2, 2, 1)
                                                    : math::float4(0, 0, 2, 0); // normalised to (0, 0, 1, 0)
        (c.channel == 1 ? values->m_PositionValues : c.channel == 3 ? values->m_ScaleValues : values->m_QuaternionValues)
            .Get()[0] = value;
        const TransformType before = target.GetLocalTransformType();
        a::SetGenericTransformPropertyValues(*bound, *values, m_Root);
        EXPECT_EQ(target.GetPendingChangeMask(), c.pending) << c.channel;
        a::SetTransformPropertyApplyMainThread(*m_Root, *bound, nullptr);
        EXPECT_EQ(target.GetPendingChangeMask(), 0);
        if (c.channel == 1)
            EXPECT_EQ(target.GetLocalPosition(), Vector3f(1, 2, 3));
        else if (c.channel == 3)
        {
            EXPECT_EQ(target.GetLocalScale(), Vector3f(2, 2, 2));
            EXPECT_NE(target.GetLocalTransformType(), before);
        }
        else
            EXPECT_EQ(target.GetLocalRotation().z, 1.0f);
        // The skipped transform is left alone.
        target.SetLocalTRS(Vector3f(0, 0, 0), Quaternionf::identity, Vector3f(1, 1, 1));
        a::SetGenericTransformPropertyValues(*bound, *values, &target);
        EXPECT_EQ(target.GetLocalPosition(), Vector3f(0, 0, 0));
        EXPECT_EQ(target.GetLocalScale(), Vector3f(1, 1, 1));
        torvik::DestroyValueArray(values, m_Allocator);
        a::DestroyAnimatorGenericBindings(bound, m_Allocator);
    }
}

// What the bindings must have written: the n-th channel of a kind takes slot n of that kind
// (rotation and Euler counted together), in binding order, so a later channel on the same field
// wins; slots at or past the values' count are not written.
struct ExpectedTransform
{
    Vector3f position{0, 0, 0};
    Quaternionf rotation = Quaternionf::identity;
    Vector3f scale{1, 1, 1};
    int pending = 0;
};

std::vector<ExpectedTransform> ExpectedWrites(const std::vector<std::pair<int, int>>& channels, size_t transforms,
                                              const torvik::ValueArray& values)
{
    std::vector<ExpectedTransform> expected(transforms);
    uint32_t next[3] = {0, 0, 0};
    for (const auto& [target, channel] : channels)
    {
        const int kind = channel == 1 ? 0 : channel == 3 ? 2 : 1;
        const uint32_t slot = next[kind]++;
        if (target < 0)
            continue;
        ExpectedTransform& e = expected[size_t(target)];
        if (kind == 0 && slot < values.m_PositionCount)
        {
            const math::float4& v = values.m_PositionValues.Get()[slot];
            e.position = Vector3f(v.x(), v.y(), v.z());
            e.pending |= 1;
        }
        else if (kind == 1 && slot < values.m_QuaternionCount)
        {
            const math::float4& v = values.m_QuaternionValues.Get()[slot];
            e.rotation = NormalizeSafe(Quaternionf(v.x(), v.y(), v.z(), v.w()));
            e.pending |= 2;
        }
        else if (kind == 2 && slot < values.m_ScaleCount)
        {
            const math::float4& v = values.m_ScaleValues.Get()[slot];
            e.scale = Vector3f(v.x(), v.y(), v.z());
            e.pending |= 8;
        }
    }
    return expected;
}

TEST_F(AnimatorBindingsTest, EveryChannelWritesItsOwnSlotBitForBitThroughDestructionAndRebinding)
{
    // Channels of four transforms and one missing path (-1), kinds interleaved and repeated on one
    // field (a's rotation, then its Euler channel), so a write from the wrong slot, of the wrong
    // kind or in the wrong order within a kind shows in some field.
    std::vector<Orvane::GameObject*> objects = {m_A, m_B, &BindingSceneTesting::Child("c", *m_Root),
                                                &BindingSceneTesting::Child("d", *m_Root)};
    const char* paths[] = {"a", "b", "c", "d"};
    const std::vector<std::pair<int, int>> channels = {{0, 2}, {1, 1}, {-1, 2}, {2, 3}, {3, 2}, {0, 1},
                                                       {1, 3}, {2, 1}, {0, 4}, {3, 1}, {-1, 1}, {1, 2}};
    HandSet hand(m_Allocator);
    for (const auto& [target, channel] : channels)
        hand.Channel(target < 0 ? "nowhere" : paths[target], channel);
    const struct
    {
        const char* name;
        int destroyed;      // the transform destroyed before the writes, -1: none
        int quaternionsCut; // rotation slots the values hold fewer of than the bindings name
    } cases[] = {{"all bound", -1, 0},
                 {"a transform with every kind destroyed", 1, 0},
                 {"the first transform destroyed", 0, 0},
                 {"values short of the last rotation slot", -1, 1},
                 {"a destroyed transform and short values", 2, 2}};
    for (const auto& c : cases)
    {
        std::vector<Transform*> transforms;
        for (Orvane::GameObject* object : objects)
            transforms.push_back(&TransformOf(object));
        a::AnimatorGenericBindingConstant* bound = Bind(hand.Build(), false);
        torvik::ValueArray* values =
            torvik::CreateValueArray(bound->controllerBindingConstant->dynamicValuesConstant, m_Allocator);
        for (int pass = 0; pass < 2; ++pass)
        {
            for (uint32_t k = 0; k < values->m_PositionCount; ++k)
                values->m_PositionValues.Get()[k] = math::float4(1.0f + k, 10.0f * k + pass, -0.5f * k, 7.0f);
            for (uint32_t k = 0; k < values->m_QuaternionCount; ++k)
                values->m_QuaternionValues.Get()[k] = math::float4(0.3f + k, 2.0f - pass, 1.0f / (3.0f + k), 4.0f);
            for (uint32_t k = 0; k < values->m_ScaleCount; ++k)
                values->m_ScaleValues.Get()[k] = math::float4(1.0f + k, 2.0f + pass, 0.5f, 9.0f);
            const uint32_t quaternions = values->m_QuaternionCount;
            values->m_QuaternionCount -= uint32_t(c.quaternionsCut);
            if (pass == 1 && c.destroyed >= 0)
            {
                DestroyObjectHighLevel(objects[size_t(c.destroyed)]);
                transforms[size_t(c.destroyed)] = nullptr;
            }
            for (Transform* transform : transforms)
                if (transform != nullptr)
                {
                    transform->SetLocalTRS(Vector3f(0, 0, 0), Quaternionf::identity, Vector3f(1, 1, 1));
                    transform->RecalculateTransformType();
                }
            m_Root->SendTransformChangedToModifiedTransforms();
            a::SetGenericTransformPropertyValues(*bound, *values, m_Root);
            const std::vector<ExpectedTransform> expected = ExpectedWrites(channels, transforms.size(), *values);
            values->m_QuaternionCount = quaternions;
            for (size_t t = 0; t < transforms.size(); ++t)
            {
                if (transforms[t] == nullptr)
                    continue;
                const Transform& got = *transforms[t];
                const ExpectedTransform& e = expected[t];
                EXPECT_EQ(std::memcmp(&got.GetLocalPosition(), &e.position, sizeof(Vector3f)), 0)
                    << c.name << " pass " << pass << " transform " << t;
                EXPECT_EQ(std::memcmp(&got.GetLocalRotation(), &e.rotation, sizeof(Quaternionf)), 0)
                    << c.name << " pass " << pass << " transform " << t;
                EXPECT_EQ(std::memcmp(&got.GetLocalScale(), &e.scale, sizeof(Vector3f)), 0)
                    << c.name << " pass " << pass << " transform " << t;
                EXPECT_EQ(got.GetPendingChangeMask(), e.pending) << c.name << " pass " << pass << " transform " << t;
                EXPECT_EQ(got.GetLocalTransformType() == kNoScaleTransform, (e.pending & 8) == 0)
                    << c.name << " pass " << pass << " transform " << t;
            }
        }
        torvik::DestroyValueArray(values, m_Allocator);
        a::DestroyAnimatorGenericBindings(bound, m_Allocator);
        // A destroyed transform is replaced under its name; the next bindings write the new one.
        if (c.destroyed >= 0)
            objects[size_t(c.destroyed)] = &BindingSceneTesting::Child(paths[c.destroyed], *m_Root);
    }
}

TEST_F(AnimatorBindingsTest, AFlattenedTransformCarriesScaleBelowAScaledNodeUnlessItIsAHumanBone)
{
    // Flattened: every node's transform is a direct child of the root, named by its node.
    HandAvatar avatar({"", "hips", "hips/x", "hips/x/y", "prop", "prop/c"}, {-1, 0, 1, 2, 0, 4}, {"hips"});
    Orvane::GameObject* last = nullptr;
    for (const char* name : {"hips", "x", "y", "prop", "c"})
        last = &BindingSceneTesting::Child(name, *m_Root);
    MonoBehaviour* onC = &Attach(*last, m_Probe);
    const struct
    {
        const char* scaled;
        uint8_t expected[5]; // hips, x, y, prop, c
    } cases[] = {
        {"hips", {0, 0, 0, 0, 0}}, // a human bone carries no scale, nor passes it on
        {"hips/x", {0, 1, 1, 0, 0}},
        {"prop", {0, 0, 0, 1, 1}},
        {"prop/c", {0, 0, 0, 0, 1}},
    };
    a::AvatarBindingConstant* flattened = a::CreateAvatarBindingConstantOpt(*m_Root, avatar.avatar, m_Allocator);
    ASSERT_EQ(flattened->flattenedSkeletonTransformsCount, 5u);
    EXPECT_EQ(flattened->skeletonBindingsCount, 0u);
    EXPECT_EQ(flattened->defaultSkeletonPose, nullptr);
    for (uint32_t f = 0; f < 5; ++f)
        EXPECT_EQ(flattened->flattenedSkeletonTransforms[f].skeletonIndex, int32_t(f + 1)) << f;
    for (const auto& c : cases)
    {
        HandSet hand(m_Allocator);
        hand.Channel(c.scaled, 3);
        hand.Float(Field("prop/c", "x"));
        a::AnimatorGenericBindingConstant* bound = a::CreateAnimatorGenericBindingsOpt(
            hand.Build(), *m_Root, avatar.avatar, nullptr, flattened, false, m_Allocator, m_Root->GetGameObject());
        EXPECT_EQ(bound->transformBindingsSize, 0u);
        ASSERT_NE(bound->flattenedTransformHasScale, nullptr);
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(bound->flattenedTransformHasScale[f], c.expected[f]) << c.scaled << " " << f;
        // The skeleton's TQS map takes the scale; the float of node "prop/c" binds on the
        // flattened transform standing for that node.
        EXPECT_EQ(bound->controllerBindingConstant->skeletonTQSMap[torvik::skeleton::SkeletonFindNode(
                                                                      avatar.skeleton, torvik::crc32(c.scaled))]
                      .m_SIndex,
                  0);
        EXPECT_EQ(bound->genericBindings[0].targetObject, onC);
        a::DestroyAnimatorGenericBindings(bound, m_Allocator);
    }
    // Flattened, the scene's values are the avatar's skeleton pose: a constant scale equal to the
    // pose's is dropped, and the defaults come from the pose through the skeleton map.
    const int32_t prop = torvik::skeleton::SkeletonFindNode(avatar.skeleton, torvik::crc32("prop"));
    const int32_t c = torvik::skeleton::SkeletonFindNode(avatar.skeleton, torvik::crc32("prop/c"));
    avatar.pose->m_X[c].t = math::float4(0, 4, 0, 0);
    for (const float poseScale : {2.0f, 3.0f})
    {
        avatar.pose->m_X[prop].s = math::float4(poseScale, 2, 2, 1);
        HandSet hand(m_Allocator);
        hand.Channel("prop/c", 1);
        hand.Constant("prop", 3, {2, 2, 2});
        a::AnimatorGenericBindingConstant* bound = a::CreateAnimatorGenericBindingsOpt(
            hand.Build(), *m_Root, avatar.avatar, nullptr, flattened, true, m_Allocator, m_Root->GetGameObject());
        const torvik::animation::ControllerBindingConstant& binding = *bound->controllerBindingConstant;
        const bool dropped = poseScale == 2.0f;
        EXPECT_EQ(bound->skipConstantCurves, dropped) << poseScale;
        EXPECT_EQ(binding.dynamicValuesConstant->m_Count, dropped ? 1u : 2u);
        EXPECT_EQ(binding.dynamicValuesDefault->m_PositionValues.Get()[0].y(), 4.0f);
        if (!dropped)
        {
            EXPECT_EQ(binding.dynamicValuesDefault->m_ScaleValues.Get()[0].x(), 3.0f);
        }
        a::DestroyAnimatorGenericBindings(bound, m_Allocator);
    }
    a::DestroyAvatarBindingConstant(flattened, m_Allocator);
}

TEST_F(AnimatorBindingsTest, DefaultsComeFromTheSceneAndTheControllersParameters)
{
    TransformOf(m_A).SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(2, 3, 4));
    ProbeOf(m_ProbeA).x = 7.5f;
    HandSet hand(m_Allocator);
    hand.Float(Field("a", "x"));
    a::GenericBinding speed;
    a::GetGenericAnimationBindingCache().CreateGenericBinding("", 95, nullptr, "Speed", false, speed);
    hand.Float(speed);
    hand.Float(Field("missing", "x"));
    hand.Channel("a", 1);
    hand.Channel("missing", 1);
    hand.Channel("a", 2);
    hand.Channel("a", 3);
    hand.Parameters({-1, 1});

    // A controller of two float parameters and three layers: without a skeleton mask, with the
    // root weighted 0, and with it weighted 1.
    torvik::memory::ChainedAllocator blob(1 << 12);
    auto* controller = new (blob.Allocate(sizeof(torvik::animation::ControllerConstant), 16))
        torvik::animation::ControllerConstant();
    torvik::ValueArrayConstant* parameters = torvik::CreateValueArrayConstant(torvik::kFloatType, 2, blob);
    parameters->m_ValueArray.Get()[0] = {torvik::crc32("Jump"), 0, torvik::kFloatType, 0};
    parameters->m_ValueArray.Get()[1] = {torvik::crc32("Speed"), 0, torvik::kFloatType, 1};
    torvik::ValueArray* parameterDefaults = torvik::CreateValueArray(parameters, blob);
    parameterDefaults->m_FloatValues.Get()[0] = 9.0f;
    parameterDefaults->m_FloatValues.Get()[1] = 0.75f;
    controller->m_Values.Set(parameters);
    controller->m_DefaultValues.Set(parameterDefaults);
    auto* layerPointers = static_cast<OffsetPtr<torvik::animation::LayerConstant>*>(
        blob.Allocate(3 * sizeof(OffsetPtr<torvik::animation::LayerConstant>), 8));
    auto* elements = static_cast<torvik::animation::SkeletonMaskElement*>(
        blob.Allocate(2 * sizeof(torvik::animation::SkeletonMaskElement), 4));
    elements[0] = {0, 0.0f};
    elements[1] = {0, 1.0f};
    for (int l = 0; l < 3; ++l)
    {
        auto* layer = new (blob.Allocate(sizeof(torvik::animation::LayerConstant), 16))
            torvik::animation::LayerConstant();
        if (l > 0)
        {
            auto* mask = new (blob.Allocate(sizeof(torvik::animation::SkeletonMask), 8))
                torvik::animation::SkeletonMask();
            mask->m_Count = 1;
            mask->m_Data.Set(&elements[l - 1]);
            layer->m_SkeletonMask.Set(mask);
        }
        new (&layerPointers[l]) OffsetPtr<torvik::animation::LayerConstant>();
        layerPointers[l].Set(layer);
    }
    controller->m_LayerCount = 3;
    controller->m_LayerArray.Set(layerPointers);

    a::AnimatorGenericBindingConstant* bound = Bind(hand.Build(), false, nullptr, controller);
    const torvik::ValueArray& defaults = *bound->controllerBindingConstant->dynamicValuesDefault;
    ASSERT_EQ(defaults.m_FloatCount, 3u);
    EXPECT_EQ(defaults.m_FloatValues.Get()[0], 7.5f);
    EXPECT_EQ(defaults.m_FloatValues.Get()[1], 0.75f); // "Speed" through the parameter map
    EXPECT_EQ(defaults.m_FloatValues.Get()[2], 0.0f);
    // The missing transform's position slot (1) keeps its place.
    const math::float4 position = defaults.m_PositionValues.Get()[0];
    EXPECT_EQ(Vector3f(position.x(), position.y(), position.z()), Vector3f(1, 2, 3));
    const math::float4 rotation = defaults.m_QuaternionValues.Get()[0];
    EXPECT_FLOAT_EQ(rotation.y(), 0.6f);
    EXPECT_FLOAT_EQ(rotation.w(), 0.8f);
    const math::float4 scale = defaults.m_ScaleValues.Get()[0];
    EXPECT_EQ(scale.z(), 4.0f);
    EXPECT_EQ(scale.w(), 1.0f);
    const uint8_t* rootMotion = bound->controllerBindingConstant->layerRootMotionMask;
    ASSERT_NE(rootMotion, nullptr);
    EXPECT_EQ(rootMotion[0], 1);
    EXPECT_EQ(rootMotion[1], 0);
    EXPECT_EQ(rootMotion[2], 1);
    EXPECT_EQ(bound->controllerBindingConstant->skeletonTQSMap, nullptr);
    EXPECT_EQ(bound->controllerBindingConstant->controller, controller);
    a::DestroyAnimatorGenericBindings(bound, m_Allocator);
    a::DestroyAnimatorGenericBindings(nullptr, m_Allocator);
    a::DestroyAvatarBindingConstant(nullptr, m_Allocator);
    a::DestroyControllerBindingConstant(nullptr, m_Allocator);
}
TEST_F(AnimatorBindingsTest, AFlattenedSkinTakesItsRootBonesNodeAndTransformsOfNoNodeAreLeftOut)
{
    HandAvatar avatar({"", "hips", "hips/x"}, {-1, 0, 1});
    BindingSceneTesting::Child("x", *m_Root);
    Orvane::GameObject& skin = BindingSceneTesting::Child("skin", *m_Root, "SkinnedMeshRenderer");
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh.SetRootBoneNameHash(torvik::crc32("hips"));
    skin.QueryComponent<SkinnedMeshRenderer>()->SetMesh(&mesh);
    a::AvatarBindingConstant* flattened = a::CreateAvatarBindingConstantOpt(*m_Root, avatar.avatar, m_Allocator);
    // "a" and "b" stand for no node and carry no skin: they are left out.
    ASSERT_EQ(flattened->flattenedSkeletonTransformsCount, 2u);
    EXPECT_EQ(flattened->flattenedSkeletonTransforms[0].skeletonIndex, 2);
    EXPECT_EQ(flattened->flattenedSkeletonTransforms[0].updateIndex, 2);
    EXPECT_EQ(flattened->flattenedSkeletonTransforms[1].transform, &skin.GetComponentTransform());
    EXPECT_EQ(flattened->flattenedSkeletonTransforms[1].skeletonIndex, -1);
    EXPECT_EQ(flattened->flattenedSkeletonTransforms[1].updateIndex, 1);
    DestroyObjectHighLevel(&skin);
    EXPECT_EQ(flattened->flattenedSkeletonTransforms[1].transform, nullptr);
    a::DestroyAvatarBindingConstant(flattened, m_Allocator);
}

TEST_F(AnimatorBindingsTest, ALayoutTransformIsWrittenOnlyOnARealChangeAndItsFieldsRedoItsPosition)
{
    Orvane::GameObject& panel = CreateGameObjectWithHideFlags("panel", true, 0, "RectTransform", nullptr);
    Transform& rect = panel.GetComponentTransform();
    rect.SetParent(m_Root, Transform::kLocalPositionStays);
    HandSet hand(m_Allocator);
    a::GenericBinding size;
    a::GetGenericAnimationBindingCache().CreateGenericBinding("panel", 224, nullptr, "m_SizeDelta.x", false, size);
    hand.Float(size);
    hand.Channel("panel", 1);
    a::AnimatorGenericBindingConstant* bound = Bind(hand.Build(), false);
    EXPECT_TRUE(bound->hasRectTransform);
    ASSERT_EQ(bound->genericBindings[0].targetObject, &rect);
    m_Root->SendTransformChangedToModifiedTransforms();
    torvik::ValueArray* values =
        torvik::CreateValueArray(bound->controllerBindingConstant->dynamicValuesConstant, m_Allocator);
    values->m_PositionValues.Get()[0] = math::float4(0, 0, 0.000001f, 0); // below the compare's epsilon
    a::SetGenericTransformPropertyValues(*bound, *values, nullptr);
    EXPECT_EQ(rect.GetPendingChangeMask(), 0);
    values->m_PositionValues.Get()[0] = math::float4(0, 1, 0, 0);
    a::SetGenericTransformPropertyValues(*bound, *values, nullptr);
    EXPECT_EQ(rect.GetPendingChangeMask(), 1);
    m_Root->SendTransformChangedToModifiedTransforms();
    values->m_FloatValues.Get()[0] = 40.0f;
    a::SetGenericFloatPropertyValues(*bound, *values);
    EXPECT_EQ(rect.GetPendingChangeMask(), 1);
    torvik::DestroyValueArray(values, m_Allocator);
    a::DestroyAnimatorGenericBindings(bound, m_Allocator);
}
} // namespace AnimatorGenericBindingsTests
