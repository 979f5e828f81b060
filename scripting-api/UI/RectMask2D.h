#pragma once
// RectMask2D: clips every maskable graphic below it to its rectangle, intersected with those
// of the rectangle masks above it, without the stencil. Once per canvas update (as a clipper)
// it pushes the clip rectangle, in canvas space, to its targets when it changed and culls the
// targets that lie wholly outside.
#include "scripting-api/ICanvasRaycastFilter.h"
#include "scripting-api/Rect.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/ClipperRegistry.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/UI/RectangularVertexClipper.h"

#include <vector>

namespace OrvaneEngine::UI
{
class IClippable;

class RectMask2D : public EventSystems::UIBehaviour, public IClipper, public ICanvasRaycastFilter
{
public:
    // The rectangle in the space of the outermost canvas above it; false without a canvas.
    bool TryGetCanvasRect(Rect& out);
    // The same; all zero without a canvas.
    Rect get_canvasRect();
    RectTransformRef get_rectTransform() const;

    // Inside the rectangle while the mask is active and enabled; anywhere otherwise.
    bool IsRaycastLocationValid(const Vector2& screenPoint, const MonoObject* eventCamera) override;
    void PerformClipping() override;
    // A target already listed is not added again; both flag that the rectangle must be pushed.
    void AddClippable(IClippable* clippable);
    // Switches the target's clipping off.
    void RemoveClippable(IClippable* clippable);

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override { m_ParentsDirty = true; }
    void OnCanvasHierarchyChanged() override { m_ParentsDirty = true; }
    // A mask above changed state: the enclosing masks are listed again at the next clipping.
    void OnParentMaskStateChanged() { m_ParentsDirty = true; }

    const std::vector<IClippable*>& ClippablesForTests() const { return m_Clippables; }

    static MonoClass* Register(MonoClass* uiBehaviour);

private:
    RectangularVertexClipper m_RectConverter;
    std::vector<IClippable*> m_Clippables;
    bool m_ParentsDirty = false;
    // The active masks above this one, nearest first; held so that a mask destroyed above is
    // seen as gone.
    std::vector<ScriptRef<MonoObject>> m_EnclosingMasks;
    Rect m_PushedClipRect;
    bool m_PushedClipValid = false;
    bool m_TargetsChanged = false;
};
} // namespace OrvaneEngine::UI
