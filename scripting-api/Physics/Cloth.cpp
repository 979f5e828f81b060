/*
 * Connects the script class for cloth to the native cloth. Scalar and vector settings run through
 * small free functions, shared by the handle's methods and the internal calls, while the list
 * accessors do their work in the handle's methods, which are bound directly. Both routes resolve
 * the wrapper through one checked lookup on each call, so no native pointer is kept between calls.
 * Lists are converted element by element into new vectors, and colliders travel as references
 * built from instance IDs. Register publishes the class and both groups of calls.
 */
#include "scripting-api/Physics/Cloth.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/RendererFaceSupport.h"

namespace
{
// Resolves in two steps: the base lookup raises for a null or destroyed wrapper, then the type is
// checked. The functions below that touch the native cloth start here, so they can use the result
// without a null test.
Orvane::Cloth& ClothOrRaise(OrvaneEngine::Object* self)
{
    ::Object& native = OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(self);
    // The lookup yields a plain Object, which may be another kind of component. The checked cast
    // turns a mismatch into null and so into an exception, where a static cast would go on to use
    // the wrong object as a cloth.
    auto* cloth = dynamic_cast<Orvane::Cloth*>(&native);
    if (cloth == nullptr)
        throw System::InvalidCastException("The component is not a Cloth");
    return *cloth;
}

// The accessor is a template argument, not a runtime one, so each instantiation is an ordinary
// function with its own address and can be given to the binder in Register.
template<class T, auto Get>
T Cloth_Get(OrvaneEngine::Object* self)
{
    return (ClothOrRaise(self).*Get)();
}
template<class T, auto Set>
void Cloth_Set(OrvaneEngine::Object* self, T value)
{
    (ClothOrRaise(self).*Set)(value);
}
// Vector form of the getter: the native result is converted and written through the reference,
// leaving the return type void as the bound call expects.
template<auto Get>
void Cloth_GetVector(OrvaneEngine::Object* self, OrvaneEngine::Vector3& value)
{
    value = OrvaneEngine::ToScript((ClothOrRaise(self).*Get)());
}
template<auto Set>
void Cloth_SetVector(OrvaneEngine::Object* self, const OrvaneEngine::Vector3& value)
{
    (ClothOrRaise(self).*Set)(OrvaneEngine::ToNative(value));
}
// The flags the script side types as floats.
template<auto Get>
float Cloth_GetFloatFlag(OrvaneEngine::Object* self)
{
    // Returns exactly 1 or 0, whatever float was written earlier, because the cloth holds just the
    // flag.
    return (ClothOrRaise(self).*Get)() ? 1.0f : 0.0f;
}
// Compares with zero instead of converting through an integer, so 0.25 and -1 both set the flag
// where truncation would lose 0.25. Negative zero equals zero and clears it; NaN differs from zero
// and sets it.
template<auto Set>
void Cloth_SetFloatFlag(OrvaneEngine::Object* self, float value)
{
    (ClothOrRaise(self).*Set)(value != 0.0f);
}
bool Cloth_get_selfCollision(OrvaneEngine::Object* self)
{
    return ClothOrRaise(self).GetSelfCollision();
}
// The value is dropped, but the cloth is still resolved so that a null, destroyed or wrongly typed
// component raises here as it does in the other setters.
void Cloth_set_selfCollision(OrvaneEngine::Object* self, bool)
{
    (void)ClothOrRaise(self);
}
bool Cloth_get_solverFrequency(OrvaneEngine::Object* self)
{
    // Only the low byte counts: a frequency of 120 reads true, while 256 has a low byte of 0 and
    // reads false.
    return (ClothOrRaise(self).GetSolverFrequency() & 0xFFu) != 0;
}
void Cloth_set_solverFrequency(OrvaneEngine::Object* self, bool value)
{
    // Reading and writing back is not neutral: a frequency of 120 reads true, and writing that
    // true stores 1. Writing false asks for 0, which the cloth replaces with 1, so the next read
    // is true again.
    ClothOrRaise(self).SetSolverFrequency(value ? 1u : 0u);
}
void Cloth_INTERNAL_CALL_ClearTransformMotion(OrvaneEngine::Object* self)
{
    ClothOrRaise(self).ClearTransformMotion();
}
void Cloth_SetEnabledFading(OrvaneEngine::Object* self, bool enabled, float interpolationTime)
{
    ClothOrRaise(self).SetEnabledFading(enabled, interpolationTime);
}

// Turns a handle into a native reference by its instance ID. A null handle is tested first and
// becomes ID 0, so GetInstanceID is not called on it.
template<class Native>
PPtr<Native> ReferenceOf(const OrvaneEngine::ObjectRefBase& handle)
{
    return PPtr<Native>::FromInstanceID(handle ? handle.GetInstanceID() : 0);
}
// The opposite direction: the cast resolves the reference to a native pointer, and a null pointer
// becomes a null handle. Native is deduced from the argument, so callers name just the handle
// type.
template<class Face, class Native>
Face FaceOfReference(const PPtr<Native>& reference)
{
    return OrvaneEngine::FaceOf<Face>(static_cast<Native*>(reference));
}
} // namespace

namespace OrvaneEngine
{
ClothRef ClothRef::From(Orvane::Cloth* native)
{
    return FaceOf<ClothRef>(native);
}

// Defines one float property on the handle from a pair of native accessors. The instances it uses
// are the ones bound by name in Register, so adding a property means adding to both lists and to
// the header.
#define ORVANE_CLOTH_FLOAT(name, Getter, Setter)                                                                       \
    float ClothRef::get_##name() const                                                                                 \
    {                                                                                                                  \
        return Cloth_Get<float, &Orvane::Cloth::Getter>(GetWrapper());                                                 \
    }                                                                                                                  \
    void ClothRef::set_##name(float value) const                                                                       \
    {                                                                                                                  \
        Cloth_Set<float, &Orvane::Cloth::Setter>(GetWrapper(), value);                                                 \
    }
// Here the pair becomes get_sleepThreshold and set_sleepThreshold. The value goes to the cloth
// unchanged, with no range check on this side.
ORVANE_CLOTH_FLOAT(sleepThreshold, GetSleepThreshold, SetSleepThreshold)
ORVANE_CLOTH_FLOAT(bendingStiffness, GetBendingStiffness, SetBendingStiffness)
ORVANE_CLOTH_FLOAT(stretchingStiffness, GetStretchingStiffness, SetStretchingStiffness)
ORVANE_CLOTH_FLOAT(damping, GetDamping, SetDamping)
ORVANE_CLOTH_FLOAT(friction, GetFriction, SetFriction)
ORVANE_CLOTH_FLOAT(collisionMassScale, GetCollisionMassScale, SetCollisionMassScale)
ORVANE_CLOTH_FLOAT(worldVelocityScale, GetWorldVelocityScale, SetWorldVelocityScale)
ORVANE_CLOTH_FLOAT(worldAccelerationScale, GetWorldAccelerationScale, SetWorldAccelerationScale)
#undef ORVANE_CLOTH_FLOAT

Vector3 ClothRef::get_externalAcceleration() const
{
    Vector3 value{};
    Cloth_GetVector<&Orvane::Cloth::GetExternalAcceleration>(GetWrapper(), value);
    return value;
}
void ClothRef::set_externalAcceleration(const Vector3& value) const
{
    Cloth_SetVector<&Orvane::Cloth::SetExternalAcceleration>(GetWrapper(), value);
}
Vector3 ClothRef::get_randomAcceleration() const
{
    Vector3 value{};
    Cloth_GetVector<&Orvane::Cloth::GetRandomAcceleration>(GetWrapper(), value);
    return value;
}
void ClothRef::set_randomAcceleration(const Vector3& value) const
{
    Cloth_SetVector<&Orvane::Cloth::SetRandomAcceleration>(GetWrapper(), value);
}
// A real bool on both sides, so it uses the plain accessor template and not the float flag
// conversion that the two flags further down need.
bool ClothRef::get_useGravity() const
{
    return Cloth_Get<bool, &Orvane::Cloth::GetUseGravity>(GetWrapper());
}
void ClothRef::set_useGravity(bool value) const
{
    Cloth_Set<bool, &Orvane::Cloth::SetUseGravity>(GetWrapper(), value);
}
bool ClothRef::get_selfCollision() const
{
    return Cloth_get_selfCollision(GetWrapper());
}
void ClothRef::set_selfCollision(bool value) const
{
    // The value is passed on for the sake of the signature; what remains of the call is the check
    // that the cloth exists.
    Cloth_set_selfCollision(GetWrapper(), value);
}
bool ClothRef::get_enabled() const
{
    return Cloth_Get<bool, &Orvane::Cloth::GetEnabled>(GetWrapper());
}
void ClothRef::set_enabled(bool value) const
{
    Cloth_Set<bool, &Orvane::Cloth::SetEnabled>(GetWrapper(), value);
}
float ClothRef::get_useContinuousCollision() const
{
    return Cloth_GetFloatFlag<&Orvane::Cloth::GetUseContinuousCollision>(GetWrapper());
}
void ClothRef::set_useContinuousCollision(float value) const
{
    Cloth_SetFloatFlag<&Orvane::Cloth::SetUseContinuousCollision>(GetWrapper(), value);
}
float ClothRef::get_useVirtualParticles() const
{
    return Cloth_GetFloatFlag<&Orvane::Cloth::GetUseVirtualParticles>(GetWrapper());
}
void ClothRef::set_useVirtualParticles(float value) const
{
    Cloth_SetFloatFlag<&Orvane::Cloth::SetUseVirtualParticles>(GetWrapper(), value);
}
bool ClothRef::get_solverFrequency() const
{
    return Cloth_get_solverFrequency(GetWrapper());
}
void ClothRef::set_solverFrequency(bool value) const
{
    Cloth_set_solverFrequency(GetWrapper(), value);
}

std::vector<Vector3> ClothRef::get_vertices() const
{
    // A reference to the cloth's own array, not a copy. The loop converts it at once, so the
    // returned vector does not depend on the cloth and changing it does not move the sheet.
    const dynamic_array<Vector3f>& vertices = ClothOrRaise(GetWrapper()).GetVertices();
    std::vector<Vector3> out;
    out.reserve(vertices.size());
    for (const Vector3f& v : vertices)
        out.push_back(ToScript(v));
    return out;
}
std::vector<Vector3> ClothRef::get_normals() const
{
    // Same result as the loop in get_vertices, with the conversion left to the shared array
    // helper.
    return ToScriptArray(ClothOrRaise(GetWrapper()).GetNormals());
}
std::vector<ClothSkinningCoefficient> ClothRef::get_coefficients() const
{
    // The script and native coefficients are separate types, so they are copied field by field.
    // The braces fill the script struct in declaration order, maximum distance first; reordering
    // its fields would swap the two values without an error, as both are floats.
    std::vector<ClothSkinningCoefficient> out;
    for (const ClothConstrainCoefficients& c : ClothOrRaise(GetWrapper()).GetCoefficients())
        out.push_back(ClothSkinningCoefficient{c.maxDistance, c.collisionSphereDistance});
    return out;
}
void ClothRef::set_coefficients(const std::vector<ClothSkinningCoefficient>& value) const
{
    // Resolved before the list is converted, so a bad handle raises before any work is done.
    Orvane::Cloth& cloth = ClothOrRaise(GetWrapper());
    std::vector<ClothConstrainCoefficients> native;
    native.reserve(value.size());
    for (const ClothSkinningCoefficient& c : value)
    {
        // Filled by field name, so this direction does not depend on the order of the fields in
        // either struct.
        ClothConstrainCoefficients n;
        n.maxDistance = c.maxDistance;
        n.collisionSphereDistance = c.collisionSphereDistance;
        native.push_back(n);
    }
    // The length is checked inside this call, not in the loop above: for a cloth of 4 vertices, a
    // list of 3 is converted in full and then refused as a whole.
    cloth.SetCoefficientsChecked(native);
}
std::vector<ClothSphereColliderPair> ClothRef::get_sphereColliders() const
{
    // Pairs keep their order, and an empty half comes back as a null handle instead of the pair
    // being left out.
    std::vector<ClothSphereColliderPair> out;
    for (const Orvane::Cloth::SpherePair& pair : ClothOrRaise(GetWrapper()).GetSphereColliders())
        out.emplace_back(FaceOfReference<SphereColliderRef>(pair.first),
                         FaceOfReference<SphereColliderRef>(pair.second));
    return out;
}
void ClothRef::set_sphereColliders(const std::vector<ClothSphereColliderPair>* value) const
{
    // The list comes as a pointer so that null can be told from empty: null raises, while an empty
    // list goes on to the cloth as an empty list. The code below depends on the raise not
    // returning, since it dereferences the pointer.
    if (value == nullptr)
        Scripting::RaiseNullException("sphereColliders array is null");
    Orvane::Cloth& cloth = ClothOrRaise(GetWrapper());
    std::vector<Orvane::Cloth::SpherePair> native;
    for (const ClothSphereColliderPair& pair : *value)
        native.emplace_back(ReferenceOf<::SphereCollider>(pair.m_First), ReferenceOf<::SphereCollider>(pair.m_Second));
    // The list is a local, so the address is good only for the duration of this call.
    cloth.SetSphereColliders(&native);
}
std::vector<CapsuleColliderRef> ClothRef::get_capsuleColliders() const
{
    // One handle per stored reference, in the same order; a reference that resolves to null still
    // takes its place, so indices match the cloth's list.
    std::vector<CapsuleColliderRef> out;
    for (const PPtr<::CapsuleCollider>& capsule : ClothOrRaise(GetWrapper()).GetCapsuleColliders())
        out.push_back(FaceOfReference<CapsuleColliderRef>(capsule));
    return out;
}
void ClothRef::set_capsuleColliders(const std::vector<CapsuleColliderRef>* value) const
{
    // Tested before the cloth is resolved, so when both are null the error names the list.
    if (value == nullptr)
        Scripting::RaiseNullException("capsuleColliders array is null");
    Orvane::Cloth& cloth = ClothOrRaise(GetWrapper());
    std::vector<PPtr<::CapsuleCollider>> native;
    // Null capsules are not filtered out: each becomes a reference with ID 0, and the list sent on
    // has the same length as the one received.
    for (const CapsuleColliderRef& capsule : *value)
        native.push_back(ReferenceOf<::CapsuleCollider>(capsule));
    cloth.SetCapsuleColliders(&native);
}

void ClothRef::ClearTransformMotion() const
{
    Cloth_INTERNAL_CALL_ClearTransformMotion(GetWrapper());
}
void ClothRef::SetEnabledFading(bool enabled, float interpolationTime) const
{
    // Both arguments are passed explicitly. The default time in the header serves C++ callers of
    // the handle; the bound function has no default, so a script call has to supply the time.
    Cloth_SetEnabledFading(GetWrapper(), enabled, interpolationTime);
}

void ClothRef::Register()
{
    // The parent is looked up by name, so the "Component" class has to be registered before this
    // runs.
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "Cloth").Parent(EngineClass("Component"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    using C = Orvane::Cloth;
    // Settings and the two actions, bound to the free functions above. Getter and setter are
    // separate entries, and their strings must match the script declarations exactly. The float
    // flags and the solver frequency are bound in their converted types, float and bool, not in
    // the native ones.
    InternalCallBinder<Object*>("OrvaneEngine.Cloth")
        .Instance<&Cloth_Get<float, &C::GetSleepThreshold>>("get_sleepThreshold")
        .Instance<&Cloth_Set<float, &C::SetSleepThreshold>>("set_sleepThreshold")
        .Instance<&Cloth_Get<float, &C::GetBendingStiffness>>("get_bendingStiffness")
        .Instance<&Cloth_Set<float, &C::SetBendingStiffness>>("set_bendingStiffness")
        .Instance<&Cloth_Get<float, &C::GetStretchingStiffness>>("get_stretchingStiffness")
        .Instance<&Cloth_Set<float, &C::SetStretchingStiffness>>("set_stretchingStiffness")
        .Instance<&Cloth_Get<float, &C::GetDamping>>("get_damping")
        .Instance<&Cloth_Set<float, &C::SetDamping>>("set_damping")
        .Instance<&Cloth_Get<float, &C::GetFriction>>("get_friction")
        .Instance<&Cloth_Set<float, &C::SetFriction>>("set_friction")
        .Instance<&Cloth_Get<float, &C::GetCollisionMassScale>>("get_collisionMassScale")
        .Instance<&Cloth_Set<float, &C::SetCollisionMassScale>>("set_collisionMassScale")
        .Instance<&Cloth_Get<float, &C::GetWorldVelocityScale>>("get_worldVelocityScale")
        .Instance<&Cloth_Set<float, &C::SetWorldVelocityScale>>("set_worldVelocityScale")
        .Instance<&Cloth_Get<float, &C::GetWorldAccelerationScale>>("get_worldAccelerationScale")
        .Instance<&Cloth_Set<float, &C::SetWorldAccelerationScale>>("set_worldAccelerationScale")
        .Instance<&Cloth_GetVector<&C::GetExternalAcceleration>>("INTERNAL_get_externalAcceleration")
        .Instance<&Cloth_SetVector<&C::SetExternalAcceleration>>("INTERNAL_set_externalAcceleration")
        .Instance<&Cloth_GetVector<&C::GetRandomAcceleration>>("INTERNAL_get_randomAcceleration")
        .Instance<&Cloth_SetVector<&C::SetRandomAcceleration>>("INTERNAL_set_randomAcceleration")
        .Instance<&Cloth_Get<bool, &C::GetUseGravity>>("get_useGravity")
        .Instance<&Cloth_Set<bool, &C::SetUseGravity>>("set_useGravity")
        .Instance<&Cloth_get_selfCollision>("get_selfCollision")
        .Instance<&Cloth_set_selfCollision>("set_selfCollision")
        .Instance<&Cloth_Get<bool, &C::GetEnabled>>("get_enabled")
        .Instance<&Cloth_Set<bool, &C::SetEnabled>>("set_enabled")
        .Instance<&Cloth_GetFloatFlag<&C::GetUseContinuousCollision>>("get_useContinuousCollision")
        .Instance<&Cloth_SetFloatFlag<&C::SetUseContinuousCollision>>("set_useContinuousCollision")
        .Instance<&Cloth_GetFloatFlag<&C::GetUseVirtualParticles>>("get_useVirtualParticles")
        .Instance<&Cloth_SetFloatFlag<&C::SetUseVirtualParticles>>("set_useVirtualParticles")
        .Instance<&Cloth_get_solverFrequency>("get_solverFrequency")
        .Instance<&Cloth_set_solverFrequency>("set_solverFrequency")
        .Instance<&Cloth_INTERNAL_CALL_ClearTransformMotion>("INTERNAL_CALL_ClearTransformMotion")
        .Instance<&Cloth_SetEnabledFading>("SetEnabledFading");
    // The list accessors are bound from the handle's own methods, since they take or return
    // vectors and have no free function form. The class name must be the same as in the binder
    // above, so that both groups belong to one script class.
    FaceCalls("OrvaneEngine.Cloth")
        .Bind<&ClothRef::get_vertices>("get_vertices")
        .Bind<&ClothRef::get_normals>("get_normals")
        .Bind<&ClothRef::get_coefficients>("get_coefficients")
        .Bind<&ClothRef::set_coefficients>("set_coefficients")
        .Bind<&ClothRef::get_sphereColliders>("get_sphereColliders")
        .Bind<&ClothRef::set_sphereColliders>("set_sphereColliders")
        .Bind<&ClothRef::get_capsuleColliders>("get_capsuleColliders")
        .Bind<&ClothRef::set_capsuleColliders>("set_capsuleColliders");
}
} // namespace OrvaneEngine
