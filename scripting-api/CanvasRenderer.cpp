/*
 * Keeps script-side copies of a renderer's materials, texture, colour, culling and clipping and
 * passes each change on to the engine canvas renderer of the same object. Setters mostly go
 * through NativeOrAdd, which creates the engine renderer on demand, while queries, Clear and
 * DisableRectClipping go through Native and create nothing. Normal and pop materials live in two
 * lists, and a list has to be sized before its slots can be filled. Quad vertices become a
 * temporary mesh handed to SetMesh. The vertex stream functions just convert between one list of
 * vertices and one list per field and touch no renderer.
 */
#include "scripting-api/CanvasRenderer.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Material.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <algorithm>
#include <cstdint>

namespace OrvaneEngine
{
namespace
{
ColorRGBAf ToNativeColor(const Color& c)
{
    return ColorRGBAf(c.r, c.g, c.b, c.a);
}
} // namespace

CanvasRenderer::CanvasRenderer() = default;

CanvasRenderer::~CanvasRenderer() = default;

::UI::CanvasRenderer* CanvasRenderer::Native() const
{
    // Looks up without adding, so a const query never changes the object. The exact class match
    // makes the static_cast valid.
    Orvane::GameObject* go = UI::GameObjectOf(this);
    if (go == nullptr)
        return nullptr;
    return static_cast<::UI::CanvasRenderer*>(
        go->QueryComponentExactTypeImplementation(::UI::CanvasRenderer::kClassID));
}

::UI::CanvasRenderer* CanvasRenderer::NativeOrAdd()
{
    // Callers test the result, because there may be no component to return. Use this for writes
    // that must reach the engine even before OnEnable has run.
    return static_cast<::UI::CanvasRenderer*>(
        UI::EngineComponentOf(this, ::UI::CanvasRenderer::kClassID, "CanvasRenderer"));
}

void CanvasRenderer::OnEnable()
{
    // Present before the canvas next walks the hierarchy, so it takes its place in the order.
    NativeOrAdd();
}

// ---- Mesh ----

void CanvasRenderer::SetMesh(const Mesh& mesh)
{
    // Checked first, as every member of a dead mesh raises.
    ::Mesh* native = mesh ? &mesh.Native() : nullptr;
    // A null mesh is passed on as nullptr and not skipped, so it replaces whatever mesh the
    // renderer had.
    if (::UI::CanvasRenderer* renderer = NativeOrAdd())
        renderer->SetMesh(native);
}

Mesh CanvasRenderer::GetMeshForTests() const
{
    ::UI::CanvasRenderer* renderer = Native();
    // Each call makes a new mesh; it stays empty when there is no engine renderer or no mesh data
    // was set.
    Mesh copy;
    if (renderer != nullptr && renderer->GetSharedMeshDataForTests() != nullptr)
        copy.Native().AssignSharedMeshData(*renderer->GetSharedMeshDataForTests());
    return copy;
}

void CanvasRenderer::Clear()
{
    // Both lists shrink to zero slots, so a count must be set again before SetMaterial accepts an
    // index. The colour goes back to opaque white, while the script copies of the culling flag,
    // the clip rectangle and the pop flag keep their values.
    m_Materials.clear();
    m_PopMaterials.clear();
    m_Texture = nullptr;
    m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    if (::UI::CanvasRenderer* native = Native())
        native->Clear();
}

// ---- Materials and texture ----

void CanvasRenderer::SyncMaterials(::UI::CanvasRenderer& native, bool pop)
{
    // Writes one whole list to the engine. The count goes first so that the slots exist when they
    // are filled, and empty slots are written as null so that no earlier material stays behind in
    // them.
    const std::vector<ScriptRef<MonoObject>>& list = pop ? m_PopMaterials : m_Materials;
    const int count = static_cast<int>(list.size());
    if (pop)
        native.SetPopMaterialCount(count);
    else
        native.SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
    {
        // The list holds plain object references, but SetMaterialAt, which fills it, accepts only
        // a Material, so the downcast holds.
        auto* script = static_cast<Material*>(list[static_cast<size_t>(i)].Get());
        Orvane::Material* material = script != nullptr ? script->Native() : nullptr;
        if (pop)
            native.SetPopMaterial(material, i);
        else
            native.SetMaterial(material, i);
    }
}

void CanvasRenderer::ResizeMaterials(const char* name, int value, bool pop)
{
    // The slots are made at once: a count near the int limit would ask for gigabytes. The canvas
    // draws only the first few materials, so the bound leaves every usable count.
    if (value < 0 || value > kMaxScriptMaterialCount)
        throw System::ArgumentException(
            Format("%s %d is outside 0 to %d.", name, value, static_cast<int>(kMaxScriptMaterialCount)));
    (pop ? m_PopMaterials : m_Materials).resize(static_cast<size_t>(value));
    // Runs after the resize, so the engine gets the new count. Growing from 2 to 3 keeps slots 0
    // and 1 and sends null for slot 2; shrinking drops the references at the end. A rejected count
    // has raised before either side changed.
    if (::UI::CanvasRenderer* native = NativeOrAdd())
        SyncMaterials(*native, pop);
}

void CanvasRenderer::set_materialCount(int value)
{
    ResizeMaterials("materialCount", value, false);
}

void CanvasRenderer::set_popMaterialCount(int value)
{
    ResizeMaterials("popMaterialCount", value, true);
}

void CanvasRenderer::SetMaterialAt(std::vector<ScriptRef<MonoObject>>& list, Material* material, int index)
{
    // With two slots, 0 and 1 are accepted; -1 and 2 are logged and leave the list as it was. This
    // never grows the list.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
    {
        Debug::LogError("Failed setting material. Index is out of bounds.");
        return;
    }
    list[static_cast<size_t>(index)] = material;
}

void CanvasRenderer::SetMaterial(Material* material, int index)
{
    SetMaterialAt(m_Materials, material, index);
    // SetMaterialAt logs a bad index but does not report it back, so the range is tested again
    // before the engine is written.
    if (index < 0 || index >= get_materialCount())
        return;
    if (::UI::CanvasRenderer* native = NativeOrAdd())
        native->SetMaterial(material != nullptr ? material->Native() : nullptr, index);
}

void CanvasRenderer::SetMaterial(Material* material, Texture2D* texture)
{
    // Makes sure slot 0 exists without dropping others: no slots become 1, while 3 slots stay 3.
    // Without this, SetMaterial on a fresh renderer would log an error and set nothing.
    set_materialCount(std::max(get_materialCount(), 1));
    SetMaterial(material, 0);
    SetTexture(texture);
}

Material* CanvasRenderer::GetMaterial(int index) const
{
    // Unlike the setter, a bad index is not logged here: it gives null, the same answer as an
    // empty slot.
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size())
        return nullptr;
    return static_cast<Material*>(m_Materials[static_cast<size_t>(index)].Get());
}

void CanvasRenderer::SetPopMaterial(Material* material, int index)
{
    // Works as SetMaterial does, on the pop list and its own count; the two lists can differ in
    // length.
    SetMaterialAt(m_PopMaterials, material, index);
    if (index < 0 || index >= get_popMaterialCount())
        return;
    if (::UI::CanvasRenderer* native = NativeOrAdd())
        native->SetPopMaterial(material != nullptr ? material->Native() : nullptr, index);
}

Material* CanvasRenderer::GetPopMaterial(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_PopMaterials.size())
        return nullptr;
    return static_cast<Material*>(m_PopMaterials[static_cast<size_t>(index)].Get());
}

void CanvasRenderer::set_hasPopInstruction(bool value)
{
    m_HasPopInstruction = value;
    if (::UI::CanvasRenderer* native = NativeOrAdd())
        native->SetHasPopInstruction(value);
}

void CanvasRenderer::SetTexture(Texture2D* texture)
{
    // The script object is kept for GetTexture, and the engine gets its native texture. Null
    // clears both.
    m_Texture = texture;
    if (::UI::CanvasRenderer* native = NativeOrAdd())
        native->SetTexture(texture != nullptr ? texture->Native() : nullptr);
}

Texture2D* CanvasRenderer::GetTexture() const
{
    return static_cast<Texture2D*>(m_Texture.Get());
}

// ---- Colour, culling, clipping ----

void CanvasRenderer::SetColor(const Color& color)
{
    // Stored before the engine is reached, so the script copy is right even when no engine
    // renderer can be had.
    m_Color = color;
    if (::UI::CanvasRenderer* native = NativeOrAdd())
        native->SetColor(ToNativeColor(color));
}

void CanvasRenderer::set_cull(bool value)
{
    m_Cull = value;
    if (::UI::CanvasRenderer* native = NativeOrAdd())
        native->SetShouldCull(value);
}

void CanvasRenderer::EnableRectClipping(const Rect& rect)
{
    // The script copy is taken first, then the rectangle goes to the engine as position and size,
    // not as two corners.
    m_Clipping = true;
    m_ClipRect = rect;
    if (::UI::CanvasRenderer* native = NativeOrAdd())
        native->EnableRectClipping(Rectf(rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height()));
}

void CanvasRenderer::DisableRectClipping()
{
    m_Clipping = false;
    // A missing engine renderer has nothing to stop clipping, so none is added. m_ClipRect keeps
    // the last rectangle.
    if (::UI::CanvasRenderer* native = Native())
        native->DisableRectClipping();
}

void CanvasRenderer::SetAlpha(float alpha)
{
    // Reads the whole colour, replaces one channel and writes it back through SetColor, so the
    // script copy and the engine stay in step. Opaque red (1, 0, 0, 1) with alpha 0.5 becomes (1,
    // 0, 0, 0.5).
    Color color = GetColor();
    color.a = alpha;
    SetColor(color);
}

bool CanvasRenderer::get_hasRectClipping() const
{
    ::UI::CanvasRenderer* native = Native();
    // The engine renderer decides, not m_Clipping, so the answer is false while there is none.
    return native != nullptr && native->GetHasRectClipping();
}

int CanvasRenderer::get_relativeDepth() const
{
    ::UI::CanvasRenderer* native = Native();
    // -1 stands for "no engine renderer", apart from the depth 0.
    return native != nullptr ? native->GetRelativeDepth() : -1;
}

// ---- Quads to a mesh ----

void CanvasRenderer::SetVertices(const std::vector<UIVertex>* vertices, int size)
{
    // Splits the quads into one list per field, builds a mesh of them and hands it to SetMesh. The
    // lists are complete before the mesh is made, so a raise in the loop leaves the renderer's
    // present mesh alone.
    std::vector<Vector3> positions, normals;
    std::vector<Color32> colors;
    std::vector<Vector2> uv0S, uv1S;
    std::vector<Vector4> tangents;
    std::vector<int> indices;
    // Steps by whole quads, so a size that is no multiple of 4 is rounded up: size 6 also asks for
    // vertices 6 and 7 and raises if the list ends at 6. With size 0 the loop never runs, and even
    // a null list gives an empty mesh.
    for (int i = 0; i < size; i += 4)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (vertices == nullptr)
                throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
            const size_t at = static_cast<size_t>(i + k);
            if (at >= vertices->size())
                throw System::IndexOutOfRangeException("Index was outside the bounds of the array.");
            const UIVertex& v = (*vertices)[at];
            positions.push_back(v.position);
            colors.push_back(v.color);
            uv0S.push_back(v.uv0);
            uv1S.push_back(v.uv1);
            normals.push_back(v.normal);
            tangents.push_back(v.tangent);
        }
        // Two triangles share the edge between corners 0 and 2. The second quad (i = 4) adds 4, 5,
        // 6 and 6, 7, 4.
        for (const int k : {0, 1, 2, 2, 3, 0})
            indices.push_back(i + k);
    }
    // The renderer keeps only the mesh's shared data, so the mesh goes at once.
    Mesh mesh;
    // Positions go first because they fix the number of vertices the other fields belong to, and
    // triangles go last because their indices refer to those vertices.
    mesh.SetVertices(&positions);
    mesh.SetColors(&colors);
    mesh.SetNormals(&normals);
    mesh.SetTangents(&tangents);
    mesh.SetUVs(0, &uv0S);
    mesh.SetUVs(1, &uv1S);
    mesh.SetTriangles(&indices, 0);
    SetMesh(mesh);
    ObjectRefBase::DestroyImmediate(mesh);
}

void CanvasRenderer::SetVertices(const std::vector<UIVertex>* vertices)
{
    // Tested here because size() is read from the list next. So null always raises in this
    // overload, while the one with a size accepts it for size 0.
    if (vertices == nullptr)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    SetVertices(vertices, static_cast<int>(vertices->size()));
}

// ---- Vertex streams ----

namespace
{
template<class T>
T& ListOrRaise(T* list)
{
    // Turns a null list into the script's null-reference exception, so that callers can work with
    // references from there on.
    if (list == nullptr)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    return *list;
}

// Every target list ends with exactly n items of the field.
template<class T, class Field>
void SplitField(const std::vector<UIVertex>& verts, std::vector<T>& out, Field field)
{
    // Resizing and then assigning replaces earlier contents; nothing is appended to them.
    out.resize(verts.size());
    for (size_t i = 0; i < verts.size(); ++i)
        out[i] = verts[i].*field;
}
} // namespace

void CanvasRenderer::AddUIVertexStream(const std::vector<UIVertex>* verts, std::vector<Vector3>* positions,
                                       std::vector<Color32>* colors, std::vector<Vector2>* uv0S,
                                       std::vector<Vector2>* uv1S, std::vector<Vector3>* normals,
                                       std::vector<Vector4>* tangents)
{
    // The source is tested before anything is written. The targets are tested one by one as they
    // are reached, so a null colors list raises after positions has been filled.
    const std::vector<UIVertex>& source = ListOrRaise(verts);
    SplitField(source, ListOrRaise(positions), &UIVertex::position);
    SplitField(source, ListOrRaise(colors), &UIVertex::color);
    SplitField(source, ListOrRaise(uv0S), &UIVertex::uv0);
    SplitField(source, ListOrRaise(uv1S), &UIVertex::uv1);
    SplitField(source, ListOrRaise(normals), &UIVertex::normal);
    SplitField(source, ListOrRaise(tangents), &UIVertex::tangent);
}

void CanvasRenderer::SplitUIVertexStreams(const std::vector<UIVertex>* verts, std::vector<Vector3>* positions,
                                          std::vector<Color32>* colors, std::vector<Vector2>* uv0S,
                                          std::vector<Vector2>* uv1S, std::vector<Vector3>* normals,
                                          std::vector<Vector4>* tangents, std::vector<int>* indices)
{
    // Tested before the other lists are filled, so a null indices list changes none of them.
    std::vector<int>& out = ListOrRaise(indices);
    AddUIVertexStream(verts, positions, colors, uv0S, uv1S, normals, tangents);
    // verts can be dereferenced here: AddUIVertexStream has already raised if it was null. The
    // indices simply count up, so three vertices give 0, 1, 2.
    out.resize(verts->size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int>(i);
}

void CanvasRenderer::CreateUIVertexStream(std::vector<UIVertex>* verts, const std::vector<Vector3>* positions,
                                          const std::vector<Color32>* colors, const std::vector<Vector2>* uv0S,
                                          const std::vector<Vector2>* uv1S, const std::vector<Vector3>* normals,
                                          const std::vector<Vector4>* tangents, const std::vector<int>* indices)
{
    std::vector<UIVertex>& out = ListOrRaise(verts);
    const std::vector<int>& order = ListOrRaise(indices);
    // Each index reads from all six lists, so the shortest one sets the limit. If five lists hold
    // 4 items and normals holds 3, index 3 raises although the others have it.
    const size_t shortest =
        std::min({ListOrRaise(positions).size(), ListOrRaise(colors).size(), ListOrRaise(uv0S).size(),
                  ListOrRaise(uv1S).size(), ListOrRaise(normals).size(), ListOrRaise(tangents).size()});
    // Checked first, so a bad index changes nothing.
    for (int index : order)
        if (index < 0 || static_cast<size_t>(index) >= shortest)
            throw System::ArgumentException("An index of the vertex stream lies beyond one of its source lists.");
    // One vertex is made per index, not per source position, so shared corners are repeated: 4
    // positions with indices 0, 1, 2, 2, 3, 0 give 6 vertices, with corners 0 and 2 appearing
    // twice.
    out.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        const size_t m = static_cast<size_t>(order[i]);
        UIVertex& v = out[i];
        v.position = (*positions)[m];
        v.color = (*colors)[m];
        v.uv0 = (*uv0S)[m];
        v.uv1 = (*uv1S)[m];
        v.normal = (*normals)[m];
        v.tangent = (*tangents)[m];
    }
}

// ---- Read from the engine renderer ----

int CanvasRenderer::get_absoluteDepth() const
{
    ::UI::CanvasRenderer* native = Native();
    // As with the relative depth, -1 means there is no engine renderer to ask.
    return native != nullptr ? native->GetAbsoluteDepth() : -1;
}

bool CanvasRenderer::get_hasMoved() const
{
    ::UI::CanvasRenderer* native = Native();
    return native != nullptr && native->GetHasMoved();
}

MonoClass* CanvasRenderer::Register()
{
    // The parent class must already be registered in this image, since it is looked up by name.
    // OnEnable is the one method bound here.
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder builder = ManagedClassBuilder(image, "OrvaneEngine", "CanvasRenderer");
    builder.Parent(mono_class_from_name(image, "OrvaneEngine", "MonoBehaviour"))
        .CppType<CanvasRenderer>()
        .Method<&CanvasRenderer::OnEnable>("OnEnable");
    return builder;
}
} // namespace OrvaneEngine
