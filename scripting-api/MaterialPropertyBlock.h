#pragma once
// MaterialPropertyBlock: a free-standing set of shader property values that draws and
// renderers apply over a material. The block holds one reference to an engine property sheet;
// after Dispose every member raises the null-reference exception "GetRef". A colour reads back
// through GetVector (there is no GetColor).
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Color.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Vector4.h"

#include <string>

class ShaderPropertySheet;

namespace OrvaneEngine
{
class Texture;

class MaterialPropertyBlock : public MonoObject
{
public:
    MaterialPropertyBlock();
    ~MaterialPropertyBlock() override;
    MaterialPropertyBlock(const MaterialPropertyBlock&) = delete;
    MaterialPropertyBlock& operator=(const MaterialPropertyBlock&) = delete;

    // Releases the sheet (what the finaliser does); later members raise "GetRef".
    void Dispose();
    ShaderPropertySheet& Sheet() const;

    bool get_isEmpty() const;
    void Clear() const;

    void SetFloat(int nameID, float value) const;
    void SetFloat(const std::string& name, float value) const;
    void SetVector(int nameID, const Vector4& value) const;
    void SetVector(const std::string& name, const Vector4& value) const;
    void SetColor(int nameID, const Color& value) const;
    void SetColor(const std::string& name, const Color& value) const;
    void SetMatrix(int nameID, const Matrix4x4& value) const;
    void SetMatrix(const std::string& name, const Matrix4x4& value) const;
    // A null or destroyed texture raises ArgumentException "texture is null".
    void SetTexture(int nameID, Texture* texture) const;
    void SetTexture(const std::string& name, Texture* texture) const;
    void AddFloat(int nameID, float value) const { SetFloat(nameID, value); }
    void AddVector(int nameID, const Vector4& value) const { SetVector(nameID, value); }
    void AddColor(int nameID, const Color& value) const { SetColor(nameID, value); }
    void AddMatrix(int nameID, const Matrix4x4& value) const { SetMatrix(nameID, value); }
    void AddTexture(int nameID, Texture* texture) const { SetTexture(nameID, texture); }

    // 0, (0, 0, 0, 0), the identity and null for a property the block does not hold.
    float GetFloat(int nameID) const;
    float GetFloat(const std::string& name) const;
    Vector4 GetVector(int nameID) const;
    Vector4 GetVector(const std::string& name) const;
    Matrix4x4 GetMatrix(int nameID) const;
    Matrix4x4 GetMatrix(const std::string& name) const;
    Texture* GetTexture(int nameID) const;
    Texture* GetTexture(const std::string& name) const;

private:
    ShaderPropertySheet* m_Sheet = nullptr;
};
} // namespace OrvaneEngine
