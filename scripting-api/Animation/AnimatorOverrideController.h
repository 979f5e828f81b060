#pragma once
// The override controller asset as scripts see it: it plays other clips in place of a
// controller's, with its clip pairs.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Animation/AnimationClipPair.h"
#include "scripting-api/Animation/RuntimeAnimatorController.h"

#include <string>
#include <vector>

class Object;

namespace OrvaneEngine
{
class AnimationClip;

class AnimatorOverrideController : public RuntimeAnimatorController
{
public:
    // A new native override controller tied to this object.
    AnimatorOverrideController();
    ::Object& Native() const;

    RuntimeAnimatorController* get_runtimeAnimatorController() const;
    void set_runtimeAnimatorController(RuntimeAnimatorController* value) const;
    // By an original clip's name: the clip that plays for it (null when no original has the name).
    AnimationClip* get_Item(const std::string& name) const;
    void set_Item(const std::string& name, AnimationClip* clip) const;
    AnimationClip* get_Item(AnimationClip* clip) const;
    void set_Item(AnimationClip* clip, AnimationClip* value) const;
    // One pair per original clip, duplicates removed keeping the first.
    std::vector<ScriptRef<AnimationClipPair>> get_clips() const;
    // Every pair in order, then the bindings dropped once.
    void set_clips(const std::vector<ScriptRef<AnimationClipPair>>& pairs) const;

    std::vector<ScriptRef<AnimationClip>> GetOriginalClips() const;
    std::vector<ScriptRef<AnimationClip>> GetOverrideClips() const;

    static void Register();
};
} // namespace OrvaneEngine
