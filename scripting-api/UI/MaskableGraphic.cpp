/*
 * Keeps a graphic's material and clipping in step with the masks above it, along two separate
 * paths. For stencil masks, a change only sets m_StencilDirty and dirties the material; the
 * hierarchy is walked again when GetModifiedMaterial next runs. For rectangle masks, the graphic
 * joins the target list of the nearest one through SetClipParent, and that mask then calls
 * SetClipRect and Cull on it. OnDisable undoes both: it leaves the rectangle mask and gives the
 * masked material back to StencilMaterial.
 */
#include "scripting-api/UI/MaskableGraphic.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Mask.h"
#include "scripting-api/UI/MaskUtilities.h"
#include "scripting-api/UI/RectMask2D.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/StencilMaterial.h"

namespace OrvaneEngine::UI
{
RectTransformRef MaskableGraphic::get_rectTransform() const
{
    return Graphic::get_rectTransform();
}

void MaskableGraphic::set_maskable(bool value)
{
    if (m_Maskable == value)
        return;
    m_Maskable = value;
    MarkStencilDirty();
}

void MaskableGraphic::MarkStencilDirty()
{
    // The flag is needed besides the dirty material: a rebuild without it would reuse the stored
    // depth.
    m_StencilDirty = true;
    SetMaterialDirty();
}

void MaskableGraphic::RecalculateMasking()
{
    MarkStencilDirty();
}

Material* MaskableGraphic::GetModifiedMaterial(Material* baseMaterial)
{
    // The walk up the hierarchy is made only after a change; other material rebuilds use the
    // stored depth.
    if (m_StencilDirty)
    {
        Transform* own = TransformOf(this);
        // Counting stops at the canvas that sorts on its own, so masks above that canvas do not
        // affect this graphic.
        m_StencilDepth =
            m_Maskable ? MaskUtilities::GetStencilDepth(own, MaskUtilities::FindRootSortOverrideCanvas(own)) : 0;
        m_StencilDirty = false;
    }
    Orvane::GameObject* go = GameObjectOf(this);
    // A mask makes its own material. A variant no longer drawn with is given back at once
    // rather than held until the graphic is disabled.
    if (m_StencilDepth <= 0 || go == nullptr || GetComponent<Mask>(*go) != nullptr)
    {
        StencilMaterial::Remove(m_MaskedMaterial.Get());
        m_MaskedMaterial = nullptr;
        return baseMaterial;
    }
    // One bit per enclosing mask, from the lowest up: depth 1 gives 1, depth 3 gives (1 << 3) - 1
    // = 7. The same value serves as reference and as read mask, so the test looks at these bits
    // alone, and the final 0 keeps the stencil unwritten.
    const int bits = static_cast<int>((1u << static_cast<unsigned>(m_StencilDepth)) - 1u);
    Material* masked =
        StencilMaterial::Add(baseMaterial, bits, Stencil::kKeep, Stencil::kEqual, Stencil::kAllChannels, bits, 0);
    // The old variant is given back only after the new one is taken, so a variant that stays the
    // same is held throughout.
    StencilMaterial::Remove(m_MaskedMaterial.Get());
    m_MaskedMaterial = masked;
    return masked;
}

// ---- Clipping ----

void MaskableGraphic::SetClipRect(const Rect& clipRect, bool validRect)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    if (renderer == nullptr)
        return;
    if (validRect)
        renderer->EnableRectClipping(clipRect);
    else
        renderer->DisableRectClipping();
}

// Uses corner 0 as position and the difference to corner 2 as size: corners (10, 20) and (110, 70)
// give a 100 by 50 rectangle at (10, 20). Without a canvas the corners stay in world space.
Rect MaskableGraphic::CanvasRect()
{
    get_rectTransform().GetWorldCorners(m_CornerBuffer);
    Canvas* canvas = get_canvas();
    if (Transform* canvasTransform = canvas != nullptr ? TransformOf(canvas) : nullptr)
        for (Vector3& corner : m_CornerBuffer)
            corner = ToScript(canvasTransform->InverseTransformPoint(ToNative(corner)));
    return Rect(m_CornerBuffer[0].x, m_CornerBuffer[0].y, m_CornerBuffer[2].x - m_CornerBuffer[0].x,
                m_CornerBuffer[2].y - m_CornerBuffer[0].y);
}

void MaskableGraphic::Cull(const Rect& clipRect, bool validRect)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    // A renderer that has not moved keeps the cull state it already has.
    if (renderer == nullptr || !renderer->get_hasMoved())
        return;
    // An invalid rectangle means nothing can show, so the graphic is culled. SetClipRect, given
    // the same flag, merely switches clipping off and would by itself leave it fully drawn.
    const bool cull = !validRect || !clipRect.Overlaps(CanvasRect(), true);
    UpdateCull(cull);
}

void MaskableGraphic::UpdateCull(bool cull)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    if (renderer == nullptr)
        return;
    // Read before set_cull overwrites it; the listeners and the vertex rebuild depend on a real
    // change.
    const bool changed = renderer->get_cull() != cull;
    renderer->set_cull(cull);
    if (!changed)
        return;
    if (m_OnCullStateChanged)
        m_OnCullStateChanged->Invoke(cull);
    SetVerticesDirty();
}

RectMask2D* MaskableGraphic::ClipParentForTests() const
{
    // The reference may outlive the engine object behind the mask, so a destroyed mask reads as
    // none. The cast holds because SetClipParent alone stores here, and it takes a RectMask2D.
    MonoObject* parent = m_ClipParent.Get();
    return parent != nullptr && NativeOf(parent) != nullptr ? static_cast<RectMask2D*>(parent) : nullptr;
}

// A graphic that is inactive or not maskable passes null and so leaves the mask it was in.
void MaskableGraphic::UpdateClipParent()
{
    SetClipParent(m_Maskable && IsActive() ? MaskUtilities::GetRectMaskForClippable(this) : nullptr);
}

void MaskableGraphic::SetClipParent(RectMask2D* next)
{
    RectMask2D* current = ClipParentForTests();
    if (next != current && current != nullptr)
    {
        current->RemoveClippable(this);
        // The old mask will not cull this graphic any more, so a graphic it had hidden must be
        // shown here or it would stay hidden.
        UpdateCull(false);
    }
    // Also called when the mask is unchanged: AddClippable does not list the target twice, but it
    // flags the rectangle to be pushed again.
    if (next != nullptr)
        next->AddClippable(this);
    m_ClipParent = next;
}

// ---- Life cycle ----

void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    m_StencilDirty = true;
    UpdateClipParent();
    SetMaterialDirty();
    Orvane::GameObject* go = GameObjectOf(this);
    // Only a mask whose own graphic is active counts towards the stencil depth. Enabling this
    // graphic can therefore change the depth of everything below, which has to recount.
    if (go != nullptr && GetComponent<Mask>(*go) != nullptr)
        MaskUtilities::NotifyStencilStateChanged(this);
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    m_StencilDirty = true;
    SetMaterialDirty();
    // Left even when the engine still reports the component enabled (as while it is destroyed):
    // the mask must not keep a target that is going away.
    SetClipParent(nullptr);
    StencilMaterial::Remove(m_MaskedMaterial.Get());
    m_MaskedMaterial = nullptr;
    Orvane::GameObject* go = GameObjectOf(this);
    if (go != nullptr && GetComponent<Mask>(*go) != nullptr)
        MaskUtilities::NotifyStencilStateChanged(this);
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    // Nothing is lost by returning while inactive, since OnEnable marks the depth dirty and looks
    // up the rectangle mask afresh.
    if (!IsActive())
        return;
    m_StencilDirty = true;
    UpdateClipParent();
    SetMaterialDirty();
}

void MaskableGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    if (!IsActive())
        return;
    // A canvas that starts or stops sorting on its own moves the point where the depth count ends.
    m_StencilDirty = true;
    UpdateClipParent();
    SetMaterialDirty();
}

// ---- Registration ----

namespace
{
MonoClass*& MaskableGraphicClass()
{
    // Null until Register has run, so Class must not be relied on before that.
    static MonoClass* s_Class = nullptr;
    return s_Class;
}
} // namespace

MaskableGraphic::MaskableGraphic()
{
    m_OnCullStateChanged = new CullStateChangedEvent();
}

MaskableGraphic::~MaskableGraphic() = default;

MonoClass* MaskableGraphic::Register(MonoClass* graphic)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.UI.dll");
    Events::RegisterEventClass<CullStateChangedEvent>(image, "OrvaneEngine.UI",
                                                      "MaskableGraphic/CullStateChangedEvent");
    MaskableGraphicClass() =
        ManagedClassBuilder(image, "OrvaneEngine.UI", "MaskableGraphic").Parent(graphic).Abstract();
    return MaskableGraphicClass();
}

MonoClass* MaskableGraphic::Class()
{
    return MaskableGraphicClass();
}
} // namespace OrvaneEngine::UI
