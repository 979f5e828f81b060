#pragma once
// Animation sets: the clips an animator can play and where each clip's curves go in the
// animator's values.
#include <cstdint>

namespace torvik
{
namespace animation
{
// Where each value of the set's layout comes from in one clip: per value of a type, the clip
// curve of its first component, or -1 when the clip does not animate it.
struct ClipBindings
{
    int16_t* m_PositionIndex;      // x, y, z
    int16_t* m_QuaternionIndex;    // x, y, z, w
    int16_t* m_EulerIndex;         // three angles in degrees, used when the quaternion index is -1
    int16_t* m_EulerRotationOrder; // 0 to 5
    int16_t* m_ScaleIndex;         // x, y, z
    int16_t* m_FloatIndex;
    int16_t* m_IntIndex;           // a curve whose value selects an entry of the remap table
    const int32_t* m_IntegerRemap; // the clip's table of integers (object ids)
    uint32_t m_IntegerRemapSize;   // in int32 words: no lookup reads past it
};
} // namespace animation
} // namespace torvik
