#pragma once
// TorvikAnimation: the animation module's IAnimation. Custom bindings reach the generic binding
// cache; the skeleton operations keep the interface's defaults until the animator runtime
// exists.
#include "Runtime/Animation/GenericAnimationBindingCache.h"

class TorvikAnimation : public OrvaneEngine::Animation::AnimationBindingInterface
{
};
