/*
 * Connects scripts to the engine's 2D effector and constant-force components. A property call
 * lands on a face method, which resolves its engine component through NativeAs, raising when it is
 * gone, and forwards to that component's getter or setter; the face caches no values, so a read
 * goes to the component each time. Plain values pass through as they are, vectors and selections
 * are converted, and force modes are clamped on the way in. Effector2DRef::Register ties this
 * together: it registers the script classes, parents first, and then binds the face methods under
 * the names scripts call them by.
 */
#include "scripting-api/Physics2D/Effectors2D.h"

#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/Physics2D/FaceProperties2D.h"

namespace OrvaneEngine
{
namespace
{
::EffectorSelection2D EngineSelection(EffectorSelection2D selection)
{
    // Tests for Collider alone, so whatever else a script casts into the enum falls to the
    // rigidbody: 1 gives the collider, while 0, 7 and -1 give the rigidbody. The engine thus
    // receives one of its two named selections whatever the input.
    return selection == EffectorSelection2D::Collider ? kEffectorSelectionCollider : kEffectorSelectionRigidbody;
}

// The reverse of EngineSelection, again by name and not by cast, so scripts keep seeing 0 and 1
// however the engine numbers its own enum. The unqualified EffectorSelection2D is the script's
// type and the one with the leading :: the engine's; they are distinct types that share a name,
// and dropping the :: silently picks the other.
EffectorSelection2D ScriptSelection(::EffectorSelection2D selection)
{
    return selection == kEffectorSelectionCollider ? EffectorSelection2D::Collider : EffectorSelection2D::Rigidbody;
}

// The script's integer may hold any value; the engine's mode is a byte.
::EffectorForceMode2D EngineForceMode(EffectorForceMode2D mode)
{
    // The comparisons run on the full int before anything is narrowed. Cast straight to a byte,
    // 256 would wrap to 0 and come out as the first mode; compared as 256 it ends up as the last.
    const int value = static_cast<int>(mode);
    // Zero and the negatives share this branch: 0 is Constant itself, and -3 is clamped up to it.
    if (value <= 0)
        return kEffectorForceModeConstant;
    // From here value is at least 1, so whatever is not 1 is 2 or more: 2 is InverseSquared
    // itself, and 9 is clamped down to it. A fourth mode would need its own case here, or it would
    // be stored as the third.
    return value == 1 ? kEffectorForceModeInverseLinear : kEffectorForceModeInverseSquared;
}
} // namespace

// Resolves the wrapper to its engine object, or raises before a member is touched. The static_cast
// checks nothing at run time, so Native has to be the component's class or a base of it: the area
// accessors ask for ::AreaEffector2D, the shared mask accessors for ::Effector2D. The body sits in
// this source file, so accessors that use it have to be defined here as well.
template<class Native>
Native& Effector2DRef::NativeAs() const
{
    // The wrapper is looked up again on each call, so a reference obtained earlier is not kept
    // past the component's destruction.
    return static_cast<Native&>(NativeObjectOrRaise(GetWrapper()));
}

// The same lookup as in Effector2DRef, repeated because ConstantForce2DRef does not derive from
// that class and cannot reach its protected member. The property macros below expand to
// NativeAs<::ConstantForce2D>(), so the face needs a member template of exactly this name.
template<class Native>
Native& ConstantForce2DRef::NativeAs() const
{
    return static_cast<Native&>(NativeObjectOrRaise(GetWrapper()));
}

// ---- ConstantForce2D ----
ORVANE_FACE2D_VECTOR(ConstantForce2DRef, ConstantForce2D, force, GetForce, SetForce)
ORVANE_FACE2D_VECTOR(ConstantForce2DRef, ConstantForce2D, relativeForce, GetRelativeForce, SetRelativeForce)
ORVANE_FACE2D_VALUE(ConstantForce2DRef, ConstantForce2D, float, torque, GetTorque, SetTorque)

// ---- Effector2D ----
ORVANE_FACE2D_VALUE(Effector2DRef, Effector2D, bool, useColliderMask, GetUseColliderMask, SetUseColliderMask)
ORVANE_FACE2D_VALUE(Effector2DRef, Effector2D, int, colliderMask, GetColliderMask, SetColliderMask)

bool Effector2DRef::get_requiresCollider() const
{
    // Written by hand because the property is read-only, and ORVANE_FACE2D_VALUE would define a
    // setter too. Asking through ::Effector2D lets one method serve the derived effectors.
    return NativeAs<::Effector2D>().RequiresCollider();
}

// This and get_designedForNonTrigger are two separate questions to the component. Neither is
// computed as the negation of the other, so do not fold them into one.
bool Effector2DRef::get_designedForTrigger() const
{
    return NativeAs<::Effector2D>().DesignedForTrigger();
}

// Bound on the Effector2D script class like the two queries above, so derived faces do not declare
// it again.
bool Effector2DRef::get_designedForNonTrigger() const
{
    return NativeAs<::Effector2D>().DesignedForNonTrigger();
}

// ---- AreaEffector2D ----
ORVANE_FACE2D_VALUE(AreaEffector2DRef, AreaEffector2D, float, forceAngle, GetForceAngle, SetForceAngle)
ORVANE_FACE2D_VALUE(AreaEffector2DRef, AreaEffector2D, bool, useGlobalAngle, GetUseGlobalAngle, SetUseGlobalAngle)
ORVANE_FACE2D_VALUE(AreaEffector2DRef, AreaEffector2D, float, forceMagnitude, GetForceMagnitude, SetForceMagnitude)
ORVANE_FACE2D_VALUE(AreaEffector2DRef, AreaEffector2D, float, forceVariation, GetForceVariation, SetForceVariation)
ORVANE_FACE2D_VALUE(AreaEffector2DRef, AreaEffector2D, float, drag, GetDrag, SetDrag)
ORVANE_FACE2D_VALUE(AreaEffector2DRef, AreaEffector2D, float, angularDrag, GetAngularDrag, SetAngularDrag)

EffectorSelection2D AreaEffector2DRef::get_forceTarget() const
{
    // Passing through ScriptSelection means a script reads back 0 or 1 and no other number.
    return ScriptSelection(NativeAs<::AreaEffector2D>().GetForceTarget());
}

// An out-of-range selection such as 5 reaches the component as the rigidbody, so a script cannot
// read 5 back afterwards.
void AreaEffector2DRef::set_forceTarget(EffectorSelection2D value) const
{
    NativeAs<::AreaEffector2D>().SetForceTarget(EngineSelection(value));
}

// ---- BuoyancyEffector2D ----
ORVANE_FACE2D_VALUE(BuoyancyEffector2DRef, BuoyancyEffector2D, float, surfaceLevel, GetSurfaceLevel, SetSurfaceLevel)
ORVANE_FACE2D_VALUE(BuoyancyEffector2DRef, BuoyancyEffector2D, float, density, GetDensity, SetDensity)
ORVANE_FACE2D_VALUE(BuoyancyEffector2DRef, BuoyancyEffector2D, float, linearDrag, GetLinearDrag, SetLinearDrag)
ORVANE_FACE2D_VALUE(BuoyancyEffector2DRef, BuoyancyEffector2D, float, angularDrag, GetAngularDrag, SetAngularDrag)
ORVANE_FACE2D_VALUE(BuoyancyEffector2DRef, BuoyancyEffector2D, float, flowAngle, GetFlowAngle, SetFlowAngle)
ORVANE_FACE2D_VALUE(BuoyancyEffector2DRef, BuoyancyEffector2D, float, flowMagnitude, GetFlowMagnitude, SetFlowMagnitude)
ORVANE_FACE2D_VALUE(BuoyancyEffector2DRef, BuoyancyEffector2D, float, flowVariation, GetFlowVariation, SetFlowVariation)

// ---- PointEffector2D ----
ORVANE_FACE2D_VALUE(PointEffector2DRef, PointEffector2D, float, forceMagnitude, GetForceMagnitude, SetForceMagnitude)
ORVANE_FACE2D_VALUE(PointEffector2DRef, PointEffector2D, float, forceVariation, GetForceVariation, SetForceVariation)
ORVANE_FACE2D_VALUE(PointEffector2DRef, PointEffector2D, float, distanceScale, GetDistanceScale, SetDistanceScale)
ORVANE_FACE2D_VALUE(PointEffector2DRef, PointEffector2D, float, drag, GetDrag, SetDrag)
ORVANE_FACE2D_VALUE(PointEffector2DRef, PointEffector2D, float, angularDrag, GetAngularDrag, SetAngularDrag)

EffectorSelection2D PointEffector2DRef::get_forceSource() const
{
    // Source and target are independent selections of the same type, so the compiler would not
    // notice if this pair were wired to the target's getter or setter.
    return ScriptSelection(NativeAs<::PointEffector2D>().GetForceSource());
}

// Normalizes as the area effector's setter does: 1 selects the collider, any other number the
// rigidbody.
void PointEffector2DRef::set_forceSource(EffectorSelection2D value) const
{
    NativeAs<::PointEffector2D>().SetForceSource(EngineSelection(value));
}

// Shares its name with the area effector's property but reads ::PointEffector2D; the two engine
// classes are reached separately, and no common accessor exists in Effector2DRef.
EffectorSelection2D PointEffector2DRef::get_forceTarget() const
{
    return ScriptSelection(NativeAs<::PointEffector2D>().GetForceTarget());
}

// Changes the target alone and leaves the source selection to set_forceSource.
void PointEffector2DRef::set_forceTarget(EffectorSelection2D value) const
{
    NativeAs<::PointEffector2D>().SetForceTarget(EngineSelection(value));
}

EffectorForceMode2D PointEffector2DRef::get_forceMode() const
{
    // Unlike the selections, the mode comes back by its number. This holds as long as the engine
    // numbers constant, inverse linear and inverse squared 0, 1 and 2 as the script enum does;
    // renumbering either side calls for a mapping by name here.
    return static_cast<EffectorForceMode2D>(NativeAs<::PointEffector2D>().GetForceMode());
}

// Clamps before storing, so a script that assigns 9 hands the component the inverse-squared mode,
// and one that assigns -3 the constant mode.
void PointEffector2DRef::set_forceMode(EffectorForceMode2D value) const
{
    NativeAs<::PointEffector2D>().SetForceMode(EngineForceMode(value));
}

// ---- PlatformEffector2D ----
ORVANE_FACE2D_VALUE(PlatformEffector2DRef, PlatformEffector2D, bool, useOneWay, GetUseOneWay, SetUseOneWay)
ORVANE_FACE2D_VALUE(PlatformEffector2DRef, PlatformEffector2D, bool, useOneWayGrouping, GetUseOneWayGrouping,
                    SetUseOneWayGrouping)
ORVANE_FACE2D_VALUE(PlatformEffector2DRef, PlatformEffector2D, bool, useSideFriction, GetUseSideFriction,
                    SetUseSideFriction)
ORVANE_FACE2D_VALUE(PlatformEffector2DRef, PlatformEffector2D, bool, useSideBounce, GetUseSideBounce, SetUseSideBounce)
ORVANE_FACE2D_VALUE(PlatformEffector2DRef, PlatformEffector2D, float, surfaceArc, GetSurfaceArc, SetSurfaceArc)
ORVANE_FACE2D_VALUE(PlatformEffector2DRef, PlatformEffector2D, float, sideArc, GetSideArc, SetSideArc)

// ---- SurfaceEffector2D ----
ORVANE_FACE2D_VALUE(SurfaceEffector2DRef, SurfaceEffector2D, float, speed, GetSpeed, SetSpeed)
ORVANE_FACE2D_VALUE(SurfaceEffector2DRef, SurfaceEffector2D, float, speedVariation, GetSpeedVariation,
                    SetSpeedVariation)
ORVANE_FACE2D_VALUE(SurfaceEffector2DRef, SurfaceEffector2D, float, forceScale, GetForceScale, SetForceScale)
ORVANE_FACE2D_VALUE(SurfaceEffector2DRef, SurfaceEffector2D, bool, useContactForce, GetUseContactForce,
                    SetUseContactForce)
ORVANE_FACE2D_VALUE(SurfaceEffector2DRef, SurfaceEffector2D, bool, useFriction, GetUseFriction, SetUseFriction)
ORVANE_FACE2D_VALUE(SurfaceEffector2DRef, SurfaceEffector2D, bool, useBounce, GetUseBounce, SetUseBounce)

void Effector2DRef::Register()
{
    // Each row is name, parent, sealed. The parent is looked up while its row is handled, so a
    // base has to stand above the classes derived from it: PhysicsUpdateBehaviour2D before
    // ConstantForce2D, and Effector2D before the five effectors. Behaviour is not in the table and
    // has to be registered before this runs. The two intermediate bases are left unsealed and the
    // concrete components are sealed.
    RegisterFaceClasses2D({
        {"PhysicsUpdateBehaviour2D", "Behaviour", false},
        {"ConstantForce2D", "PhysicsUpdateBehaviour2D", true},
        {"Effector2D", "Behaviour", false},
        {"AreaEffector2D", "Effector2D", true},
        {"BuoyancyEffector2D", "Effector2D", true},
        {"PointEffector2D", "Effector2D", true},
        {"PlatformEffector2D", "Effector2D", true},
        {"SurfaceEffector2D", "Effector2D", true},
    });
    // The strings are the names the script side calls, so they must match it letter for letter;
    // the compiler cannot compare them with the methods. The two vector properties carry the
    // INTERNAL_ prefix, while the float torque is bound under its plain name.
    FaceCalls("OrvaneEngine.ConstantForce2D")
        .Bind<&ConstantForce2DRef::get_force>("INTERNAL_get_force")
        .Bind<&ConstantForce2DRef::set_force>("INTERNAL_set_force")
        .Bind<&ConstantForce2DRef::get_relativeForce>("INTERNAL_get_relativeForce")
        .Bind<&ConstantForce2DRef::set_relativeForce>("INTERNAL_set_relativeForce")
        .Bind<&ConstantForce2DRef::get_torque>("get_torque")
        .Bind<&ConstantForce2DRef::set_torque>("set_torque");
    // Bound once on the base class and not repeated for the effectors below. The last three
    // entries have a getter only.
    FaceCalls("OrvaneEngine.Effector2D")
        .Bind<&Effector2DRef::get_useColliderMask>("get_useColliderMask")
        .Bind<&Effector2DRef::set_useColliderMask>("set_useColliderMask")
        .Bind<&Effector2DRef::get_colliderMask>("get_colliderMask")
        .Bind<&Effector2DRef::set_colliderMask>("set_colliderMask")
        .Bind<&Effector2DRef::get_requiresCollider>("get_requiresCollider")
        .Bind<&Effector2DRef::get_designedForTrigger>("get_designedForTrigger")
        .Bind<&Effector2DRef::get_designedForNonTrigger>("get_designedForNonTrigger");
    // The selection is bound like the plain values, since an enum based on int crosses as a 32-bit
    // integer.
    FaceCalls("OrvaneEngine.AreaEffector2D")
        .Bind<&AreaEffector2DRef::get_forceAngle>("get_forceAngle")
        .Bind<&AreaEffector2DRef::set_forceAngle>("set_forceAngle")
        .Bind<&AreaEffector2DRef::get_useGlobalAngle>("get_useGlobalAngle")
        .Bind<&AreaEffector2DRef::set_useGlobalAngle>("set_useGlobalAngle")
        .Bind<&AreaEffector2DRef::get_forceMagnitude>("get_forceMagnitude")
        .Bind<&AreaEffector2DRef::set_forceMagnitude>("set_forceMagnitude")
        .Bind<&AreaEffector2DRef::get_forceVariation>("get_forceVariation")
        .Bind<&AreaEffector2DRef::set_forceVariation>("set_forceVariation")
        .Bind<&AreaEffector2DRef::get_drag>("get_drag")
        .Bind<&AreaEffector2DRef::set_drag>("set_drag")
        .Bind<&AreaEffector2DRef::get_angularDrag>("get_angularDrag")
        .Bind<&AreaEffector2DRef::set_angularDrag>("set_angularDrag")
        .Bind<&AreaEffector2DRef::get_forceTarget>("get_forceTarget")
        .Bind<&AreaEffector2DRef::set_forceTarget>("set_forceTarget");
    // The drag here is called linearDrag, where the area and point effectors say drag; the strings
    // follow that difference.
    FaceCalls("OrvaneEngine.BuoyancyEffector2D")
        .Bind<&BuoyancyEffector2DRef::get_surfaceLevel>("get_surfaceLevel")
        .Bind<&BuoyancyEffector2DRef::set_surfaceLevel>("set_surfaceLevel")
        .Bind<&BuoyancyEffector2DRef::get_density>("get_density")
        .Bind<&BuoyancyEffector2DRef::set_density>("set_density")
        .Bind<&BuoyancyEffector2DRef::get_linearDrag>("get_linearDrag")
        .Bind<&BuoyancyEffector2DRef::set_linearDrag>("set_linearDrag")
        .Bind<&BuoyancyEffector2DRef::get_angularDrag>("get_angularDrag")
        .Bind<&BuoyancyEffector2DRef::set_angularDrag>("set_angularDrag")
        .Bind<&BuoyancyEffector2DRef::get_flowAngle>("get_flowAngle")
        .Bind<&BuoyancyEffector2DRef::set_flowAngle>("set_flowAngle")
        .Bind<&BuoyancyEffector2DRef::get_flowMagnitude>("get_flowMagnitude")
        .Bind<&BuoyancyEffector2DRef::set_flowMagnitude>("set_flowMagnitude")
        .Bind<&BuoyancyEffector2DRef::get_flowVariation>("get_flowVariation")
        .Bind<&BuoyancyEffector2DRef::set_flowVariation>("set_flowVariation");
    // Several names repeat those of AreaEffector2D. The class name given to FaceCalls keeps them
    // apart, and each Bind has to name the PointEffector2DRef method.
    FaceCalls("OrvaneEngine.PointEffector2D")
        .Bind<&PointEffector2DRef::get_forceMagnitude>("get_forceMagnitude")
        .Bind<&PointEffector2DRef::set_forceMagnitude>("set_forceMagnitude")
        .Bind<&PointEffector2DRef::get_forceVariation>("get_forceVariation")
        .Bind<&PointEffector2DRef::set_forceVariation>("set_forceVariation")
        .Bind<&PointEffector2DRef::get_distanceScale>("get_distanceScale")
        .Bind<&PointEffector2DRef::set_distanceScale>("set_distanceScale")
        .Bind<&PointEffector2DRef::get_drag>("get_drag")
        .Bind<&PointEffector2DRef::set_drag>("set_drag")
        .Bind<&PointEffector2DRef::get_angularDrag>("get_angularDrag")
        .Bind<&PointEffector2DRef::set_angularDrag>("set_angularDrag")
        .Bind<&PointEffector2DRef::get_forceSource>("get_forceSource")
        .Bind<&PointEffector2DRef::set_forceSource>("set_forceSource")
        .Bind<&PointEffector2DRef::get_forceTarget>("get_forceTarget")
        .Bind<&PointEffector2DRef::set_forceTarget>("set_forceTarget")
        .Bind<&PointEffector2DRef::get_forceMode>("get_forceMode")
        .Bind<&PointEffector2DRef::set_forceMode>("set_forceMode");
    // Four switches and two arcs, each with a getter and a setter; a property added to the face
    // needs both of its lines here before scripts can call it.
    FaceCalls("OrvaneEngine.PlatformEffector2D")
        .Bind<&PlatformEffector2DRef::get_useOneWay>("get_useOneWay")
        .Bind<&PlatformEffector2DRef::set_useOneWay>("set_useOneWay")
        .Bind<&PlatformEffector2DRef::get_useOneWayGrouping>("get_useOneWayGrouping")
        .Bind<&PlatformEffector2DRef::set_useOneWayGrouping>("set_useOneWayGrouping")
        .Bind<&PlatformEffector2DRef::get_useSideFriction>("get_useSideFriction")
        .Bind<&PlatformEffector2DRef::set_useSideFriction>("set_useSideFriction")
        .Bind<&PlatformEffector2DRef::get_useSideBounce>("get_useSideBounce")
        .Bind<&PlatformEffector2DRef::set_useSideBounce>("set_useSideBounce")
        .Bind<&PlatformEffector2DRef::get_surfaceArc>("get_surfaceArc")
        .Bind<&PlatformEffector2DRef::set_surfaceArc>("set_surfaceArc")
        .Bind<&PlatformEffector2DRef::get_sideArc>("get_sideArc")
        .Bind<&PlatformEffector2DRef::set_sideArc>("set_sideArc");
    // The last class of the table above; its six properties are floats and bools, so none needs a
    // conversion or the INTERNAL_ prefix.
    FaceCalls("OrvaneEngine.SurfaceEffector2D")
        .Bind<&SurfaceEffector2DRef::get_speed>("get_speed")
        .Bind<&SurfaceEffector2DRef::set_speed>("set_speed")
        .Bind<&SurfaceEffector2DRef::get_speedVariation>("get_speedVariation")
        .Bind<&SurfaceEffector2DRef::set_speedVariation>("set_speedVariation")
        .Bind<&SurfaceEffector2DRef::get_forceScale>("get_forceScale")
        .Bind<&SurfaceEffector2DRef::set_forceScale>("set_forceScale")
        .Bind<&SurfaceEffector2DRef::get_useContactForce>("get_useContactForce")
        .Bind<&SurfaceEffector2DRef::set_useContactForce>("set_useContactForce")
        .Bind<&SurfaceEffector2DRef::get_useFriction>("get_useFriction")
        .Bind<&SurfaceEffector2DRef::set_useFriction>("set_useFriction")
        .Bind<&SurfaceEffector2DRef::get_useBounce>("get_useBounce")
        .Bind<&SurfaceEffector2DRef::set_useBounce>("set_useBounce");
}
} // namespace OrvaneEngine
