#pragma once
// MaskableGraphic: a graphic that stencil masks and rectangle masks above it can limit. Under
// d stencil masks it draws with a shared variant of its material that passes only where the
// lowest d stencil bits are set and never writes the stencil; under a rectangle mask it takes
// the mask's clip rectangle and is culled when it lies wholly outside.
#include "scripting-api/Events/OrvaneEvent.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/IClippable.h"
#include "scripting-api/Vector3.h"

namespace OrvaneEngine::UI
{
class RectMask2D;

class MaskableGraphic : public Graphic, public IClippable, public IMaskable, public IMaterialModifier
{
public:
    // Raised with the new state whenever the cull state changes.
    class CullStateChangedEvent : public Events::OrvaneEvent<bool>
    {
    };

    ~MaskableGraphic() override;

    bool get_maskable() const { return m_Maskable; }
    // A change recomputes the stencil depth at the next material rebuild.
    void set_maskable(bool value);
    CullStateChangedEvent* get_onCullStateChanged() const { return m_OnCullStateChanged.Get(); }
    void set_onCullStateChanged(CullStateChangedEvent* value) { m_OnCullStateChanged = value; }

    Material* GetModifiedMaterial(Material* baseMaterial) override;
    void Cull(const Rect& clipRect, bool validRect) override;
    void SetClipRect(const Rect& clipRect, bool validRect) override;
    void RecalculateClipping() override { UpdateClipParent(); }
    void RecalculateMasking() override;
    RectTransformRef get_rectTransform() const override;
    void ParentMaskStateChanged() {}

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    int StencilDepthForTests() const { return m_StencilDepth; }
    RectMask2D* ClipParentForTests() const;

    static MonoClass* Register(MonoClass* graphic);
    static MonoClass* Class();

protected:
    // The cull event exists before anything can listen.
    MaskableGraphic();

private:
    void UpdateClipParent();
    void SetClipParent(RectMask2D* next);
    void UpdateCull(bool cull);
    // The graphic's rectangle in its canvas's space.
    Rect CanvasRect();
    void MarkStencilDirty();

    bool m_StencilDirty = true;
    ScriptRef<Material> m_MaskedMaterial;
    ScriptRef<MonoObject> m_ClipParent;
    bool m_Maskable = true;
    ScriptRef<CullStateChangedEvent> m_OnCullStateChanged;
    int m_StencilDepth = 0;
    Vector3 m_CornerBuffer[4];
};
} // namespace OrvaneEngine::UI
