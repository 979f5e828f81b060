#pragma once
// Material: the script face of the engine material, its wrapper class. Shader, properties,
// keywords, tags, queue and passes all live in the native material; a script material keeps
// nothing of its own. Materials made here are engine objects that live until destroyed (the
// wrapper never owns them); once the native material is gone every member raises the
// null-reference exception. Names given as strings go through Shader::PropertyToID.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector4.h"

#include <cstdint>
#include <string>
#include <vector>

struct ChannelAssigns;

namespace Orvane
{
class Material;
}

namespace OrvaneEngine
{
class ComputeBuffer;
class Shader;
class Texture;

class Material : public Object
{
public:
    // An unbound wrapper, as the class table makes them for existing native materials.
    Material() = default;
    // A material over the shader; a null or destroyed shader raises the null-reference
    // exception.
    explicit Material(Shader* shader);
    // A new native material with the source's hide flags, name, shader, saved properties and
    // settings; a destroyed source raises.
    Material(const Material& source);
    // A material over a new shader made from the text (the error shader when it does not parse).
    explicit Material(const std::string& contents);
    Material& operator=(const Material&) = delete;
    static ScriptRef<Material> Create(const std::string& contents);

    // The wrapper of a native material (made on first call); null for null.
    static Material* Of(Orvane::Material* native);
    // The native material, or the null-reference exception.
    Orvane::Material& NativeRef() const;
    // The native material for drawing; null once it was destroyed.
    Orvane::Material* Native() const;

    // ---- Object ----
    std::string get_name() const;
    void set_name(const std::string& name) const;
    int get_hideFlags() const;
    void set_hideFlags(int flags) const;

    // ---- Shader, queue, tags and passes ----
    Shader* get_shader() const;
    void set_shader(Shader* shader) const;
    int get_renderQueue() const;
    void set_renderQueue(int queue) const;
    std::string GetTag(const std::string& tag, bool searchFallbacks) const { return GetTag(tag, searchFallbacks, ""); }
    std::string GetTag(const std::string& tag, bool searchFallbacks, const std::string& defaultValue) const;
    void SetOverrideTag(const std::string& tag, const std::string& value) const;
    int get_passCount() const;
    // Sets the device up for the pass; false (and, out of range, the pass error) when it does
    // not draw.
    bool SetPass(int pass) const;
    // The channel bindings the last successful SetPass produced, for immediate-mode draws; null
    // before any.
    static const ChannelAssigns* GetPassChannels();

    // ---- Properties ----
    Color get_color() const;
    void set_color(const Color& color) const;
    Texture* get_mainTexture() const;
    void set_mainTexture(Texture* texture) const;
    Vector2 get_mainTextureOffset() const;
    void set_mainTextureOffset(const Vector2& offset) const;
    Vector2 get_mainTextureScale() const;
    void set_mainTextureScale(const Vector2& scale) const;

    void SetColor(int nameID, const Color& color) const;
    void SetColor(const std::string& name, const Color& color) const;
    Color GetColor(int nameID) const;
    Color GetColor(const std::string& name) const;
    void SetVector(int nameID, const Vector4& vector) const;
    void SetVector(const std::string& name, const Vector4& vector) const;
    Vector4 GetVector(int nameID) const;
    Vector4 GetVector(const std::string& name) const;
    void SetFloat(int nameID, float value) const;
    void SetFloat(const std::string& name, float value) const;
    float GetFloat(int nameID) const;
    float GetFloat(const std::string& name) const;
    // Stored as a float; read back truncated towards zero, saturated outside the int range
    // (int.MaxValue is stored as 2^31) and 0 for NaN.
    void SetInt(int nameID, int value) const { SetFloat(nameID, static_cast<float>(value)); }
    void SetInt(const std::string& name, int value) const;
    int GetInt(int nameID) const;
    int GetInt(const std::string& name) const;
    void SetMatrix(int nameID, const Matrix4x4& matrix) const;
    void SetMatrix(const std::string& name, const Matrix4x4& matrix) const;
    Matrix4x4 GetMatrix(int nameID) const;
    Matrix4x4 GetMatrix(const std::string& name) const;
    // Null clears the texture.
    void SetTexture(int nameID, Texture* texture) const;
    void SetTexture(const std::string& name, Texture* texture) const;
    Texture* GetTexture(int nameID) const;
    Texture* GetTexture(const std::string& name) const;
    void SetTextureOffset(const std::string& name, const Vector2& offset) const;
    void SetTextureScale(const std::string& name, const Vector2& scale) const;
    Vector2 GetTextureOffset(const std::string& name) const;
    Vector2 GetTextureScale(const std::string& name) const;
    // The buffer's engine ID for compute-reading passes; null (or disposed) stores 0.
    void SetBuffer(const std::string& name, ComputeBuffer* buffer) const;
    bool HasProperty(int nameID) const;
    bool HasProperty(const std::string& name) const;
    // A null or destroyed source logs "Trying to copy properties from null material.".
    void CopyPropertiesFromMaterial(Material* source) const;
    // Floats and vectors of start, blended towards end's by t clamped to 0..1; textures and
    // matrices stay, properties only end has are not added.
    void Lerp(Material* start, Material* end, float t) const;

    // ---- Keywords and global illumination ----
    void EnableKeyword(const std::string& keyword) const;
    void DisableKeyword(const std::string& keyword) const;
    bool IsKeywordEnabled(const std::string& keyword) const;
    std::vector<std::string> get_shaderKeywords() const;
    void set_shaderKeywords(const std::vector<std::string>& keywords) const;
    int get_globalIlluminationFlags() const;
    void set_globalIlluminationFlags(int flags) const;

    static void Register();
    static void ResetForTests();

private:
    void Bind(Orvane::Material& native);
};
} // namespace OrvaneEngine
