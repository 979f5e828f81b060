/*
 * Both searches run through SearchSubtree and differ only in whether inactive objects count. The
 * hierarchy is walked with an explicit stack, so depth uses heap memory rather than call stack. A
 * null or skipped root gives a null result, and the root's own name is tested before its
 * descendants'.
 */
#include "game/Global/TransformEx.h"

#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

#include <utility>
#include <vector>

using OrvaneEngine::TransformRef;

void TransformEx::ResetLocalInfo(const TransformRef& transform)
{
    transform.set_localPosition(OrvaneEngine::Vector3(0, 0, 0));
    transform.set_localRotation(OrvaneEngine::Quaternion::get_identity());
    transform.set_localScale(OrvaneEngine::Vector3(1, 1, 1));
}

namespace
{
// Depth first in child order with an explicit stack of (transform, next child): a child's
// whole subtree before the next child. activeOnly skips inactive objects and what is below.
TransformRef SearchSubtree(const TransformRef& root, const std::string& name, bool activeOnly)
{
    auto skipped = [activeOnly](const TransformRef& t)
    { return activeOnly && !t.get_gameObject().get_activeInHierarchy(); };
    if (!root || skipped(root))
        return TransformRef();
    if (root.get_name() == name)
        return root;
    std::vector<std::pair<TransformRef, int>> open{{root, 0}};
    while (!open.empty())
    {
        // These are references into the top entry, so next++ below is remembered when the walk
        // returns to this parent. The emplace_back at the loop's end may move the storage, so
        // neither may be used after it.
        auto& [parent, next] = open.back();
        if (next >= parent.get_childCount())
        {
            open.pop_back();
            continue;
        }
        const TransformRef child = parent.GetChild(next++);
        if (skipped(child))
            continue;
        if (child.get_name() == name)
            return child;
        // The cap limits descent, not comparison: children of the 256th open transform are still
        // matched by name but not entered.
        if (static_cast<int>(open.size()) < TransformEx::kMaxSearchDepth)
            open.emplace_back(child, 0);
    }
    return TransformRef();
}
} // namespace

TransformRef TransformEx::SearchChild(const TransformRef& transform, const std::string& name)
{
    return SearchSubtree(transform, name, false);
}

TransformRef TransformEx::SearchChild2(const TransformRef& transform, const std::string& name)
{
    return SearchSubtree(transform, name, true);
}
