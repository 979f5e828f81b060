#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoTypes.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/clipmuscle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace OrvaneEngine
{
namespace Animation
{
namespace
{
constexpr int kGenericClassGameObject = 1;
constexpr int kGenericClassAnimator = 95;
constexpr int kGenericClassMonoBehaviour = 114;
constexpr uint32_t kScriptOffsetBit = 0x80000000u;
constexpr uint32_t kMetaDoNotAnimate = 1u << 23;
constexpr uint32_t kMetaIntegerAsBool = 1u << 8;

uint32_t HashOf(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

bool CurveThreshold(float value)
{
    return value > 0.001f || value < -0.001f;
}

// Script classes' object-reference fields: a class type that stands for an engine class
// (not a plain script object, not a behaviour).
int ReferenceFieldClassID(ScriptingClassPtr scriptClass, const char* name, uint32_t* offset)
{
    MonoClassField* field = mono_class_get_field_from_name(scriptClass, name);
    if (field == nullptr)
        return -1;
    MonoType* type = mono_field_get_type(field);
    if (type == nullptr || mono_type_get_type(type) != MONO_TYPE_CLASS)
        return -1;
    MonoClass* fieldClass = mono_type_get_class(type);
    if (fieldClass == nullptr)
        return -1;
    const int classID = Scripting::GetClassIDFromScriptingClass(fieldClass);
    if (classID <= 0 || classID == kGenericClassMonoBehaviour)
        return -1;
    *offset = mono_field_get_offset(field);
    return classID;
}

// The walk of one class's type tree: every float and bool field (and integer-as-bool byte) at
// an offset of the walk's kind, and for scripts the top-level reference fields.
struct TypeTreeBindingWalk
{
    bool script = false;
    ScriptingClassPtr scriptClass = nullptr;
    std::vector<CachedBinding> found;

    void Visit(const TypeTreeIterator& node, uint32_t running, int depth)
    {
        // Type trees of outside scripts can be deep; a field path this long binds nothing.
        if (depth > 64)
            return;
        const char* name = node.Name();
        if (name == nullptr)
            return;
        if (depth > 1)
            running = CRCFeed(running, ".", 1);
        running = CRCFeed(running, name, std::strlen(name));
        const uint32_t hash = CRCDone(running);

        const uint32_t offset = node.ByteOffset();
        const bool ofKind = offset != kTypeTreeUnassignedByteOffset && ((offset & kScriptOffsetBit) != 0) == script;
        // A script's reference fields are found by the class's own field offset, whatever the
        // node carries.
        if (ofKind || (script && depth == 1))
            AddNode(node, hash, offset & ~kScriptOffsetBit, name, depth, ofKind);
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            Visit(child, running, depth + 1);
    }

    void AddNode(const TypeTreeIterator& node, uint32_t hash, uint32_t offset, const char* name, int depth, bool ofKind)
    {
        const char* type = node.Type();
        const uint32_t meta = node.GetNode().m_MetaFlag;
        int bindType = kGenericUnbound;
        if ((meta & kMetaDoNotAnimate) != 0 || type == nullptr)
            bindType = kGenericUnbound;
        else if (std::strcmp(type, "float") == 0)
            bindType = kGenericBindFloat;
        else if (std::strcmp(type, "bool") == 0)
            bindType = kGenericBindBool;
        else if (std::strcmp(type, "UInt8") == 0 && (meta & kMetaIntegerAsBool) != 0)
            bindType = kGenericBindBool;
        if (bindType != kGenericUnbound)
        {
            if (!ofKind)
                return;
            found.push_back({hash, offset, bindType, -1});
            return;
        }
        if (!script || depth != 1 || (meta & kMetaDoNotAnimate) != 0)
            return;
        uint32_t fieldOffset = 0;
        const int classID = ReferenceFieldClassID(scriptClass, name, &fieldOffset);
        if (classID > 0)
            found.push_back({hash, fieldOffset, kGenericBindReference, classID});
    }

    std::vector<CachedBinding> Sorted()
    {
        std::stable_sort(found.begin(), found.end(),
                         [](const CachedBinding& a, const CachedBinding& b)
                         { return a.attributeHash < b.attributeHash; });
        return std::move(found);
    }
};

std::vector<CachedBinding> WalkTypeTree(::Object& object, bool script, ScriptingClassPtr scriptClass)
{
    ::TypeTree tree;
    GenerateTypeTree(object, tree);
    return CollectTypeTreeBindings(tree, script, scriptClass);
}

// A bound curve on a cached entry: a lower bound on the attribute hash, then equality.
int BindOnEntry(const CachedComponentBindings& entry, const GenericBinding& binding, ::Object& target, char* base,
                BoundCurve& out)
{
    // A lower bound without branches on the comparisons: the hashes are random, so a branching
    // search mispredicts about every other step, which costs more than the search itself.
    const CachedBinding* it = entry.bindings;
    const CachedBinding* end = it + entry.count;
    if (entry.count > 0)
    {
        // The first entry not below the key is among it[0 .. length], it[length] perhaps the end.
        for (uint32_t length = entry.count; length > 1;)
        {
            const uint32_t half = length / 2;
            it = it[half].attributeHash < binding.attribute ? it + half : it;
            length -= half;
        }
        it += it->attributeHash < binding.attribute ? 1 : 0;
    }
    if (it == end || it->attributeHash != binding.attribute)
    {
        out.bindType = kGenericUnbound;
        return -1;
    }
    out.targetObject = &target;
    out.targetPtr = base + it->offset;
    out.bindType = it->bindType;
    if (!binding.isPPtrCurve && it->bindType == kGenericBindBool)
        return kBindFloatToBool;
    if (!binding.isPPtrCurve && it->bindType == kGenericBindFloat)
        return kBindResultFloat;
    if (binding.isPPtrCurve && it->bindType == kGenericBindReference)
    {
        // The writer checks objects against the field's class.
        out.attribute = uint32_t(it->valueClassID);
        return it->valueClassID;
    }
    out.targetPtr = nullptr;
    out.bindType = kGenericUnbound;
    out.targetObject = nullptr;
    return -1;
}

void DidReloadDomainCallback()
{
    GetGenericAnimationBindingCache().DidReloadDomain();
}

void InitializeGenericBindingCache(void*)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    if (!callbacks.didReloadMonoDomain.IsRegistered(&DidReloadDomainCallback))
        callbacks.didReloadMonoDomain.Register(&DidReloadDomainCallback);
}

void CleanupGenericBindingCache(void*)
{
    GlobalCallbacks::Get().didReloadMonoDomain.Unregister(&DidReloadDomainCallback);
    GetGenericAnimationBindingCache().Clear();
}

// After the CRC table and the scripting layer exist; the cache itself lives for the process, so
// that modules registering handlers before the run-time starts find it.
RegisterRuntimeInitializeAndCleanup s_GenericBindingCacheRegistration(&InitializeGenericBindingCache,
                                                                      &CleanupGenericBindingCache, 25);
} // namespace

std::vector<CachedBinding> CollectTypeTreeBindings(const ::TypeTree& tree, bool script, ScriptingClassPtr scriptClass)
{
    TypeTreeBindingWalk walk;
    walk.script = script;
    walk.scriptClass = scriptClass;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        walk.Visit(child, CRCBegin(), 1);
    return walk.Sorted();
}

// ---- Cached entries ----

CachedComponentBindings* CachedComponentBindings::Create(ScriptingClassPtr scriptClass, int classID,
                                                         const std::vector<CachedBinding>& sorted)
{
    const size_t bytes = sizeof(CachedComponentBindings) + sorted.size() * sizeof(CachedBinding);
    void* memory = ::operator new(bytes, std::align_val_t(alignof(CachedComponentBindings)));
    auto* entry = new (memory) CachedComponentBindings{scriptClass, classID, uint32_t(sorted.size()), nullptr};
    auto* entries = reinterpret_cast<CachedBinding*>(static_cast<char*>(memory) + sizeof(CachedComponentBindings));
    for (size_t i = 0; i < sorted.size(); ++i)
        new (entries + i) CachedBinding(sorted[i]);
    entry->bindings = entries;
    return entry;
}

void CachedComponentBindings::Destroy(CachedComponentBindings* entry)
{
    if (entry == nullptr)
        return;
    entry->~CachedComponentBindings();
    ::operator delete(entry, std::align_val_t(alignof(CachedComponentBindings)));
}

// ---- The cache ----

GenericAnimationBindingCache::GenericAnimationBindingCache() : m_IsActiveHash(HashOf("m_IsActive")) {}

GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    Clear();
}

bool GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int customType, ::IAnimationBinding* binding)
{
    if (classID < 0 || customType <= 0 || customType >= kCustomTypeCount || customType == kBindMuscle)
    {
        ErrorString(("An animation binding of class " + std::to_string(classID) + " cannot take custom type " +
                     std::to_string(customType) + ": custom types run from 1 to 25, 8 excepted.")
                        .c_str());
        return false;
    }
    auto same = [&](const CustomBinding& b) { return b.classID == classID && b.customType == customType; };
    m_CustomBindings.erase(std::remove_if(m_CustomBindings.begin(), m_CustomBindings.end(), same),
                           m_CustomBindings.end());
    if (binding == nullptr)
    {
        // The slot stays with another class registered for the type, if any.
        const bool stillUsed = std::any_of(m_CustomBindings.begin(), m_CustomBindings.end(),
                                           [&](const CustomBinding& b) { return b.customType == customType; });
        if (!stillUsed)
            m_Handlers[customType] = nullptr;
        return true;
    }
    m_CustomBindings.push_back({classID, customType});
    m_Handlers[customType] = binding;
    return true;
}

bool GenericAnimationBindingCache::HandlerServes(int customType, const ::Object& target) const
{
    for (const CustomBinding& b : m_CustomBindings)
        if (b.customType == customType && target.IsDerivedFrom(b.classID))
            return true;
    return false;
}

::IAnimationBinding* GenericAnimationBindingCache::FindCustomBinding(int classID, uint8_t* customType) const
{
    for (const CustomBinding& b : m_CustomBindings)
    {
        if (b.classID != classID)
            continue;
        if (customType != nullptr)
            *customType = uint8_t(b.customType);
        return m_Handlers[b.customType];
    }
    return nullptr;
}

void GenericAnimationBindingCache::CreateGenericBinding(const char* path, int classID, ::MonoScript* script,
                                                        const char* attribute, bool isPPtrCurve,
                                                        GenericBinding& out) const
{
    out = GenericBinding();
    out.path = HashOf(path);
    out.attribute = HashOf(attribute);
    out.classID = uint16_t(classID);
    out.script = PPtr<::MonoScript>(script);
    out.isPPtrCurve = isPPtrCurve;
    if (classID == kGenericClassAnimator && !isPPtrCurve)
    {
        const int32_t muscle = torvik::animation::FindMuscleIndex(out.attribute);
        if (muscle >= 0)
        {
            out.attribute = uint32_t(muscle);
            out.customType = kBindMuscle;
            return;
        }
    }
    const std::string name(attribute);
    for (const CustomBinding& b : m_CustomBindings)
    {
        ::IAnimationBinding* handler = m_Handlers[b.customType];
        if (handler == nullptr || !::Object::IsDerivedFromClassID(classID, b.classID))
            continue;
        if (handler->GenerateBinding(name, isPPtrCurve, out))
        {
            out.customType = uint8_t(b.customType);
            return;
        }
    }
}

::Transform* FindGenericBindingTransform(::Transform& root, uint32_t pathHash)
{
    if (pathHash == 0)
        return &root;
    struct Step
    {
        ::Transform* transform;
        uint32_t running; // the running CRC of the transform's path, not yet completed
        int depth;
    };
    std::vector<Step> stack;
    for (int i = root.GetChildrenCount() - 1; i >= 0; --i)
        stack.push_back({&root.GetChild(i), CRCBegin(), 1});
    while (!stack.empty())
    {
        const Step step = stack.back();
        stack.pop_back();
        uint32_t running = step.running;
        if (step.depth > 1)
            running = CRCFeed(running, "/", 1);
        const char* name =
            step.transform->GetGameObjectPtr() != nullptr ? step.transform->GetGameObject().GetName() : "";
        running = CRCFeed(running, name, std::strlen(name));
        if (CRCDone(running) == pathHash)
            return step.transform;
        if (step.depth >= kMaxTransformPathRecursion)
            continue;
        for (int i = step.transform->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back({&step.transform->GetChild(i), running, step.depth + 1});
    }
    return nullptr;
}

const CachedComponentBindings* GenericAnimationBindingCache::NativeBindingsOf(::Object& component)
{
    // Kept by the class the component really is: a binding may name a base class, and one
    // derived class's fields lie at offsets another lacks.
    const int classID = component.GetClassID();
    if (classID < 0 || classID >= kClassTableSize)
        return nullptr;
    CachedComponentBindings*& entry = m_ComponentBindings[classID];
    if (entry == nullptr)
        entry = CachedComponentBindings::Create(nullptr, classID, WalkTypeTree(component, false, nullptr));
    return entry;
}

const CachedComponentBindings* GenericAnimationBindingCache::ScriptBindingsOf(::MonoBehaviour& behaviour)
{
    ScriptingClassPtr klass = behaviour.GetClass();
    for (const CachedComponentBindings* entry : m_ScriptBindings)
        if (entry->scriptClass == klass)
            return entry;
    CachedComponentBindings* entry =
        CachedComponentBindings::Create(klass, kGenericClassMonoBehaviour, WalkTypeTree(behaviour, true, klass));
    m_ScriptBindings.push_back(entry);
    return entry;
}

int GenericAnimationBindingCache::BindHandler(const GenericBinding& binding, Orvane::GameObject& gameObject,
                                              BoundCurve& out)
{
    if (binding.customType >= kCustomTypeCount)
        return -1;
    ::IAnimationBinding* handler = m_Handlers[binding.customType];
    if (handler == nullptr)
        return -1;
    ::MonoScript* script = dynamic_object_cast<::MonoScript>(::Object::IDToPointer(binding.script.GetInstanceID()));
    Orvane::Component* component = GetComponentWithScript(gameObject, binding.classID, script);
    if (component == nullptr || !HandlerServes(binding.customType, *component))
        return -1;
    BoundCurve bound;
    bound.bindType = binding.customType;
    bound.customBinding = handler;
    bound.targetObject = component;
    const int result = handler->BindValue(*component, binding, bound);
    if (result == -1)
        return -1;
    out = bound;
    return result;
}

int GenericAnimationBindingCache::BindScript(const GenericBinding& binding, Orvane::GameObject& gameObject,
                                             BoundCurve& out)
{
    ::MonoScript* script = dynamic_object_cast<::MonoScript>(::Object::IDToPointer(binding.script.GetInstanceID()));
    auto* behaviour =
        static_cast<::MonoBehaviour*>(GetComponentWithScript(gameObject, kGenericClassMonoBehaviour, script));
    char* instance = behaviour != nullptr ? reinterpret_cast<char*>(behaviour->GetInstance()) : nullptr;
    if (instance == nullptr || behaviour->GetClass() == nullptr)
    {
        out.bindType = kGenericUnbound;
        return -1;
    }
    return BindOnEntry(*ScriptBindingsOf(*behaviour), binding, *behaviour, instance, out);
}

int GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, ::Transform& root, BoundCurve& out)
{
    // The root's own curves (path 0) skip the search's set-up.
    ::Transform* transform = binding.path == 0 ? &root : FindGenericBindingTransform(root, binding.path);
    if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
        return -1;
    Orvane::GameObject& gameObject = transform->GetGameObject();
    if (binding.customType != 0)
        return BindHandler(binding, gameObject, out);
    if (binding.classID == kGenericClassMonoBehaviour)
        return BindScript(binding, gameObject, out);
    if (binding.classID == kGenericClassAnimator)
        return kBindResultFloat;
    if (binding.classID == kGenericClassGameObject)
    {
        if (binding.attribute != m_IsActiveHash || binding.path == 0)
            return -1;
        out = BoundCurve();
        out.bindType = kGenericBindActive;
        out.targetObject = &gameObject;
        return kBindFloatToBool;
    }
    if (binding.classID >= kClassTableSize)
        return -1;
    Orvane::Component* component = gameObject.QueryComponentImplementation(binding.classID);
    if (component == nullptr)
        return -1;
    const CachedComponentBindings* entry = NativeBindingsOf(*component);
    if (entry == nullptr)
        return -1;
    return BindOnEntry(*entry, binding, *component, reinterpret_cast<char*>(component), out);
}

int GenericAnimationBindingCache::BindPPtrGeneric(const GenericBinding& binding, ::Transform& root, BoundCurve& out)
{
    if (binding.customType == 0 && binding.classID != kGenericClassMonoBehaviour)
        return -1;
    ::Transform* transform = FindGenericBindingTransform(root, binding.path);
    if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
        return -1;
    if (binding.customType != 0)
        return BindHandler(binding, transform->GetGameObject(), out);
    return BindScript(binding, transform->GetGameObject(), out);
}

void GenericAnimationBindingCache::DidReloadDomain()
{
    for (CachedComponentBindings* entry : m_ScriptBindings)
        CachedComponentBindings::Destroy(entry);
    m_ScriptBindings.clear();
}

void GenericAnimationBindingCache::Clear()
{
    DidReloadDomain();
    for (CachedComponentBindings*& entry : m_ComponentBindings)
    {
        CachedComponentBindings::Destroy(entry);
        entry = nullptr;
    }
    m_CustomBindings.clear();
    std::fill(std::begin(m_Handlers), std::end(m_Handlers), nullptr);
}

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    static GenericAnimationBindingCache s_Cache;
    return s_Cache;
}

// ---- Values ----

float GetBoundCurveFloatValue(const BoundCurve& bound)
{
    switch (bound.bindType)
    {
    case kGenericBindFloat:
    {
        float value = 0.0f;
        std::memcpy(&value, bound.targetPtr, sizeof(float));
        return value;
    }
    case kGenericBindBool:
        return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
    case kGenericBindActive:
        return static_cast<const Orvane::GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    default:
        return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

bool SetBoundCurveFloatValue(const BoundCurve& bound, float value)
{
    switch (bound.bindType)
    {
    case kGenericBindActive:
        static_cast<Orvane::GameObject*>(bound.targetObject)->SetSelfActive(CurveThreshold(value));
        return false;
    case kGenericBindBool:
    {
        const uint8_t flag = CurveThreshold(value) ? 1 : 0;
        auto* byte = static_cast<uint8_t*>(bound.targetPtr);
        const bool changed = *byte != flag;
        *byte = flag;
        return changed;
    }
    case kGenericBindFloat:
        return SetBoundCurveFloatValueInline(bound, value);
    default:
        if (bound.customBinding != nullptr)
            bound.customBinding->SetFloatValue(bound, value);
        return false;
    }
}

int GetBoundCurveIntValue(const BoundCurve& bound)
{
    if (bound.bindType == kGenericBindReference)
    {
        MonoObject* held = nullptr;
        std::memcpy(&held, bound.targetPtr, sizeof(held));
        return held != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(held) : 0;
    }
    return bound.customBinding != nullptr ? bound.customBinding->GetPPtrValue(bound) : 0;
}

bool SetBoundCurveIntValue(const BoundCurve& bound, int instanceID)
{
    if (bound.bindType != kGenericBindReference)
    {
        if (bound.customBinding != nullptr)
            bound.customBinding->SetPPtrValue(bound, instanceID);
        return false;
    }
    // Through the slot as the reference it is: only an object of the field's class goes in,
    // by its wrapper, so that the slot's count of references stays right.
    auto* behaviour = static_cast<::MonoBehaviour*>(bound.targetObject);
    MonoObject* owner = behaviour->GetInstance();
    if (owner == nullptr)
        return false;
    MonoObject* previous = nullptr;
    std::memcpy(&previous, bound.targetPtr, sizeof(previous));
    // An object of another class than the field's reads as none, as a stored reference would.
    ::Object* object = ::Object::IDToPointer(instanceID);
    MonoObject* wrapper = nullptr;
    if (object != nullptr && object->IsDerivedFrom(int(bound.attribute)))
        wrapper = Scripting::ScriptingWrapperFor(object);
    if (previous == wrapper)
        return false;
    mono_gc_wbarrier_set_field(owner, bound.targetPtr, wrapper);
    return true;
}

void BoundCurveValueAwakeGeneric(::Object& target)
{
    target.AwakeFromLoad(kAnimationAwakeFromLoad);
}
} // namespace Animation
} // namespace OrvaneEngine
