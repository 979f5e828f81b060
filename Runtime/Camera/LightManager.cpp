#include "Runtime/Camera/LightManager.h"

#include "Runtime/Camera/SharedLightData.h"

#include <algorithm>
#include <memory>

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
