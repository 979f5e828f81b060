#pragma once
// ProceduralMaterial, ProceduralTexture and ProceduralPropertyDescription: the script faces of
// materials whose textures the procedural kit generates from named inputs. Every change goes
// through the engine material, which rebuilds its outputs; once a material was frozen with
// FreezeAndReleaseSourceData, each changing member raises InvalidOperationException naming
// itself and changes nothing, while getters still answer.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Color.h"
#include "scripting-api/Material.h"
#include "scripting-api/Texture.h"
#include "scripting-api/Vector4.h"

#include <optional>
#include <string>
#include <vector>

class ProceduralMaterial;
class ProceduralTexture;

namespace OrvaneEngine
{
class ProceduralTexture;
class Texture2D;

enum class ProceduralPropertyType : int
{
    Boolean = 0,
    Float = 1,
    Vector2 = 2,
    Vector3 = 3,
    Vector4 = 4,
    Color3 = 5,
    Color4 = 6,
    Enum = 7,
    Texture = 8,
};

enum class ProceduralCacheSize : int
{
    Tiny = 0,
    Medium = 1,
    Heavy = 2,
    NoLimit = 3,
    None = 4,
};

enum class ProceduralProcessorUsage : int
{
    Unsupported = 0,
    One = 1,
    Half = 2,
    All = 3,
};

// One input of a material, as the engine describes it; filled by the material.
class ProceduralPropertyDescription : public MonoObject
{
public:
    std::string name;
    std::string label;
    std::string group;
    ProceduralPropertyType type = ProceduralPropertyType::Boolean;
    bool hasRange = false;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float step = 0.0f;
    std::vector<std::string> enumOptions;
    std::vector<std::string> componentLabels;
};

class ProceduralMaterial : public Material
{
public:
    // Procedural materials come from loaded assets; the class table makes their wrappers.
    ProceduralMaterial() = default;

    // The wrapper of a native procedural material; null for null.
    static ProceduralMaterial* Of(::ProceduralMaterial* native);
    // The native material, or the null-reference exception.
    ::ProceduralMaterial& NativeProcedural() const;

    // ---- Inputs ----
    std::vector<ScriptRef<ProceduralPropertyDescription>> GetProceduralPropertyDescriptions() const;
    bool HasProceduralProperty(const std::string& inputName) const;
    bool IsProceduralPropertyVisible(const std::string& inputName) const;
    bool GetProceduralBoolean(const std::string& inputName) const;
    float GetProceduralFloat(const std::string& inputName) const;
    Vector4 GetProceduralVector(const std::string& inputName) const;
    Color GetProceduralColor(const std::string& inputName) const;
    int GetProceduralEnum(const std::string& inputName) const;
    Texture2D* GetProceduralTexture(const std::string& inputName) const;
    void SetProceduralBoolean(const std::string& inputName, bool value) const;
    void SetProceduralFloat(const std::string& inputName, float value) const;
    void SetProceduralVector(const std::string& inputName, const Vector4& value) const;
    void SetProceduralColor(const std::string& inputName, const Color& value) const;
    void SetProceduralEnum(const std::string& inputName, int value) const;
    void SetProceduralTexture(const std::string& inputName, Texture2D* value) const;
    bool IsProceduralPropertyCached(const std::string& inputName) const;
    void CacheProceduralProperty(const std::string& inputName, bool value) const;
    void ClearCache() const;

    // ---- Generation ----
    // The memory budget of the material's package; None without procedural data.
    ProceduralCacheSize get_cacheSize() const;
    void set_cacheSize(ProceduralCacheSize size) const;
    int get_animationUpdateRate() const;
    void set_animationUpdateRate(int rate) const;
    void RebuildTextures() const;
    void RebuildTexturesImmediately() const;
    bool get_isProcessing() const;
    static void StopRebuilds();
    bool get_isCachedDataAvailable() const;
    bool get_isLoadTimeGenerated() const;
    void set_isLoadTimeGenerated(bool value) const;
    int get_loadingBehavior() const;
    static bool get_isSupported();
    static ProceduralProcessorUsage get_substanceProcessorUsage();
    static void set_substanceProcessorUsage(ProceduralProcessorUsage usage);
    std::string get_preset() const;
    void set_preset(const std::string& preset) const;
    std::vector<ProceduralTexture*> GetGeneratedTextures() const;
    ProceduralTexture* GetGeneratedTexture(const std::string& textureName) const;
    bool get_isReadable() const;
    void set_isReadable(bool readable) const;
    // Keeps the generated textures and drops the package data: the material is frozen.
    void FreezeAndReleaseSourceData() const;
    bool get_isFrozen() const;

    static void Register();

private:
    // The native material when not frozen; else InvalidOperationException naming `what`.
    ::ProceduralMaterial& Editable(const char* what) const;
};

class ProceduralTexture : public Texture
{
public:
    ProceduralTexture() = default;

    static ProceduralTexture* Of(::ProceduralTexture* native);
    // The native texture, or the null-reference exception.
    ::ProceduralTexture& NativeRef() const;

    int GetProceduralOutputType() const;
    ProceduralMaterial* GetProceduralMaterial() const;
    bool get_hasAlpha() const;
    bool HasBeenGenerated() const;
    int get_format() const;
    // Data width x height colours, each side at least 1, filled with the generated image when it
    // can be read (the rectangle arguments do not change it).
    std::vector<Color32> GetPixels32(int x, int y, int blockWidth, int blockHeight) const;

    static void Register();
};
} // namespace OrvaneEngine
