#include "Runtime/Math/FloatToHalfConverter.h"

#include <Imath/half.h>

constinit FloatToHalfConverter g_FloatToHalf;

void FloatToHalfConverter::InitializePrecomputeTables()
{
    FillTables(m_ExponentTable, m_MantissaShift);
    m_IsInitialized.store(1, std::memory_order_release);
}

void FloatToHalfConverter::ResetForTests()
{
    std::memset(m_ExponentTable, 0, sizeof(m_ExponentTable));
    std::memset(m_MantissaShift, 0, sizeof(m_MantissaShift));
    m_IsInitialized.store(0, std::memory_order_release);
}

float HalfToFloat(uint16_t h)
{
    Imath::half value;
    value.setBits(h);
    return static_cast<float>(value);
}
