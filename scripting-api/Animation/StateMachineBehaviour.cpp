#include "scripting-api/Animation/StateMachineBehaviour.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/Animation/Animator.h"
#include "scripting-api/Animation/MatchTargetWeightMask.h"
#include "scripting-api/Animation/SharedBetweenAnimatorsAttribute.h"
#include "scripting-api/EngineClassRegistration.h"

#include <typeinfo>

namespace OrvaneEngine
{
namespace
{
template<class T>
void RegisterValueType(const char* name)
{
    EngineClassBuilder("OrvaneEngine", name).ValueType(int(sizeof(T))).Sealed().template CppType<T>();
}
} // namespace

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
    RegisterValueType<AnimatorStateInfo>("AnimatorStateInfo");
    RegisterValueType<AnimatorTransitionInfo>("AnimatorTransitionInfo");
    RegisterValueType<AnimatorClipInfo>("AnimatorClipInfo");
    RegisterValueType<MatchTargetWeightMask>("MatchTargetWeightMask");
}
} // namespace OrvaneEngine
