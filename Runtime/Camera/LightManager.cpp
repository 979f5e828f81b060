/*
 * Keeps the list of lights and finds the brightest directional one among them. An entry holds
 * either a light component or a bare data block, and a null light pointer tells the two kinds
 * apart. Block entries own one reference, taken on adding and given back on removal or
 * destruction. Component entries own nothing, so a component has to be removed before it is
 * destroyed.
 */
#include "Runtime/Camera/LightManager.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/SharedLightData.h"

#include <algorithm>
#include <memory>

LightManager::~LightManager()
{
    for (const Entry& entry : m_Entries)
        if (entry.light == nullptr)
            entry.block->Release(kMemDefault);
}

void LightManager::AddLight(Light* light)
{
    if (light == nullptr)
        return;
    // Removing first keeps a light from being listed twice: with A, B listed, adding A again gives
    // B, A.
    RemoveLight(light);
    m_Entries.push_back(Entry{light, nullptr});
}

void LightManager::RemoveLight(Light* light)
{
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [light](const Entry& e) { return e.light == light; });
    if (it != m_Entries.end())
        m_Entries.erase(it);
}

void LightManager::AddLight(SharedLightData* block)
{
    if (block == nullptr)
        return;
    // The new reference comes before the removal, since RemoveLight gives back the old entry's
    // reference, which could be the last one.
    block->AddRef();
    RemoveLight(block);
    m_Entries.push_back(Entry{nullptr, block});
}

void LightManager::RemoveLight(SharedLightData* block)
{
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                           [block](const Entry& e) { return e.light == nullptr && e.block == block; });
    if (it == m_Entries.end())
        return;
    m_Entries.erase(it);
    block->Release(kMemDefault);
}

bool LightManager::IsListed(const Light* light) const
{
    return std::any_of(m_Entries.begin(), m_Entries.end(), [light](const Entry& e) { return e.light == light; });
}

SharedLightData& LightManager::GetLightData(size_t i) const
{
    const Entry& entry = m_Entries[i];
    return entry.light != nullptr ? entry.light->GetLightData() : *entry.block;
}

// The camera's light culling picks its main light by the same ranking, so the skybox's sun
// is the light that lights the scene.
Light* LightManager::FindBrightestDirectionalLight(bool onlyRenderable) const
{
    // The two arrays grow in step, so the index the ranking returns for a block also finds its
    // component.
    dynamic_array<SharedLightData*> candidates(kMemTempAlloc);
    dynamic_array<Light*> owners(kMemTempAlloc);
    for (const Entry& entry : m_Entries)
    {
        if (entry.light == nullptr)
            continue;
        SharedLightData& data = entry.light->GetLightData();
        if (data.m_Type != kLightDirectional)
            continue;
        if (onlyRenderable && !IsValidRenderingLight(data, ~0u))
            continue;
        candidates.push_back(&data);
        owners.push_back(entry.light);
    }
    const int best = GetBrightestDirectionalLightIndex(candidates.data(), static_cast<int>(candidates.size()));
    return best >= 0 ? owners[static_cast<size_t>(best)] : nullptr;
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
    // References handed out earlier dangle after this; the next GetLightManager call makes an
    // empty manager.
    Instance().reset();
}
