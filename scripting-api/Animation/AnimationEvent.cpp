/*
 * Holds the script-side animation event: a value block that the clip code converts to and from
 * native events, with typed accessors over it. The block's source field records which kind of
 * animation system fired the event, and the accessors for sender details log an error when it does
 * not match, yet still return what the block holds.
 */
#include "scripting-api/Animation/AnimationEvent.h"

#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Animation/LegacyAnimation.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ObjectRef.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace OrvaneEngine
{
namespace
{
constexpr int kSourceLegacy = 1;
constexpr int kSourceAnimator = 2;

// The hash code of a string: the same text gives the same number in every run.
int32_t StringHashCode(const std::string& text)
{
    // For "a" this is 5381 * 33 = 177573, then xor 97, giving 177604. Unsigned arithmetic makes
    // overflow wrap in a defined way.
    uint32_t hash = 5381;
    for (const unsigned char c : text)
        hash = hash * 33u ^ c;
    return static_cast<int32_t>(hash);
}
} // namespace

AnimationEvent::AnimationEvent()
{
    // Both strings start as real string objects, so a new event does not carry null text.
    value.functionName = ScriptRef<MonoString>(scripting_string_new(""));
    value.stringParameter = ScriptRef<MonoString>(scripting_string_new(""));
}

std::string AnimationEvent::get_functionName() const
{
    return scripting_cpp_string_for(value.functionName.Get());
}

void AnimationEvent::set_functionName(const std::string& name)
{
    value.functionName = ScriptRef<MonoString>(scripting_string_new(name));
}

std::string AnimationEvent::get_stringParameter() const
{
    return scripting_cpp_string_for(value.stringParameter.Get());
}

void AnimationEvent::set_stringParameter(const std::string& parameter)
{
    value.stringParameter = ScriptRef<MonoString>(scripting_string_new(parameter));
}

Object* AnimationEvent::get_objectReferenceParameter() const
{
    // Yields null when the stored object is not an engine object.
    return dynamic_cast<Object*>(value.objectReferenceParameter.Get());
}

void AnimationEvent::set_objectReferenceParameter(Object* object)
{
    value.objectReferenceParameter = ScriptRef<MonoObject>(object);
}

AnimationState* AnimationEvent::get_animationState() const
{
    if (value.source != kSourceLegacy)
        ErrorString("AnimationEvent: animationState is only set on an event fired by a legacy Animation component");
    return dynamic_cast<AnimationState*>(value.stateSender.Get());
}

AnimatorStateInfo AnimationEvent::get_animatorStateInfo() const
{
    if (value.source != kSourceAnimator)
        ErrorString("AnimationEvent: animatorStateInfo is only set on an event fired by an Animator");
    AnimatorStateInfo info;
    static_assert(sizeof(info) == sizeof(value.animatorStateInfo));
    // The block keeps the state as raw storage, so it is copied bytewise; the assertion keeps the
    // sizes equal.
    std::memcpy(&info, value.animatorStateInfo, sizeof(info));
    return info;
}

AnimatorClipInfo AnimationEvent::get_animatorClipInfo() const
{
    if (value.source != kSourceAnimator)
        ErrorString("AnimationEvent: animatorClipInfo is only set on an event fired by an Animator");
    const auto* boxed = dynamic_cast<const AnimatorClipInfoObject*>(value.animatorClipInfo.Get());
    return boxed != nullptr ? boxed->value : AnimatorClipInfo();
}

// Mixes name and time only. Name "a" at time 1 gives 33 * 177604 + 1065353216 = 1071214148, the
// large term being the bit pattern of 1.0f.
int AnimationEvent::GetHash() const
{
    const uint32_t hash =
        33u * static_cast<uint32_t>(StringHashCode(get_functionName())) + std::bit_cast<uint32_t>(value.time);
    return static_cast<int>(hash);
}

AnimationEvent* AnimationEvent::From(ScriptingObjectPtr object)
{
    return dynamic_cast<AnimationEvent*>(object);
}

void AnimationEvent::Register()
{
    // Completes the class the engine library declares, so the engine's own conversions make
    // objects of this type.
    EngineClassBuilder("OrvaneEngine", "AnimationEvent").Sealed().CppType<AnimationEvent>();
}
} // namespace OrvaneEngine
