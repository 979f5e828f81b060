#pragma once
// Material: a property bag standing in for the engine material the UI hands its renderers:
// name, hide flags, main texture, integer properties and keywords. Which properties exist is
// answered from the property names its shader declares.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Orvane
{
class Material;
}

namespace OrvaneEngine
{
class Texture2D;

class Material : public MonoObject
{
public:
    // The property names the material's shader declares.
    explicit Material(std::vector<std::string> shaderProperties = {});
    // A copy of every property, keyword and the texture.
    Material(const Material& source);
    ~Material() override;
    Material& operator=(const Material&) = delete;

    std::string name;
    int hideFlags = 0;

    Texture2D* get_mainTexture() const { return m_MainTexture.Get(); }
    void set_mainTexture(Texture2D* texture);
    bool HasProperty(const std::string& property) const;
    void SetInt(const std::string& property, int value) { m_Ints[property] = value; }
    // 0 for a property never set.
    int GetInt(const std::string& property) const;
    void EnableKeyword(const std::string& keyword) { m_Keywords.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { m_Keywords.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return m_Keywords.count(keyword) != 0; }

    // The engine material the canvas batches draw with, made on first use; each script
    // material, copies included, has its own.
    Orvane::Material* Native();

private:
    std::vector<std::string> m_ShaderProperties;
    std::map<std::string, int> m_Ints;
    std::set<std::string> m_Keywords;
    ScriptRef<Texture2D> m_MainTexture;
    int m_NativeID = 0;
};
} // namespace OrvaneEngine
