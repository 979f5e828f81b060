#include "scripting-api/FloatComparer.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace OrvaneEngine::Assertions::Comparers
{
bool FloatComparer::Equals(float a, float b) const
{
    return m_Relative ? AreEqualRelative(a, b, m_Error) : AreEqual(a, b, m_Error);
}

int FloatComparer::GetHashCode(float) const
{
    return static_cast<int>(std::hash<const void*>()(this));
}

bool FloatComparer::AreEqual(float expected, float actual, float error)
{
    const float difference = static_cast<float>(static_cast<double>(actual) - static_cast<double>(expected));
    return std::fabs(difference) <= error;
}

bool FloatComparer::AreEqualRelative(float expected, float actual, float error)
{
    if (expected == actual)
        return true;
    const float absExpected = std::fabs(expected);
    const float absActual = std::fabs(actual);
    const double difference = static_cast<double>(actual) - static_cast<double>(expected);
    const float divisor = absExpected > absActual ? absExpected : absActual;
    const float quotient = static_cast<float>(difference / static_cast<double>(divisor));
    return std::fabs(quotient) <= error;
}

const FloatComparer& FloatComparer::defaultToleranceComparer()
{
    static const FloatComparer s_Default(kEpsilon, false);
    return s_Default;
}
} // namespace OrvaneEngine::Assertions::Comparers
