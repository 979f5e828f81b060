#pragma once
// Mask: makes the graphic on its object a stencil mask. The graphic writes its bit into the
// stencil (showing its own pixels or not), every maskable graphic below draws only where the
// bits of all its masks are set, and after the subtree the renderer draws the graphic again
// with a pop material that takes the bit out. Nesting is limited to eight masks.
#include "scripting-api/ICanvasRaycastFilter.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/UI/Graphic.h"

namespace OrvaneEngine::UI
{
class Mask : public EventSystems::UIBehaviour, public ICanvasRaycastFilter, public IMaterialModifier
{
public:
    bool get_showMaskGraphic() const { return m_ShowMaskGraphic; }
    // A change re-marks the graphic's material.
    void set_showMaskGraphic(bool value);
    RectTransformRef get_rectTransform() const;
    // The graphic on the same object; looked up again while missing or destroyed.
    Graphic* get_graphic();
    // No longer supported: raises NotSupportedException.
    bool MaskEnabled();
    void OnSiblingGraphicEnabledDisabled() {}

    // Inside the mask's rectangle while it is active and enabled; anywhere otherwise.
    bool IsRaycastLocationValid(const Vector2& screenPoint, const MonoObject* eventCamera) override;
    // The stencil-writing material of the mask graphic, and its pop material on the renderer.
    Material* GetModifiedMaterial(Material* baseMaterial) override;

    void OnEnable() override;
    void OnDisable() override;

    static MonoClass* Register(MonoClass* uiBehaviour);

private:
    ScriptRef<MonoObject> m_Graphic;
    ScriptRef<Material> m_WriteMaterial;
    ScriptRef<Material> m_PopMaterial;
    bool m_ShowMaskGraphic = true;
};
} // namespace OrvaneEngine::UI
