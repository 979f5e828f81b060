#pragma once
// Graphic: the base of every drawable UI element. It keeps a colour and the raycast flag,
// tracks whether its layout, vertices or material are dirty, queues itself for the graphic
// rebuild, and registers under the canvas it belongs to. Its mesh is built in one vertex helper
// shared by every graphic (rebuilds run one after another), then handed to the mesh modifiers
// on its object in component order. Its colour cross-fades tween only the renderer's tint, so
// they never dirty the mesh.
#include "scripting-api/Canvas.h"
#include "scripting-api/Color.h"
#include "scripting-api/Rect.h"
#include "scripting-api/UI/CoroutineTween.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/UI/ICanvasElement.h"
#include "scripting-api/UI/StaticEvent.h"
#include "scripting-api/Vector2.h"

#include <vector>

namespace OrvaneEngine
{
class CanvasRenderer;
class Material;
class Mesh;
class Texture2D;
class RectTransformRef;
struct UIVertex;
} // namespace OrvaneEngine

namespace OrvaneEngine::UI
{
class VertexHelper;

// Components beside a graphic that rewrite the mesh it has just generated.
class IMeshModifier
{
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(Mesh& mesh) = 0;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

// Components beside a graphic that replace the material it draws with.
class IMaterialModifier
{
public:
    virtual ~IMaterialModifier() = default;
    virtual Material* GetModifiedMaterial(Material* baseMaterial) = 0;
};

class Graphic : public EventSystems::UIBehaviour, public ICanvasElement
{
public:
    Graphic();

    const Color& get_color() const { return m_Color; }
    // Marks the vertices dirty only on a change.
    void set_color(const Color& value);
    bool get_raycastTarget() const { return m_RaycastTarget; }
    void set_raycastTarget(bool value) { m_RaycastTarget = value; }
    bool get_useLegacyMeshGeneration() const { return m_UseLegacyMeshGeneration; }
    void set_useLegacyMeshGeneration(bool value) { m_UseLegacyMeshGeneration = value; }
    bool IsVerticesDirtyForTests() const { return m_VertsDirty; }
    bool IsMaterialDirtyForTests() const { return m_MaterialDirty; }

    RectTransformRef get_rectTransform() const;
    // Looked up again while the cached one is missing or destroyed.
    CanvasRenderer* get_canvasRenderer();
    int get_depth();

    static Material* get_defaultGraphicMaterial();
    virtual Material* get_defaultMaterial() { return get_defaultGraphicMaterial(); }
    // The override while it is alive, else the default material.
    virtual Material* get_material();
    virtual void set_material(Material* value);
    // The material after every material modifier on the object, in component order.
    virtual Material* get_materialForRendering();
    virtual Texture2D* get_mainTexture();
    // The nearest active and enabled canvas of this object or its ancestors.
    Canvas* get_canvas();

    virtual void SetAllDirty();
    // Each does nothing while the graphic is not active; each then calls its callbacks.
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();

    // ---- Dirty callbacks: multicast delegates, each invoked after its marking ----
    void RegisterDirtyLayoutCallback(OrvaneAction<> action) { m_OnDirtyLayout.Add(std::move(action)); }
    void UnregisterDirtyLayoutCallback(const OrvaneAction<>& action) { m_OnDirtyLayout.Remove(action); }
    void RegisterDirtyVerticesCallback(OrvaneAction<> action) { m_OnDirtyVertices.Add(std::move(action)); }
    void UnregisterDirtyVerticesCallback(const OrvaneAction<>& action) { m_OnDirtyVertices.Remove(action); }
    void RegisterDirtyMaterialCallback(OrvaneAction<> action) { m_OnDirtyMaterial.Add(std::move(action)); }
    void UnregisterDirtyMaterialCallback(const OrvaneAction<>& action) { m_OnDirtyMaterial.Remove(action); }

    // Whether a raycast at the point reaches this graphic: every raycast filter on its object
    // and above is asked, up to the first canvas that sorts on its own; below a group that
    // ignores its parents, the groups above are not asked.
    virtual bool Raycast(const Vector2& screenPoint, const MonoObject* eventCamera);
    // Snapped to the pixel grid only under a pixel-perfect canvas.
    Vector2 PixelAdjustPoint(const Vector2& point);
    Rect GetPixelAdjustedRect();

    // Tweens the renderer's tint towards the target; a renderer already at the target keeps any
    // running tween.
    virtual void CrossFadeColor(const Color& targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
    virtual void CrossFadeColor(const Color& targetColor, float duration, bool ignoreTimeScale, bool useAlpha,
                                bool useRGB);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    static Color CreateColorFromAlpha(float alpha) { return Color(0.0f, 0.0f, 0.0f, alpha); }

    // ---- ICanvasElement ----
    void Rebuild(CanvasUpdate executing) override;
    TransformRef transform() const override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    MonoObject& ScriptObject() override { return *this; }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override { SetAllDirty(); }
    void OnCanvasHierarchyChanged() override;

    virtual void SetNativeSize() {}
    // The rectangle as one quad, bottom-left, top-left, top-right, bottom-right.
    virtual void OnPopulateMesh(VertexHelper& vh);
    virtual void OnPopulateMesh(Mesh& m);
    // The old mesh hook, kept for graphics that override it; nothing calls it.
    virtual void OnFillVBO(std::vector<UIVertex>& vbo) {}
    virtual void UpdateGeometry();
    virtual void UpdateMaterial();

    // The helper every graphic builds in, and the mesh it is copied into.
    static VertexHelper& sharedVertexHelper();
    static Mesh& workerMesh();
    static void ResetForTests();

    // "OrvaneEngine.UI.Graphic", abstract.
    static MonoClass* Register(MonoClass* uiBehaviour);
    static MonoClass* Class();

    // A stored colour channel that is not a finite number becomes 1, with a warning.
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

protected:
    // Clears the helper and adds the rectangle as one quad with the texture coordinates of uv,
    // both taken as given (a negative size mirrors).
    static void SetQuad(VertexHelper& vh, const Rect& r, const Rect& uv, const Color32& color);
    void DoMeshGeneration();
    void DoLegacyMeshGeneration();
    void CacheCanvas();
    // PixelAdjustPoint with the canvas get_canvas answered already (null for none): a fill that
    // needs it more than once looks it up once, which for a graphic without one is a walk up
    // its hierarchy.
    Vector2 PixelAdjustPoint(const Vector2& point, Canvas* canvas);

    Color m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    bool m_RaycastTarget = true;
    bool m_VertsDirty = false;
    bool m_MaterialDirty = false;
    bool m_UseLegacyMeshGeneration = true;
    ActionList<> m_OnDirtyLayout;
    ActionList<> m_OnDirtyVertices;
    ActionList<> m_OnDirtyMaterial;
    CoroutineTween::TweenRunner<CoroutineTween::ColorTween> m_ColorTweenRunner;
    ScriptRef<Canvas> m_Canvas;
    ScriptRef<MonoObject> m_CanvasRenderer;
    ScriptRef<MonoObject> m_MaterialOverride;
};
} // namespace OrvaneEngine::UI
