#include "Runtime/Camera/LightManager.h"

#include "Runtime/Camera/SharedLightData.h"

#include <algorithm>
#include <cmath>
#include <memory>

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

LightManager::~LightManager()
{
    for (SharedLightData* light : m_Lights)
        light->Release(kMemDefault);
}

void LightManager::AddLight(SharedLightData* light)
{
    if (light == nullptr)
        return;
    light->AddRef();
    RemoveLight(light);
    m_Lights.push_back(light);
}

void LightManager::RemoveLight(SharedLightData* light)
{
    auto it = std::find(m_Lights.begin(), m_Lights.end(), light);
    if (it == m_Lights.end())
        return;
    m_Lights.erase(it);
    light->Release(kMemDefault);
}

namespace
{
std::unique_ptr<LightManager>& Instance()
{
    static std::unique_ptr<LightManager> manager;
    return manager;
}
} // namespace

LightManager& GetLightManager()
{
    if (!Instance())
        Instance() = std::make_unique<LightManager>();
    return *Instance();
}

void ResetLightManagerForTests()
{
    Instance().reset();
}
