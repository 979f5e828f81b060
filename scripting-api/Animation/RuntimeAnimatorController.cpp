/*
 * Gives scripts the clip list of a native animator controller and registers the class that offers
 * it. A call resolves the script object to its native one, raising if that is gone, narrows it to
 * a controller and swaps each native clip for its script wrapper. Register ties the getter to the
 * internal call name that scripts reach.
 */
#include "scripting-api/Animation/RuntimeAnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/ObjectRef.h"

namespace OrvaneEngine
{
::Object& RuntimeAnimatorController::NativeController() const
{
    return ObjectRefBase::NativeObjectOrRaise(this);
}

std::vector<ScriptRef<AnimationClip>> RuntimeAnimatorController::get_animationClips() const
{
    std::vector<ScriptRef<AnimationClip>> clips;
    // An object of another class has no clip list.
    const auto* native = dynamic_object_cast<::RuntimeAnimatorController>(&NativeController());
    if (native == nullptr)
        return clips;
    const auto& nativeClips = native->GetAnimationClips();
    clips.reserve(nativeClips.size());
    for (const PPtr<::AnimationClip>& clip : nativeClips)
    {
        // A clip that is gone is null in the list.
        ::AnimationClip* asset = clip;
        // A dead clip keeps its slot, so the result has the length and order of the native list:
        // three clips with the second one gone give wrapper, null, wrapper.
        clips.emplace_back(asset != nullptr ? static_cast<AnimationClip*>(::Scripting::ScriptingWrapperFor(asset))
                                            : nullptr);
    }
    return clips;
}

void RuntimeAnimatorController::Register()
{
    EngineClassBuilder("OrvaneEngine", "RuntimeAnimatorController")
        .Parent(EngineClass("Object"))
        .CppType<RuntimeAnimatorController>();
    FaceCalls("OrvaneEngine.RuntimeAnimatorController")
        .Bind<&RuntimeAnimatorController::get_animationClips>("get_animationClips");
}
} // namespace OrvaneEngine
