// The generic binding cache: binding keys from names, the fields a type tree offers, binding on
// native components, scripts, active flags and handlers, and writes that report change.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoTypes.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/BindingScene.h"
#include "Runtime/Animation/Testing/BindingScriptTest.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/torvik/animation/clipmuscle.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace GenericAnimationBindingCacheTests
{
namespace oa = OrvaneEngine::Animation;

// A script component with one field for each kind the cache can bind on a script: float, bool and
// object reference. Its layout is what the offsets registered in SetUp refer to.
struct CacheProbe : OrvaneEngine::MonoBehaviour
{
    float speed = 0.0f;
    bool flag = false;
    ScriptRef<MonoObject> target; // a transform
};

uint32_t Crc(const char* text)
{
    // The expected hashes come from zlib and not from the runtime's own CRC code, so an error
    // there cannot cancel itself out. Hashing zero bytes from seed 0 gives 0.
    return uint32_t(::crc32(0L, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}

class GenericBindingCacheTest : public BindingScriptTesting::BindingScriptTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the test image and the class lookup used below belong to the base
        // fixture.
        BindingScriptTest::SetUp();
        // The class and its fields are registered before a component is attached, so the fields
        // are known by the time anything binds to them.
        m_Probe = ManagedClassBuilder(m_TestImage, "Tests", "CacheProbe")
                      .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                      .CppType<CacheProbe>();
        // The offset is taken from the C++ struct, which is why a bound curve's pointer can later
        // be compared with the address of First().speed.
        ManagedClassBuilder(m_Probe).AddField(
            {"speed", MONO_TYPE_R4, ManagedBinding::ClassOf<float>(), ORVANE_SCRIPT_FIELD_OFFSET(CacheProbe, speed)});
        ManagedClassBuilder(m_Probe).AddField(
            {"flag", MONO_TYPE_BOOLEAN, ManagedBinding::ClassOf<bool>(), ORVANE_SCRIPT_FIELD_OFFSET(CacheProbe, flag)});
        ManagedClassBuilder(m_Probe).AddField({"target", MONO_TYPE_CLASS, ClassNamed("OrvaneEngine", "Transform"),
                                               ORVANE_SCRIPT_FIELD_OFFSET(CacheProbe, target)});
        const BindingSceneTesting::Scene scene = BindingSceneTesting::BuildScene(nullptr, nullptr);
        m_Scene = scene;
        m_First = &Attach(*scene.scripted, m_Probe);
        // The second component of the same script sits on another object, so the two share a field
        // layout but not an address.
        m_Second = &Attach(BindingSceneTesting::Child("other", *scene.root), m_Probe);
        m_Script = &ScriptFor(m_Probe);
    }
    // Goes through the cache's own conversion from names to a key, so a binding made here already
    // carries a muscle's or a handler's custom type if the cache assigns one. For class 114 the
    // script tells which fields exist.
    oa::GenericBinding Make(const char* path, int classID, const char* attribute, bool pptr = false,
                            MonoScript* script = nullptr)
    {
        oa::GenericBinding binding;
        Cache().CreateGenericBinding(path, classID, script, attribute, pptr, binding);
        return binding;
    }
    // Takes the route the binding's own flag asks for and looks for the path below the scene's
    // root. The result is -1 when nothing was bound; otherwise it tells what kind of value the
    // curve drives.
    int Bind(const oa::GenericBinding& binding, oa::BoundCurve& out)
    {
        return binding.isPPtrCurve ? Cache().BindPPtrGeneric(binding, *m_Scene.root, out)
                                   : Cache().BindGeneric(binding, *m_Scene.root, out);
    }
    // The shared cache of the runtime, unlike the local ones in the plain TESTs, which can be
    // changed without affecting the other tests.
    static oa::GenericAnimationBindingCache& Cache() { return oa::GetGenericAnimationBindingCache(); }
    CacheProbe& First() { return Script<CacheProbe>(*m_First); }

    BindingSceneTesting::Scene m_Scene;
    MonoClass* m_Probe = nullptr;
    MonoScript* m_Script = nullptr;
    MonoBehaviour* m_First = nullptr;
    MonoBehaviour* m_Second = nullptr;
};

// ---- Keys ----

TEST(GenericBindingHash, PathsAndAttributesAreZlibCrc32AndTheEmptyStringIsZero)
{
    // A fixed seed, so a failing round comes back with the same strings on the next run.
    std::mt19937 random(174);
    oa::GenericAnimationBindingCache cache;
    oa::GenericBinding empty;
    // An empty path hashes to 0, which is the key the tests below use for the root itself.
    cache.CreateGenericBinding("", 4, nullptr, "", false, empty);
    EXPECT_EQ(empty.path, 0u);
    EXPECT_EQ(empty.attribute, 0u);
    // Random UTF-8: one to four byte sequences of random code points.
    for (int round = 0; round < 200; ++round)
    {
        std::string path, attribute;
        for (std::string* text : {&path, &attribute})
        {
            const int length = int(random() % 12);
            for (int i = 0; i < length; ++i)
            {
                // Starts at 1 because a zero character would end the C string early and the two
                // hashes would cover different lengths. The branches then encode by size: 0xE9 is
                // below 0x800 and becomes 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
                const uint32_t cp = 1 + random() % 0x10FFF0;
                if (cp < 0x80)
                    *text += char(cp);
                else if (cp < 0x800)
                    *text += {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
                else if (cp < 0x10000)
                    *text += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
                else
                    *text += {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)),
                              char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
            }
        }
        oa::GenericBinding binding;
        cache.CreateGenericBinding(path.c_str(), 108, nullptr, attribute.c_str(), false, binding);
        EXPECT_EQ(binding.path, Crc(path.c_str()));
        EXPECT_EQ(binding.attribute, Crc(attribute.c_str()));
        // No custom type was claimed, so the attribute stays a plain hash and is not replaced by
        // an index.
        EXPECT_EQ(binding.customType, 0);
    }
}

TEST(GenericBindingHash, AnAnimatorMuscleNameBecomesAMuscleChannelButNotAsAReferenceCurve)
{
    oa::GenericAnimationBindingCache cache;
    // A muscle the runtime knows: index 0's name, looked up through its hash.
    int32_t index = -1;
    const char* name = nullptr;
    // Takes the first candidate the runtime knows. The assignment inside the condition keeps its
    // index, which the muscle binding is compared with below; if none is known the test stops at
    // the assertion.
    for (const char* candidate : {"Spine Front-Back", "Chest Front-Back", "Neck Nod Down-Up"})
        if ((index = torvik::animation::FindMuscleIndex(Crc(candidate))) >= 0)
        {
            name = candidate;
            break;
        }
    ASSERT_NE(name, nullptr);
    oa::GenericBinding muscle;
    cache.CreateGenericBinding("", 95, nullptr, name, false, muscle);
    EXPECT_EQ(muscle.customType, oa::kBindMuscle);
    // For a muscle the attribute field holds the muscle's index and not a hash, so it can only be
    // read together with customType.
    EXPECT_EQ(muscle.attribute, uint32_t(index));
    EXPECT_TRUE(oa::IsMuscleBinding(muscle));
    oa::GenericBinding reference;
    // The same class and name as a reference curve: a muscle is a float channel, so the name is
    // hashed like an ordinary attribute.
    cache.CreateGenericBinding("", 95, nullptr, name, true, reference);
    EXPECT_EQ(reference.customType, 0);
    EXPECT_EQ(reference.attribute, Crc(name));
    EXPECT_FALSE(oa::IsMuscleBinding(reference));
    // Another class never takes muscles.
    oa::GenericBinding light;
    cache.CreateGenericBinding("", 108, nullptr, name, false, light);
    EXPECT_EQ(light.customType, 0);
}

// ---- The type-tree walk ----

struct TreeField
{
    const char* name;
    const char* type;
    uint32_t meta;
    // Byte offset in the object; the top bit marks an offset in a script instance.
    uint32_t offset;
    int parent; // index into the table, -1 for a top-level field
};

TEST(GenericBindingTypeTree, FieldKindsFlagsAndOffsetKindsDecideWhatBinds)
{
    // The mark on script offsets. Offset 20 in a script is stored as 0x80000014, and the walk has
    // to take the bit off before the number can be used as an offset.
    const uint32_t script = 0x80000000u;
    const uint32_t none = kTypeTreeUnassignedByteOffset;
    // A parent must stand before its children, since the loop below looks it up among the nodes
    // already added. Entry 7 is a child of entry 6 in this way.
    const TreeField fields[] = {
        {"m_Speed", "float", 0, 8, -1},            // 0: float
        {"m_On", "bool", 0, 12, -1},               // 1: bool
        {"m_Byte", "UInt8", 0x100, 13, -1},        // 2: integer as bool
        {"m_Plain", "UInt8", 0, 14, -1},           // 3: a plain byte binds nothing
        {"m_Frozen", "float", 1u << 23, 16, -1},   // 4: do-not-animate
        {"m_Script", "float", 0, script | 20, -1}, // 5: a script offset in a native walk
        {"m_Color", "ColorRGBA", 0, none, -1},     // 6: no offset, children still visited
        {"r", "float", 0, 24, 6},                  // 7: "m_Color.r"
        {"m_Int", "int", 0, 28, -1},               // 8: int binds nothing
    };
    TypeTree tree;
    std::vector<TypeTreeIterator> nodes;
    for (const TreeField& f : fields)
    {
        const TypeTreeIterator node = tree.AddChild(f.parent < 0 ? tree.Root() : nodes[size_t(f.parent)]);
        tree.AssignNameString(node, f.name);
        tree.AssignTypeString(node, f.type);
        tree.GetNode(node.GetIndex()).m_Index = int32_t(node.GetIndex());
        tree.AssignByteOffset(node, f.offset);
        tree.GetNode(node.GetIndex()).m_MetaFlag = f.meta;
        nodes.push_back(node);
    }
    // The native walk. Five entries drop out: the plain byte, the field flagged against animation,
    // the script offset, the int, and the color itself, which has no offset.
    const std::vector<oa::CachedBinding> native = oa::CollectTypeTreeBindings(tree, false, nullptr);
    struct Expected
    {
        const char* path;
        uint32_t offset;
        // 5 is a float and 6 a bool. A UInt8 counts as a bool only with the 0x100 flag, which is
        // what separates m_Byte from m_Plain.
        int bindType;
    } expected[] = {{"m_Speed", 8, 5}, {"m_On", 12, 6}, {"m_Byte", 13, 6}, {"m_Color.r", 24, 5}};
    ASSERT_EQ(native.size(), std::size(expected));
    // The result is ordered by hash and not by the order in the tree, as the search over a class's
    // fields relies on it. Strictly ascending also means no hash appears twice.
    for (size_t i = 1; i < native.size(); ++i)
        EXPECT_LT(native[i - 1].attributeHash, native[i].attributeHash);
    for (const Expected& e : expected)
    {
        const auto it = std::find_if(native.begin(), native.end(),
                                     [&](const oa::CachedBinding& b) { return b.attributeHash == Crc(e.path); });
        ASSERT_NE(it, native.end()) << e.path;
        EXPECT_EQ(it->offset, e.offset) << e.path;
        EXPECT_EQ(it->bindType, e.bindType) << e.path;
        // There is no class to check for a float or bool; -1 marks a field that is not a
        // reference.
        EXPECT_EQ(it->valueClassID, -1) << e.path;
    }
    // A script walk takes only script offsets, with the mark taken off.
    const std::vector<oa::CachedBinding> scripted = oa::CollectTypeTreeBindings(tree, true, nullptr);
    // The same tree walked as a script's: the eight other fields lack the mark and are passed
    // over, even those that bound natively above.
    ASSERT_EQ(scripted.size(), 1u);
    EXPECT_EQ(scripted[0].attributeHash, Crc("m_Script"));
    EXPECT_EQ(scripted[0].offset, 20u);
}

// ---- Binding ----

TEST_F(GenericBindingCacheTest, TheActiveFlagBindsBelowTheRootOnlyAndAlwaysReportsNoChange)
{
    oa::BoundCurve root;
    // An empty path is the root, whose active flag is refused: the result is -1 and the curve
    // stays unbound.
    EXPECT_EQ(Bind(Make("", 1, "m_IsActive"), root), -1);
    EXPECT_EQ(root.bindType, 0);
    oa::BoundCurve lamp;
    ASSERT_EQ(Bind(Make("lamp", 1, "m_IsActive"), lamp), kBindFloatToBool);
    EXPECT_EQ(lamp.bindType, 7);
    Orvane::GameObject& lampObject = m_Scene.lamp->GetGameObject();
    EXPECT_EQ(lamp.targetObject, &lampObject);
    // 0.0005 is close enough to zero to count as off.
    EXPECT_FALSE(oa::SetBoundCurveFloatValue(lamp, 0.0005f));
    EXPECT_FALSE(lampObject.IsSelfActive());
    EXPECT_EQ(oa::GetBoundCurveFloatValue(lamp), 0.0f);
    // The sign does not matter, so -0.5 switches the object on. That is a real change from the
    // line before, and the write still returns false: for this kind the result says nothing about
    // whether the state moved.
    EXPECT_FALSE(oa::SetBoundCurveFloatValue(lamp, -0.5f));
    EXPECT_TRUE(lampObject.IsSelfActive());
    EXPECT_EQ(oa::GetBoundCurveFloatValue(lamp), 1.0f);
    oa::BoundCurve other;
    // The path and class are good and the active flag binds there, but no other attribute of the
    // game object does.
    EXPECT_EQ(Bind(Make("lamp", 1, "m_Layer"), other), -1);
}

TEST_F(GenericBindingCacheTest, ScriptFieldsBindByKindAndWritesReportChange)
{
    oa::BoundCurve speed;
    ASSERT_EQ(Bind(Make("scripted", 114, "speed", false, m_Script), speed), oa::kBindResultFloat);
    EXPECT_EQ(speed.bindType, 5);
    // The curve points straight into the script instance, so a write needs no further lookup.
    EXPECT_EQ(speed.targetPtr, &First().speed);
    EXPECT_EQ(speed.targetObject, m_First);
    EXPECT_TRUE(oa::SetBoundCurveFloatValue(speed, 2.5f));
    // The same value a second time changes nothing, and the result says so.
    EXPECT_FALSE(oa::SetBoundCurveFloatValue(speed, 2.5f));
    EXPECT_EQ(oa::GetBoundCurveFloatValue(speed), 2.5f);
    // Written as given; a NaN written again is no change.
    EXPECT_TRUE(oa::SetBoundCurveFloatValue(speed, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(First().speed));
    // NaN is unequal to itself, so a plain comparison of old and new would report a change on
    // every write of it.
    EXPECT_FALSE(oa::SetBoundCurveFloatValue(speed, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(oa::SetBoundCurveFloatValue(speed, std::numeric_limits<float>::infinity()));

    oa::BoundCurve flag;
    ASSERT_EQ(Bind(Make("scripted", 114, "flag", false, m_Script), flag), kBindFloatToBool);
    EXPECT_EQ(flag.bindType, 6);
    // The rows run in order on one field, so changed is relative to the row above. The first finds
    // the flag false, and 0.5 sets it; -0.5 sets it again, hence no change. The limit lies just
    // above 0.001 in magnitude: 0.0011 is true while -0.001 is false. Infinity is true and NaN is
    // false.
    const struct
    {
        float value;
        bool expected;
        bool changed;
    } writes[] = {{0.5f, true, true},
                  {-0.5f, true, false},
                  {0.0005f, false, true},
                  {0.0011f, true, true},
                  {-0.001f, false, true},
                  {0.0f, false, false},
                  {std::numeric_limits<float>::infinity(), true, true},
                  {std::numeric_limits<float>::quiet_NaN(), false, true}};
    for (const auto& w : writes)
    {
        EXPECT_EQ(oa::SetBoundCurveFloatValue(flag, w.value), w.changed) << w.value;
        EXPECT_EQ(First().flag, w.expected) << w.value;
        // Reading gives 1 or 0 and not the number written, as only the bool is stored.
        EXPECT_EQ(oa::GetBoundCurveFloatValue(flag), w.expected ? 1.0f : 0.0f) << w.value;
    }
}

TEST_F(GenericBindingCacheTest, CurveKindsMustFitTheFieldKind)
{
    // A float curve on a reference field, and a reference curve on a float field.
    oa::BoundCurve bound;
    // A leftover pointer from an earlier use. The failed bind must clear it, or a later write
    // through the curve would land in the wrong place.
    bound.targetPtr = &bound;
    EXPECT_EQ(Bind(Make("scripted", 114, "target", false, m_Script), bound), -1);
    EXPECT_EQ(bound.bindType, 0);
    EXPECT_EQ(bound.targetPtr, nullptr);
    EXPECT_EQ(bound.targetObject, nullptr);
    // The reverse mismatch: an object reference cannot go into the float field, though the name
    // and script are right.
    EXPECT_EQ(Bind(Make("scripted", 114, "speed", true, m_Script), bound), -1);
    EXPECT_EQ(bound.bindType, 0);
    EXPECT_EQ(bound.targetPtr, nullptr);
    // A reference curve of a native class, and one with no script.
    EXPECT_EQ(Bind(Make("lamp", 108, "m_Cookie", true), bound), -1);
    // Class 114 alone does not tell which fields exist; without the script there is no table to
    // look the name up in.
    EXPECT_EQ(Bind(Make("scripted", 114, "speed", false, nullptr), bound), -1);
}

TEST_F(GenericBindingCacheTest, AReferenceFieldTakesObjectsOfItsClassThroughTheSlot)
{
    oa::BoundCurve target;
    // For a reference the result is the class ID of the field's type, not one of the result kinds
    // used for floats and bools.
    ASSERT_EQ(Bind(Make("scripted", 114, "target", true, m_Script), target), Transform::kClassID);
    EXPECT_EQ(target.bindType, 9);
    // An empty slot reads as instance ID 0.
    EXPECT_EQ(oa::GetBoundCurveIntValue(target), 0);
    EXPECT_TRUE(oa::SetBoundCurveIntValue(target, m_Scene.arm->GetInstanceID()));
    // The curve carries instance IDs, but the field holds the object's managed wrapper, so a write
    // has to translate from one to the other.
    EXPECT_EQ(First().target.Get(), Scripting::ScriptingWrapperFor(m_Scene.arm));
    EXPECT_EQ(oa::GetBoundCurveIntValue(target), m_Scene.arm->GetInstanceID());
    EXPECT_FALSE(oa::SetBoundCurveIntValue(target, m_Scene.arm->GetInstanceID()));
    // A light is not a transform: the slot is cleared, never given the wrong type.
    EXPECT_TRUE(oa::SetBoundCurveIntValue(target, m_Scene.lamp->GetInstanceID()));
    EXPECT_EQ(First().target.Get(), nullptr);
    // The slot is already empty, so writing 0 is no change. The unknown ID after it finds no
    // object, counts as empty too and reports the same.
    EXPECT_FALSE(oa::SetBoundCurveIntValue(target, 0));
    EXPECT_FALSE(oa::SetBoundCurveIntValue(target, 987654321));
}

TEST_F(GenericBindingCacheTest, TwoComponentsOfOneScriptShareAnEntryRebuiltAfterADomainReload)
{
    oa::BoundCurve first, second;
    ASSERT_EQ(Bind(Make("scripted", 114, "speed", false, m_Script), first), oa::kBindResultFloat);
    ASSERT_EQ(Bind(Make("other", 114, "speed", false, m_Script), second), oa::kBindResultFloat);
    // The entry belongs to the script and holds offsets; the address of a particular component is
    // worked out at each bind. That is how one entry serves two different pointers.
    EXPECT_EQ(Cache().GetScriptBindingCountForTests(), 1u);
    EXPECT_NE(first.targetPtr, second.targetPtr);
    EXPECT_EQ(second.targetObject, m_Second);
    // A reload drops the entries, since they describe script classes of the old domain. The next
    // bind builds the entry again, and as the component did not move, it gives the same address as
    // before.
    Cache().DidReloadDomain();
    EXPECT_EQ(Cache().GetScriptBindingCountForTests(), 0u);
    oa::BoundCurve again;
    ASSERT_EQ(Bind(Make("scripted", 114, "speed", false, m_Script), again), oa::kBindResultFloat);
    EXPECT_EQ(again.targetPtr, first.targetPtr);
    EXPECT_EQ(Cache().GetScriptBindingCountForTests(), 1u);
}

TEST_F(GenericBindingCacheTest, NativeFieldsBindByTheComponentsOwnClass)
{
    // "m_UpdateWhenOffscreen" is the skinned renderer's alone: through the base class 25 it binds
    // on the skinned renderer and never on the root's mesh renderer.
    oa::BoundCurve skinned;
    ASSERT_EQ(Bind(Make("body", 25, "m_UpdateWhenOffscreen"), skinned), kBindFloatToBool);
    // The binding names the base class, but the field is looked up in the class of the component
    // that was found.
    EXPECT_EQ(skinned.targetObject, m_Scene.skin);
    oa::BoundCurve mesh;
    EXPECT_EQ(Bind(Make("", 25, "m_UpdateWhenOffscreen"), mesh), -1);
    // Class IDs past the table, and unknown ones, bind nothing.
    for (int classID : {327, 9999, -3})
        EXPECT_EQ(Bind(Make("", classID, "m_Enabled"), mesh), -1) << classID;
    oa::BoundCurve animator;
    EXPECT_EQ(Bind(Make("", 95, "Speed"), animator), oa::kBindResultFloat);
    // The animator's parameter succeeds with a float result but has no bind type, so a bind type
    // of 0 alone does not mean failure; the result has to be checked as well.
    EXPECT_EQ(animator.bindType, 0);
}

// The search over a class's sorted fields: every field the type tree offers binds at its offset,
// and a hash just beside each, or beyond the first and the last, binds nothing.
TEST_F(GenericBindingCacheTest, EveryFieldOfAClassIsFoundAndNoHashBetweenThem)
{
    ::TypeTree tree;
    // Built from the live root transform, so the offsets are those of the very object the curves
    // are bound to below.
    GenerateTypeTree(*m_Scene.root, tree);
    const std::vector<oa::CachedBinding> fields = oa::CollectTypeTreeBindings(tree, false, nullptr);
    ASSERT_GE(fields.size(), 10u);
    // Supplies the class and path for the lookups. Only the attribute is replaced, so raw hashes
    // can be tried without a name that produces them.
    oa::GenericBinding binding = Make("", 4, "m_LocalPosition.x");
    auto bound = [&](uint32_t hash, oa::BoundCurve& out)
    {
        binding.attribute = hash;
        return Cache().BindGeneric(binding, *m_Scene.root, out);
    };
    std::vector<uint32_t> hashes;
    for (const oa::CachedBinding& field : fields)
    {
        hashes.push_back(field.attributeHash);
        oa::BoundCurve out;
        EXPECT_NE(bound(field.attributeHash, out), -1) << field.attributeHash;
        // The distance from the object's start must equal the field's offset. A search that
        // stopped at a neighbouring entry would bind as well, but at the wrong place.
        EXPECT_EQ(static_cast<char*>(out.targetPtr) - reinterpret_cast<char*>(m_Scene.root), ptrdiff_t(field.offset))
            << field.attributeHash;
    }
    const auto taken = [&](uint32_t hash) { return std::find(hashes.begin(), hashes.end(), hash) != hashes.end(); };
    // The two ends of the hash range, to try the search before its first entry and after its last.
    std::vector<uint32_t> missing = {0u, 0xFFFFFFFFu};
    for (uint32_t hash : hashes)
        for (uint32_t beside : {hash - 1, hash + 1})
            missing.push_back(beside);
    for (uint32_t hash : missing)
    {
        // A neighbour can itself be a real field: with hashes 10 and 11, the value beside 10 is
        // taken and must bind, so it is left out here.
        if (taken(hash))
            continue;
        oa::BoundCurve out;
        EXPECT_EQ(bound(hash, out), -1) << hash;
        EXPECT_EQ(out.targetPtr, nullptr) << hash;
    }
}

// A binding by names and the custom type a handler gives it.
struct HandlerCase
{
    const char* path;
    int classID;
    const char* attribute;
    int customType;
};

TEST_F(GenericBindingCacheTest, EveryHandlerBindsThroughTheCache)
{
    // The row with type 0 makes sure that an unknown name on a class that does have a handler is
    // not claimed by it.
    const HandlerCase cases[] = {{"body", 137, "blendShape.Smile", 20},
                                 {"", 108, "m_Bogus", 0}, // claimed by no handler: stays plain
                                 {"lamp", 108, "m_Intensity", 25},
                                 {"scripted", 114, "m_Enabled", 24}};
    for (const auto& c : cases)
    {
        const oa::GenericBinding binding = Make(c.path, c.classID, c.attribute, false, m_Script);
        EXPECT_EQ(binding.customType, c.customType) << c.attribute;
        if (c.customType == 0)
            continue;
        oa::BoundCurve bound;
        ASSERT_NE(Bind(binding, bound), -1) << c.attribute;
        EXPECT_EQ(bound.bindType, c.customType);
        EXPECT_NE(bound.customBinding, nullptr);
        // A write through a handler returns false even when it changes something; the effect is
        // checked on the components after the loop.
        EXPECT_FALSE(oa::SetBoundCurveFloatValue(bound, 0.75f)) << c.attribute;
    }
    EXPECT_FLOAT_EQ(m_Scene.lamp->GetLightData().m_Intensity, 0.75f);
    EXPECT_FLOAT_EQ(m_Scene.skin->GetBlendShapeWeight(0), 0.75f);
    // The 0.75 written to the script's enabled property is read as true.
    EXPECT_TRUE(m_First->GetEnabled());
    // Renderer material slots (21, 22) are claimed through the base class.
    // Renderer material properties are claimed through the base class: a mesh renderer (23)
    // takes the renderer's (25) handler.
    const oa::GenericBinding color = Make("", 23, "material._Color.r");
    const oa::GenericBinding rendererColor = Make("", 25, "material._Color.r");
    // Either slot of the material handler is accepted; what matters is that the derived class gets
    // the same one as the base class.
    EXPECT_TRUE(rendererColor.customType == 21 || rendererColor.customType == 22);
    EXPECT_EQ(color.customType, rendererColor.customType);
}

TEST_F(GenericBindingCacheTest, AHandlerBindsOnlyObjectsOfTheClassItServes)
{
    // A clip can pair any class with any custom type: each handler reads its target as its own
    // class, so a pairing it was not registered for binds nothing and leaves the curve as it was.
    const HandlerCase cases[] = {{"", 23, "m_Enabled", 24},             // script enabled on the mesh renderer
                                 {"body", 137, "m_Intensity", 25},      // light property on the skinned renderer
                                 {"lamp", 108, "blendShape.Smile", 20}, // blend shape on the light
                                 {"scripted", 114, "m_Intensity", 25}}; // light property on a script
    for (const auto& c : cases)
    {
        oa::GenericBinding binding = Make(c.path, c.classID, c.attribute, false, m_Script);
        // Set by hand after the key was made, since the cache would not assign these pairs itself.
        // Stored animation data can contain them all the same.
        binding.customType = uint8_t(c.customType);
        oa::BoundCurve bound;
        // A recognisable value, to show that a refused bind does not write its attribute into the
        // caller's curve.
        bound.attribute = 77;
        EXPECT_EQ(Bind(binding, bound), -1) << c.attribute;
        EXPECT_EQ(bound.bindType, 0) << c.attribute;
        EXPECT_EQ(bound.targetObject, nullptr) << c.attribute;
        EXPECT_EQ(bound.attribute, 77u) << c.attribute;
    }
    // The pairings the handlers were registered for still bind (through a base class too).
    oa::GenericBinding enabled = Make("scripted", 114, "m_Enabled", false, m_Script);
    oa::BoundCurve bound;
    EXPECT_NE(Bind(enabled, bound), -1);
    // A handler is registered for a class and serves the classes derived from it: the check must
    // accept the mesh renderer although the handler belongs to the renderer.
    oa::GenericBinding color = Make("", 23, "material._Color.r");
    ASSERT_NE(color.customType, 0);
    EXPECT_NE(Bind(color, bound), -1);
}

// A stored binding names its class and custom type apart: a handler's custom type on a class it
// was not registered for binds nothing, where it used to hand the handler a transform to read
// as a renderer or light.
TEST_F(GenericBindingCacheTest, AHandlersCustomTypeOnAnotherClassBindsNothing)
{
    const struct
    {
        const char* path;
        int classID;
        const char* attribute;
        bool pptr;
    } cases[] = {{"", 25, "material._Color.r", false},
                 {"", 25, "m_Materials.Array.data[0]", true},
                 {"lamp", 108, "m_Intensity", false},
                 {"body", 137, "blendShape.Smile", false}};
    for (const auto& c : cases)
    {
        oa::GenericBinding binding = Make(c.path, c.classID, c.attribute, c.pptr);
        ASSERT_NE(binding.customType, 0) << c.attribute;
        oa::BoundCurve served;
        // Binds on the right class first. The path, attribute and handler are thereby known to
        // work, so the failure below can only come from the changed class.
        ASSERT_NE(Bind(binding, served), -1) << c.attribute << " binds on its own class";
        // The transform is found on the same object, so the refusal cannot come from a missing
        // component. It has to come from comparing the class with the one the handler serves.
        binding.classID = 4; // every object has a transform
        oa::BoundCurve bound;
        EXPECT_EQ(Bind(binding, bound), -1) << c.attribute;
        EXPECT_EQ(bound.customBinding, nullptr) << c.attribute;
    }
}

TEST(GenericBindingRegistration, CustomTypesOutsideTheTableAreRefused)
{
    // A local cache, so the handler registered here never reaches the shared one.
    oa::GenericAnimationBindingCache cache;
    // Accepts whatever it is asked, so a refusal below comes from the cache's check of the type
    // number and not from the handler.
    struct NoBinding : IAnimationBinding
    {
        float GetFloatValue(const oa::BoundCurve&) const override { return 0; }
        void SetFloatValue(const oa::BoundCurve&, float) const override {}
        void SetPPtrValue(const oa::BoundCurve&, int) const override {}
        int GetPPtrValue(const oa::BoundCurve&) const override { return 0; }
        bool GenerateBinding(const std::string&, bool, oa::GenericBinding&) const override { return true; }
        int BindValue(Object&, const oa::GenericBinding&, oa::BoundCurve&) const override { return 1; }
    } handler;
    // Numbers on both sides of the accepted range: 26 and 255 lie past the end, -1 would index
    // before the start, and 0 and 8 are not open to handlers either. 25 is the last valid one.
    for (int type : {26, 255, -1, 0, 8})
        EXPECT_FALSE(cache.RegisterIAnimationBinding(108, type, &handler)) << type;
    EXPECT_TRUE(cache.RegisterIAnimationBinding(108, 25, &handler));
    EXPECT_EQ(cache.GetHandler(25), &handler);
    // Asking past the end answers null instead of reading beyond the table.
    EXPECT_EQ(cache.GetHandler(26), nullptr);
    // Registering null empties the slot. The cache keeps only a pointer, and the handler, declared
    // after it, is destroyed first, so this also leaves no pointer to a dead object.
    EXPECT_TRUE(cache.RegisterIAnimationBinding(108, 25, nullptr));
    EXPECT_EQ(cache.GetHandler(25), nullptr);
}
} // namespace GenericAnimationBindingCacheTests
