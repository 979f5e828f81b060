#include "scripting-api/Animation/StateMachineBehaviour.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/Animation/Animator.h"
#include "scripting-api/Animation/MatchTargetWeightMask.h"
#include "scripting-api/Animation/SharedBetweenAnimatorsAttribute.h"
#include "scripting-api/EngineClassRegistration.h"

#include <typeinfo>

namespace OrvaneEngine
{
void StateMachineBehaviour::Register()
{
    RegisterAnimatorClass();
    RegisterAnimatorClipInfoCalls();
    // The callbacks of a derived class are its own methods: the base declares none to the
    // script cache, so a class without an override is never called.
    EngineClassBuilder("OrvaneEngine", "StateMachineBehaviour")
        .Parent(EngineClass("ScriptableObject"))
        .Abstract()
        .CppType<StateMachineBehaviour>();
    EngineClassBuilder("OrvaneEngine", "SharedBetweenAnimatorsAttribute")
        .Parent(mono_orvane_class_for_cpp_type(typeid(System::Attribute)))
        .Sealed()
        .CppType<SharedBetweenAnimatorsAttribute>();
    EngineClassBuilder("OrvaneEngine", "AnimatorStateInfo")
        .ValueType(int(sizeof(AnimatorStateInfo)))
        .Sealed()
        .CppType<AnimatorStateInfo>();
    EngineClassBuilder("OrvaneEngine", "AnimatorTransitionInfo")
        .ValueType(int(sizeof(AnimatorTransitionInfo)))
        .Sealed()
        .CppType<AnimatorTransitionInfo>();
    EngineClassBuilder("OrvaneEngine", "AnimatorClipInfo")
        .ValueType(int(sizeof(AnimatorClipInfo)))
        .Sealed()
        .CppType<AnimatorClipInfo>();
    EngineClassBuilder("OrvaneEngine", "MatchTargetWeightMask")
        .ValueType(int(sizeof(MatchTargetWeightMask)))
        .Sealed()
        .CppType<MatchTargetWeightMask>();
}
} // namespace OrvaneEngine
