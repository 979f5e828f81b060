#include "Runtime/Shaders/ShaderImpl/ShaderBuild.h"

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderImpl/ShaderHooks.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Prismel
{
bool IsGpuProgramUsable(int programType, const Shader* shader)
{
    const int usable = CheckGpuProgramUsable(programType);
    if (usable == 0)
        return true;
    if (usable == 2)
        DebugStringToFile(
            Format("Failed to create a shader variant in '%s'. You probably have precompiled shader asset "
                   "from an old Orvane version.",
                   GetShaderNameForMessages(shader).c_str())
                .c_str(),
            0, "", __LINE__, kLogModeError, GetShaderInstanceID(shader));
    return false;
}

void AddGpuProgramParameters(GpuProgramParameters& params,
                             const std::vector<ParserSubProgram::MatrixParameter>& matrices,
                             const std::vector<ParserSubProgram::VectorParameter>& vectors, int constantBufferIndex,
                             PropertyNamesSet* propertyNames)
{
    for (const ParserSubProgram::VectorParameter& vector : vectors)
        params.AddVectorParam(vector.index, vector.type, vector.dimension, vector.name, constantBufferIndex,
                              propertyNames);
    for (const ParserSubProgram::MatrixParameter& matrix : matrices)
        params.AddMatrixParam(matrix.index, matrix.type, matrix.name, matrix.rowCount, 4, constantBufferIndex,
                              propertyNames);
}
} // namespace Prismel
