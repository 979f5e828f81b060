#pragma once
// MaskUtilities: the hierarchy walks that masks, masked graphics and rectangle masks share.
// Each borrows its scratch lists from the list pools.
#include <vector>

class Transform;

namespace OrvaneEngine
{
struct MonoBehaviour;
}

namespace OrvaneEngine::UI
{
class IClippable;
class RectMask2D;

namespace MaskUtilities
{
// Every clippable (masking: maskable) component below the mask, on its object's active
// descendants, except those on the mask's own object, recomputes its clipping (masking).
void Notify2DMaskStateChanged(MonoBehaviour* mask);
void NotifyStencilStateChanged(MonoBehaviour* mask);
// The transform of the nearest canvas above start (itself included) that sorts on its own,
// else of the outermost canvas; null without a canvas.
Transform* FindRootSortOverrideCanvas(Transform* start);
// The active masks with an active graphic on the objects above transform, up to and including
// stopAfter, at most one per object; 0 when transform is stopAfter.
int GetStencilDepth(Transform* transform, Transform* stopAfter);
// The nearest active and enabled rectangle mask on the clippable's object or above it.
RectMask2D* GetRectMaskForClippable(IClippable* clippable);
// The active and enabled rectangle masks of the clipper's object and above it, nearest first.
void GetRectMasksForClip(RectMask2D* clipper, std::vector<RectMask2D*>& masks);
} // namespace MaskUtilities
} // namespace OrvaneEngine::UI
