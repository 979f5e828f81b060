#include "scripting-api/Animation/RuntimeAnimatorController.h"

#include "Runtime/Animation/AnimatorAccess.h"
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
    const dynamic_array<int> ids = AnimatorAccess::ControllerClipIDs(NativeController());
    std::vector<ScriptRef<AnimationClip>> clips;
    clips.reserve(ids.size());
    for (int id : ids)
    {
        ::Object* native = id != 0 ? InstanceIDToObject(id) : nullptr;
        clips.emplace_back(native != nullptr ? static_cast<AnimationClip*>(::Scripting::ScriptingWrapperFor(native))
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
