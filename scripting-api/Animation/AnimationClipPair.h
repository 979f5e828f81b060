#pragma once
// An override controller's pair: a clip of the controller and the clip that plays in its place.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Animation/AnimationClip.h"

namespace OrvaneEngine
{
struct AnimationClipPair : MonoObject
{
    ScriptRef<AnimationClip> originalClip;
    ScriptRef<AnimationClip> overrideClip;
};
} // namespace OrvaneEngine
