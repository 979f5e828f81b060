/*
 * Carries a drawable UI element from a change to the next draw. Setters, enabling, reparenting and
 * resizing mark layout, vertices or material dirty; Rebuild later works off the vertex and
 * material flags and hands the results to the CanvasRenderer. Geometry passes through one vertex
 * helper and one mesh shared between graphics, so their content belongs to a graphic only while it
 * is building. The canvas is cached and the GraphicRegistry entry is filed under it, so the old
 * canvas must still be known when the entry is removed. Raycast filtering, colour fades and class
 * registration use the same cached objects and stored fields.
 */
#include "scripting-api/UI/Graphic.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "scripting-api/CanvasGroup.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Debug.h"
#include "scripting-api/ICanvasRaycastFilter.h"
#include "scripting-api/Material.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/CanvasUpdateRegistry.h"
#include "scripting-api/UI/GraphicRegistry.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/SetPropertyUtility.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/VertexHelper.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <cmath>
#include <memory>

namespace OrvaneEngine::UI
{
namespace
{
struct SharedGeometry
{
    VertexHelper helper;
    // Starts without an engine mesh; SharedOnce makes one on first use and again whenever this one
    // is found dead.
    Mesh mesh = Mesh(nullptr);
};
// Lists of the helper come from the list pools, so it goes with them when the UI is reset.
std::unique_ptr<SharedGeometry>& Shared()
{
    static std::unique_ptr<SharedGeometry> s_Shared;
    return s_Shared;
}
SharedGeometry& SharedOnce()
{
    if (!Shared())
        Shared() = std::make_unique<SharedGeometry>();
    // Made again when the object model has let the last one go (a scene change, a reset).
    if (!Shared()->mesh)
    {
        Shared()->mesh = Mesh();
        // The new mesh is tested before it is named, so a failed creation leaves an empty handle
        // and the next call tries again.
        if (Shared()->mesh)
            Shared()->mesh.set_name("Shared UI Mesh");
    }
    return *Shared();
}

// A script object can outlast its engine object, so a pointer that is not null is not enough: both
// halves must exist.
bool Alive(const MonoObject* object)
{
    return object != nullptr && NativeOf(object) != nullptr;
}
} // namespace

Graphic::Graphic()
{
    m_ColorTweenRunner.InitOwnedBy(this);
}

// The reference holds until ResetForTests drops the shared pair. What is in the helper lasts only
// until the next graphic builds, so nothing may be kept there between rebuilds.
VertexHelper& Graphic::sharedVertexHelper()
{
    return SharedOnce().helper;
}

Mesh& Graphic::workerMesh()
{
    return SharedOnce().mesh;
}

void Graphic::ResetForTests()
{
    Shared().reset();
}

CanvasRenderer* Graphic::get_canvasRenderer()
{
    // A dead or missing cache triggers a new lookup, and the result is tested again on return, so
    // callers get either a live renderer or null.
    if (!Alive(m_CanvasRenderer.Get()))
    {
        Orvane::GameObject* go = GameObjectOf(this);
        m_CanvasRenderer = go != nullptr ? GetComponent<CanvasRenderer>(*go) : nullptr;
    }
    return Alive(m_CanvasRenderer.Get()) ? static_cast<CanvasRenderer*>(m_CanvasRenderer.Get()) : nullptr;
}

int Graphic::get_depth()
{
    CanvasRenderer* renderer = get_canvasRenderer();
    // Without a renderer the depth is -1.
    return renderer != nullptr ? renderer->get_absoluteDepth() : -1;
}

Material* Graphic::get_defaultGraphicMaterial()
{
    return Canvas::GetDefaultCanvasMaterial();
}

Material* Graphic::get_material()
{
    if (m_MaterialOverride.Get() != nullptr)
        return static_cast<Material*>(m_MaterialOverride.Get());
    return get_defaultMaterial();
}

// Passing null removes the override, after which get_material answers with the default material.
// Setting the material already held queues nothing.
void Graphic::set_material(Material* value)
{
    if (m_MaterialOverride.Get() == value)
        return;
    m_MaterialOverride = value;
    SetMaterialDirty();
}

Material* Graphic::get_materialForRendering()
{
    Material* current = get_material();
    Orvane::GameObject* go = GameObjectOf(this);
    if (go == nullptr)
        return current;
    PooledList<MonoObject*> scripts;
    ScriptComponentsOf(*go, *scripts);
    // Each modifier receives the result of the one before it: with modifiers A and then B, the
    // material drawn is B(A(material)).
    for (MonoObject* script : *scripts)
        if (IMaterialModifier* modifier = dynamic_cast<IMaterialModifier*>(script))
            current = modifier->GetModifiedMaterial(current);
    return current;
}

Texture2D* Graphic::get_mainTexture()
{
    return Texture2D::get_whiteTexture();
}

void Graphic::UpdateMaterial()
{
    if (!IsActive())
        return;
    CanvasRenderer* renderer = get_canvasRenderer();
    if (renderer == nullptr)
        return;
    // The slot count is set first because the next line writes slot 0.
    renderer->set_materialCount(1);
    renderer->SetMaterial(get_materialForRendering(), 0);
    renderer->SetTexture(get_mainTexture());
}

void Graphic::set_color(const Color& value)
{
    if (SetPropertyUtility::SetColor(m_Color, value))
        SetVerticesDirty();
}

RectTransformRef Graphic::get_rectTransform() const
{
    return OwnRectTransform(this);
}

TransformRef Graphic::transform() const
{
    return OwnRectTransform(this);
}

// ---- Canvas bookkeeping ----

void Graphic::CacheCanvas()
{
    // Walks from this object upwards and stops at the first enabled canvas. Canvases on inactive
    // objects are neither chosen nor counted in anyCanvas; a disabled canvas on an active object
    // is counted but passed over, so an enabled one further up can still win.
    Transform* own = TransformOf(this);
    bool anyCanvas = false;
    for (Transform* t = own; t != nullptr; t = t->GetParent())
    {
        const Orvane::GameObject& go = t->GetGameObject();
        if (!go.IsActive())
            continue;
        // Read in place, in the object's component order: nothing below changes the list, and
        // a label without a canvas asks this on every fill.
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            const Orvane::Component* component = go.GetComponentPtrAtIndex(i);
            MonoObject* script = component != nullptr ? component->GetCachedScriptingObject() : nullptr;
            if (script == nullptr)
                continue;
            Canvas* canvas = dynamic_cast<Canvas*>(script);
            if (canvas == nullptr)
                continue;
            anyCanvas = true;
            if (IsActiveAndEnabled(canvas))
            {
                m_Canvas = canvas;
                return;
            }
        }
    }
    // With canvases present but none enabled, the cache stays as it was.
    if (!anyCanvas)
        m_Canvas = nullptr;
}

Canvas* Graphic::get_canvas()
{
    if (!Alive(m_Canvas.Get()))
        CacheCanvas();
    // Tested again because CacheCanvas leaves the old reference in place when it meets only
    // disabled canvases, and that reference may be the dead one that led here.
    return Alive(m_Canvas.Get()) ? m_Canvas.Get() : nullptr;
}

void Graphic::OnEnable()
{
    // The canvas is looked up afresh before registering, since a cached one that is merely alive
    // would satisfy get_canvas even if it is no longer the nearest.
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    SetAllDirty();
}

void Graphic::OnDisable()
{
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), this);
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    if (CanvasRenderer* renderer = get_canvasRenderer())
        renderer->Clear();
    // Marked directly rather than through SetLayoutDirty, which returns early for an inactive
    // graphic. The layout around it still has to close the gap, and the dirty-layout callbacks are
    // not called here.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnBeforeTransformParentChanged()
{
    // Runs while the object still hangs under its old parent, so the cached canvas is the one it
    // was registered with and the layout marked is the one it is leaving.
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), this);
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    // Cleared before the lookup because CacheCanvas keeps the old value when the new ancestors
    // hold only disabled canvases; the graphic would otherwise stay filed under its former canvas.
    // An inactive graphic stops here with an empty cache, and OnEnable fills it.
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    SetAllDirty();
}

void Graphic::OnCanvasHierarchyChanged()
{
    // The old canvas is held aside because the registry entry is filed under it. If the new lookup
    // gives the same canvas, the entry stays untouched.
    ScriptRef<Canvas> old = m_Canvas;
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    CacheCanvas();
    if (old.Get() == m_Canvas.Get())
        return;
    GraphicRegistry::UnregisterGraphicForCanvas(old.Get(), this);
    if (IsActive())
        GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
}

void Graphic::OnRectTransformDimensionsChange()
{
    Orvane::GameObject* go = GameObjectOf(this);
    if (go == nullptr || !go->IsActive())
        return;
    SetVerticesDirty();
    // During a layout rebuild it is the layout itself that resizes elements, so marking layout
    // again would queue further work from inside the pass. Vertices are marked either way, as the
    // quad depends on the size.
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        SetLayoutDirty();
}

// ---- Dirty marking ----

void Graphic::SetAllDirty()
{
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty()
{
    if (!IsActive())
        return;
    // Layout has no flag in this class: the pending work is held by LayoutRebuilder, and Rebuild
    // below deals only with vertices and material.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    m_OnDirtyLayout.Invoke();
}

void Graphic::SetVerticesDirty()
{
    if (!IsActive())
        return;
    // The flag is set before the callbacks run, so a listener already sees the graphic as dirty.
    // Vertices and material queue the same element, and the flags tell Rebuild which half to redo.
    m_VertsDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    m_OnDirtyVertices.Invoke();
}

void Graphic::SetMaterialDirty()
{
    if (!IsActive())
        return;
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    m_OnDirtyMaterial.Invoke();
}

void Graphic::Rebuild(CanvasUpdate executing)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    // A culled graphic keeps its dirty flags for the rebuild after it shows again.
    if (renderer != nullptr && renderer->get_cull())
        return;
    if (executing != CanvasUpdate::BeforeRender)
        return;
    if (m_VertsDirty)
    {
        UpdateGeometry();
        // Cleared after the update, so a vertex marking made while UpdateGeometry runs is dropped
        // with it. Code called from there must not rely on marking the vertices for another pass.
        m_VertsDirty = false;
    }
    if (m_MaterialDirty)
    {
        UpdateMaterial();
        m_MaterialDirty = false;
    }
}

// ---- Mesh generation ----

namespace
{
// Width and height not negative; a NaN counts as negative.
bool HasDrawableRect(const RectTransformRef& rt)
{
    if (!rt)
        return false;
    const Rect r = rt.get_rect();
    // A zero size passes: a 0 by 20 rectangle is still populated, while a width of -1 gives an
    // empty mesh.
    return r.get_width() >= 0.0f && r.get_height() >= 0.0f;
}

// Target is either the vertex helper or the mesh, and its type picks the ModifyMesh overload.
// Modifiers run in turn on the same target, each seeing the changes of those before it, and they
// run even when the rectangle was not drawable and the target is empty.
template<class Target>
void ModifyWithComponents(const MonoObject* self, Target& target)
{
    Orvane::GameObject* go = GameObjectOf(self);
    if (go == nullptr)
        return;
    PooledList<MonoObject*> scripts;
    ScriptComponentsOf(*go, *scripts);
    for (MonoObject* script : *scripts)
        if (IMeshModifier* modifier = dynamic_cast<IMeshModifier*>(script))
            modifier->ModifyMesh(target);
}
} // namespace

// The flag starts out true, so the legacy path is the default. The paths differ in what modifiers
// receive: the finished mesh on the legacy path, the vertex helper before it is copied on the
// other.
void Graphic::UpdateGeometry()
{
    if (m_UseLegacyMeshGeneration)
        DoLegacyMeshGeneration();
    else
        DoMeshGeneration();
}

void Graphic::DoMeshGeneration()
{
    VertexHelper& vh = sharedVertexHelper();
    {
        // The helper is filled into the worker mesh right after: quads it may borrow go
        // straight there.
        struct Expecting
        {
            VertexHelper& vh;
            // Runs at the end of the inner block, even if populating throws, so the expectation is
            // already off when the modifiers get the helper and cannot leak into the next
            // graphic's build.
            ~Expecting() { vh.ExpectMeshFill(false); }
        } expecting{vh};
        vh.ExpectMeshFill(true);
        if (HasDrawableRect(get_rectTransform()))
            OnPopulateMesh(vh);
        else
            vh.Clear();
    }
    ModifyWithComponents(this, vh);
    vh.FillMesh(workerMesh());
    if (CanvasRenderer* renderer = get_canvasRenderer())
        renderer->SetMesh(workerMesh());
}

void Graphic::DoLegacyMeshGeneration()
{
    // The worker mesh may still hold the previous graphic's geometry, so the branch without a
    // drawable rectangle has to clear it.
    Mesh& mesh = workerMesh();
    if (HasDrawableRect(get_rectTransform()))
        OnPopulateMesh(mesh);
    else
        mesh.Clear();
    ModifyWithComponents(this, mesh);
    if (CanvasRenderer* renderer = get_canvasRenderer())
        renderer->SetMesh(mesh);
}

void Graphic::OnPopulateMesh(Mesh& m)
{
    // A virtual call, so a subclass that overrides only the helper overload works on both paths.
    // The helper is not cleared here or in DoMeshGeneration; the overload has to start by clearing
    // it, as SetQuad does.
    OnPopulateMesh(sharedVertexHelper());
    sharedVertexHelper().FillMesh(m);
}

void Graphic::SetQuad(VertexHelper& vh, const Rect& r, const Rect& uv, const Color32& color)
{
    // For a rectangle at (10, 20) sized 100 by 50 the corners are (10, 20), (10, 70), (110, 70)
    // and (110, 20). The two triangles share the diagonal between vertices 0 and 2, and their
    // fixed indices 0 to 3 are right only because the helper was cleared first.
    const float x0 = r.get_x();
    const float y0 = r.get_y();
    const float x1 = r.get_x() + r.get_width();
    const float y1 = r.get_y() + r.get_height();
    const float u0 = uv.get_x();
    const float v0 = uv.get_y();
    const float u1 = uv.get_x() + uv.get_width();
    const float v1 = uv.get_y() + uv.get_height();
    vh.Clear();
    vh.AddVert(Vector3(x0, y0), color, Vector2(u0, v0));
    vh.AddVert(Vector3(x0, y1), color, Vector2(u0, v1));
    vh.AddVert(Vector3(x1, y1), color, Vector2(u1, v1));
    vh.AddVert(Vector3(x1, y0), color, Vector2(u1, v0));
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void Graphic::OnPopulateMesh(VertexHelper& vh)
{
    SetQuad(vh, GetPixelAdjustedRect(), Rect(0.0f, 0.0f, 1.0f, 1.0f), Color32(m_Color));
}

// ---- Pixel snapping ----

Vector2 Graphic::PixelAdjustPoint(const Vector2& point)
{
    return PixelAdjustPoint(point, get_canvas());
}

Vector2 Graphic::PixelAdjustPoint(const Vector2& point, Canvas* canvas)
{
    // Without a canvas, or under one that is not pixel perfect, the point comes back unchanged.
    if (canvas == nullptr || !canvas->get_pixelPerfect())
        return point;
    return RectTransformUtility::PixelAdjustPoint(point, transform(), canvas);
}

Rect Graphic::GetPixelAdjustedRect()
{
    Canvas* canvas = get_canvas();
    if (canvas == nullptr || !canvas->get_pixelPerfect())
        return get_rectTransform().get_rect();
    return RectTransformUtility::PixelAdjustRect(get_rectTransform(), canvas);
}

// ---- Raycast filters ----

bool Graphic::Raycast(const Vector2& screenPoint, const MonoObject* eventCamera)
{
    if (!IsActiveAndEnabled(this))
        return false;
    // Set by the first group that ignores its parents, which is itself still asked. With groups A
    // here, B on the parent ignoring its parents and C above, A and B are asked and C is not;
    // filters that are not groups are still asked at C's level.
    bool ignoreParentGroups = false;
    bool continueTraversal = true;
    // The filters asked are scripts, which may destroy any object on the walk: the components are
    // held counted and each is skipped once destroyed, and the walk ends with a destroyed object.
    PooledList<ScriptRef<MonoObject>> components;
    for (Transform* t = TransformOf(this); t != nullptr && continueTraversal; t = t->GetParent())
    {
        // The ID is taken before any filter runs, because afterwards t may point to a destroyed
        // transform.
        const int transformID = t->GetInstanceID();
        ScriptComponentsOf(t->GetGameObject(), *components);
        for (const ScriptRef<MonoObject>& held : *components)
        {
            MonoObject* component = held.Get();
            if (NativeOf(component) == nullptr)
                continue;
            // Ends the walk after this object, not at once: the remaining components beside the
            // canvas are still asked.
            if (auto* canvas = dynamic_cast<Canvas*>(component); canvas != nullptr && canvas->get_overrideSorting())
                continueTraversal = false;
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(component);
            if (filter == nullptr)
                continue;
            bool ask = true;
            if (auto* group = dynamic_cast<CanvasGroup*>(component))
            {
                if (ignoreParentGroups)
                    ask = false;
                else if (group->get_ignoreParentGroups())
                    ignoreParentGroups = true;
            }
            if (ask && !filter->IsRaycastLocationValid(screenPoint, eventCamera))
                return false;
        }
        // A graphic destroyed by a filter is not hit.
        if (NativeOf(this) == nullptr)
            return false;
        // Compares pointers without touching t, so the step to GetParent is reached only for a
        // transform that still exists. If an ancestor is gone, the walk ends and the point counts
        // as a hit, since no filter refused it.
        if (::Object::IDToPointer(transformID) != t)
            break;
    }
    return true;
}

// ---- Colour cross-fades ----

void Graphic::CrossFadeColor(const Color& targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
{
    CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
}

void Graphic::CrossFadeColor(const Color& targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    if (renderer == nullptr || (!useRGB && !useAlpha))
        return;
    // All four channels are compared, including those the tween will leave alone. A fade to alpha
    // 0.5 on a white tint already at 0.5 compares (0, 0, 0, 0.5) with (1, 1, 1, 0.5) and still
    // starts.
    if (renderer->GetColor() == targetColor)
        return;
    CoroutineTween::ColorTween tween;
    // The case with neither flag has returned above, so the last branch means alpha alone.
    tween.tweenMode = useRGB && useAlpha ? CoroutineTween::ColorTween::All
                      : useRGB           ? CoroutineTween::ColorTween::RGB
                                         : CoroutineTween::ColorTween::Alpha;
    tween.duration = duration;
    // Starts from the renderer's present tint, not from m_Color, so a fade begun halfway through
    // another continues without a jump.
    tween.startColor = renderer->GetColor();
    tween.targetColor = targetColor;
    tween.ignoreTimeScale = ignoreTimeScale;
    // The listener keeps the renderer's script object; a renderer destroyed meanwhile is skipped.
    tween.AddOnChangedCallback(OrvaneAction<Color>::Bind<&CanvasRenderer::SetColor>(renderer));
    m_ColorTweenRunner.StartTween(tween);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // The target's black RGB is only filler: with useRGB false the tween runs in Alpha mode.
    CrossFadeColor(CreateColorFromAlpha(alpha), duration, ignoreTimeScale, true, false);
}

// ---- Registration ----

namespace
{
MonoClass*& GraphicClass()
{
    static MonoClass* s_Class = nullptr;
    return s_Class;
}
} // namespace

void Graphic::OnAfterDeserialize()
{
    bool repaired = false;
    // Only the bad channels change: (0.2, NaN, 5, 1) becomes (0.2, 1, 5, 1). Finite values outside
    // 0..1 are kept, and one warning covers however many channels were repaired.
    for (float* channel : {&m_Color.r, &m_Color.g, &m_Color.b, &m_Color.a})
        if (!std::isfinite(*channel))
            *channel = 1.0f, repaired = true;
    if (repaired)
        Debug::LogWarning("A stored colour that is not a number was replaced by white on " + DescribeObject(this) +
                          ".");
}

MonoClass* Graphic::Register(MonoClass* uiBehaviour)
{
    ManagedClassBuilder builder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "Graphic");
    builder.Parent(uiBehaviour)
        .Abstract()
        .Implements(StoredFields::SerializationReceiverInterface())
        .Method<&Graphic::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&Graphic::OnAfterDeserialize>("OnAfterDeserialize");
    StoredFields fields(builder);
    // The stored name differs from the member: m_Material in the data fills m_MaterialOverride.
    // The dirty flags and the cached canvas and renderer are not registered here, as they are
    // worked out again at run time.
    fields.Engine("m_Material", "Material", ORVANE_SCRIPT_FIELD_OFFSET(Graphic, m_MaterialOverride));
    fields.EngineValue("m_Color", "Color", ORVANE_SCRIPT_FIELD_OFFSET(Graphic, m_Color));
    fields.Bool("m_RaycastTarget", ORVANE_SCRIPT_FIELD_OFFSET(Graphic, m_RaycastTarget));
    GraphicClass() = builder.Get();
    return GraphicClass();
}

// Null until Register has run.
MonoClass* Graphic::Class()
{
    return GraphicClass();
}
} // namespace OrvaneEngine::UI
