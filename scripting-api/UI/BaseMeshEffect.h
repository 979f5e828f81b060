#pragma once
// BaseMeshEffect: a component beside a graphic that rewrites the mesh the graphic has just
// generated. Enabling, disabling or animating it dirties the graphic's vertices, so the graphic
// rebuilds with or without it.
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UIVertex.h"

#include <vector>

namespace OrvaneEngine::UI
{
class BaseMeshEffect : public EventSystems::UIBehaviour, public IMeshModifier
{
public:
    // The graphic on the same object, looked up again while the cached one is gone.
    Graphic* get_graphic();

    void OnEnable() override { DirtyGraphic(); }
    void OnDisable() override { DirtyGraphic(); }
    void OnDidApplyAnimationProperties() override { DirtyGraphic(); }

    // Through a helper made from the mesh, written back into it.
    void ModifyMesh(Mesh& mesh) override;
    void ModifyMesh(VertexHelper& vh) override = 0;

    static MonoClass* Register(MonoClass* uiBehaviour);
    static MonoClass* Class();

protected:
    void DirtyGraphic();

private:
    ScriptRef<Graphic> m_Graphic;
};

// A tinted, offset copy of the geometry drawn under it.
class Shadow : public BaseMeshEffect
{
public:
    static constexpr float kMaxEffectDistance = 600.0f;

    const Color& get_effectColor() const { return m_EffectColor; }
    void set_effectColor(const Color& value);
    const Vector2& get_effectDistance() const { return m_EffectDistance; }
    // Each component clamped to -600..600; an unchanged value dirties nothing.
    void set_effectDistance(const Vector2& value);
    bool get_useGraphicAlpha() const { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);

    // The vertices start..end become the offset, tinted copies; their originals are appended.
    void ApplyShadowZeroAlloc(std::vector<UIVertex>& verts, const Color32& color, int start, int end, float x,
                              float y) const;
    void ApplyShadow(std::vector<UIVertex>& verts, const Color32& color, int start, int end, float x, float y) const
    {
        ApplyShadowZeroAlloc(verts, color, start, end, x, y);
    }
    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(VertexHelper& vh) override;

    static MonoClass* Register();

private:
    Color m_EffectColor = Color(0.0f, 0.0f, 0.0f, 0.5f);
    Vector2 m_EffectDistance = Vector2(1.0f, -1.0f);
    bool m_UseGraphicAlpha = true;
};

// Four shadows, one per diagonal, under the geometry.
class Outline : public Shadow
{
public:
    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(VertexHelper& vh) override;
    static MonoClass* Register(MonoClass* shadow);
};

// Each vertex's position into its second texture coordinate, enabled or not.
class PositionAsUV1 : public BaseMeshEffect
{
public:
    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(VertexHelper& vh) override;
    static MonoClass* Register();
};
} // namespace OrvaneEngine::UI
