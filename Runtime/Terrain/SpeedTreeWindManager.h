#pragma once
// SpeedTreeWindManager: drives every tree wind of the scene. Each wind asset registers its
// wind as the global wind of its tree model, and the directional wind zones steer all global
// winds alike. A tree that spherical zones reach gets a local wind of its own: a copy that
// follows the sum of the global and the local zone winds and is dropped once it has settled
// back onto the global wind. Once a frame the manager steps the winds that trees drew in the
// frame before; tree renderers ask it for each tree's wind while cameras render and have it
// fill their shader property sheets.
//
// Main thread only; the local-wind pool alone is locked.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/SpeedTreeWind.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MemoryPool;
class ShaderPropertySheet;
class SpeedTreeWindAsset;

struct SpeedTreeLocalWind
{
    AABB bounds;
    SpeedTreeWind wind;
    bool used;

    // Blocks of one local wind each, growing 20 at a time; thread-safe.
    static MemoryPool* s_PoolAllocator;
    static constexpr int s_PoolSize = 20;
};

class SpeedTreeWindManager
{
public:
    struct SpeedTreeGlobalWind
    {
        SpeedTreeWind* wind; // lives in its asset
        bool used;           // a tree drew it since the last Update
    };

    // Registers the frame's wind step.
    SpeedTreeWindManager();
    // Frees the arrays; local winds still alive go with the pool.
    ~SpeedTreeWindManager();

    // Made on first use where the engine's start-up did not run (tools, tests).
    static SpeedTreeWindManager& GetInstance();

    void RegisterGlobalWind(SpeedTreeWind& wind);
    void UnregisterGlobalWind(SpeedTreeWind& wind);

    // The wind to draw a tree with this frame, or null; the tree's times advance by the wind's
    // last increments once a frame however often it asks.
    SpeedTreeWind* TickWind(SpeedTreeWindTimes& times, SpeedTreeLocalWind*& localWind, const AABB& bounds,
                            const SpeedTreeWindAsset& asset);
    SpeedTreeWind* GetWind(const AABB& bounds, SpeedTreeLocalWind*& localWind, const SpeedTreeWindAsset& asset);
    void DeleteLocalWind(SpeedTreeLocalWind* localWind);

    // A sheet is prepared once and refilled every frame with the same set.
    static void PrepareWindProperties(ShaderPropertySheet& sheet, bool globalWindOnly);
    static void FillWindProperties(ShaderPropertySheet& sheet, bool globalWindOnly, const SpeedTreeWind* wind,
                                   const SpeedTreeWindTimes& times);
    // src holds the full set.
    static void FillGlobalWindOnlyPropertiesFrom(ShaderPropertySheet& dst, const ShaderPropertySheet& src);

    void Update(float time);
    // The directional zones' sum, computed at most once per manager time.
    Vector3f GetCachedGlobalWindVector();

    const dynamic_array<SpeedTreeGlobalWind>& GetGlobalWinds() const { return m_GlobalWinds; }
    const dynamic_array<SpeedTreeLocalWind*>& GetLocalWinds() const { return m_LocalWinds; }
    float GetCurrentTime() const { return m_CurrentTime; }

    // Tests: how often FillWindProperties found an empty sheet already empty.
    static uint64_t GetEmptySheetSkipCount();

private:
    SpeedTreeGlobalWind* FindGlobalWind(const SpeedTreeWind& wind);
    void InsertLocalWind(SpeedTreeLocalWind* localWind);

    dynamic_array<SpeedTreeGlobalWind> m_GlobalWinds;
    dynamic_array<SpeedTreeLocalWind*> m_LocalWinds; // sorted by address, no duplicates
    Vector3f m_CachedGlobalWindVector = Vector3f(0.0f, 0.0f, 0.0f);
    float m_CacheTime = 0.0f;
    bool m_CacheValid = false;
    float m_CurrentTime = 0.0f;
};

// The start-up pair, registered with the run-time table at order 1; set-up keeps what exists.
void InitializeSpeedTreeWindManager();
void DestroySpeedTreeWindManager();
