#pragma once
// The materials a terrain is drawn with: up to eight splat materials, one per alphamap (the first
// pass and up to seven additive passes, four layers each), and one base-map material for distant
// patches. They are generated objects (hide flags 61, never saved) whose properties come from the
// splat database and the heightmap size; an optional template material supplies the shader and
// extra properties, copied only after the template changed.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Shader;
class TerrainData;
namespace Orvane
{
class Material;
}

class SplatMaterials
{
public:
    static constexpr int kMaxSplatPasses = 8;
    // First pass, add pass, base map.
    static const char* const kDiffuseShaderNames[3];
    static const char* const kSpecularShaderNames[3];
    static const char* const kStandardShaderNames[3];

    SplatMaterials(PPtr<TerrainData> terrainData, PPtr<Orvane::Material> templateMaterial,
                   const char* const* shaderNames, ColorRGBA32 specularColor, float shininess);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    void SetTerrainData(PPtr<TerrainData> terrainData);
    void SetTemplateMaterial(PPtr<Orvane::Material> templateMaterial, const char* const* shaderNames);
    void SetSpecular(ColorRGBA32 color, float shininess);
    void UpdateMaterials();

    // The splat materials in pass order, up to the first empty slot.
    void GetMaterials(dynamic_array<Orvane::Material*>& out) const;
    Orvane::Material* GetSplatBaseMaterial() const { return m_SplatBaseMaterial; }
    // [0] base map, [1] first pass, [2] add pass.
    Shader* GetShader(int i) const { return m_Shaders[i]; }
    int GetUpdateCountForTests() const { return m_UpdateCount; }

private:
    void LoadSplatShaders();
    void DestroyMaterials();
    void UpdateSplatMaterials(Orvane::Material* templateToCopy, bool legacySpecular);
    void UpdateBaseMapMaterials(Orvane::Material* templateToCopy, bool legacySpecular);

    PPtr<TerrainData> m_TerrainData;
    PPtr<Orvane::Material> m_TemplateMaterial;
    uint32_t m_LastTemplateCRC = 0xFFFFFFFFu;
    PPtr<Shader> m_LastTemplateShader;
    const char* const* m_ShaderNames;
    ColorRGBA32 m_SpecularColor;
    float m_Shininess;
    Shader* m_Shaders[3] = {nullptr, nullptr, nullptr};
    Orvane::Material* m_Materials[kMaxSplatPasses] = {};
    Orvane::Material* m_SplatBaseMaterial = nullptr;
    // Their instance IDs: a material the engine already destroyed (a whole-world tear-down) is
    // not destroyed twice.
    int m_MaterialIDs[kMaxSplatPasses] = {};
    int m_SplatBaseMaterialID = 0;
    int m_UpdateCount = 0;
};
