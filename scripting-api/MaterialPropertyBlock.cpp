/*
 * Keeps shader property values in an engine property sheet and converts between the script-side
 * vector, matrix and texture types and the engine's own. The string overloads turn the name into
 * an ID and forward to the ID overloads, which do the work. Those reach the sheet through Sheet(),
 * which throws once Dispose has dropped it. Getters work in two steps: find an offset by name and
 * type, then read the value there, with a default when the offset is negative.
 */
#include "scripting-api/MaterialPropertyBlock.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Shader.h"
#include "scripting-api/Texture.h"

#include <cstring>

namespace OrvaneEngine
{
// The sheet is allocated under the kMemShader label, and Dispose must pass the same label to
// Release.
MaterialPropertyBlock::MaterialPropertyBlock() : m_Sheet(ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemShader)) {}

MaterialPropertyBlock::~MaterialPropertyBlock()
{
    Dispose();
}

// Clearing the pointer makes a second call do nothing, so the destructor can follow an explicit
// Dispose, and it is also what makes Sheet() throw afterwards.
void MaterialPropertyBlock::Dispose()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release(kMemShader);
    m_Sheet = nullptr;
}

// Const covers only the pointer here, not the sheet it points to, which is why the setters can be
// const and still change the stored values.
ShaderPropertySheet& MaterialPropertyBlock::Sheet() const
{
    if (m_Sheet == nullptr)
        throw System::NullReferenceException("GetRef");
    return *m_Sheet;
}

bool MaterialPropertyBlock::get_isEmpty() const
{
    return Sheet().GetPropertyCount() == 0;
}

void MaterialPropertyBlock::Clear() const
{
    Sheet().Clear(true);
}

void MaterialPropertyBlock::SetFloat(int nameID, float value) const
{
    // Sheet() is evaluated before NameOf, so a disposed block throws before the ID is resolved.
    Sheet().SetFloat(Shader::NameOf(nameID), value);
}

void MaterialPropertyBlock::SetVector(int nameID, const Vector4& value) const
{
    Sheet().SetVector(Shader::NameOf(nameID), ToNative(value));
}

// Shares the sheet's SetVector with plain vectors, with r, g, b, a as the four components, but
// passes an extra true that SetVector above leaves out.
void MaterialPropertyBlock::SetColor(int nameID, const Color& value) const
{
    Sheet().SetVector(Shader::NameOf(nameID), Vector4f(value.r, value.g, value.b, value.a), true);
}

void MaterialPropertyBlock::SetMatrix(int nameID, const Matrix4x4& value) const
{
    // The memcpy below moves raw bytes, so a size mismatch would read or write past one of the two
    // matrices.
    static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f), "the engine's column-major floats");
    Matrix4x4f matrix;
    std::memcpy(static_cast<void*>(&matrix), &value, sizeof(matrix));
    Sheet().SetMatrix(Shader::NameOf(nameID), matrix);
}

void MaterialPropertyBlock::SetTexture(int nameID, Texture* texture) const
{
    // Fetched before the texture check, so a disposed block raises "GetRef" even when the texture
    // is null too.
    ShaderPropertySheet& sheet = Sheet();
    if (texture == nullptr || !ObjectRefBase::IsNativeObjectAlive(texture))
        throw System::ArgumentException("texture is null");
    ::Texture& native = texture->NativeTexture();
    // Only the texture's ID and dimension are handed over, not a pointer, so GetTexture has to
    // look the texture up again.
    sheet.SetTextureWithNoAuxiliaryProperties(Shader::NameOf(nameID), native.GetTextureID(), native.GetDimension());
}

float MaterialPropertyBlock::GetFloat(int nameID) const
{
    const ShaderPropertySheet& sheet = Sheet();
    const int32_t offset = sheet.FindPropertyOffset(Shader::NameOf(nameID), ShaderPropertySheet::kFloat);
    return offset < 0 ? 0.0f : sheet.GetFloatValue(offset);
}

Vector4 MaterialPropertyBlock::GetVector(int nameID) const
{
    const ShaderPropertySheet& sheet = Sheet();
    const int32_t offset = sheet.FindPropertyOffset(Shader::NameOf(nameID), ShaderPropertySheet::kVector);
    if (offset < 0)
        return Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector4f v = sheet.GetVectorValue(offset);
    return Vector4(v.x, v.y, v.z, v.w);
}

Matrix4x4 MaterialPropertyBlock::GetMatrix(int nameID) const
{
    const ShaderPropertySheet& sheet = Sheet();
    const int32_t offset = sheet.FindPropertyOffset(Shader::NameOf(nameID), ShaderPropertySheet::kMatrix);
    // A missing matrix reads as the identity, not as zeros like the float and vector getters.
    const Matrix4x4f matrix = offset < 0 ? Matrix4x4f::identity : sheet.GetMatrixValue(offset);
    Matrix4x4 value;
    std::memcpy(static_cast<void*>(&value), &matrix, sizeof(value));
    return value;
}

Texture* MaterialPropertyBlock::GetTexture(int nameID) const
{
    const ShaderPropertySheet& sheet = Sheet();
    const int32_t offset = sheet.FindPropertyOffset(Shader::NameOf(nameID), ShaderPropertySheet::kTexture);
    if (offset < 0)
        return nullptr;
    ::Texture* native = ::Texture::FindTextureByID(sheet.GetTextureProperty(offset).texEnv.m_TextureID);
    // The property can still be held while its ID no longer finds a texture; that also reads as
    // null.
    if (native == nullptr)
        return nullptr;
    // The wrapper comes back as a general object, and dynamic_cast gives null if it is not a
    // script-side Texture.
    return dynamic_cast<Texture*>(static_cast<MonoObject*>(Scripting::ScriptingWrapperFor(native)));
}

// ---- Names ----

void MaterialPropertyBlock::SetFloat(const std::string& name, float value) const
{
    // The name is turned into an ID first, so that happens even when the block is disposed and the
    // forwarded call throws.
    SetFloat(Shader::PropertyToID(name), value);
}

void MaterialPropertyBlock::SetVector(const std::string& name, const Vector4& value) const
{
    SetVector(Shader::PropertyToID(name), value);
}

void MaterialPropertyBlock::SetColor(const std::string& name, const Color& value) const
{
    SetColor(Shader::PropertyToID(name), value);
}

void MaterialPropertyBlock::SetMatrix(const std::string& name, const Matrix4x4& value) const
{
    SetMatrix(Shader::PropertyToID(name), value);
}

void MaterialPropertyBlock::SetTexture(const std::string& name, Texture* texture) const
{
    SetTexture(Shader::PropertyToID(name), texture);
}

float MaterialPropertyBlock::GetFloat(const std::string& name) const
{
    return GetFloat(Shader::PropertyToID(name));
}

Vector4 MaterialPropertyBlock::GetVector(const std::string& name) const
{
    return GetVector(Shader::PropertyToID(name));
}

Matrix4x4 MaterialPropertyBlock::GetMatrix(const std::string& name) const
{
    return GetMatrix(Shader::PropertyToID(name));
}

Texture* MaterialPropertyBlock::GetTexture(const std::string& name) const
{
    return GetTexture(Shader::PropertyToID(name));
}
} // namespace OrvaneEngine
