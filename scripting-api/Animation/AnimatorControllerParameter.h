#pragma once
// A controller parameter as scripts see it: its name, value type and defaults. Two are equal
// when every field is; the hash code is the name's.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <cstdint>
#include <string>

struct AnimatorControllerParameter;

namespace OrvaneEngine
{
enum class AnimatorControllerParameterType : int32_t
{
    Float = 1,
    Int = 3,
    Bool = 4,
    Trigger = 9,
};

class AnimatorControllerParameter : public MonoObject
{
public:
    // A script object holding the engine's description.
    static ScriptRef<AnimatorControllerParameter> From(const ::AnimatorControllerParameter& native);

    std::string get_name() const { return m_Name; }
    int get_nameHash() const;
    AnimatorControllerParameterType get_type() const { return m_Type; }
    void set_type(AnimatorControllerParameterType value) { m_Type = value; }
    float get_defaultFloat() const { return m_DefaultFloat; }
    void set_defaultFloat(float value) { m_DefaultFloat = value; }
    int get_defaultInt() const { return m_DefaultInt; }
    void set_defaultInt(int value) { m_DefaultInt = value; }
    bool get_defaultBool() const { return m_DefaultBool; }
    void set_defaultBool(bool value) { m_DefaultBool = value; }

    bool Equals(MonoObject* other) const;
    int GetHashCode() const;

    static void Register();

    std::string m_Name;
    AnimatorControllerParameterType m_Type = AnimatorControllerParameterType::Float;
    float m_DefaultFloat = 0.0f;
    int32_t m_DefaultInt = 0;
    bool m_DefaultBool = false;
};
} // namespace OrvaneEngine
