#include "Runtime/Camera/SharedLightData.h"

#include <cmath>

void SharedLightData::SetSpotAngle(float degrees)
{
    m_SpotAngle = degrees;
    const float half = degrees * 0.5f * 3.14159265358979f / 180.0f;
    const float t = std::tan(half);
    const float c = std::cos(half);
    m_CotanHalfSpotAngle = t != 0.0f ? 1.0f / t : 0.0f;
    m_InvCosHalfSpotAngle = c != 0.0f ? 1.0f / c : 0.0f;
}

void SharedLightData::SetLocalToWorld(const Matrix4x4f& localToWorld)
{
    m_LocalToWorld = localToWorld;
    m_WorldPosition = localToWorld.GetPosition();
    m_WorldDirection = NormalizeSafe(localToWorld.GetAxisZ());
    m_WorldToLocal = localToWorld;
    m_WorldToLocal.Invert_Full();
}
