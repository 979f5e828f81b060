#pragma once
// The values of the built-in shader parameters, which the device keeps for every draw, and
// where one GPU program takes its per-instance matrices.
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class BuiltinShaderParamValues
{
public:
    // Zero everywhere except the light positions, whose x is 1; texture slots empty.
    BuiltinShaderParamValues();

    const Vector4f& GetVectorParam(int index) const { return m_Vectors[index]; }
    const Matrix4x4f& GetMatrixParam(int index) const { return m_Matrices[index]; }
    const Prismel::TexEnv& GetTexEnvParam(int index) const { return m_TexEnvs[index]; }
    Vector4f& GetWritableVectorParam(int index) { return m_Vectors[index]; }
    Matrix4x4f& GetWritableMatrixParam(int index) { return m_Matrices[index]; }
    Prismel::TexEnv& GetWritableTexEnvParam(int index) { return m_TexEnvs[index]; }

private:
    Vector4f m_Vectors[kShaderVecCount];
    Matrix4x4f m_Matrices[kShaderMatCount];
    Prismel::TexEnv m_TexEnvs[kShaderTexEnvCount];
};

// One GPU program's bindings of the six per-instance matrices.
class BuiltinShaderParamIndices
{
public:
    struct MatrixParamData
    {
        int gpuIndex = -1;
        uint16_t rows = 0;
        uint16_t cols = 0;
        // 0 outside a constant buffer; else the buffer's name (low 16 bits) and size in bytes.
        int cbKey = 0;
    };

    // Records a per-instance matrix; false, changing nothing, for any other name.
    bool CheckMatrixParam(const char* name, int index, int rowCount, int colCount, int cbKey);

    const MatrixParamData& GetMatrixParam(int which) const { return mat[which]; }

    MatrixParamData mat[kShaderInstanceMatrixCount];
};
