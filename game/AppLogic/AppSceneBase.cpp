/*
 * Makes the scene base class known to the managed runtime, binding the engine's three calls to the
 * plain methods that forward to a scene's virtual overrides.
 */
#include "game/AppLogic/AppSceneBase.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"

namespace AppLogic
{
MonoClass* AppSceneBase::ClassIn(MonoImage* image)
{
    // The lookup comes first, so scenes asking for their parent share one registration.
    MonoClass* known = mono_class_from_name(image, "AppLogic", "AppSceneBase");
    return known != nullptr ? known : Register(image);
}

MonoClass* AppSceneBase::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic", "AppSceneBase")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<AppSceneBase>()
        .Method<&AppSceneBase::Awake>("Awake")
        .Method<&AppSceneBase::Update>("Update")
        .Method<&AppSceneBase::OnDestroy>("OnDestroy");
}
} // namespace AppLogic
