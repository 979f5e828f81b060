#include "scripting-api/Material.h"

#include "scripting-api/Texture2D.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>

namespace OrvaneEngine
{
Material::Material(std::vector<std::string> shaderProperties) : m_ShaderProperties(std::move(shaderProperties)) {}

Material::Material(const Material& source)
    : MonoObject(source), name(source.name), hideFlags(source.hideFlags), m_ShaderProperties(source.m_ShaderProperties),
      m_Ints(source.m_Ints), m_Keywords(source.m_Keywords), m_MainTexture(source.m_MainTexture)
{
}

Material::~Material()
{
    // Looked up by ID: the object model may have gone first (tests, the end of the process).
    if (::Object* native = ::Object::IDToPointer(m_NativeID))
        DestroySingleObject(native);
}

Orvane::Material* Material::Native()
{
    if (auto* native = static_cast<Orvane::Material*>(::Object::IDToPointer(m_NativeID)))
        return native;
    // Script materials of the UI draw with the registry's "UI/Default", else the default shader.
    Shader* shader = GetScriptMapperPtr() != nullptr ? GetScriptMapper().FindShader("UI/Default") : nullptr;
    if (shader == nullptr)
        shader = Shader::GetDefault();
    Orvane::Material* native = shader != nullptr ? Orvane::Material::CreateMaterial(*shader, hideFlags)
                                                 : Orvane::Material::CreateWithoutShader(hideFlags);
    if (native == nullptr)
        return nullptr;
    native->SetName(name.c_str());
    m_NativeID = native->GetInstanceID();
    return native;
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
