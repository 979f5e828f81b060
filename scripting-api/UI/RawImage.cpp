/*
 * Draws one texture as a single quad and keeps the mesh and material current when its inputs
 * change. The setters only mark what is dirty; the later rebuild calls OnPopulateMesh, which reads
 * the texture, the rectangle and the colour afresh. get_mainTexture decides which texture counts,
 * for drawing as well as for SetNativeSize.
 */
#include "scripting-api/UI/RawImage.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/Material.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/VertexHelper.h"

#include <cmath>

namespace OrvaneEngine::UI
{
RawImage::RawImage()
{
    m_UseLegacyMeshGeneration = false;
}

Texture2D* RawImage::get_texture() const
{
    return static_cast<Texture2D*>(m_Texture.Get());
}

void RawImage::set_texture(Texture2D* value)
{
    // Setting the same texture again costs no rebuild.
    if (m_Texture.Get() == value)
        return;
    m_Texture = value;
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::set_uvRect(const Rect& value)
{
    if (m_UVRect == value)
        return;
    m_UVRect = value;
    // The rectangle affects only the quad's texture coordinates, so the material stays as it is.
    SetVerticesDirty();
}

Texture2D* RawImage::get_mainTexture()
{
    if (Texture2D* texture = get_texture())
        return texture;
    Material* material = get_material();
    // A main texture that is not a Texture2D counts as none and falls through to the base class.
    if (auto* texture = material != nullptr ? dynamic_cast<Texture2D*>(material->get_mainTexture()) : nullptr)
        return texture;
    return Graphic::get_mainTexture();
}

void RawImage::SetNativeSize()
{
    Texture2D* texture = get_mainTexture();
    if (texture == nullptr)
        return;
    const RectTransformRef rt = get_rectTransform();
    // A 256 by 128 texture with a uvRect 0.5 wide and 1 high gives 128 by 128, the size of the
    // part shown.
    const int w = Mathf::RoundToInt(static_cast<float>(texture->get_width()) * m_UVRect.get_width());
    const int h = Mathf::RoundToInt(static_cast<float>(texture->get_height()) * m_UVRect.get_height());
    // With both anchors at one point, sizeDelta is the size itself and no longer depends on the
    // parent's size.
    rt.set_anchorMax(rt.get_anchorMin());
    rt.set_sizeDelta(Vector2(static_cast<float>(w), static_cast<float>(h)));
}

void RawImage::OnPopulateMesh(VertexHelper& vh)
{
    Texture2D* texture = get_mainTexture();
    // Cleared before the test, so that without a texture the mesh ends up empty and keeps no old
    // quad.
    vh.Clear();
    if (texture == nullptr)
        return;
    SetQuad(vh, GetPixelAdjustedRect(), m_UVRect, Color32(m_Color));
}

void RawImage::OnAfterDeserialize()
{
    Graphic::OnAfterDeserialize();
    const Rect& r = m_UVRect;
    // One infinite or NaN part would spoil the quad's coordinates, so the whole rectangle is
    // replaced.
    if (!std::isfinite(r.m_XMin) || !std::isfinite(r.m_YMin) || !std::isfinite(r.get_width()) ||
        !std::isfinite(r.get_height()))
    {
        m_UVRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        StoredRepair::Report(true, this);
    }
}

MonoClass* RawImage::Register(MonoClass* maskableGraphic)
{
    ManagedClassBuilder builder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "RawImage");
    builder.Parent(maskableGraphic).CppType<RawImage>().Method<&RawImage::OnAfterDeserialize>("OnAfterDeserialize");
    StoredFields fields(builder);
    fields.Engine("m_Texture", "Texture", ORVANE_SCRIPT_FIELD_OFFSET(RawImage, m_Texture));
    fields.EngineValue("m_UVRect", "Rect", ORVANE_SCRIPT_FIELD_OFFSET(RawImage, m_UVRect));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
