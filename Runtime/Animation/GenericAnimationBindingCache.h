#pragma once
// The generic binding cache: turns a (path, class, script, attribute) name into a generic
// binding and binds it to a value below a root transform. This is its least form: values are
// found through the custom bindings that engine classes register with the animation module
// (a light's properties, a renderer's materials, ...); every other binding finds nothing.
#include "Runtime/Animation/IAnimation.h"

#include <cstdint>
#include <map>
#include <utility>

class MonoScript;
class Transform;

class GenericAnimationBindingCache
{
public:
    // Null unregisters.
    void RegisterIAnimationBinding(int classID, int customBindingType, IAnimationBinding* binding);
    // The binding registered first for the class; null when none.
    IAnimationBinding* FindCustomBinding(int classID, uint8_t* customBindingType = nullptr) const;

    // path and attribute are stored by their CRC-32; a class with a custom binding lets it
    // resolve the attribute (customType names the binding).
    void CreateGenericBinding(const char* path, int classID, MonoScript* script, const char* attribute,
                              bool isPPtrCurve, GenericBinding& out) const;
    // -1 when nothing below root has the binding's path and component, or the component does not
    // know the attribute; else the bind type, with `out` filled.
    int BindGeneric(const GenericBinding& binding, Transform& root, BoundCurve& out) const;

    // Drops every registration (the interface they were made through is going away).
    void Clear() { m_Bindings.clear(); }
    void ClearForTests() { Clear(); }

private:
    std::map<std::pair<int, int>, IAnimationBinding*> m_Bindings;
};

GenericAnimationBindingCache& GetGenericAnimationBindingCache();

// Writes a float into a bound generic value: a custom binding's own setter, else the float or
// the boolean (set above 0.001 in magnitude) the target points at. Non-finite values are dropped.
void SetBoundCurveFloatValue(const BoundCurve& bound, float value);
// Tells the object that animation changed it.
void BoundCurveValueAwakeGeneric(Object& target);

// The animation module's interface as far as bindings go: registrations reach the cache.
class AnimationBindingInterface : public IAnimation
{
public:
    void RegisterIAnimationBinding(int classID, int customBindingType, IAnimationBinding* binding) override
    {
        GetGenericAnimationBindingCache().RegisterIAnimationBinding(classID, customBindingType, binding);
    }
};
