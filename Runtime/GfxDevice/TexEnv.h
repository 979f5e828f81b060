#pragma once
// One texture slot: the texture assigned to a property, its dimension, the dimension the
// shader declared for the property and the built-in texture to fall back to.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace Prismel
{
struct ParserTextureProperty;

struct TexEnv
{
    TextureID m_TextureID;
    int m_TexDim = kTexDimNone;
    int m_DeclaredDim = kTexDimAny;
    FastPropertyName m_DefaultTextureName;

    TexEnv() = default;
    // No texture; the declared dimension and the default texture from the shader text.
    explicit TexEnv(const ParserTextureProperty& property);

    // Stores both; a texture whose dimension differs from the declared one is kept but
    // reported, naming the property.
    void SetTextureInfo(TextureID id, TextureDimension dimension, FastPropertyName propertyName);
};
static_assert(sizeof(TexEnv) == 16, "property sheets store texture slots as 16 bytes");
} // namespace Prismel
