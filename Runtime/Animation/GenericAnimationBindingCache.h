#pragma once
// The generic binding cache: turns a (path, class, script, attribute) name into a generic
// binding and binds it to a value below a root transform: a float or bool field of a native
// component or of a script instance, a script's object-reference field, a game object's active
// flag, or a value served by a handler another module registered (renderer, light, ...).
// Native and script classes' bindable fields are found once, by a walk of their type tree, and
// kept sorted by attribute hash, so that each later binding is a binary search.
// Main thread only.
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <cstring>
#include <vector>

class MonoBehaviour;
class TypeTree;
class MonoScript;
class Transform;
namespace Orvane
{
class Component;
class GameObject;
} // namespace Orvane

namespace OrvaneEngine
{
namespace Animation
{
// What the cache answers for a float value (kBindFloatToBool for a bool-like one), besides a
// referenced class ID or a handler's answer.
enum : int
{
    kBindResultFloat = 100002,
};

// The bind types (BoundCurve::bindType); the same numbers name the animator's binding channels.
// Handler-served curves take their custom type (20-25); muscles (8) are never bound here.
enum GenericBindType : int
{
    kGenericUnbound = 0,
    kGenericBindPosition = 1,
    kGenericBindRotation = 2,
    kGenericBindScale = 3,
    kGenericBindEuler = 4,
    kGenericBindFloat = 5,
    kGenericBindBool = 6,
    kGenericBindActive = 7,
    kGenericBindReference = 9,
};

// One bindable field of a class.
struct CachedBinding
{
    uint32_t attributeHash;
    uint32_t offset; // in the native object, or in the script instance
    int32_t bindType;
    int32_t valueClassID; // the referenced engine class for references, else -1
};

// The bindable fields of one class: the header and its entries are one allocation.
struct CachedComponentBindings
{
    ScriptingClassPtr scriptClass; // null for a native class
    int32_t classID;
    uint32_t count;
    CachedBinding* bindings; // sorted by ascending attributeHash

    static CachedComponentBindings* Create(ScriptingClassPtr scriptClass, int classID,
                                           const std::vector<CachedBinding>& sorted);
    static void Destroy(CachedComponentBindings* entry);
};

// The bindable fields of a type tree, sorted by attribute hash: float, bool and integer-as-bool
// fields not marked do-not-animate, at native offsets (or script-instance offsets when script),
// and a script's top-level fields that reference engine objects.
std::vector<CachedBinding> CollectTypeTreeBindings(const ::TypeTree& tree, bool script, ScriptingClassPtr scriptClass);

class GenericAnimationBindingCache
{
public:
    enum
    {
        kCustomTypeCount = 26,
        kClassTableSize = 327,
    };
    struct CustomBinding
    {
        int classID;
        int customType;
    };

    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache();
    GenericAnimationBindingCache(const GenericAnimationBindingCache&) = delete;
    GenericAnimationBindingCache& operator=(const GenericAnimationBindingCache&) = delete;

    // A custom type of 26 or more, or a negative class ID, is refused with an error; null
    // unregisters (a module going away takes its handler with it).
    bool RegisterIAnimationBinding(int classID, int customType, ::IAnimationBinding* binding);
    // The handler registered first for exactly the class; null when none.
    ::IAnimationBinding* FindCustomBinding(int classID, uint8_t* customType = nullptr) const;
    ::IAnimationBinding* GetHandler(int customType) const
    {
        return customType >= 0 && customType < kCustomTypeCount ? m_Handlers[customType] : nullptr;
    }

    // path and attribute are stored by their CRC-32; an Animator's muscle names become muscle
    // channels; otherwise the first handler of a class the binding's class derives from that
    // claims the attribute names the custom type.
    void CreateGenericBinding(const char* path, int classID, ::MonoScript* script, const char* attribute,
                              bool isPPtrCurve, GenericBinding& out) const;
    // A float curve: -1 when nothing is bound; else the bound value's kind (kBindFloatToBool,
    // kBindResultFloat), a handler's answer, or a referenced class ID.
    int BindGeneric(const GenericBinding& binding, ::Transform& root, BoundCurve& out);
    // An object-reference curve: a handler's, or a script's reference field.
    int BindPPtrGeneric(const GenericBinding& binding, ::Transform& root, BoundCurve& out);

    // Script classes may have changed: their entries are rebuilt on next use.
    void DidReloadDomain();
    // Drops every registration and every cached entry.
    void Clear();
    void ClearForTests() { Clear(); }

    size_t GetScriptBindingCountForTests() const { return m_ScriptBindings.size(); }
    const CachedComponentBindings* GetScriptBindingsForTests(size_t index) const { return m_ScriptBindings[index]; }
    uint32_t GetIsActiveHash() const { return m_IsActiveHash; }

private:
    int BindHandler(const GenericBinding& binding, Orvane::GameObject& gameObject, BoundCurve& out);
    int BindScript(const GenericBinding& binding, Orvane::GameObject& gameObject, BoundCurve& out);
    // Whether a handler of the custom type was registered for the target's class or a base of it.
    // A stored binding can pair any class with any custom type, and each handler takes its target
    // for an object of its own class.
    bool HandlerServes(int customType, const ::Object& target) const;
    const CachedComponentBindings* NativeBindingsOf(::Object& component);
    const CachedComponentBindings* ScriptBindingsOf(::MonoBehaviour& behaviour);

    std::vector<CustomBinding> m_CustomBindings;
    ::IAnimationBinding* m_Handlers[kCustomTypeCount] = {};
    CachedComponentBindings* m_ComponentBindings[kClassTableSize] = {};
    std::vector<CachedComponentBindings*> m_ScriptBindings;
    uint32_t m_IsActiveHash;
};

GenericAnimationBindingCache& GetGenericAnimationBindingCache();

// The transform below root (root included) whose path from root hashes to pathHash.
::Transform* FindGenericBindingTransform(::Transform& root, uint32_t pathHash);

// Reads and writes through a bound curve. The setters report whether the value changed; the
// active flag and handler-served values always report no change.
float GetBoundCurveFloatValue(const BoundCurve& bound);
bool SetBoundCurveFloatValue(const BoundCurve& bound, float value);
// The float field case inline: the animator's writers call it for thousands of curves a frame.
// By bits: a NaN written again is no change, and 0 and -0 are told apart.
inline bool SetBoundCurveFloatValueInline(const BoundCurve& bound, float value)
{
    if (bound.bindType != kGenericBindFloat)
        return SetBoundCurveFloatValue(bound, value);
    uint32_t previous = 0;
    uint32_t next = 0;
    std::memcpy(&previous, bound.targetPtr, sizeof(float));
    std::memcpy(&next, &value, sizeof(float));
    std::memcpy(bound.targetPtr, &value, sizeof(float));
    return previous != next;
}
int GetBoundCurveIntValue(const BoundCurve& bound);
bool SetBoundCurveIntValue(const BoundCurve& bound, int instanceID);
// Tells the object that animation changed it.
void BoundCurveValueAwakeGeneric(::Object& target);

// The animation module's interface as far as bindings go: registrations reach the cache.
class AnimationBindingInterface : public ::IAnimation
{
public:
    void RegisterIAnimationBinding(int classID, int customBindingType, ::IAnimationBinding* binding) override
    {
        GetGenericAnimationBindingCache().RegisterIAnimationBinding(classID, customBindingType, binding);
    }
};
} // namespace Animation
} // namespace OrvaneEngine
