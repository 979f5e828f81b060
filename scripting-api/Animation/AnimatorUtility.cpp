/*
 * Strips or rebuilds a character's bone hierarchy for scripts. The public methods turn C++
 * references and strings into the wrapper and script strings that the internal calls expect, and
 * so go through the same two functions that Register binds. Those resolve the native game object
 * and hand over to the engine's own ::AnimatorUtility.
 */
#include "scripting-api/Animation/AnimatorUtility.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ObjectRef.h"

namespace OrvaneEngine
{
namespace
{
Orvane::GameObject& NativeGameObjectOrRaise(Object* go)
{
    // A live object that is not a game object fails this cast and raises the same error as a null
    // one.
    auto* native = dynamic_object_cast<Orvane::GameObject>(&ObjectRefBase::NativeObjectOrRaise(go));
    if (native == nullptr)
        ObjectRefBase::RaiseNullReference();
    return *native;
}

// ---- internal calls ----

// A null array names no transform.
void AnimatorUtility_OptimizeTransformHierarchy(Object* go, const std::vector<ScriptRef<MonoString>>* exposed)
{
    Orvane::GameObject& native = NativeGameObjectOrRaise(go);
    std::vector<std::string> names;
    // A null element becomes an empty name, so the count passed to the engine stays equal to the
    // script array's length.
    if (exposed != nullptr)
        for (const ScriptRef<MonoString>& name : *exposed)
            names.push_back(name ? name->text : std::string());
    ::AnimatorUtility::OptimizeTransformHierarchy(native, names.data(), int(names.size()));
}

void AnimatorUtility_DeoptimizeTransformHierarchy(Object* go)
{
    ::AnimatorUtility::DeoptimizeTransformHierarchy(NativeGameObjectOrRaise(go));
}
} // namespace

void AnimatorUtility::OptimizeTransformHierarchy(const GameObjectRef& go,
                                                 const std::vector<std::string>& exposedTransforms)
{
    std::vector<ScriptRef<MonoString>> names;
    for (const std::string& name : exposedTransforms)
        names.emplace_back(scripting_string_new(name));
    AnimatorUtility_OptimizeTransformHierarchy(go.GetWrapper(), &names);
}

void AnimatorUtility::DeoptimizeTransformHierarchy(const GameObjectRef& go)
{
    AnimatorUtility_DeoptimizeTransformHierarchy(go.GetWrapper());
}

void AnimatorUtility::Register()
{
    EngineClassBuilder("OrvaneEngine", "AnimatorUtility").Parent(mono_orvane_defaults().objectClass).Sealed();
    // Both calls are bound as static, so their first argument is the game object and not a self.
    InternalCallBinder<Object*>("OrvaneEngine.AnimatorUtility")
        .Static<&AnimatorUtility_OptimizeTransformHierarchy>("OptimizeTransformHierarchy")
        .Static<&AnimatorUtility_DeoptimizeTransformHierarchy>("DeoptimizeTransformHierarchy");
}
} // namespace OrvaneEngine
