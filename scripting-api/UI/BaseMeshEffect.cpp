/*
 * Changes the geometry a graphic has generated, and has the graphic rebuild when an effect's
 * settings change. The mesh overload of ModifyMesh wraps the mesh in a VertexHelper and hands it
 * to the subclass's override, where each effect does its work. Shadow and Outline expand the
 * vertices into a triangle stream, run the same copying step over it and put the result back in
 * place of the old content. The base class must be registered first, because Shadow and
 * PositionAsUV1 take their parent from Class().
 */
#include "scripting-api/UI/BaseMeshEffect.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/UI/ListPool.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/VertexHelper.h"

namespace OrvaneEngine::UI
{
namespace
{
MonoClass*& EffectClass()
{
    static MonoClass* s_Class = nullptr;
    return s_Class;
}

ManagedClassBuilder UIClass(const char* name)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", name);
}
} // namespace

Graphic* BaseMeshEffect::get_graphic()
{
    // The reference can still hold a script object whose native side is gone, so both are tested
    // before the cached graphic is used.
    if (m_Graphic.Get() == nullptr || NativeOf(m_Graphic.Get()) == nullptr)
    {
        Orvane::GameObject* go = GameObjectOf(this);
        m_Graphic = go != nullptr ? GetComponent<Graphic>(*go) : nullptr;
    }
    return m_Graphic.Get();
}

void BaseMeshEffect::DirtyGraphic()
{
    if (Graphic* graphic = get_graphic())
        graphic->SetVerticesDirty();
}

void BaseMeshEffect::ModifyMesh(Mesh& mesh)
{
    // The helper works on its own copy of the geometry, so the effect shows in the mesh only once
    // FillMesh has run.
    VertexHelper vh(mesh);
    ModifyMesh(vh);
    vh.FillMesh(mesh);
}

MonoClass* BaseMeshEffect::Register(MonoClass* uiBehaviour)
{
    EffectClass() = UIClass("BaseMeshEffect").Parent(uiBehaviour).Abstract();
    return EffectClass();
}

MonoClass* BaseMeshEffect::Class()
{
    return EffectClass();
}

// ---- Shadow ----

void Shadow::set_effectColor(const Color& value)
{
    m_EffectColor = value;
    DirtyGraphic();
}

void Shadow::set_effectDistance(const Vector2& value)
{
    // Clamping comes before the comparison: with 600 stored, setting 700 gives 600 again and
    // causes no rebuild.
    const Vector2 clamped(Mathf::Clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance),
                          Mathf::Clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance));
    if (clamped == m_EffectDistance)
        return;
    m_EffectDistance = clamped;
    DirtyGraphic();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    DirtyGraphic();
}

void Shadow::ApplyShadowZeroAlloc(std::vector<UIVertex>& verts, const Color32& color, int start, int end, float x,
                                  float y) const
{
    // Room for all the appended originals is made up front, so the loop does not reallocate.
    const size_t needed = verts.size() + static_cast<size_t>(std::max(0, end - start));
    if (verts.capacity() < needed)
        verts.reserve(needed);
    for (int i = start; i < end; ++i)
    {
        // The original goes to the end and its old slot becomes the shadow. Triangles draw in list
        // order, so the shadow lies underneath: 6 vertices end as shadows in 0..5 and originals in
        // 6..11.
        UIVertex vt = verts[static_cast<size_t>(i)];
        verts.push_back(vt);
        vt.position.x += x;
        vt.position.y += y;
        const uint8_t ownAlpha = vt.color.a;
        vt.color = color;
        // Scales the effect's alpha by the vertex's own, so a faded graphic casts a fainter
        // shadow: 128 and 128 give 128 * 128 / 255 = 64.
        if (m_UseGraphicAlpha)
            vt.color.a = static_cast<uint8_t>(color.a * ownAlpha / 255);
        verts[static_cast<size_t>(i)] = vt;
    }
}

void Shadow::ModifyMesh(VertexHelper& vh)
{
    if (!IsActive())
        return;
    PooledList<UIVertex> output;
    vh.GetUIVertexStream(&*output);
    ApplyShadow(*output, Color32(m_EffectColor), 0, static_cast<int>(output->size()), m_EffectDistance.x,
                m_EffectDistance.y);
    vh.Clear();
    vh.AddUIVertexTriangleStream(&*output);
}

MonoClass* Shadow::Register()
{
    return UIClass("Shadow").Parent(BaseMeshEffect::Class()).CppType<Shadow>();
}

// ---- Outline ----

void Outline::ModifyMesh(VertexHelper& vh)
{
    if (!IsActive())
        return;
    PooledList<UIVertex> verts;
    vh.GetUIVertexStream(&*verts);
    const int n = static_cast<int>(verts->size());
    if (verts->capacity() < static_cast<size_t>(5 * n))
        verts->reserve(static_cast<size_t>(5 * n));
    const Color32 color(get_effectColor());
    const float x = get_effectDistance().x;
    const float y = get_effectDistance().y;
    // Each pass shadows the n originals the pass before appended, so the ranges must follow one
    // another in this order. After four passes 0..4n are shadows and 4n..5n the originals, which
    // draw last.
    ApplyShadowZeroAlloc(*verts, color, 0, n, x, y);
    ApplyShadowZeroAlloc(*verts, color, n, 2 * n, x, -y);
    ApplyShadowZeroAlloc(*verts, color, 2 * n, 3 * n, -x, y);
    ApplyShadowZeroAlloc(*verts, color, 3 * n, 4 * n, -x, -y);
    vh.Clear();
    vh.AddUIVertexTriangleStream(&*verts);
}

MonoClass* Outline::Register(MonoClass* shadow)
{
    return UIClass("Outline").Parent(shadow).CppType<Outline>();
}

// ---- PositionAsUV1 ----

void PositionAsUV1::ModifyMesh(VertexHelper& vh)
{
    UIVertex vert;
    for (int i = 0; i < vh.get_currentVertCount(); ++i)
    {
        vh.PopulateUIVertex(vert, i);
        vert.uv1 = Vector2(vert.position.x, vert.position.y);
        vh.SetUIVertex(vert, i);
    }
}

MonoClass* PositionAsUV1::Register()
{
    return UIClass("PositionAsUV1").Parent(BaseMeshEffect::Class()).CppType<PositionAsUV1>();
}
} // namespace OrvaneEngine::UI
