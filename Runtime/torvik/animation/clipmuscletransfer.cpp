/*
 * Builds a muscle clip in allocator memory whose preset values stand wherever stored data lacks a
 * field.
 */
#include "Runtime/torvik/animation/clipmuscletransfer.h"

namespace torvik
{
namespace animation
{
ClipMuscleConstant* CreateDefaultClipMuscleConstant(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(uint32_t(sizeof(ClipMuscleConstant)), uint32_t(alignof(ClipMuscleConstant)));
    if (memory == nullptr)
        return nullptr;
    // The empty parentheses zero plain members, so counts and flags not set below start at 0.
    auto* constant = new (memory) ClipMuscleConstant();
    constant->m_StartX = math::trsIdentity();
    constant->m_LeftFootStartX = math::trsIdentity();
    constant->m_RightFootStartX = math::trsIdentity();
    constant->m_AverageSpeed = math::float4::zero();
    constant->m_StopTime = 1;
    // Zero is a valid curve index, so unmapped channels need -1.
    for (int32_t& curve : constant->m_IndexArray)
        curve = -1;
    constant->m_KeepOriginalPositionY = true;
    return constant;
}
} // namespace animation
} // namespace torvik
