#include "Runtime/Shaders/Material.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

namespace Orvane
{
ORVANE_IMPLEMENT_OBJECT(Material, false)

Material::Material(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // The channels a standard pass reads, each into its vertex component: position (0), colour
    // (1) and the first texture coordinate (TexCoord0, 4; 3 is the digit-less TexCoord that no
    // device binds).
    ChannelAssigns standard;
    standard.Bind(kShaderChannelVertex, 0);
    standard.Bind(kShaderChannelColor, 1);
    standard.Bind(kShaderChannelTexCoord0, 4);
    m_Passes.push_back(standard);
    m_PassUsable.push_back(true);
}

Material* Material::CreateMaterial(const char* shaderName, int hideFlags)
{
    auto* material = static_cast<Material*>(Object::Produce(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    material->SetShaderName(shaderName);
    material->SetHideFlags(hideFlags);
    return material;
}

void Material::SetPasses(const std::vector<ChannelAssigns>& passes, const std::vector<bool>& usable)
{
    m_Passes = passes;
    m_PassUsable = usable;
    m_PassUsable.resize(m_Passes.size(), true);
}

const ChannelAssigns* Material::SetPassSlow(int pass, ShaderPassContext&)
{
    ++m_SetPassCount;
    if (pass < 0 || pass >= GetPassCount() || !m_PassUsable[static_cast<size_t>(pass)])
        return nullptr;
    return &m_Passes[static_cast<size_t>(pass)];
}
} // namespace Orvane

void RegisterClass_Material()
{
    RegisterInitializeClassCallback(Orvane::Material::kClassID, &Orvane::Material::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
