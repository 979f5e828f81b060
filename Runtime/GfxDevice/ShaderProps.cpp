#include "Runtime/GfxDevice/ShaderProps.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace Prismel
{
namespace
{
using Sheet = ShaderPropertySheet;

const BuiltinShaderParamValues* Builtins()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return device ? &device->GetBuiltinParamValues() : nullptr;
}

// The offset of the property in the sheet, or -1; inline here, since every packed value asks.
inline int32_t OffsetIn(const Sheet& sheet, FastPropertyName name, Sheet::PropertyType type)
{
    const int end = sheet.GetTypeEnd(type);
    for (int i = sheet.GetTypeBegin(type); i < end; ++i)
        if (sheet.GetPropertyName(i).index == name.index)
            return sheet.GetPropertyOffset(i);
    return -1;
}

// Looks the name up in the local sheet, then the global one; fills the location and returns
// the sheet that holds it, or null.
const Sheet* FindInSheets(const Sheet* local, const Sheet* global, FastPropertyName name, Sheet::PropertyType type,
                          shaderprops::PropertyLocation& location)
{
    if (local)
    {
        const int32_t offset = OffsetIn(*local, name, type);
        if (offset >= 0)
        {
            location = {offset, shaderprops::kSourceLocal};
            return local;
        }
    }
    if (global)
    {
        const int32_t offset = OffsetIn(*global, name, type);
        if (offset >= 0)
        {
            location = {offset, shaderprops::kSourceGlobal};
            return global;
        }
    }
    location = {-1, shaderprops::kSourceNowhere};
    return nullptr;
}

bool IsUsableFor(const TexEnv& texEnv, TextureDimension dimension)
{
    return texEnv.m_TextureID.m_ID != 0 && (dimension == kTexDimAny || texEnv.m_TexDim == dimension);
}
} // namespace

namespace shaderprops
{
float GetFloat(const Sheet* local, const Sheet* global, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = {-1, kSourceNoName};
        return 0.0f;
    }
    if (name.IsBuiltin())
    {
        // Whatever the built-in kind, a float reads the x of the vector with that number.
        const int number = name.BuiltinIndex();
        location = {number, kSourceBuiltin};
        const BuiltinShaderParamValues* values = Builtins();
        return values && number < kShaderVecCount ? values->GetVectorParam(number).x : 0.0f;
    }
    if (const Sheet* sheet = FindInSheets(local, global, name, Sheet::kFloat, location))
        return sheet->GetFloatValue(location.offset);
    return 0.0f;
}

float GetFloat(const Sheet* local, const Sheet* global, FastPropertyName name)
{
    PropertyLocation location;
    return GetFloat(local, global, name, location);
}

Vector4f GetVector(const Sheet* local, const Sheet* global, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = {-1, kSourceNoName};
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (name.IsBuiltin())
    {
        const int number = name.BuiltinIndex();
        location = {number, kSourceBuiltin};
        const BuiltinShaderParamValues* values = Builtins();
        return values && number < kShaderVecCount ? values->GetVectorParam(number) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (const Sheet* sheet = FindInSheets(local, global, name, Sheet::kVector, location))
        return sheet->GetVectorValue(location.offset);
    return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

Matrix4x4f GetMatrix(const Sheet* local, const Sheet* global, FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = {-1, kSourceNoName};
        return Matrix4x4f::identity;
    }
    if (name.IsBuiltin())
    {
        const int number = name.BuiltinIndex();
        location = {number, kSourceBuiltin};
        const BuiltinShaderParamValues* values = Builtins();
        return values && number < kShaderMatCount ? values->GetMatrixParam(number) : Matrix4x4f::identity;
    }
    if (const Sheet* sheet = FindInSheets(local, global, name, Sheet::kMatrix, location))
        return sheet->GetMatrixValue(location.offset);
    return Matrix4x4f::identity;
}

ComputeBufferID GetComputeBuffer(const Sheet* local, const Sheet* global, FastPropertyName name,
                                 PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = {-1, kSourceNoName};
        return ComputeBufferID();
    }
    if (const Sheet* sheet = FindInSheets(local, global, name, Sheet::kComputeBuffer, location))
        return sheet->GetComputeBufferValue(location.offset);
    return ComputeBufferID();
}

TexEnv GetTexEnv(const Sheet* local, const Sheet* global, FastPropertyName name, TextureDimension dimension,
                 PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = {-1, kSourceNoName};
        return GetDefaultTexEnv(dimension);
    }
    if (name.IsBuiltin())
    {
        if (const TexEnv* builtin = GetBuiltinTexEnv(name, dimension))
        {
            location = {name.BuiltinIndex(), kSourceBuiltin};
            return *builtin;
        }
    }
    else
    {
        const Sheet* sheets[2] = {local, global};
        for (int i = 0; i < 2; ++i)
        {
            if (!sheets[i])
                continue;
            const int32_t offset = OffsetIn(*sheets[i], name, Sheet::kTexture);
            if (offset < 0)
                continue;
            const TexEnv& texEnv = sheets[i]->GetTextureProperty(offset).texEnv;
            if (IsUsableFor(texEnv, dimension))
            {
                location = {offset, i == 0 ? kSourceLocal : kSourceGlobal};
                return texEnv;
            }
            // An unusable slot falls back to its built-in default texture when that one fits.
            if (const TexEnv* builtin = GetBuiltinTexEnv(texEnv.m_DefaultTextureName, dimension))
            {
                location = {texEnv.m_DefaultTextureName.BuiltinIndex(), kSourceBuiltin};
                return *builtin;
            }
        }
    }
    location = {-1, kSourceNowhere};
    return GetDefaultTexEnv(dimension);
}
} // namespace shaderprops

const TexEnv* GetBuiltinTexEnv(FastPropertyName name, TextureDimension dimension)
{
    if (!name.IsBuiltinTexEnv())
        return nullptr;
    const int number = name.BuiltinIndex();
    const BuiltinShaderParamValues* values = Builtins();
    if (!values || number >= kShaderTexEnvCount)
        return nullptr;
    const TexEnv& texEnv = values->GetTexEnvParam(number);
    return IsUsableFor(texEnv, dimension) ? &texEnv : nullptr;
}

TexEnv GetDefaultTexEnv(TextureDimension dimension)
{
    TexEnv texEnv;
    texEnv.m_TexDim = dimension;
    return texEnv;
}
} // namespace Prismel
