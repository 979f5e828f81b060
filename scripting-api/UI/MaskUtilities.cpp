/*
 * Walks the transform hierarchy on behalf of masks and the components they affect. Downward, a
 * state change is passed to the script components of active descendants so that they recompute
 * clipping or stencil state. Upward, the searches find the canvas that bounds stencil nesting,
 * count the active masks up to it, and collect active rectangle masks. Mask uses the canvas search
 * and the depth count together: the canvas returned by the first is the stopping point of the
 * second.
 */
#include "scripting-api/UI/MaskUtilities.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/IClippable.h"
#include "scripting-api/UI/Mask.h"
#include "scripting-api/UI/RectMask2D.h"
#include "scripting-api/UI/ScriptComponents.h"

namespace OrvaneEngine::UI::MaskUtilities
{
namespace
{
// Calls visit on every script component of the active descendants of the mask's object.
template<class Visit>
void ForEachComponentBelow(MonoBehaviour* mask, Visit visit)
{
    // The mask's own object is not visited; the walk starts at its children. An inactive root ends
    // it at once, as nothing below can be active then.
    Transform* root = TransformOf(mask);
    if (root == nullptr || !root->GetGameObject().IsActive())
        return;
    PooledList<Transform*> pending;
    PooledList<MonoObject*> components;
    for (int i = 0; i < root->GetChildrenCount(); ++i)
        pending->push_back(&root->GetChild(i));
    // An explicit stack replaces recursion. A parent is visited before its children, and siblings
    // are taken last to first, so visitors must not rely on sibling order.
    while (!pending->empty())
    {
        Transform* t = pending->back();
        pending->pop_back();
        // Skipping here also leaves the children unpushed, so the whole subtree is passed over.
        if (!ActiveScriptComponentsAt(*t, *components))
            continue;
        for (MonoObject* component : *components)
            visit(component);
        for (int i = 0; i < t->GetChildrenCount(); ++i)
            pending->push_back(&t->GetChild(i));
    }
}

bool IsActiveMask(const Mask* mask)
{
    if (mask == nullptr || !mask->IsActive())
        return false;
    // The cast is needed because get_graphic may refresh its cached reference. A mask without an
    // active graphic writes no stencil and must not count towards the depth.
    const Graphic* graphic = const_cast<Mask*>(mask)->get_graphic();
    return graphic != nullptr && graphic->IsActive();
}
} // namespace

void Notify2DMaskStateChanged(MonoBehaviour* mask)
{
    ForEachComponentBelow(mask,
                          [](MonoObject* component)
                          {
                              // Callbacks on earlier components may have destroyed this one, so it
                              // is checked just before use.
                              if (NativeOf(component) == nullptr)
                                  return;
                              if (auto* clippable = dynamic_cast<IClippable*>(component))
                                  clippable->RecalculateClipping();
                              // Rectangle masks below list their enclosing masks again, so a mask that went away
                              // stops clipping them.
                              if (auto* inner = dynamic_cast<RectMask2D*>(component))
                                  inner->OnParentMaskStateChanged();
                          });
}

void NotifyStencilStateChanged(MonoBehaviour* mask)
{
    ForEachComponentBelow(mask,
                          [](MonoObject* component)
                          {
                              if (auto* maskable = dynamic_cast<IMaskable*>(component);
                                  maskable != nullptr && NativeOf(component))
                                  maskable->RecalculateMasking();
                          });
}

Transform* FindRootSortOverrideCanvas(Transform* start)
{
    PooledList<Canvas*> canvases;
    GetComponentsInParent(start, *canvases);
    Canvas* found = nullptr;
    for (Canvas* canvas : *canvases)
    {
        // Remembering every canvas makes the last one listed the fallback. For A, B, C with
        // sorting overridden only on B the result is B; with no override it is C, and with no
        // canvas it is null.
        found = canvas;
        if (canvas->get_overrideSorting())
            break;
    }
    return found != nullptr ? TransformOf(found) : nullptr;
}

int GetStencilDepth(Transform* transform, Transform* stopAfter)
{
    // An object that is itself the boundary has no masks to count, even if its parents carry some.
    if (transform == nullptr || transform == stopAfter)
        return 0;
    int depth = 0;
    PooledList<MonoObject*> components;
    for (Transform* t = transform->GetParent(); t != nullptr; t = t->GetParent())
    {
        ScriptComponentsOf(t->GetGameObject(), *components);
        for (MonoObject* component : *components)
            if (IsActiveMask(dynamic_cast<Mask*>(component)))
            {
                ++depth;
                // One object adds at most one level, however many masks it carries.
                break;
            }
        // Tested after counting, so a mask on the boundary object is included. With masks on the
        // parent and on the boundary above it, the depth is 2. A null boundary lets the climb run
        // to the root.
        if (t == stopAfter)
            break;
    }
    return depth;
}

RectMask2D* GetRectMaskForClippable(IClippable* clippable)
{
    if (clippable == nullptr)
        return nullptr;
    PooledList<RectMask2D*> masks;
    GetComponentsInParent(NativeTransform(clippable->get_rectTransform()), *masks);
    // The first active mask in list order wins; inactive ones are passed over and do not end the
    // search.
    for (RectMask2D* mask : *masks)
        if (mask->IsActive())
            return mask;
    return nullptr;
}

void GetRectMasksForClip(RectMask2D* clipper, std::vector<RectMask2D*>& masks)
{
    PooledList<RectMask2D*> found;
    GetComponentsInParent(TransformOf(clipper), *found);
    // The caller's list is replaced, not extended, so it ends up empty when no active mask is
    // found.
    masks.clear();
    for (RectMask2D* mask : *found)
        if (mask->IsActive())
            masks.push_back(mask);
}
} // namespace OrvaneEngine::UI::MaskUtilities
