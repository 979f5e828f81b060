#pragma once
// Material: a shader bound to a set of property values and keywords. The saved form of the
// values (OrvanePropertySheet) is what is serialised and edited by name; the runtime form, a
// ShaderPropertySheet built from the shader's defaults plus the saved values, lives with the
// keywords and two hashes in a reference-counted SharedMaterialData. Render nodes hold that
// data for a frame; every change first gives the material a private copy when somebody else
// holds it (copy on write), so renders already queued keep the values they were queued with.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/OrvanePropertySheet.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Matrix4x4f;
class Shader;
class Texture;
struct ChannelAssigns;
struct ShaderPassContext;
struct SharedMaterialData;
struct Vector4f;

namespace Prismel
{
class Pass;
}

namespace Orvane
{
class Material : public NamedObject
{
    ORVANE_DECLARE_OBJECT(Material, NamedObject, 21, "Material")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Material(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Material() override;

    // ---- Creation ----
    // Named after the shader, with its properties built.
    static Material* CreateMaterial(Shader& shader, int hideFlags, bool = false);
    // Named after the source, with its shader, saved properties and settings.
    static Material* CreateMaterial(const Material& source, int hideFlags, bool = false);
    // A material over a new shader made from the text.
    static Material* CreateMaterialFromString(const std::string& text, int hideFlags, bool = false);
    // A material from code with no shader: it draws with the default shader.
    static Material* CreateWithoutShader(int hideFlags);
    // Made on first call, hidden (61), without a shader.
    static Material* GetDefault();
    // Made on first call with the "Standard" shader, else the default shader.
    static Material* GetDefaultDiffuseMaterial();
    static void InitializeClass();
    static void CleanupClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void ResetWithShader(Shader* shader);
    size_t GetRuntimeMemorySize() const override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- Shader, queue and tags ----
    // The shader, or the default shader when none is set.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    void SetShader(Shader* shader);
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    int GetActualRenderQueue() const;
    int GetTag(int tagID, bool currentSubShaderOnly) const;
    std::string GetTag(const std::string& tag, bool currentSubShaderOnly, const std::string& defaultValue) const;
    int GetOverrideTag(int tagID) const;
    // A material holds at most this many override tags: more are refused with an error, and
    // their names are never registered.
    static constexpr size_t kMaxOverrideTags = 64;
    void SetOverrideTag(const std::string& tag, const std::string& value);
    void SetOverrideTag(int tagID, int valueID);
    int GetPassCount() const;
    bool ShaderHasErrors() const;
    int GetOwner() const { return m_Owner; }

    // ---- Properties ----
    void SetFloat(Prismel::FastPropertyName name, float value);
    void SetColor(Prismel::FastPropertyName name, const ColorRGBAf& color);
    void SetColorIndexed(Prismel::FastPropertyName name, int component, float value);
    void SetMatrix(Prismel::FastPropertyName name, const Matrix4x4f& value);
    void SetTexture(Prismel::FastPropertyName name, Texture* texture);
    void SetTextureScaleAndOffset(Prismel::FastPropertyName name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleAndOffsetIndexed(Prismel::FastPropertyName name, int component, float value);
    void SetComputeBuffer(Prismel::FastPropertyName name, ComputeBufferID buffer);
    float GetFloat(Prismel::FastPropertyName name);
    ColorRGBAf GetColor(Prismel::FastPropertyName name);
    Matrix4x4f GetMatrix(Prismel::FastPropertyName name);
    Texture* GetTexture(Prismel::FastPropertyName name) const;
    Vector4f GetTextureScaleAndOffset(Prismel::FastPropertyName name);
    bool HasProperty(Prismel::FastPropertyName name);
    void CopyPropertiesFromMaterial(Material& other);
    void CopySettingsFromOther(const Material& other);
    // Floats and vectors of from blended towards to's by t (0..1) into this material's own
    // values; textures, matrices and properties only to has are left alone.
    void LerpProperties(Material& from, Material& to, float t);
    void SetGlobalIlluminationFlags(uint32_t flags) { m_LightmapFlags = flags; }
    uint32_t GetGlobalIlluminationFlags() const { return m_LightmapFlags; }
    void ApplyMaterialPropertyDrawers() {}
    const OrvanePropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    OrvanePropertySheet& GetWritableSavedProperties() { return m_SavedProperties; }
    // Completes the saved maps from the shader's defaults (before a material is written).
    void AddDefaultShaderPropertiesToSavedProperties();
    // Standard CRC-32 of the shader, keywords and saved values.
    uint32_t ComputeCRC() const;

    // ---- Keywords ----
    const ShaderKeywordSet& GetShaderKeywordSet();
    void SetShaderKeywords(const ShaderKeywordSet& keywords);
    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const char* keyword);
    void GetShaderKeywordNames(std::vector<std::string>& names) const;
    void SetShaderKeywordNames(const std::vector<std::string>& names);
    const std::string& GetShaderKeywordsText() const { return m_ShaderKeywords; }

    // ---- Shared data and passes ----
    SharedMaterialData& GetSharedMaterialData();
    void UnshareMaterialData();
    // One more reference for a render node; the caller releases it.
    SharedMaterialData* AcquireSharedMaterialData();
    // Applies the pass; its channel bindings, or null when it does not draw.
    const ChannelAssigns* SetPassFast(Prismel::Pass* pass, ShaderPassContext& context, Shader* shader, int passIndex,
                                      bool = false);
    // The pass of the sub-shader (-1 the active one) of the shader.
    const ChannelAssigns* SetPassSlow(int passIndex, ShaderPassContext& context, int subShaderIndex = -1, bool = false);
    static Material* GetInstantiatedMaterial(Material* material, Object& renderer, bool allowInEditMode);
    void InvalidateDisplayLists();
    static void ResetAllMaterialsCachedPasses();
    void BuildProperties();
    void ClearProperties();
    void UpdateHashes();
    void UpdateHashesOnPropertyChange(Prismel::FastPropertyName name);
    void InvalidateHashes();
    bool ArePropertiesBuilt() const;

private:
    void RefuseOverrideTag(const char* tag) const;
    // The shared data, made private to this material first.
    SharedMaterialData& GetWritableSharedMaterialData();
    void EnsurePropertiesBuilt();
    void ApplyKeywordText();

    PPtr<Shader> m_Shader;
    int m_CustomRenderQueue = -1;
    int m_Owner = 0;
    OrvanePropertySheet m_SavedProperties;
    std::string m_ShaderKeywords;
    uint32_t m_LightmapFlags = 5;
    SharedMaterialData* m_SharedMaterialData = nullptr;
    std::map<int, int> m_TagOverrides;
    bool m_InCachedPassList = false;
};
} // namespace Orvane

void RegisterClass_Material();
