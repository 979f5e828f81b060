/*
 * Turns a graphic into a stencil mask by swapping its material and giving its renderer a second,
 * pop material. Enabling, disabling or changing the visibility flag marks the graphic's material
 * dirty; GetModifiedMaterial then derives both materials from the number of masks above. The mask
 * holds the two materials until the next replacement or until OnDisable gives them back. Enabling
 * and disabling also notify the maskable components below, because their own stencil depth changes
 * with this mask.
 */
#include "scripting-api/UI/Mask.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Material.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/UI/MaskUtilities.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/StencilMaterial.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace OrvaneEngine::UI
{
namespace
{
constexpr int kMaxStencilDepth = 8;

// Gives back the material held and holds the new one.
void Replace(ScriptRef<Material>& held, Material* next)
{
    // Arguments are evaluated before the body runs, so where the new material comes from
    // StencilMaterial::Add, it is obtained before the old one is given back.
    StencilMaterial::Remove(held.Get());
    held = next;
}
} // namespace

RectTransformRef Mask::get_rectTransform() const
{
    return OwnRectTransform(this);
}

Graphic* Mask::get_graphic()
{
    // The held script object can outlive its native object, so a non-null reference alone does not
    // prove that the graphic still exists.
    if (m_Graphic.Get() == nullptr || NativeOf(m_Graphic.Get()) == nullptr)
    {
        Orvane::GameObject* go = GameObjectOf(this);
        m_Graphic = go != nullptr ? GetComponent<Graphic>(*go) : nullptr;
    }
    return m_Graphic.Get() != nullptr && NativeOf(m_Graphic.Get()) != nullptr ? static_cast<Graphic*>(m_Graphic.Get())
                                                                              : nullptr;
}

void Mask::set_showMaskGraphic(bool value)
{
    if (m_ShowMaskGraphic == value)
        return;
    // Stored before the graphic is marked, since GetModifiedMaterial reads the flag to choose the
    // colour mask.
    m_ShowMaskGraphic = value;
    if (Graphic* graphic = get_graphic())
        graphic->SetMaterialDirty();
}

bool Mask::MaskEnabled()
{
    throw System::InvalidOperationException("Mask.MaskEnabled is not supported; use IsActive.");
}

bool Mask::IsRaycastLocationValid(const Vector2& screenPoint, const MonoObject* eventCamera)
{
    // An inactive mask filters nothing, so it must accept every point rather than reject it.
    if (!IsActive())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), screenPoint, eventCamera);
}

Material* Mask::GetModifiedMaterial(Material* baseMaterial)
{
    Graphic* graphic = get_graphic();
    if (graphic == nullptr || !IsActive())
        return baseMaterial;
    Transform* own = TransformOf(this);
    // The depth counts enclosing masks and leaves this one out: 0 for an outermost mask, 2 for one
    // inside two others.
    const int depth = MaskUtilities::GetStencilDepth(own, MaskUtilities::FindRootSortOverrideCanvas(own));
    if (depth >= kMaxStencilDepth)
    {
        Debug::LogError("Stencil masks are nested too deep: at most 8 masks can enclose each other.",
                        ObjectRefBase(static_cast<OrvaneEngine::Object*>(this)));
        return baseMaterial;
    }
    const int colorMask = m_ShowMaskGraphic ? Stencil::kAllChannels : 0;
    CanvasRenderer* renderer = graphic->get_canvasRenderer();
    // Each depth owns one stencil bit, and bit - 1 covers the bits of all enclosing masks. At
    // depth 2, bit is 4, bit - 1 is 3 and their union is 7; the deepest permitted depth, 7, gives
    // 128 and 255.
    const int bit = 1 << depth;
    if (depth == 0)
    {
        // With no enclosing mask there is nothing to test: the graphic writes 1 wherever it draws,
        // and the pop material zeroes it again without touching colour.
        Replace(m_WriteMaterial, StencilMaterial::Add(baseMaterial, 1, Stencil::kReplace, Stencil::kAlways, colorMask));
        Replace(m_PopMaterial, StencilMaterial::Add(baseMaterial, 1, Stencil::kZero, Stencil::kAlways, 0));
    }
    else
    {
        // At depth 2 this passes only where the low bits equal 3, inside both outer masks, and
        // writes 7 there.
        Replace(m_WriteMaterial, StencilMaterial::Add(baseMaterial, bit | (bit - 1), Stencil::kReplace, Stencil::kEqual,
                                                      colorMask, bit - 1, bit | (bit - 1)));
        if (renderer != nullptr)
            renderer->set_hasPopInstruction(true);
        // The pop compares the same outer bits but writes 3 through mask 7, which clears bit 4 and
        // leaves the outer masks intact.
        Replace(m_PopMaterial, StencilMaterial::Add(baseMaterial, bit - 1, Stencil::kReplace, Stencil::kEqual, 0,
                                                    bit - 1, bit | (bit - 1)));
    }
    if (renderer != nullptr)
    {
        renderer->set_popMaterialCount(1);
        renderer->SetPopMaterial(m_PopMaterial.Get(), 0);
    }
    return m_WriteMaterial.Get();
}

void Mask::OnEnable()
{
    if (Graphic* graphic = get_graphic())
    {
        if (CanvasRenderer* renderer = graphic->get_canvasRenderer())
            renderer->set_hasPopInstruction(true);
        graphic->SetMaterialDirty();
    }
    MaskUtilities::NotifyStencilStateChanged(this);
}

void Mask::OnDisable()
{
    if (Graphic* graphic = get_graphic())
    {
        graphic->SetMaterialDirty();
        if (CanvasRenderer* renderer = graphic->get_canvasRenderer())
        {
            // The renderer drops its pop step and material slot before the mask gives the
            // materials back below.
            renderer->set_hasPopInstruction(false);
            renderer->set_popMaterialCount(0);
        }
    }
    Replace(m_WriteMaterial, nullptr);
    Replace(m_PopMaterial, nullptr);
    MaskUtilities::NotifyStencilStateChanged(this);
}

MonoClass* Mask::Register(MonoClass* uiBehaviour)
{
    ManagedClassBuilder builder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "Mask");
    builder.Parent(uiBehaviour).CppType<Mask>();
    StoredFields fields(builder);
    // Only the visibility flag is a stored field; the graphic is looked up and the materials are
    // built again when needed.
    fields.Bool("m_ShowMaskGraphic", ORVANE_SCRIPT_FIELD_OFFSET(Mask, m_ShowMaskGraphic));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
