#pragma once
// CanvasGroup: the script face of the engine's canvas group on the same object (added with the
// script one when the object lacks it): an alpha that multiplies everything below, the
// interaction switches, and whether it ignores the groups above it. As a raycast filter it
// lets a raycast through while it blocks raycasts.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/ICanvasRaycastFilter.h"

namespace UI
{
class CanvasGroup;
}

namespace OrvaneEngine
{
class CanvasGroup : public MonoBehaviour, public ICanvasRaycastFilter
{
public:
    // Clamped to 0..1 by the engine group.
    float get_alpha() const;
    void set_alpha(float value);
    bool get_interactable() const;
    void set_interactable(bool value);
    bool get_blocksRaycasts() const;
    void set_blocksRaycasts(bool value);
    bool get_ignoreParentGroups() const;
    void set_ignoreParentGroups(bool value);

    bool IsRaycastLocationValid(const Vector2& screenPoint, const MonoObject* eventCamera) override;

    void OnEnable();
    void OnDisable();
    // Null before the first enable or once it is gone.
    ::UI::CanvasGroup* Native() const;

    static MonoClass* Register();
};
} // namespace OrvaneEngine
