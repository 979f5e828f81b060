/*
 * Gives scripts an avatar's validity flags, muscle limits and humanoid bone queries. The class
 * holds no state of its own: its methods fetch the native avatar through Native(), forward the
 * arguments and convert vectors and quaternions with ToNative and ToScript. Ids and limits are
 * forwarded without a range check here.
 */
#include "scripting-api/Animation/Avatar.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"

namespace OrvaneEngine
{
Avatar* Avatar::From(::Avatar* native)
{
    return native != nullptr ? static_cast<Avatar*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}

::Avatar& Avatar::Native() const
{
    // Looked up on each call and not cached, so a destroyed avatar raises here instead of leaving
    // a stale pointer in use. The cast is unchecked and counts on this wrapper being tied to a
    // native avatar.
    return static_cast<::Avatar&>(ObjectRefBase::NativeObjectOrRaise(this));
}

bool Avatar::get_isValid() const
{
    return Native().IsValid();
}

bool Avatar::get_isHuman() const
{
    return Native().IsHuman();
}

void Avatar::SetMuscleMinMax(int muscleId, float min, float max) const
{
    Native().SetMuscleMinMax(muscleId, min, max);
}

void Avatar::SetParameter(int parameterId, float value) const
{
    Native().SetParameter(parameterId, value);
}

float Avatar::GetAxisLength(int humanId) const
{
    return Native().GetAxisLength(humanId);
}

Quaternion Avatar::GetPreRotation(int humanId) const
{
    return ToScript(Native().GetPreRotation(humanId));
}

Quaternion Avatar::GetPostRotation(int humanId) const
{
    return ToScript(Native().GetPostRotation(humanId));
}

Quaternion Avatar::GetZYPostQ(int humanId, const Quaternion& parentQ, const Quaternion& q) const
{
    return ToScript(Native().GetZYPostQ(humanId, ToNative(parentQ), ToNative(q)));
}

Quaternion Avatar::GetZYRoll(int humanId, const Vector3& uvw) const
{
    return ToScript(Native().GetZYRoll(humanId, ToNative(uvw)));
}

Vector3 Avatar::GetLimitSign(int humanId) const
{
    return ToScript(Native().GetLimitSign(humanId));
}

void Avatar::Register()
{
    EngineClassBuilder("OrvaneEngine", "Avatar").Parent(EngineClass("Object")).Sealed().CppType<Avatar>();
    // Queries that return a Vector3 or Quaternion are bound through their private Into forms,
    // which write the result to an out parameter; bool and float results are bound directly. A new
    // query returning such a struct needs an Into form too.
    FaceCalls("OrvaneEngine.Avatar")
        .Bind<&Avatar::get_isValid>("get_isValid")
        .Bind<&Avatar::get_isHuman>("get_isHuman")
        .Bind<&Avatar::SetMuscleMinMax>("SetMuscleMinMax")
        .Bind<&Avatar::SetParameter>("SetParameter")
        .Bind<&Avatar::GetAxisLength>("GetAxisLength")
        .Bind<&Avatar::GetPreRotationInto>("INTERNAL_CALL_GetPreRotation")
        .Bind<&Avatar::GetPostRotationInto>("INTERNAL_CALL_GetPostRotation")
        .Bind<&Avatar::GetZYPostQInto>("INTERNAL_CALL_GetZYPostQ")
        .Bind<&Avatar::GetZYRollInto>("INTERNAL_CALL_GetZYRoll")
        .Bind<&Avatar::GetLimitSignInto>("INTERNAL_CALL_GetLimitSign");
}
} // namespace OrvaneEngine
