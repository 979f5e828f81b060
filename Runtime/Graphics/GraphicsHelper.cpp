#include "Runtime/Graphics/GraphicsHelper.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"

namespace GraphicsHelper
{
void PrepareShaderParameterBuffer(std::vector<uint8_t>& buffer, GpuProgram* programs[kShaderTypeCount],
                                  const GpuProgramParameters* params[kShaderTypeCount],
                                  const uint8_t* paramsData[kShaderTypeCount],
                                  Prismel::SubProgram* const subPrograms[kShaderTypeCount],
                                  const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    buffer.clear();
    size_t offsets[kShaderTypeCount] = {};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        programs[stage] = nullptr;
        params[stage] = nullptr;
        paramsData[stage] = nullptr;
        Prismel::SubProgram* subProgram = subPrograms[stage];
        if (!subProgram)
            continue;
        GpuProgramParameters& layout = subProgram->GetParams();
        layout.MakeReady();
        offsets[stage] = buffer.size();
        layout.PrepareValues(local, global, buffer);
        programs[stage] = subProgram->GetGpuProgram();
        params[stage] = &layout;
    }
    // Growing may have moved the buffer: the data pointers are taken only now.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (params[stage])
            paramsData[stage] = buffer.data() + offsets[stage];
}
} // namespace GraphicsHelper
