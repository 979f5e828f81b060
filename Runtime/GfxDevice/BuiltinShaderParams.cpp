/*
 * Sets the start values of the built-in parameters and records where one GPU program takes an
 * instance matrix.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <cstring>

namespace
{
// The places of orvane_LightPosition0 to 7 in kBuiltinVectorNames; they must move with that table.
enum
{
    kFirstLightPositionParam = 8,
    kLightPositionParamCount = 8,
};
} // namespace

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    std::memset(static_cast<void*>(m_Matrices), 0, sizeof(m_Matrices));
    // Unused lights then read as directions along x, never as points at the origin.
    for (int i = 0; i < kLightPositionParamCount; ++i)
        m_Vectors[kFirstLightPositionParam + i].x = 1.0f;
}

// Needs the name lookups up, else each name is refused; a name seen again overwrites its earlier
// binding.
bool BuiltinShaderParamIndices::CheckMatrixParam(const char* name, int index, int rowCount, int colCount, int cbKey)
{
    int which = 0;
    if (!IsShaderInstanceMatrixParam(name, &which))
        return false;
    MatrixParamData& data = mat[which];
    data.gpuIndex = index;
    data.rows = static_cast<uint16_t>(rowCount);
    data.cols = static_cast<uint16_t>(colCount);
    data.cbKey = cbKey;
    return true;
}
