#pragma once
// Hierarchy optimisation as scripts reach it: a character's bone objects removed (the named
// ones kept, flattened under the avatar root) or rebuilt from its avatar.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/GameObjectRef.h"

#include <string>
#include <vector>

namespace OrvaneEngine
{
class AnimatorUtility
{
public:
    // A null or destroyed game object raises the null-reference error.
    static void OptimizeTransformHierarchy(const GameObjectRef& go, const std::vector<std::string>& exposedTransforms);
    static void DeoptimizeTransformHierarchy(const GameObjectRef& go);

    static void Register();
};
} // namespace OrvaneEngine
