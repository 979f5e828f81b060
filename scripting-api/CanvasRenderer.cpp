#include "scripting-api/CanvasRenderer.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Material.h"
#include "scripting-api/Texture2D.h"

namespace OrvaneEngine
{
CanvasRenderer::CanvasRenderer() = default;
CanvasRenderer::~CanvasRenderer() = default;

void CanvasRenderer::SetMesh(const Mesh& mesh)
{
    m_Mesh = mesh;
}

void CanvasRenderer::Clear()
{
    m_Mesh.Clear();
    m_Materials.clear();
    m_PopMaterials.clear();
    m_Texture = nullptr;
}

void CanvasRenderer::set_materialCount(int value)
{
    m_Materials.resize(static_cast<size_t>(std::max(value, 0)));
}

void CanvasRenderer::set_popMaterialCount(int value)
{
    m_PopMaterials.resize(static_cast<size_t>(std::max(value, 0)));
}

void CanvasRenderer::SetMaterialAt(std::vector<ScriptRef<MonoObject>>& list, Material* material, int index)
{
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
}

void CanvasRenderer::SetMaterial(Material* material, Texture2D* texture)
{
    set_materialCount(std::max(get_materialCount(), 1));
    SetMaterial(material, 0);
    SetTexture(texture);
}

Material* CanvasRenderer::GetMaterial(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size())
        return nullptr;
    return static_cast<Material*>(m_Materials[static_cast<size_t>(index)].Get());
}

void CanvasRenderer::SetPopMaterial(Material* material, int index)
{
    SetMaterialAt(m_PopMaterials, material, index);
}

Material* CanvasRenderer::GetPopMaterial(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_PopMaterials.size())
        return nullptr;
    return static_cast<Material*>(m_PopMaterials[static_cast<size_t>(index)].Get());
}

void CanvasRenderer::SetTexture(Texture2D* texture)
{
    m_Texture = texture;
}

Texture2D* CanvasRenderer::GetTexture() const
{
    return static_cast<Texture2D*>(m_Texture.Get());
}

void CanvasRenderer::EnableRectClipping(const Rect& rect)
{
    m_Clipping = true;
    m_ClipRect = rect;
}

void CanvasRenderer::DisableRectClipping()
{
    m_Clipping = false;
}

MonoClass* CanvasRenderer::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder builder = ManagedClassBuilder::FindOrDeclare(image, "OrvaneEngine", "CanvasRenderer");
    builder.Parent(mono_class_from_name(image, "OrvaneEngine", "MonoBehaviour")).CppType<CanvasRenderer>();
    return builder;
}
} // namespace OrvaneEngine
