#pragma once
// Helpers of the shader builder shared by the program and state builders.
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

#include <vector>

class GpuProgramParameters;
class Shader;
struct PropertyNamesSet;

namespace Prismel
{
// Whether programs of the type can run here; a type the device reports as too old is logged.
bool IsGpuProgramUsable(int programType, const Shader* shader);
// Vectors first, then matrices (4 columns each), into the loose list or the constant buffer.
void AddGpuProgramParameters(GpuProgramParameters& params,
                             const std::vector<ParserSubProgram::MatrixParameter>& matrices,
                             const std::vector<ParserSubProgram::VectorParameter>& vectors, int constantBufferIndex,
                             PropertyNamesSet* propertyNames);
} // namespace Prismel
