#pragma once
// The lights that are enabled and active, in the order they were added. A light component is
// listed by itself and read through its current block, so the list holds no reference that
// would force a copy on every change; a bare block (tools and tests that have no component)
// is listed with a reference of its own. Main thread only.
#include "Runtime/Utilities/dynamic_array.h"

class Light;
struct SharedLightData;

class LightManager
{
public:
    LightManager() = default;
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // A light already listed moves to the end.
    void AddLight(Light* light);
    void RemoveLight(Light* light);
    void AddLight(SharedLightData* block);
    void RemoveLight(SharedLightData* block);
    bool IsListed(const Light* light) const;

    size_t GetLightCount() const { return m_Entries.size(); }
    // The current block of the i-th light.
    SharedLightData& GetLightData(size_t i) const;
    // The i-th light's component; null for a bare block.
    Light* GetLight(size_t i) const { return m_Entries[i].light; }

    // The brightest directional light (luminance; shadowed lights count 16 times) as a camera's
    // light culling ranks its main light: a light forced per-vertex is never it. With
    // onlyRenderable, lights that would not render are skipped too. Null for none.
    Light* FindBrightestDirectionalLight(bool onlyRenderable) const;

private:
    struct Entry
    {
        Light* light = nullptr;
        SharedLightData* block = nullptr;
    };
    dynamic_array<Entry> m_Entries;
};

// Made on first use.
LightManager& GetLightManager();
// Tests only: drops every light.
void ResetLightManagerForTests();
