/*
 * Resolves a shader property name to a value in two steps: FindSheetOffsets turns the name into
 * offsets in the two sheets, and the typed getters read through those offsets. A getter settles
 * invalid names first, then built-in numbers (buffers aside), then the local and the global sheet,
 * and ends with a zero, an identity matrix, an empty handle or a default texture. The location is
 * written on every path, so a caller can tell a stored zero from a missing value. Textures take a
 * longer path, because a slot that exists may still hold nothing usable.
 */
#include "Runtime/GfxDevice/ShaderProps.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace Prismel
{
namespace
{
using Sheet = ShaderPropertySheet;

// Null while there is no graphics device, so callers test it before reading. The address is that
// of the record the device hands out by reference, not of a copy.
const BuiltinShaderParamValues* Builtins()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return device ? &device->GetBuiltinParamValues() : nullptr;
}

// The value of the sheet that holds the name (local first), filling the location; null when
// neither does.
const Sheet* SheetHolding(const Sheet* local, const Sheet* global, const shaderprops::SheetOffsets& offsets,
                          shaderprops::PropertyLocation& location)
{
    // A sheet counts only when it is given and its offset is not negative. With both sheets given
    // and offsets {-1, 32}, the location becomes {32, kSourceGlobal} and the global sheet is
    // returned.
    if (local && offsets.local >= 0)
    {
        location = {offsets.local, shaderprops::kSourceLocal};
        return local;
    }
    if (global && offsets.global >= 0)
    {
        location = {offsets.global, shaderprops::kSourceGlobal};
        return global;
    }
    location = {-1, shaderprops::kSourceNowhere};
    return nullptr;
}

// ID 0 means no texture, so it is refused even for kTexDimAny. A slot of kTexDim2D passes for
// kTexDim2D and kTexDimAny and fails for every other dimension.
bool IsUsableFor(const TexEnv& texEnv, TextureDimension dimension)
{
    return texEnv.m_TextureID.m_ID != 0 && (dimension == kTexDimAny || texEnv.m_TexDim == dimension);
}
} // namespace

namespace shaderprops
{
SheetOffsets FindSheetOffsets(const Sheet* local, const Sheet* global, FastPropertyName name, int type)
{
    SheetOffsets offsets;
    const Sheet::PropertyType kind = static_cast<Sheet::PropertyType>(type);
    // Buffers have no built-ins, so only they search the sheets for a built-in name.
    if (!name.IsValid() || (name.IsBuiltin() && kind != Sheet::kComputeBuffer))
        return offsets;
    if (local)
        offsets.local = local->FindPropertyOffset(name, kind);
    if (global && (offsets.local < 0 || kind == Sheet::kTexture))
        offsets.global = global->FindPropertyOffset(name, kind);
    return offsets;
}

float GetFloat(const Sheet* local, const Sheet* global, const SheetOffsets& offsets, FastPropertyName name,
               PropertyLocation& location)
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
        // Set before the device is asked, so a missing device or a number past the vectors still
        // reports kSourceBuiltin, with the value 0.
        location = {number, kSourceBuiltin};
        const BuiltinShaderParamValues* values = Builtins();
        return values && number < kShaderVecCount ? values->GetVectorParam(number).x : 0.0f;
    }
    if (const Sheet* sheet = SheetHolding(local, global, offsets, location))
        return sheet->GetFloatValue(location.offset);
    return 0.0f;
}

float GetFloat(const Sheet* local, const Sheet* global, FastPropertyName name, PropertyLocation& location)
{
    return GetFloat(local, global, FindSheetOffsets(local, global, name, Sheet::kFloat), name, location);
}

float GetFloat(const Sheet* local, const Sheet* global, FastPropertyName name)
{
    PropertyLocation location;
    return GetFloat(local, global, name, location);
}

Vector4f GetVector(const Sheet* local, const Sheet* global, const SheetOffsets& offsets, FastPropertyName name,
                   PropertyLocation& location)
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
    if (const Sheet* sheet = SheetHolding(local, global, offsets, location))
        return sheet->GetVectorValue(location.offset);
    return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

Vector4f GetVector(const Sheet* local, const Sheet* global, FastPropertyName name, PropertyLocation& location)
{
    return GetVector(local, global, FindSheetOffsets(local, global, name, Sheet::kVector), name, location);
}

Matrix4x4f GetMatrix(const Sheet* local, const Sheet* global, const SheetOffsets& offsets, FastPropertyName name,
                     PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = {-1, kSourceNoName};
        // Identity rather than zeros, so transforming by a matrix nobody set leaves positions
        // unchanged.
        return Matrix4x4f::identity;
    }
    if (name.IsBuiltin())
    {
        const int number = name.BuiltinIndex();
        location = {number, kSourceBuiltin};
        const BuiltinShaderParamValues* values = Builtins();
        // Matrices are numbered in a range of their own, so the bound here is kShaderMatCount and
        // not the vector count.
        return values && number < kShaderMatCount ? values->GetMatrixParam(number) : Matrix4x4f::identity;
    }
    if (const Sheet* sheet = SheetHolding(local, global, offsets, location))
        return sheet->GetMatrixValue(location.offset);
    return Matrix4x4f::identity;
}

Matrix4x4f GetMatrix(const Sheet* local, const Sheet* global, FastPropertyName name, PropertyLocation& location)
{
    return GetMatrix(local, global, FindSheetOffsets(local, global, name, Sheet::kMatrix), name, location);
}

// There is no built-in branch here: a built-in name goes on to the sheets, which matches the
// exception FindSheetOffsets makes for buffers. The source is therefore never kSourceBuiltin.
ComputeBufferID GetComputeBuffer(const Sheet* local, const Sheet* global, const SheetOffsets& offsets,
                                 FastPropertyName name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = {-1, kSourceNoName};
        return ComputeBufferID();
    }
    if (const Sheet* sheet = SheetHolding(local, global, offsets, location))
        return sheet->GetComputeBufferValue(location.offset);
    return ComputeBufferID();
}

ComputeBufferID GetComputeBuffer(const Sheet* local, const Sheet* global, FastPropertyName name,
                                 PropertyLocation& location)
{
    return GetComputeBuffer(local, global, FindSheetOffsets(local, global, name, Sheet::kComputeBuffer), name,
                            location);
}

TexEnv GetTexEnv(const Sheet* local, const Sheet* global, const SheetOffsets& offsets, FastPropertyName name,
                 TextureDimension dimension, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = {-1, kSourceNoName};
        return GetDefaultTexEnv(dimension);
    }
    if (name.IsBuiltin())
    {
        // When the built-in texture is missing or has another dimension, control drops to the end
        // of the function: the sheets are not consulted and the source becomes kSourceNowhere.
        if (const TexEnv* builtin = GetBuiltinTexEnv(name, dimension))
        {
            location = {name.BuiltinIndex(), kSourceBuiltin};
            return *builtin;
        }
    }
    else
    {
        // Index 0 is local in both arrays, and the loop finishes with one sheet, its default
        // texture included, before it tries the next. A local slot with ID 0 whose default name
        // fits the dimension thus wins over a usable global texture.
        const Sheet* sheets[2] = {local, global};
        const int32_t found[2] = {offsets.local, offsets.global};
        for (int i = 0; i < 2; ++i)
        {
            if (!sheets[i] || found[i] < 0)
                continue;
            const TexEnv& texEnv = sheets[i]->GetTextureProperty(found[i]).texEnv;
            if (IsUsableFor(texEnv, dimension))
            {
                location = {found[i], i == 0 ? kSourceLocal : kSourceGlobal};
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

TexEnv GetTexEnv(const Sheet* local, const Sheet* global, FastPropertyName name, TextureDimension dimension,
                 PropertyLocation& location)
{
    return GetTexEnv(local, global, FindSheetOffsets(local, global, name, Sheet::kTexture), name, dimension, location);
}
} // namespace shaderprops

const TexEnv* GetBuiltinTexEnv(FastPropertyName name, TextureDimension dimension)
{
    // Any name may be passed, such as the default name of a sheet's slot; one that is no built-in
    // texture gives null. The result points into the device's values, so a caller that keeps it
    // must copy it, as GetTexEnv does by returning a value.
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
    return builtintex::GetDefaultTexEnv(dimension);
}
} // namespace Prismel
