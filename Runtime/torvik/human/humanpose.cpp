#include "Runtime/torvik/human/humanpose.h"

namespace torvik
{
namespace human
{
HumanGoal::HumanGoal()
    : m_X(math::trsIdentity()), m_WeightT(0.0f), m_WeightR(0.0f), m_HintT(math::float4::zero()), m_HintWeightT(0.0f)
{
}

HumanPose::HumanPose()
    : m_RootX(math::trsIdentity()), m_LookAtPosition(math::float4::zero()), m_LookAtWeight(math::float4::zero()),
      m_DoFArray()
{
    for (math::float4& t : m_TDoFArray)
        t = math::float4::zero();
}
} // namespace human
} // namespace torvik
