#pragma once
// A joint's axes: the frames its rotation is measured in, the direction and limits of its angles.
#include "Runtime/Math/Simd/float4.h"

#include <cstdint>

namespace math
{
struct Limit
{
    float4 m_Min;
    float4 m_Max;
};

struct Axes
{
    float4 m_PreQ;  // the joint's reference orientation in its parent's space
    float4 m_PostQ; // the bone frame in the node's own space, x along the bone
    float4 m_Sgn;   // only each lane's sign counts
    Limit m_Limit;  // radians; a minimum above the maximum passes angles through
    float m_Length;
    uint32_t m_Type; // 1 swing then twist, 2 twist then swing, 3 Euler, other: half-angle tangents
};

inline Axes DefaultAxes()
{
    return {float4(0.0f, 0.0f, 0.0f, 1.0f),
            float4(0.0f, 0.0f, 0.0f, 1.0f),
            float4(1.0f, 1.0f, 1.0f, 1.0f),
            {float4(1.0f, 1.0f, 1.0f, 1.0f), float4(-1.0f, -1.0f, -1.0f, -1.0f)},
            1.0f,
            3u};
}
} // namespace math
