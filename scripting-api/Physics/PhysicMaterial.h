#pragma once
// PhysicMaterial: a script's handle of a 3D surface material (the script class
// "PhysicMaterial", a named engine asset): friction, bounciness and how two touching surfaces
// combine them. The frictions and bounciness are internal calls named after their accessors, and
// the material refuses (and clamps) what it cannot take, with its error. A null or destroyed
// material raises the null-reference exception before any native code runs, except in the
// members kept for older scripts, which do nothing.
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Vector3.h"

#include <cstddef>
#include <string>

class PhysicMaterial;

namespace OrvaneEngine
{
// The wrapper class of materials, a distinct C++ type so the class table finds it.
struct PhysicMaterialObject : Object
{
};

// How the values of two touching materials combine.
enum class PhysicMaterialCombine : int
{
    Average = 0,
    Multiply = 1,
    Minimum = 2,
    Maximum = 3,
};

class PhysicMaterial : public ObjectRef<>
{
public:
    // A new material at its defaults, named "" or the name, bound to a new handle.
    PhysicMaterial();
    explicit PhysicMaterial(const std::string& name);
    PhysicMaterial(std::nullptr_t) {}
    explicit PhysicMaterial(Object* wrapper) : ObjectRef<>(wrapper) {}
    // Null for null.
    static PhysicMaterial Of(::PhysicMaterial* native);
    // The native material behind the handle, or null for a null or destroyed one.
    static ::PhysicMaterial* NativeOrNull(const PhysicMaterial& material);

    float get_dynamicFriction() const;
    void set_dynamicFriction(float value) const;
    float get_staticFriction() const;
    void set_staticFriction(float value) const;
    float get_bounciness() const;
    void set_bounciness(float value) const;
    // The older spelling of bounciness.
    float get_bouncyness() const { return get_bounciness(); }
    void set_bouncyness(float value) const { set_bounciness(value); }
    PhysicMaterialCombine get_frictionCombine() const;
    void set_frictionCombine(PhysicMaterialCombine value) const;
    PhysicMaterialCombine get_bounceCombine() const;
    void set_bounceCombine(PhysicMaterialCombine value) const;

    // Kept for older scripts: the second friction axis is not simulated. The frictions read 0
    // and the directions the zero vector; setting any of them does nothing.
    float get_dynamicFriction2() const;
    void set_dynamicFriction2(float value) const;
    float get_staticFriction2() const;
    void set_staticFriction2(float value) const;
    Vector3 get_frictionDirection() const { return Vector3(0, 0, 0); }
    void set_frictionDirection(const Vector3&) const {}
    Vector3 get_frictionDirection2() const { return Vector3(0, 0, 0); }
    void set_frictionDirection2(const Vector3&) const {}

    static void Register();
};
} // namespace OrvaneEngine
