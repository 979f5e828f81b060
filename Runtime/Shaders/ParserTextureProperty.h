#pragma once
// What the shader text says about a texture property: its default texture and the dimension
// it accepts. The parse tree holds one per texture property.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <string>

namespace Prismel
{
struct ParserTextureProperty
{
    std::string defaultTextureName;
    int textureDimension = kTexDimAny;
};
} // namespace Prismel
