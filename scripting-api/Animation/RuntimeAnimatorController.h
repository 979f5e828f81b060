#pragma once
// The base of every controller an animator runs, as scripts see it: the clips it plays.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoObject.h"

#include <vector>

class Object;

namespace OrvaneEngine
{
class AnimationClip;

class RuntimeAnimatorController : public Object
{
public:
    // The native controller; the null-reference error for a destroyed one.
    ::Object& NativeController() const;
    // One entry per clip of the controller's clip list, null where a clip no longer exists.
    std::vector<ScriptRef<AnimationClip>> get_animationClips() const;

    static void Register();
};
} // namespace OrvaneEngine
