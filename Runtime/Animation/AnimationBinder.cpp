/*
 * Turns the identity of an animated curve (transform path, class, script, attribute) into a bound
 * record that says where and how a sampled float is written, and performs that write. Callers
 * collect CurveIDs in a lookup that numbers them densely, and BindCurves then fills one record per
 * number by finding the transform, the target object and finally an address with a packed type
 * word. SetFloatValue decodes that word for each write, and SetValueAwakeGeneric afterwards tells
 * targets whose memory was written directly. Transform curves also leave a temporary mark on their
 * transform, from which the topmost animated transforms are gathered. The type trees used to find
 * plain fields are shared through the single binder instance.
 */
#include "Runtime/Animation/AnimationBinder.h"

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
RuntimeStatic<AnimationBinder> s_AnimationBinder(kMemAnimation, 16, "Animation", "AnimationBinder",
                                                 RuntimeStatic<AnimationBinder>::kInitializeAtRuntimeInit, 0);

// Classes that binding treats by their own rules.
constexpr int kBinderClassMaterial = 21;
constexpr int kBinderClassRenderer = 25;
// Light curves take their own route: BindCurve hands them to the generic binding cache, so neither
// the component lookup nor the type tree here is used for them.
constexpr int kBinderClassLight = 108;
constexpr int kBinderClassSkinnedMeshRenderer = 137;

// The mark a transform carries while it has a bound transform curve (bit 13 of the flags word).
constexpr int kBinderTransformCurveMark = 0x2;

bool BinderStartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The slot number travels in the record's address field, which for material kinds is a plain
// integer and must not be dereferenced. SetFloatValue gets it back through MaterialSlot() and
// reaches the renderer through targetObject.
void* MaterialSlotAsAddress(int slot)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(slot));
}

// The decimal material slot after "[": digits up to the first '.', signed. False for a text
// that is no number or lies outside int.
bool ParseBinderMaterialSlot(const char* digits, size_t length, int& slot)
{
    // Sixteen characters plus the terminator fill the buffer exactly. A length of 0 comes from
    // text such as "[.name", with nothing between bracket and dot.
    if (length == 0 || length > 16)
        return false;
    char buffer[17];
    std::memcpy(buffer, digits, length);
    buffer[length] = 0;
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so a value left by an
    // earlier call would otherwise reject a good number.
    errno = 0;
    // long may be wider than int, so errno alone does not catch every number too large for a slot;
    // the range test below covers the rest.
    const long value = std::strtol(buffer, &end, 10);
    // The closing bracket may follow the number; nothing else may.
    if (end == buffer || errno != 0 || value < INT_MIN || value > INT_MAX || (*end != 0 && *end != ']'))
        return false;
    slot = static_cast<int>(value);
    return true;
}

// Material property grammar: "[slot].name.letter", "name.letter" or "name".
bool CalculateBinderMaterialTarget(const char* attribute, void** address, uint32_t* type)
{
    *address = nullptr;
    *type = AnimationBinder::kUnbound;
    int slot = 0;
    const char* property = attribute;
    if (attribute[0] == '[')
    {
        const char* dot = std::strchr(attribute, '.');
        if (dot == nullptr)
            return false;
        // The text handed over still holds the closing bracket: for "[2]._Color.g" the dot is at
        // index 3, so two characters, "2]", are parsed and give slot 2.
        if (!ParseBinderMaterialSlot(attribute + 1, size_t(dot - attribute - 1), slot))
            return false;
        // A negative slot names no material.
        if (slot < 0)
            return false;
        property = dot + 1;
    }
    // Only the first dot after the slot prefix splits name from component. Without one the whole
    // text names a float property.
    const char* dot = std::strchr(property, '.');
    if (dot == nullptr)
    {
        const int index = Prismel::GetFastPropertyIndexByName(property);
        if (index < 0 || index > 0xFFFFFF)
            return false;
        *type = AnimationBinder::kBindMaterialFloat | (uint32_t(index) << 4);
        *address = MaterialSlotAsAddress(slot);
        return true;
    }
    const std::string name(property, size_t(dot - property));
    const char letter = dot[1];
    const size_t attributeLength = std::strlen(attribute);
    // Scale and offset are told apart by the first letter after the dot, but their axis comes from
    // the last character of the whole attribute. "_MainTex.offset.x" has letter 'o' and last
    // character 'x', which gives component 2; a last character other than 'x' gives 3.
    const char last = attributeLength != 0 ? attribute[attributeLength - 1] : 0;
    uint32_t kind = AnimationBinder::kBindMaterialColor;
    uint32_t component = 0;
    switch (letter)
    {
    case 'r':
        if (dot[2] != 0)
            return false;
        component = 0;
        break;
    case 'x':
        component = 0;
        break;
    case 'g':
    case 'y':
        component = 1;
        break;
    case 'b':
    case 'z':
        component = 2;
        break;
    case 'a':
    case 'w':
        component = 3;
        break;
    case 's':
        kind = AnimationBinder::kBindMaterialScaleAndOffset;
        component = last == 'x' ? 0 : 1;
        break;
    case 'o':
        kind = AnimationBinder::kBindMaterialScaleAndOffset;
        component = last == 'x' ? 2 : 3;
        break;
    default:
        return false;
    }
    const int index = Prismel::GetFastPropertyIndexByName(name.c_str());
    // The index has to fit the 24 bits between the kind (low 4 bits) and the component (top 4
    // bits). Index 5 with component 1 packs to 0x10000050 plus the kind; a larger index would
    // spill into the component.
    if (index < 0 || index > 0xFFFFFF)
        return false;
    *type = kind | (uint32_t(index) << 4) | (component << 28);
    *address = MaterialSlotAsAddress(slot);
    return true;
}

// Class ids come from curve data, so they are range-checked before being used to look up a
// component. Zero and negative ids are refused.
bool IsBindableClassID(int classID)
{
    return classID > 0 && classID <= Object::ms_MaxClassID;
}

Transform* FindBinderTargetTransform(Transform& root, const char* path)
{
    return path[0] == 0 ? &root : FindRelativeTransformWithPath(root, path, false);
}

// Returns the object that the curve's writes go through, or null if there is none. For a material
// curve that is the renderer, not the material, because the material is fetched from its slot at
// each write.
Object* FindBinderTargetObject(const CurveID& id, Transform& transform)
{
    if (transform.GetGameObjectPtr() == nullptr)
        return nullptr;
    Orvane::GameObject& gameObject = transform.GetGameObject();
    switch (id.classID)
    {
    case kClassGameObject:
        return &gameObject;
    case kBinderClassMaterial:
        return GetComponentWithScript(gameObject, kBinderClassRenderer, id.script);
    default:
        if (!IsBindableClassID(id.classID))
            return nullptr;
        return GetComponentWithScript(gameObject, id.classID, id.script);
    }
}

// Values within 0.001 of zero count as false, so small blending residue does not switch a flag on:
// 0.0005 is false, while 0.002 and -1 are true.
bool IsAnimatedTrue(float value)
{
    return value > 0.001f || value < -0.001f;
}
} // namespace

// ---- Curve identities ----

uint32_t ElfHash(const char* text)
{
    uint32_t h = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        // Characters are sign-extended before the addition, so bytes above 127 subtract: 0xC3 adds
        // -61. Plain char differs between platforms, and the explicit cast keeps the hash the same
        // on all of them. For "ab" the steps give 0x61, then 0x610 + 0x62 = 0x672.
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(*c)));
        const uint32_t g = h & 0xF0000000u;
        // Clears the top four bits and folds them into bits 4 to 7, so the shift in the next round
        // loses nothing and the result stays below 2^28.
        h ^= g ^ (g >> 24);
    }
    return h;
}

void CurveID::CalculateHash()
{
    hash = ElfHash(path) ^ 4u ^ ElfHash(attribute);
    // The values 0 and 1 are kept for the two marker keys set in InitCurveIDLookup. If the path
    // and attribute hashes differ by exactly 4 or 5 under xor, the result would be 0 or 1 and is
    // moved to 2.
    if (hash < 2)
        hash = 2;
}

// ---- The binder ----

AnimationBinder::AnimationBinder() = default;
// Defaulted here, where TypeTree is a complete type, as destroying the unique_ptr entries of
// m_TypeTrees needs.
AnimationBinder::~AnimationBinder() = default;

// Dropping the trees leaves existing bound records usable, since they hold addresses inside the
// target objects and not inside the trees. The next field lookup builds its tree again.
void AnimationBinder::ClearForTests()
{
    m_TypeTrees.clear();
}

AnimationBinder& GetAnimationBinder()
{
    // Tools and tests run without the engine's start-up: the binder is made when first asked for.
    if (!s_AnimationBinder.IsInitialized())
        s_AnimationBinder.Initialize();
    return *s_AnimationBinder;
}

// Must run before the first insert: the table needs an empty key to recognise free buckets. The
// markers carry class id -1 and hashes 0 and 1, which CalculateHash does not produce, so a hashed
// curve cannot be mistaken for one.
void AnimationBinder::InitCurveIDLookup(CurveIDLookup& lookup)
{
    lookup.set_empty_key(CurveID("", -1, "", nullptr, 0));
    lookup.set_deleted_key(CurveID("", -1, "", nullptr, 1));
    lookup.resize(1024);
}

// Gives each distinct curve the next number and returns the old number for one already present:
// inserting A, B, A yields 0, 1, 0. The numbers therefore run without gaps from 0 to size - 1,
// which lets BindCurves use them as indices into its array.
unsigned AnimationBinder::InsertCurveIDIntoLookup(CurveIDLookup& lookup, const CurveID& id)
{
    // The lookup erases nothing, so its size is the count of live entries.
    const unsigned next = static_cast<unsigned>(lookup.size());
    return lookup.insert(CurveIDLookup::value_type(id, next)).first->second;
}

// Finds a plain field by name through the type tree of the target and yields its address in
// memory. Only float, bool and a few reference types are accepted; on failure address stays null
// and type stays kUnbound.
bool AnimationBinder::CalculateTypeTreeTarget(int classID, Object& target, const char* attribute, void** address,
                                              uint32_t* type)
{
    *address = nullptr;
    *type = kUnbound;
    // A script's tree describes that one script's fields: made for it and dropped after.
    std::unique_ptr<TypeTree> scriptTree;
    const TypeTree* tree = nullptr;
    if (classID == kClassMonoBehaviour)
    {
        scriptTree = std::make_unique<TypeTree>();
        GenerateTypeTree(target, *scriptTree);
        tree = scriptTree.get();
    }
    else
    {
        // Kept by the class the target really is: a curve's class may name a base class (a
        // renderer), and a tree of one derived class holds fields at offsets another lacks.
        std::unique_ptr<TypeTree>& cached = m_TypeTrees[int(target.GetClassID())];
        if (cached == nullptr)
        {
            cached = std::make_unique<TypeTree>();
            GenerateTypeTree(target, *cached);
        }
        tree = cached.get();
    }
    const TypeTreeIterator node = FindAttributeInTypeTreeNoArrays(tree->Root(), attribute);
    // A field can be listed in the tree without a known place in memory. There is then nothing to
    // point at, so the bind fails.
    if (node.IsNull() || node.ByteOffset() == kTypeTreeUnassignedByteOffset)
        return false;
    const char* typeName = node.Type();
    if (typeName == nullptr)
        return false;
    uint32_t kind = kUnbound;
    if (std::strcmp(typeName, "float") == 0)
        kind = kBindFloat;
    else if (std::strcmp(typeName, "bool") == 0)
        kind = kBindBool;
    else if (std::strcmp(typeName, "UInt8") == 0 && (node.GetNode().m_MetaFlag & 0x100) != 0)
        kind = kBindBool;
    else if (std::strcmp(typeName, "PPtr<Material>") == 0)
        kind = kBindMaterialPPtr;
    else if (std::strcmp(typeName, "PPtr<Sprite>") == 0)
        kind = kBindSpritePPtr;
    if (kind == kUnbound)
        return false;
    uint32_t offset = node.ByteOffset();
    char* base = reinterpret_cast<char*>(&target);
    // The top bit of the offset says that the field lives in the scripting object rather than in
    // the native one. An offset of 0x80000010 becomes the cached scripting object plus 0x10;
    // without that object the bind fails.
    if ((offset & 0x80000000u) != 0)
    {
        base = reinterpret_cast<char*>(target.GetCachedScriptingObject());
        offset &= 0x7FFFFFFFu;
        if (base == nullptr)
            return false;
    }
    *address = base + offset;
    *type = kind;
    return true;
}

// The type is an input as well as an output, so it must be set before the call. A value of
// kBindGeneric means BindGenericFloatCurve has already resolved the curve, and the call succeeds
// at once, even with a null target. Attributes that the special cases do not match fall through to
// the type tree, except for materials, whose result is final.
bool AnimationBinder::CalculateTargetPtr(int classID, Object* target, const char* attribute, void** address,
                                         uint32_t* type)
{
    if ((*type & kBindTypeMask) == kBindGeneric)
        return true;
    if (target == nullptr)
        return false;
    switch (classID)
    {
    case kClassGameObject:
        if (std::strcmp(attribute, "m_IsActive") == 0)
        {
            *address = target;
            *type = kBindGameObjectActive;
            return true;
        }
        break;
    case kClassTransform:
    {
        auto* transform = dynamic_object_cast<Transform>(target);
        if (transform == nullptr)
            return false;
        // The names are compared whole here. A single-component attribute such as
        // "m_LocalPosition.x" does not match and is left to the type tree, which can bind it as a
        // float.
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
        {
            *address = &transform->GetLocalPositionField();
            *type = kBindTransformPosition;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalScale") == 0)
        {
            *address = &transform->GetLocalScaleField();
            *type = kBindTransformScale;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalRotation") == 0)
        {
            *address = &transform->GetLocalRotationField();
            *type = kBindTransformRotation;
            return true;
        }
        if (std::strcmp(attribute, "m_LocalEuler") == 0)
        {
            // Euler curves write the rotation itself.
            *address = &transform->GetLocalRotationField();
            *type = kBindTransformEuler;
            return true;
        }
        break;
    }
    case kBinderClassSkinnedMeshRenderer:
        if (BinderStartsWith(attribute, "blendShape."))
        {
            auto* renderer = dynamic_object_cast<SkinnedMeshRenderer>(target);
            Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
            if (mesh != nullptr)
            {
                // The 11 skips "blendShape.", so "blendShape.smile" looks up "smile". The channel
                // is resolved once, at bind time, and stored above the four kind bits, where
                // SetFloatValue reads it back with a shift by 4.
                const int channel = GetChannelIndex(mesh->GetBlendShapeData(), std::string(attribute + 11));
                if (channel >= 0)
                {
                    *address = renderer;
                    *type = (uint32_t(channel) << 4) | kBindBlendShape;
                    return true;
                }
            }
        }
        break;
    case kBinderClassMaterial:
        return CalculateBinderMaterialTarget(attribute, address, type);
    default:
        break;
    }
    return CalculateTypeTreeTarget(classID, *target, attribute, address, type);
}

// Binds through the generic cache, which takes the path as part of the binding; the transform
// passed in is therefore the root of the hierarchy and not the one the path leads to. On failure
// the output arguments are left as they were.
bool BindGenericFloatCurve(const CurveID& id, Object*& targetObject, Transform& transform, void** address,
                           uint32_t* type, OrvaneEngine::Animation::BoundCurve& generic)
{
    OrvaneEngine::Animation::GenericAnimationBindingCache& cache =
        OrvaneEngine::Animation::GetGenericAnimationBindingCache();
    OrvaneEngine::Animation::GenericBinding binding;
    cache.CreateGenericBinding(id.path, id.classID, id.script, id.attribute, false, binding);
    if (cache.BindGeneric(binding, transform, generic) == -1)
        return false;
    targetObject = generic.targetObject;
    *address = nullptr;
    *type = AnimationBinder::kBindGeneric;
    return true;
}

bool AnimationBinder::BindCurve(const CurveID& id, BoundCurveDeprecated& bound, Transform& root)
{
    // The record is reset first and filled only after each step has succeeded, so a failed bind
    // leaves a default record and nothing from an earlier binding.
    bound = BoundCurveDeprecated();
    Transform* transform = FindBinderTargetTransform(root, id.path);
    if (transform == nullptr)
        return false;
    Object* target = nullptr;
    void* address = nullptr;
    uint32_t type = kUnbound;
    OrvaneEngine::Animation::BoundCurve generic;
    if (id.classID == kBinderClassLight)
    {
        if (!BindGenericFloatCurve(id, target, root, &address, &type, generic))
            return false;
    }
    else
    {
        target = FindBinderTargetObject(id, *transform);
        if (target == nullptr)
            return false;
    }
    if (!CalculateTargetPtr(id.classID, target, id.attribute, &address, &type))
        return false;
    bound.targetPtr = address;
    bound.targetType = type;
    bound.targetObject = target;
    bound.targetInstanceID = target != nullptr ? target->GetInstanceID() : 0;
    bound.genericBoundCurve = generic;
    return true;
}

// Binds every curve of the lookup and reports which transforms and which of their channels are
// animated. The order matters: old marks are cleared, successful transform curves set new ones,
// and the roots are collected from those marks at the end.
void AnimationBinder::BindCurves(const CurveIDLookup& lookup, Transform& root, BoundCurves& bound,
                                 std::vector<Transform*>& roots, int& affectedMask)
{
    bound.resize_initialized(lookup.size());
    roots.clear();
    affectedMask = 0;
    ClearTransformTemporaryFlag(root);
    for (const auto& entry : lookup)
    {
        const CurveID& id = entry.first;
        BoundCurveDeprecated& record = bound[entry.second];
        // A curve that fails to bind keeps its place in the array, so the numbers of the others
        // stay valid, but it marks no transform and adds nothing to the mask.
        if (!BindCurve(id, record, root))
            continue;
        if (id.classID != kClassTransform)
            continue;
        Transform* transform = FindBinderTargetTransform(root, id.path);
        if (transform == nullptr)
            continue;
        transform->SetTemporaryFlags(transform->GetTemporaryFlags() | kBinderTransformCurveMark);
        // Prefix tests let whole-vector and single-component curves count alike: "m_LocalPosition"
        // and "m_LocalPosition.x" both set the position bit. Euler curves count as rotation
        // because they write the rotation field.
        if (BinderStartsWith(id.attribute, "m_LocalRotation") || BinderStartsWith(id.attribute, "m_LocalEuler"))
            affectedMask |= kAffectsRotation;
        else if (BinderStartsWith(id.attribute, "m_LocalPosition"))
            affectedMask |= kAffectsPosition;
        else if (BinderStartsWith(id.attribute, "m_LocalScale"))
            affectedMask |= kAffectsScale;
    }
    CalculateTransformRoots(root, roots);
}

void AnimationBinder::RemoveUnboundCurves(CurveIDLookup& lookup, BoundCurves& bound)
{
    // Right after BindCurves the array holds one record per entry: nothing moves, and unbound
    // records stay with kind 0.
    if (bound.size() == lookup.size())
        return;
    bound.resize_initialized(lookup.size());
}

// Writes one sampled value and returns whether it was written. Kinds that a single float cannot
// express, such as whole transform vectors or object references, end in the default case and
// return false.
bool AnimationBinder::SetFloatValue(const BoundCurveDeprecated& bound, float value)
{
    // NaN and infinity are refused before any target is touched, so a bad sample leaves the
    // previous value in place.
    if (!std::isfinite(value))
        return false;
    const uint32_t kind = bound.targetType & kBindTypeMask;
    switch (kind)
    {
    case kBindFloat:
        std::memcpy(bound.targetPtr, &value, sizeof(float));
        return true;
    case kBindBool:
    {
        const uint8_t flag = IsAnimatedTrue(value) ? 1 : 0;
        // Exactly one byte, 0 or 1, is stored, since other bit patterns are not valid for a bool.
        std::memcpy(bound.targetPtr, &flag, 1);
        return true;
    }
    case kBindBlendShape:
        static_cast<SkinnedMeshRenderer*>(bound.targetPtr)->SetBlendShapeWeight(int(bound.targetType >> 4), value);
        return true;
    case kBindGameObjectActive:
        static_cast<Orvane::GameObject*>(bound.targetPtr)->SetSelfActive(IsAnimatedTrue(value));
        return true;
    case kBindGeneric:
        OrvaneEngine::Animation::SetBoundCurveFloatValue(bound.genericBoundCurve, value);
        return true;
    case kBindMaterialFloat:
    case kBindMaterialColor:
    case kBindMaterialScaleAndOffset:
    {
        auto* renderer = static_cast<Renderer*>(bound.targetObject);
        const int slot = bound.MaterialSlot();
        // The slot was only parsed at bind time, not compared with the renderer, and the number of
        // materials can change later, so it is checked on each write.
        if (renderer == nullptr || slot < 0 || slot >= renderer->GetMaterialCount())
            return false;
        Orvane::Material* material = renderer->GetAndAssignInstantiatedMaterial(slot, true);
        if (material == nullptr)
            return false;
        Prismel::FastPropertyName property;
        // Reverses the packing done in CalculateBinderMaterialTarget: a type word of 0x10000050
        // plus the kind gives property index 5 and component 1.
        property.index = int((bound.targetType >> 4) & 0xFFFFFFu);
        const int component = int(bound.targetType >> 28);
        if (kind == kBindMaterialFloat)
            material->SetFloat(property, value);
        else if (kind == kBindMaterialColor)
            material->SetColorIndexed(property, component, value);
        else
            material->SetTextureScaleAndOffsetIndexed(property, component, value);
        return true;
    }
    default:
        return false;
    }
}

// Meant to follow SetFloatValue. Float and bool fields are written straight into memory, so the
// object learns of the change only through this AwakeFromLoad call. Blend shapes, active flags and
// materials were written through setters and need nothing here.
void AnimationBinder::SetValueAwakeGeneric(const BoundCurveDeprecated& bound)
{
    const uint32_t kind = bound.targetType & kBindTypeMask;
    if ((kind == kBindFloat || kind == kBindBool) && bound.targetObject != nullptr)
        bound.targetObject->AwakeFromLoad(kAnimationAwakeFromLoad);
    else if (kind == kBindGeneric && bound.genericBoundCurve.targetObject != nullptr)
        OrvaneEngine::Animation::BoundCurveValueAwakeGeneric(*bound.genericBoundCurve.targetObject);
}

// ---- Transform roots ----

void ClearTransformTemporaryFlag(Transform& transform)
{
    // An explicit stack: a hierarchy may be deeper than the call stack allows.
    std::vector<Transform*> stack{&transform};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        // The whole flags word is reset, not just the curve mark, so other temporary flags in this
        // hierarchy are lost too.
        t->SetTemporaryFlags(0);
        for (int i = t->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back(&t->GetChild(i));
    }
}

// Collects the topmost marked transforms under and including the given one. With A marked, its
// child B marked and its sibling C marked, the result is A and C. It relies on the marks left by
// BindCurves.
void CalculateTransformRoots(Transform& transform, std::vector<Transform*>& roots)
{
    std::vector<Transform*> stack{&transform};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        if ((t->GetTemporaryFlags() & kBinderTransformCurveMark) != 0)
        {
            roots.push_back(t);
            // The subtree is skipped because this root already covers it; going on would list
            // nested transforms a second time.
            continue;
        }
        // Children are pushed last to first so that they are popped in sibling order, which makes
        // the roots come out in depth-first hierarchy order.
        for (int i = t->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back(&t->GetChild(i));
    }
}
