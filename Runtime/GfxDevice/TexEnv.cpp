/*
 * Fills a texture slot from a shader's property declaration and later stores the texture assigned
 * to it, logging an error when the dimensions disagree. A default-made slot accepts every
 * dimension.
 */
#include "Runtime/GfxDevice/TexEnv.h"

#include "Runtime/Shaders/ParserTextureProperty.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Prismel
{
namespace
{
const char* TexEnvDimensionName(int dimension)
{
    // Indexed by the dimension's value, so the names must follow the order of the enum.
    static const char* const kNames[kTexDimCount] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension < kTexDimCount ? kNames[dimension] : "unknown";
}
} // namespace

TexEnv::TexEnv(const ParserTextureProperty& property) : m_DeclaredDim(property.textureDimension)
{
    // Interned by index: the text does not outlive this call, so it must never be queued.
    m_DefaultTextureName.index = GetFastPropertyIndexByName(property.defaultTextureName.c_str());
}

void TexEnv::SetTextureInfo(TextureID id, TextureDimension dimension, FastPropertyName propertyName)
{
    m_TextureID = id;
    m_TexDim = dimension;
    // Clearing a slot, with id 0 and kTexDimNone, is not reported. A cubemap given to a 2D
    // property is logged.
    const bool hasTexture = id.m_ID != 0 || dimension != kTexDimNone;
    if (hasTexture && m_DeclaredDim != kTexDimAny && m_DeclaredDim != dimension)
    {
        ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                           TexEnvDimensionName(dimension), TexEnvDimensionName(m_DeclaredDim), propertyName.GetName())
                        .c_str());
    }
}
} // namespace Prismel
