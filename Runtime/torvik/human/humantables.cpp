/*
 * Lookups over the constant humanoid tables, from bone to muscle, name or default axes and back.
 * The mapping functions check their index and answer -1 or false outside the range, while the name
 * and axes lookups index directly and need a valid one. A compile-time check keeps the two records
 * of required bones in step.
 */
#include "Runtime/torvik/human/humantables.h"

namespace torvik
{
namespace human
{
namespace
{
constexpr bool RequiredColumnMatchesMask()
{
    for (int32_t b = 0; b < kLastBone; ++b)
        if (kBoneRequired[b] != (((kRequiredBoneMask >> b) & 1u) != 0))
            return false;
    return true;
}
static_assert(RequiredColumnMatchesMask(), "the required column and the required mask disagree");

math::float4 Load3(const float (&v)[3])
{
    return math::float4(v[0], v[1], v[2], 0.0f);
}
} // namespace

const char* BoneName(uint32_t bone)
{
    return kBoneNames[bone];
}

const char* MuscleName(uint32_t muscle)
{
    return kMuscleNames[muscle];
}

bool RequiredBone(uint32_t bone)
{
    return bone < uint32_t(kLastBone) && ((kRequiredBoneMask >> bone) & 1u) != 0;
}

int32_t MuscleFromBone(int32_t bone, int32_t axis)
{
    if (bone < 0 || bone >= kLastBone || axis < 0 || axis > 2)
        return -1;
    // The left upper leg about x gives 20, its twist; the hips give -1 on every axis.
    return Bone2DoF[bone][axis];
}

int32_t BoneFromMuscle(int32_t muscle)
{
    return muscle >= 0 && muscle < kLastDoF ? DoF2Bone[muscle] : -1;
}

int32_t BoneFromTDoF(int32_t tdof)
{
    return tdof >= 0 && tdof < kLastTDoF ? TDoF2Bone[tdof] : -1;
}

skeleton::SetupAxesInfo MakeSetupAxesInfo(const AxesRow& row)
{
    // The values are given by position, so their order must follow the fields of SetupAxesInfo.
    return {math::float4::load(row.m_PreQ),
            math::float4::load(row.m_MainAxis),
            Load3(row.m_Min),
            Load3(row.m_Max),
            math::float4::load(row.m_Sgn),
            row.m_Type,
            row.m_AxisSelector};
}

const skeleton::SetupAxesInfo& GetAxeInfo(uint32_t bone)
{
    // float4 has no compile-time constructor, so the records are made from the constant rows once.
    struct Table
    {
        Table()
        {
            for (int32_t b = 0; b < kLastBone; ++b)
                rows[b] = MakeSetupAxesInfo(kHumanAxesRows[b]);
        }
        skeleton::SetupAxesInfo rows[kLastBone];
    };
    // Built on the first call and kept until the program ends, so returned references stay valid
    // between calls.
    static const Table s_Table;
    return s_Table.rows[bone];
}
} // namespace human
} // namespace torvik
