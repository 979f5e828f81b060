#include "scripting-api/Physics2D/Effectors2D.h"

#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "scripting-api/Physics2D/FaceProperties2D.h"

namespace OrvaneEngine
{
namespace
{
::EffectorSelection2D EngineSelection(EffectorSelection2D selection)
{
    return selection == EffectorSelection2D::Collider ? kEffectorSelectionCollider : kEffectorSelectionRigidbody;
}

EffectorSelection2D ScriptSelection(::EffectorSelection2D selection)
{
    return selection == kEffectorSelectionCollider ? EffectorSelection2D::Collider : EffectorSelection2D::Rigidbody;
}

// The script's integer may hold any value; the engine's mode is a byte.
::EffectorForceMode2D EngineForceMode(EffectorForceMode2D mode)
{
    const int value = static_cast<int>(mode);
    if (value <= 0)
        return kEffectorForceModeConstant;
    return value == 1 ? kEffectorForceModeInverseLinear : kEffectorForceModeInverseSquared;
}
} // namespace

template<class Native>
Native& Effector2DRef::NativeAs() const
{
    return static_cast<Native&>(NativeObjectOrRaise(GetWrapper()));
}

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
    return NativeAs<::Effector2D>().RequiresCollider();
}

bool Effector2DRef::get_designedForTrigger() const
{
    return NativeAs<::Effector2D>().DesignedForTrigger();
}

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
    return ScriptSelection(NativeAs<::AreaEffector2D>().GetForceTarget());
}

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
ORVANE_FACE2D_VALUE(BuoyancyEffector2DRef, BuoyancyEffector2D, float, flowMagnitude, GetFlowMagnitude,
                    SetFlowMagnitude)
ORVANE_FACE2D_VALUE(BuoyancyEffector2DRef, BuoyancyEffector2D, float, flowVariation, GetFlowVariation,
                    SetFlowVariation)

// ---- PointEffector2D ----
ORVANE_FACE2D_VALUE(PointEffector2DRef, PointEffector2D, float, forceMagnitude, GetForceMagnitude, SetForceMagnitude)
ORVANE_FACE2D_VALUE(PointEffector2DRef, PointEffector2D, float, forceVariation, GetForceVariation, SetForceVariation)
ORVANE_FACE2D_VALUE(PointEffector2DRef, PointEffector2D, float, distanceScale, GetDistanceScale, SetDistanceScale)
ORVANE_FACE2D_VALUE(PointEffector2DRef, PointEffector2D, float, drag, GetDrag, SetDrag)
ORVANE_FACE2D_VALUE(PointEffector2DRef, PointEffector2D, float, angularDrag, GetAngularDrag, SetAngularDrag)

EffectorSelection2D PointEffector2DRef::get_forceSource() const
{
    return ScriptSelection(NativeAs<::PointEffector2D>().GetForceSource());
}

void PointEffector2DRef::set_forceSource(EffectorSelection2D value) const
{
    NativeAs<::PointEffector2D>().SetForceSource(EngineSelection(value));
}

EffectorSelection2D PointEffector2DRef::get_forceTarget() const
{
    return ScriptSelection(NativeAs<::PointEffector2D>().GetForceTarget());
}

void PointEffector2DRef::set_forceTarget(EffectorSelection2D value) const
{
    NativeAs<::PointEffector2D>().SetForceTarget(EngineSelection(value));
}

EffectorForceMode2D PointEffector2DRef::get_forceMode() const
{
    return static_cast<EffectorForceMode2D>(NativeAs<::PointEffector2D>().GetForceMode());
}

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
ORVANE_FACE2D_VALUE(PlatformEffector2DRef, PlatformEffector2D, bool, useSideBounce, GetUseSideBounce,
                    SetUseSideBounce)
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
}
} // namespace OrvaneEngine
