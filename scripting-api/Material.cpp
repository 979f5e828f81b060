#include "scripting-api/Material.h"

#include "scripting-api/Texture2D.h"

#include <algorithm>

namespace OrvaneEngine
{
Material::Material(std::vector<std::string> shaderProperties) : m_ShaderProperties(std::move(shaderProperties)) {}

Material::Material(const Material& source)
    : MonoObject(source), name(source.name), hideFlags(source.hideFlags), m_ShaderProperties(source.m_ShaderProperties),
      m_Ints(source.m_Ints), m_Keywords(source.m_Keywords), m_MainTexture(source.m_MainTexture)
{
}

void Material::set_mainTexture(Texture2D* texture)
{
    m_MainTexture = texture;
}

bool Material::HasProperty(const std::string& property) const
{
    return std::find(m_ShaderProperties.begin(), m_ShaderProperties.end(), property) != m_ShaderProperties.end();
}

int Material::GetInt(const std::string& property) const
{
    auto found = m_Ints.find(property);
    return found == m_Ints.end() ? 0 : found->second;
}
} // namespace OrvaneEngine
