/*
 * Copies the engine's description of a controller parameter into an object scripts can hold, and
 * gives it value equality, a hash code and its managed registration. From makes a snapshot: the
 * object keeps no link to the native record, so the setters change the copy alone.
 */
#include "scripting-api/Animation/AnimatorControllerParameter.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/torvik/generic/crc32.h"
#include "scripting-api/EngineClassRegistration.h"

#include <functional>

namespace OrvaneEngine
{
ScriptRef<AnimatorControllerParameter> AnimatorControllerParameter::From(const ::AnimatorControllerParameter& native)
{
    ScriptRef<AnimatorControllerParameter> parameter = Scripting::New<AnimatorControllerParameter>();
    parameter->m_Name = native.m_Name;
    parameter->m_Type = AnimatorControllerParameterType(native.m_Type);
    parameter->m_DefaultFloat = native.m_DefaultFloat;
    parameter->m_DefaultInt = native.m_DefaultInt;
    parameter->m_DefaultBool = native.m_DefaultBool;
    return parameter;
}

int AnimatorControllerParameter::get_nameHash() const
{
    // The same CRC-32 that IsName of the animator records compares with, so hashes of equal text
    // match across them. A checksum above 0x7FFFFFFF comes out as a negative int.
    return int(torvik::crc32(m_Name.c_str()));
}

bool AnimatorControllerParameter::Equals(MonoObject* other) const
{
    // A null argument or an object of another class fails the cast and compares unequal.
    const auto* parameter = dynamic_cast<const AnimatorControllerParameter*>(other);
    return parameter != nullptr && parameter->m_Name == m_Name && parameter->m_Type == m_Type &&
           parameter->m_DefaultFloat == m_DefaultFloat && parameter->m_DefaultInt == m_DefaultInt &&
           parameter->m_DefaultBool == m_DefaultBool;
}

int AnimatorControllerParameter::GetHashCode() const
{
    // Equal objects share a name and so share this code. It is a different hash from get_nameHash,
    // and the two must not be mixed.
    return int(std::hash<std::string>()(m_Name));
}

void AnimatorControllerParameter::Register()
{
    MonoClass* int32 = mono_orvane_class_for_cpp_type(typeid(int32_t));
    EngineClassBuilder("OrvaneEngine", "AnimatorControllerParameterType")
        .Enum(int32)
        .CppType<AnimatorControllerParameterType>();
    EngineClassBuilder("OrvaneEngine", "AnimatorControllerParameter")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .CppType<AnimatorControllerParameter>()
        .Method<&AnimatorControllerParameter::Equals>("Equals")
        .Method<&AnimatorControllerParameter::GetHashCode>("GetHashCode");
}
} // namespace OrvaneEngine
