// Transform helpers: back to the identity, and searches of a subtree by object name.
#pragma once

#include "scripting-api/TransformRef.h"

#include <string>

class TransformEx
{
public:
    using TransformRef = OrvaneEngine::TransformRef;

    static void ResetLocalInfo(const TransformRef& transform);
    // The transform itself when its object has the name, else the first match depth first
    // (a child's whole subtree before the next child); null when none. Inactive objects count.
    static TransformRef SearchChild(const TransformRef& transform, const std::string& name);
    // The same in the order of the engine's list of transforms in children: active objects
    // only.
    static TransformRef SearchChild2(const TransformRef& transform, const std::string& name);

    // Deeper hierarchies are not searched.
    static constexpr int kMaxSearchDepth = 256;
};
