/*
 * Turns the layers of a terrain asset into ready-to-draw materials and keeps them in step with the
 * asset and the template material. Changes from the setters lead to one full update: shaders are
 * chosen first, then the per-pass materials are made or reused and filled, and the distant-view
 * material comes last because it looks at what the passes support. That order matters, since
 * materials are built from the chosen shaders and keep them until destroyed. The update also
 * reports back to the splat database which surface properties the pass shaders have. The
 * remembered template CRC and shader decide whether an update rebuilds materials, copies template
 * properties or just rewrites the terrain's values.
 */
#include "Runtime/Terrain/SplatMaterials.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

// Each name table is ordered first pass, add pass, base map, which is not the order of m_Shaders;
// LoadSplatShaders maps one to the other.
const char* const SplatMaterials::kDiffuseShaderNames[3] = {"Nature/Terrain/Diffuse",
                                                            "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"};
const char* const SplatMaterials::kSpecularShaderNames[3] = {"Nature/Terrain/Specular",
                                                             "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
                                                             "Hidden/TerrainEngine/Splatmap/Specular-Base"};
const char* const SplatMaterials::kStandardShaderNames[3] = {
    "Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"};

namespace
{
constexpr int kSplatMaterialHideFlags = 61;
const char* const kNormalMapKeyword = "_TERRAIN_NORMAL_MAP";

// Arrays are indexed by a layer's place within its pass, not by its number in the terrain: layer 6
// uses element 2 of pass 1, because 6 = 4 * 1 + 2.
struct PropertyNames
{
    Prismel::FastPropertyName mainTex{"_MainTex"}, control{"_Control"}, specColor{"_SpecColor"},
        shininess{"_Shininess"}, specularTex{"_SpecularTex"}, metallicTex{"_MetallicTex"};
    Prismel::FastPropertyName splat[4] = {Prismel::FastPropertyName("_Splat0"), Prismel::FastPropertyName("_Splat1"),
                                          Prismel::FastPropertyName("_Splat2"), Prismel::FastPropertyName("_Splat3")};
    Prismel::FastPropertyName normal[4] = {Prismel::FastPropertyName("_Normal0"), Prismel::FastPropertyName("_Normal1"),
                                           Prismel::FastPropertyName("_Normal2"),
                                           Prismel::FastPropertyName("_Normal3")};
    Prismel::FastPropertyName specular[4] = {
        Prismel::FastPropertyName("_Specular0"), Prismel::FastPropertyName("_Specular1"),
        Prismel::FastPropertyName("_Specular2"), Prismel::FastPropertyName("_Specular3")};
    Prismel::FastPropertyName metallic[4] = {
        Prismel::FastPropertyName("_Metallic0"), Prismel::FastPropertyName("_Metallic1"),
        Prismel::FastPropertyName("_Metallic2"), Prismel::FastPropertyName("_Metallic3")};
    Prismel::FastPropertyName smoothness[4] = {
        Prismel::FastPropertyName("_Smoothness0"), Prismel::FastPropertyName("_Smoothness1"),
        Prismel::FastPropertyName("_Smoothness2"), Prismel::FastPropertyName("_Smoothness3")};
};

// Interned when used, not kept in a static: the name table is rebuilt when the run-time restarts.
PropertyNames Names()
{
    return PropertyNames();
}

// Gives null for a null name or while no script mapper exists, so LoadSplatShaders can move on to
// its next choice.
Shader* FindShaderByName(const char* name)
{
    if (name == nullptr || GetScriptMapperPtr() == nullptr)
        return nullptr;
    return GetScriptMapper().FindShader(name);
}

// Shaders differ in the properties they declare, so a missing one is skipped. A null texture
// clears the slot.
void SetTextureIfPresent(Orvane::Material& material, Prismel::FastPropertyName name, Texture* texture)
{
    if (material.HasProperty(name))
        material.SetTexture(name, texture);
}

// Brings the byte colour into the 0..1 range, so 51 becomes 0.2. Called just when there is no
// template material to supply these values.
void SetupSpecular(Orvane::Material& material, const PropertyNames& n, ColorRGBA32 color, float shininess)
{
    if (material.HasProperty(n.specColor))
        material.SetColor(n.specColor,
                          ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f));
    if (material.HasProperty(n.shininess))
        material.SetFloat(n.shininess, shininess);
}

// Both arguments are references to the caller's slot, which ends up empty whether or not anything
// was destroyed, so a second call does nothing.
void DestroyMaterial(Orvane::Material*& material, int& instanceID)
{
    // The pointer is compared with the object now registered under the ID before it is used,
    // because it may dangle if the engine has destroyed the material already.
    if (material != nullptr && instanceID != 0 && Object::IDToPointer(instanceID) == material)
        DestroySingleObject(material);
    material = nullptr;
    instanceID = 0;
}
} // namespace

// The name table is kept by pointer, so it must outlive this object. Shaders are loaded explicitly
// because UpdateMaterials reloads them just when the template's shader changes, which does not
// happen without a template.
SplatMaterials::SplatMaterials(PPtr<TerrainData> terrainData, PPtr<Orvane::Material> templateMaterial,
                               const char* const* shaderNames, ColorRGBA32 specularColor, float shininess)
    : m_TerrainData(terrainData), m_TemplateMaterial(templateMaterial), m_ShaderNames(shaderNames),
      m_SpecularColor(specularColor), m_Shininess(shininess)
{
    LoadSplatShaders();
    UpdateMaterials();
}

// Only the generated materials are destroyed; shaders, terrain data and template are references
// that are simply dropped.
SplatMaterials::~SplatMaterials()
{
    m_Shaders[0] = m_Shaders[1] = m_Shaders[2] = nullptr;
    m_TerrainData = PPtr<TerrainData>();
    m_TemplateMaterial = PPtr<Orvane::Material>();
    DestroyMaterials();
}

// Passing the current asset again does nothing, so edits inside that asset need a direct call to
// UpdateMaterials.
void SplatMaterials::SetTerrainData(PPtr<TerrainData> terrainData)
{
    if (terrainData == m_TerrainData)
        return;
    m_TerrainData = terrainData;
    UpdateMaterials();
}

void SplatMaterials::SetTemplateMaterial(PPtr<Orvane::Material> templateMaterial, const char* const* shaderNames)
{
    // The name tables are compared by address, not by their text.
    if (templateMaterial == m_TemplateMaterial && shaderNames == m_ShaderNames)
        return;
    m_TemplateMaterial = templateMaterial;
    m_ShaderNames = shaderNames;
    // Existing materials would be reused with their old shader, so they go first. This also
    // forgets the remembered template state, which makes the update below copy from the new
    // template.
    DestroyMaterials();
    LoadSplatShaders();
    UpdateMaterials();
}

// The values are stored in either case but reach the materials only while no template is set.
void SplatMaterials::SetSpecular(ColorRGBA32 color, float shininess)
{
    if (color.r == m_SpecularColor.r && color.g == m_SpecularColor.g && color.b == m_SpecularColor.b &&
        color.a == m_SpecularColor.a && shininess == m_Shininess)
        return;
    m_SpecularColor = color;
    m_Shininess = shininess;
    UpdateMaterials();
}

// Appends without clearing the output. The materials remain owned here, and the pointers stop
// being valid once an update or setter destroys them.
void SplatMaterials::GetMaterials(dynamic_array<Orvane::Material*>& out) const
{
    for (Orvane::Material* material : m_Materials)
    {
        if (material == nullptr)
            break;
        out.push_back(material);
    }
}

// Each role takes the first shader found: the template's shader or its declared dependency, then
// the name table, then plain Diffuse. Without a usable template, the named first-pass shader takes
// the template shader's place and its dependencies are tried too.
void SplatMaterials::LoadSplatShaders()
{
    m_Shaders[0] = m_Shaders[1] = m_Shaders[2] = nullptr;
    Orvane::Material* templateMaterial = m_TemplateMaterial;
    if (templateMaterial != nullptr && templateMaterial->GetShader() != nullptr)
    {
        m_Shaders[1] = templateMaterial->GetShader();
        m_Shaders[2] = m_Shaders[1]->GetDependency("AddPassShader");
    }
    else
    {
        m_Shaders[1] = FindShaderByName(m_ShaderNames != nullptr ? m_ShaderNames[0] : nullptr);
        if (m_Shaders[1] != nullptr)
            m_Shaders[2] = m_Shaders[1]->GetDependency("AddPassShader");
    }
    if (m_Shaders[1] != nullptr)
        m_Shaders[0] = m_Shaders[1]->GetDependency("BaseMapShader");
    if (m_Shaders[2] == nullptr && m_ShaderNames != nullptr)
        m_Shaders[2] = FindShaderByName(m_ShaderNames[1]);
    // The base map is entry 0 here but entry 2 in the name table.
    if (m_Shaders[0] == nullptr && m_ShaderNames != nullptr)
        m_Shaders[0] = FindShaderByName(m_ShaderNames[2]);
    bool fellBack = false;
    // One message is logged however many roles fell back. An entry can still be null if Diffuse is
    // not found either, so the update methods check before creating a material.
    for (Shader*& shader : m_Shaders)
        if (shader == nullptr)
        {
            shader = FindShaderByName("Diffuse");
            fellBack = true;
        }
    if (fellBack)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                    "in Graphics settings.");
}

// Forgetting the CRC and shader makes the next update treat the template as changed, so the newly
// created materials receive its properties.
void SplatMaterials::DestroyMaterials()
{
    for (int i = 0; i < kMaxSplatPasses; ++i)
        DestroyMaterial(m_Materials[i], m_MaterialIDs[i]);
    DestroyMaterial(m_SplatBaseMaterial, m_SplatBaseMaterialID);
    m_LastTemplateCRC = 0xFFFFFFFFu;
    m_LastTemplateShader = PPtr<Shader>();
}

// Runs in full on each call, with no check whether the terrain data changed.
void SplatMaterials::UpdateMaterials()
{
    ++m_UpdateCount;
    const PropertyNames n = Names();
    Orvane::Material* templateMaterial = m_TemplateMaterial;
    // Zero stands for no template.
    const uint32_t crc = templateMaterial != nullptr ? templateMaterial->ComputeCRC() : 0;
    const PPtr<Shader> shader = templateMaterial != nullptr ? templateMaterial->GetShaderPPtr() : PPtr<Shader>();
    bool changed = false;
    // A different shader needs new materials, while a changed property alone needs just a copy
    // into the existing ones.
    if (shader != m_LastTemplateShader)
    {
        DestroyMaterials();
        LoadSplatShaders();
        changed = true;
    }
    else
        changed = crc != m_LastTemplateCRC;
    // Null when the template is unchanged, which spares the copy. Terrain values are written after
    // any copy, so they win over the template's.
    Orvane::Material* toCopy = changed ? templateMaterial : nullptr;
    UpdateSplatMaterials(toCopy, templateMaterial == nullptr);
    UpdateBaseMapMaterials(toCopy, templateMaterial == nullptr);
    if (TerrainData* data = m_TerrainData)
    {
        // The first layer's property speaks for all four, and one pass having it is enough.
        bool smoothness = false, metallic = false;
        for (Orvane::Material* material : m_Materials)
            if (material != nullptr)
            {
                smoothness = smoothness || material->HasProperty(n.smoothness[0]);
                metallic = metallic || material->HasProperty(n.metallic[0]);
            }
        data->GetSplatDatabase().SetMaterialRequiresSmoothness(smoothness);
        data->GetSplatDatabase().SetMaterialRequiresMetallic(metallic);
    }
    // Stored at the end because DestroyMaterials above resets both.
    m_LastTemplateCRC = crc;
    m_LastTemplateShader = shader;
}

// Brings each pass slot to the wanted state: freed, created or reused, then filled. Slots are
// reused between updates, so values of removed layers must be cleared explicitly.
void SplatMaterials::UpdateSplatMaterials(Orvane::Material* templateToCopy, bool legacySpecular)
{
    TerrainData* data = m_TerrainData;
    SplatDatabase* splat = data != nullptr ? &data->GetSplatDatabase() : nullptr;
    // At least one pass exists even with no alphamaps. Five layers need (5 + 3) / 4 = 2 alphamaps
    // and so two passes; nine alphamaps still give eight passes, leaving layers from 32 on without
    // a material.
    const int passes = splat != nullptr ? std::min(kMaxSplatPasses, std::max(1, splat->GetAlphamapCount())) : 1;
    const PropertyNames n = Names();
    for (int i = 0; i < kMaxSplatPasses; ++i)
    {
        Orvane::Material*& material = m_Materials[i];
        if (i >= passes)
        {
            DestroyMaterial(material, m_MaterialIDs[i]);
            continue;
        }
        if (material == nullptr)
        {
            Shader* shader = m_Shaders[i == 0 ? 1 : 2];
            // The slot stays null, and GetMaterials ends its list there.
            if (shader == nullptr)
                continue;
            material = Orvane::Material::CreateMaterial(*shader, kSplatMaterialHideFlags);
            m_MaterialIDs[i] = material->GetInstanceID();
            // Moves pass i back by i places in the render queue, so additive passes sharing a
            // queue still draw in order.
            material->SetCustomRenderQueue(material->GetActualRenderQueue() + i);
        }
        if (templateToCopy != nullptr)
        {
            // The copy could replace the queue with the template's and lose the pass order, so it
            // is saved and put back.
            const int queue = material->GetCustomRenderQueue();
            material->CopyPropertiesFromMaterial(*templateToCopy);
            material->SetCustomRenderQueue(queue);
        }
        if (splat == nullptr)
        {
            SetTextureIfPresent(*material, n.mainTex, nullptr);
            SetTextureIfPresent(*material, n.control, nullptr);
            for (int j = 0; j < 4; ++j)
            {
                SetTextureIfPresent(*material, n.splat[j], nullptr);
                SetTextureIfPresent(*material, n.normal[j], nullptr);
            }
        }
        else
        {
            SetTextureIfPresent(*material, n.mainTex, splat->GetBasemap());
            // Pass 0 exists even with no alphamaps, and GetAlphaTexture leaves the range check to
            // its caller.
            SetTextureIfPresent(*material, n.control,
                                i < splat->GetAlphamapCount() ? splat->GetAlphaTexture(i) : nullptr);
            const Vector3f size = data->GetHeightmap().GetSize();
            bool anyNormalMap = false;
            for (int j = 0; j < 4; ++j)
            {
                const int k = 4 * i + j;
                if (k < splat->GetDepth())
                {
                    const SplatPrototype& layer = splat->GetSplatPrototypes()[size_t(k)];
                    Texture2D* texture = layer.texture;
                    Texture2D* normalMap = layer.normalMap;
                    if (material->HasProperty(n.splat[j]))
                    {
                        material->SetTexture(n.splat[j], texture);
                        // The scale is the number of tile repeats across the terrain; tileSize.y
                        // pairs with size.z because the ground lies in x and z. With size.x 600,
                        // tile 15 and tile offset 7.5, the scale is 40 and the offset 40 * 7.5 /
                        // 600 = 0.5, half a tile.
                        const Vector2f scale(size.x / layer.tileSize.x, size.z / layer.tileSize.y);
                        const Vector2f offset(scale.x * layer.tileOffset.x / size.x,
                                              scale.y * layer.tileOffset.y / size.z);
                        material->SetTextureScaleAndOffset(n.splat[j], scale, offset);
                    }
                    SetTextureIfPresent(*material, n.normal[j], normalMap);
                    anyNormalMap = anyNormalMap || normalMap != nullptr;
                    // One vector holds two settings: x, y and z are the specular colour, w is the
                    // metallic value.
                    const Vector4f& sm = layer.specularMetallic;
                    if (material->HasProperty(n.specular[j]))
                        material->SetColor(n.specular[j], ColorRGBAf(sm.x, sm.y, sm.z, 0.0f));
                    if (material->HasProperty(n.metallic[j]))
                        material->SetFloat(n.metallic[j], sm.w);
                    // A layer texture whose format has an alpha channel gets 1 instead of the
                    // layer's own smoothness.
                    if (material->HasProperty(n.smoothness[j]))
                        material->SetFloat(n.smoothness[j],
                                           texture != nullptr && HasAlphaTextureFormat(texture->GetDataFormat())
                                               ? 1.0f
                                               : layer.smoothness);
                }
                else
                {
                    SetTextureIfPresent(*material, n.splat[j], nullptr);
                    SetTextureIfPresent(*material, n.normal[j], nullptr);
                    if (material->HasProperty(n.specular[j]))
                        material->SetColor(n.specular[j], ColorRGBAf(0, 0, 0, 0));
                    if (material->HasProperty(n.metallic[j]))
                        material->SetFloat(n.metallic[j], 0.0f);
                }
            }
            // On exactly when some layer of this pass has a normal map.
            if (anyNormalMap)
                material->EnableKeyword(kNormalMapKeyword);
            else
                material->DisableKeyword(kNormalMapKeyword);
        }
        if (legacySpecular)
            SetupSpecular(*material, n, m_SpecularColor, m_Shininess);
    }
}

// Must run after UpdateSplatMaterials, since it reads the pass materials to choose a property.
// Without terrain data or a base shader, the material is destroyed and GetSplatBaseMaterial
// returns null.
void SplatMaterials::UpdateBaseMapMaterials(Orvane::Material* templateToCopy, bool legacySpecular)
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr || m_Shaders[0] == nullptr)
    {
        DestroyMaterial(m_SplatBaseMaterial, m_SplatBaseMaterialID);
        return;
    }
    if (m_SplatBaseMaterial == nullptr)
    {
        m_SplatBaseMaterial = Orvane::Material::CreateMaterial(*m_Shaders[0], kSplatMaterialHideFlags);
        m_SplatBaseMaterialID = m_SplatBaseMaterial->GetInstanceID();
    }
    const PropertyNames n = Names();
    bool metallic = false;
    for (Orvane::Material* material : m_Materials)
        metallic = metallic || (material != nullptr && material->HasProperty(n.metallic[0]));
    // The same generated map is bound under one of two names: metallic if some pass material has a
    // metallic property, specular otherwise.
    const Prismel::FastPropertyName mapProperty = metallic ? n.metallicTex : n.specularTex;
    if (templateToCopy != nullptr)
        m_SplatBaseMaterial->CopyPropertiesFromMaterial(*templateToCopy);
    SplatDatabase& splat = data->GetSplatDatabase();
    // Set after the template copy, which could otherwise put the template's own main texture here.
    m_SplatBaseMaterial->SetTexture(n.mainTex, splat.GetBasemap());
    m_SplatBaseMaterial->SetTexture(mapProperty, splat.GetSpecularMetallicMap());
    if (legacySpecular)
        SetupSpecular(*m_SplatBaseMaterial, n, m_SpecularColor, m_Shininess);
}
