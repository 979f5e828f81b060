#pragma once
// Graphics helpers the pass application uses.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <vector>

class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;
namespace Prismel
{
class SubProgram;
}

namespace GraphicsHelper
{
// Packs the values of every stage's sub-program into one buffer (local properties, then
// global); per stage, the GPU program, its layout and where its values start (null for a
// stage without a sub-program). The pointers stay valid until the buffer changes again.
void PrepareShaderParameterBuffer(std::vector<uint8_t>& buffer, GpuProgram* programs[kShaderTypeCount],
                                  const GpuProgramParameters* params[kShaderTypeCount],
                                  const uint8_t* paramsData[kShaderTypeCount],
                                  Prismel::SubProgram* const subPrograms[kShaderTypeCount],
                                  const ShaderPropertySheet* local, const ShaderPropertySheet* global);
} // namespace GraphicsHelper
