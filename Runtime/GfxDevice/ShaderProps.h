#pragma once
// Where a shader value comes from when a pass is set: the material's sheet, then the global
// sheet, then the device's built-in values, then a default. Every getter reports where the
// value was found, so display lists can patch what was not the material's own.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <cstdint>

class ShaderPropertySheet;

namespace Prismel
{
namespace shaderprops
{
enum PropertySource : int
{
    kSourceLocal = 0,
    kSourceGlobal = 1,
    kSourceBuiltin = 2,
    kSourceNoName = 3,
    kSourceNowhere = 4,
};

struct PropertyLocation
{
    int offset = -1; // in the sheet that held it, the built-in number, or -1
    int source = kSourceNowhere;
};

float GetFloat(const ShaderPropertySheet* local, const ShaderPropertySheet* global, FastPropertyName name,
               PropertyLocation& location);
Vector4f GetVector(const ShaderPropertySheet* local, const ShaderPropertySheet* global, FastPropertyName name,
                   PropertyLocation& location);
Matrix4x4f GetMatrix(const ShaderPropertySheet* local, const ShaderPropertySheet* global, FastPropertyName name,
                     PropertyLocation& location);
ComputeBufferID GetComputeBuffer(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                 FastPropertyName name, PropertyLocation& location);
// The texture slot usable for `dimension` (kTexDimAny accepts every dimension).
TexEnv GetTexEnv(const ShaderPropertySheet* local, const ShaderPropertySheet* global, FastPropertyName name,
                 TextureDimension dimension, PropertyLocation& location);

// Where a name sits in the local and the global sheet, -1 where it does not: what the getters
// look up, so a caller that keeps it (while neither sheet changes its structure) can skip the
// lookups. The global offset is looked up only when the local sheet lacks the name, except for
// textures, whose unusable local slot goes on to the global sheet. Invalid names, and built-in
// names of every kind but buffers, are never looked up.
struct SheetOffsets
{
    int32_t local = -1;
    int32_t global = -1;
};
// `type` is a ShaderPropertySheet::PropertyType.
SheetOffsets FindSheetOffsets(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                              FastPropertyName name, int type);

// The getters above, given where the name sits (as FindSheetOffsets found it in these sheets).
float GetFloat(const ShaderPropertySheet* local, const ShaderPropertySheet* global, const SheetOffsets& offsets,
               FastPropertyName name, PropertyLocation& location);
Vector4f GetVector(const ShaderPropertySheet* local, const ShaderPropertySheet* global, const SheetOffsets& offsets,
                   FastPropertyName name, PropertyLocation& location);
Matrix4x4f GetMatrix(const ShaderPropertySheet* local, const ShaderPropertySheet* global, const SheetOffsets& offsets,
                     FastPropertyName name, PropertyLocation& location);
ComputeBufferID GetComputeBuffer(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
                                 const SheetOffsets& offsets, FastPropertyName name, PropertyLocation& location);
TexEnv GetTexEnv(const ShaderPropertySheet* local, const ShaderPropertySheet* global, const SheetOffsets& offsets,
                 FastPropertyName name, TextureDimension dimension, PropertyLocation& location);

// Convenience forms for callers that do not care where the value came from.
float GetFloat(const ShaderPropertySheet* local, const ShaderPropertySheet* global, FastPropertyName name);
} // namespace shaderprops

// The device's built-in texture of that number when it has a texture usable for the
// dimension; null otherwise.
const TexEnv* GetBuiltinTexEnv(FastPropertyName name, TextureDimension dimension);
// What a texture found nowhere binds: the generated default texture of the dimension (no
// texture, of the wanted dimension, before the defaults are generated).
TexEnv GetDefaultTexEnv(TextureDimension dimension);
} // namespace Prismel
