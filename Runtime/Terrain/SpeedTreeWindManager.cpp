/*
 * Decides which wind moves each tree, steps those winds once a frame and writes them into shader
 * property sheets. Asking for a wind marks it as used; the next frame update steps the marked
 * winds, clears the marks and lets the others only follow the clock. A tree shares its asset's
 * global wind until a spherical zone reaches it, then gets a local wind of its own, and goes back
 * once that has settled. Sheets must be prepared before they are filled, since filling writes
 * straight into the layout that preparing sets up.
 */
#include "Runtime/Terrain/SpeedTreeWindManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/WindManager.h"
#include "Runtime/Terrain/WindZone.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

MemoryPool* SpeedTreeLocalWind::s_PoolAllocator = nullptr;

namespace
{
SpeedTreeWindManager* s_SpeedTreeWindManager = nullptr;

// ---- Shader properties ----

enum
{
    // "_WindEnabled" plus the 15 table vectors, and "_WindEnabled" plus the three global ones.
    kWindFullSetCount = 16,
    kWindGlobalOnlySetCount = 4,
};

// Kept names: the name table is made again after a run-time clean-up and numbers names afresh.
const Prismel::KeptPropertyName kWindEnabledName("_WindEnabled");
// In the order of the shader table's vectors, because FillWindProperties copies the whole table
// over them as one block.
const Prismel::KeptPropertyName kWindVectorNames[SpeedTreeWind::kShaderVectors] = {
    Prismel::KeptPropertyName("_ST_WindVector"),           Prismel::KeptPropertyName("_ST_WindGlobal"),
    Prismel::KeptPropertyName("_ST_WindBranch"),           Prismel::KeptPropertyName("_ST_WindBranchTwitch"),
    Prismel::KeptPropertyName("_ST_WindBranchWhip"),       Prismel::KeptPropertyName("_ST_WindBranchAnchor"),
    Prismel::KeptPropertyName("_ST_WindBranchAdherences"), Prismel::KeptPropertyName("_ST_WindTurbulences"),
    Prismel::KeptPropertyName("_ST_WindLeaf1Ripple"),      Prismel::KeptPropertyName("_ST_WindLeaf1Tumble"),
    Prismel::KeptPropertyName("_ST_WindLeaf1Twitch"),      Prismel::KeptPropertyName("_ST_WindLeaf2Ripple"),
    Prismel::KeptPropertyName("_ST_WindLeaf2Tumble"),      Prismel::KeptPropertyName("_ST_WindLeaf2Twitch"),
    Prismel::KeptPropertyName("_ST_WindFrondRipple")};

// The shader table's vectors in the global-only set, after "_WindEnabled".
const int kWindGlobalOnlyVectors[3] = {0, 1, 6};

// The time slot of each oscillation component: (vector, component) of the full table.
const int kWindTimeSlots[SpeedTreeWind::kOscillationComponents][2] = {{1, 0},  {2, 0},  {2, 2},  {8, 0},  {9, 0},
                                                                      {10, 2}, {11, 0}, {12, 0}, {13, 2}, {14, 0}};

// The full set's hash comes first, the global-only set's second.
uint32_t s_EmptyWindPropertyHash[2] = {0, 0};
// The "_WindEnabled" index the hashes were computed with: a renumbered table needs new ones.
int s_EmptyWindPropertyHashName = -1;
uint64_t s_EmptySheetSkips = 0;

void StoreWindFloat(uint8_t* values, int floatIndex, float value)
{
    // Copied bytewise, since the destination is a raw byte buffer.
    std::memcpy(values + floatIndex * sizeof(float), &value, sizeof(value));
}

void ComputeEmptyWindHashes()
{
    // One temporary sheet serves both sets, since preparing clears it first. Its hashes are what a
    // windless sheet of each kind must have.
    ShaderPropertySheet* sheet = ORVANE_NEW(ShaderPropertySheet, kMemTerrain)(kMemTerrain);
    SpeedTreeWindManager::PrepareWindProperties(*sheet, false);
    sheet->ComputeHash();
    s_EmptyWindPropertyHash[0] = sheet->GetHash();
    SpeedTreeWindManager::PrepareWindProperties(*sheet, true);
    sheet->ComputeHash();
    s_EmptyWindPropertyHash[1] = sheet->GetHash();
    sheet->Release(kMemTerrain);
    s_EmptyWindPropertyHashName = kWindEnabledName.Get().index;
}

uint32_t EmptyWindPropertyHash(bool globalWindOnly)
{
    if (s_EmptyWindPropertyHashName != kWindEnabledName.Get().index)
        ComputeEmptyWindHashes();
    return s_EmptyWindPropertyHash[globalWindOnly ? 1 : 0];
}

// ---- Zones ----

Vector3f ComputeAccumulatedWindVector(const AABB& bounds, WindZone::WindZoneMode mode)
{
    // Each zone adds its direction times its strength, so equal and opposite zones cancel out.
    // Without a contributing zone the result is exactly zero, which IsZeroWindVector relies on.
    Vector3f sum(0.0f, 0.0f, 0.0f);
    List<WindZone>& zones = WindManager::GetInstance().GetList();
    for (ListNode<WindZone>* node = zones.begin(); node != zones.end(); node = node->GetNext())
    {
        const WindZone& zone = *node->GetData();
        Vector4f v;
        if (zone.GetMode() == mode && zone.ComputeWindVector(bounds, v))
            sum += Vector3f(v.x, v.y, v.z) * v.w;
    }
    return sum;
}

// A unit direction and a strength; a zero sum keeps the wind's direction and winds it down.
Vector4f WindRequestVector(const SpeedTreeWind& wind, const Vector3f& sum)
{
    // Zones (1, 0, 0) and (0, 0, 1), each at strength 0.5, sum to (0.5, 0, 0.5): a diagonal
    // direction at strength 0.707.
    const float length = Magnitude(sum);
    if (length > 0.000001f)
    {
        const Vector3f direction = sum / length;
        return Vector4f(direction.x, direction.y, direction.z, length);
    }
    // Repeating the target direction starts no turn, so only the strength changes.
    const Vector3f& target = wind.m_vTargetDirection;
    return Vector4f(target.x, target.y, target.z, 0.0f);
}

bool IsZeroWindVector(const Vector3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

void WindUpdate()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr)
        SpeedTreeWindManager::GetInstance().Update(static_cast<float>(time->GetCurTime()));
}

void CreateSpeedTreeLocalWindPool()
{
    // Called at start-up and again before a local wind is allocated; an existing pool is kept.
    if (SpeedTreeLocalWind::s_PoolAllocator != nullptr)
        return;
    const int block = static_cast<int>(sizeof(SpeedTreeLocalWind));
    SpeedTreeLocalWind::s_PoolAllocator =
        ORVANE_NEW(MemoryPool, kMemTerrain)(true, "SpeedTreeLocalWind", block, block * SpeedTreeLocalWind::s_PoolSize,
                                            kMemTerrain, static_cast<int>(alignof(SpeedTreeLocalWind)));
}

RegisterRuntimeInitializeAndCleanup s_SpeedTreeWindManagerCallbacks([](void*) { InitializeSpeedTreeWindManager(); },
                                                                    [](void*) { DestroySpeedTreeWindManager(); }, 1);
} // namespace

// ---- Start-up ----

void InitializeSpeedTreeWindManager()
{
    // Can be called repeatedly: the pool and the manager are made only if absent, and the hashes
    // are computed afresh.
    CreateSpeedTreeLocalWindPool();
    if (s_SpeedTreeWindManager == nullptr)
        s_SpeedTreeWindManager = ORVANE_NEW(SpeedTreeWindManager, kMemTerrain)();
    ComputeEmptyWindHashes();
}

void DestroySpeedTreeWindManager()
{
    // The manager goes first: its destructor takes the update out of the player loop, and its list
    // points into the pool's blocks.
    ORVANE_DELETE(s_SpeedTreeWindManager, kMemTerrain);
    s_SpeedTreeWindManager = nullptr;
    // Local winds still alive go with their blocks; none has work for a destructor.
    ORVANE_DELETE(SpeedTreeLocalWind::s_PoolAllocator, kMemTerrain);
    SpeedTreeLocalWind::s_PoolAllocator = nullptr;
}

SpeedTreeWindManager& SpeedTreeWindManager::GetInstance()
{
    // Creates the manager on demand, so callers need not wait for the start-up callback. The
    // reference is good until DestroySpeedTreeWindManager.
    if (s_SpeedTreeWindManager == nullptr)
        InitializeSpeedTreeWindManager();
    return *s_SpeedTreeWindManager;
}

SpeedTreeWindManager::SpeedTreeWindManager()
{
    gPlayerLoopCallbacks.WindUpdate = &WindUpdate;
}

SpeedTreeWindManager::~SpeedTreeWindManager()
{
    // Clears the callback only if it is still this one, so that another function installed since
    // is left in place.
    if (gPlayerLoopCallbacks.WindUpdate == &WindUpdate)
        gPlayerLoopCallbacks.WindUpdate = nullptr;
}

uint64_t SpeedTreeWindManager::GetEmptySheetSkipCount()
{
    return s_EmptySheetSkips;
}

// ---- Global winds ----

SpeedTreeWindManager::SpeedTreeGlobalWind* SpeedTreeWindManager::FindGlobalWind(const SpeedTreeWind& wind)
{
    // Winds are matched by address, not by content. The result points into the array, so it must
    // not be kept across a registration or removal.
    for (SpeedTreeGlobalWind& entry : m_GlobalWinds)
        if (entry.wind == &wind)
            return &entry;
    return nullptr;
}

void SpeedTreeWindManager::RegisterGlobalWind(SpeedTreeWind& wind)
{
    if (FindGlobalWind(wind) != nullptr)
        return;
    // Sets the wind's clock to the present and gives it the windless table, so that its first real
    // step does not span the time before registration.
    wind.Advance(false, m_CurrentTime);
    m_GlobalWinds.push_back(SpeedTreeGlobalWind{&wind, false});
}

void SpeedTreeWindManager::UnregisterGlobalWind(SpeedTreeWind& wind)
{
    SpeedTreeGlobalWind* entry = FindGlobalWind(wind);
    if (entry != nullptr)
        m_GlobalWinds.erase(entry);
}

Vector3f SpeedTreeWindManager::GetCachedGlobalWindVector()
{
    // The directional zones are summed once per clock value, however many trees ask. The flag is
    // needed because a time alone cannot tell a first call from a cached one.
    if (!m_CacheValid || m_CacheTime != m_CurrentTime)
    {
        m_CachedGlobalWindVector = ComputeAccumulatedWindVector(AABB::zero, WindZone::Directional);
        m_CacheTime = m_CurrentTime;
        m_CacheValid = true;
    }
    return m_CachedGlobalWindVector;
}

// ---- The frame's step ----

void SpeedTreeWindManager::Update(float time)
{
    // The clock has not moved yet, so this can still be the vector cached for the trees of the
    // previous frame.
    const Vector3f global = GetCachedGlobalWindVector();
    for (SpeedTreeGlobalWind& entry : m_GlobalWinds)
    {
        // No tree has asked for this wind since the last update. Only its clock moves, so it
        // resumes later without a leap.
        if (!entry.used)
        {
            entry.wind->AdvanceWithoutUpdate(time);
            continue;
        }
        // The request comes first, so that a transition it starts already covers this step.
        entry.wind->SetDirectionAndStrength(WindRequestVector(*entry.wind, global));
        entry.wind->Advance(true, time);
        entry.used = false;
    }
    for (SpeedTreeLocalWind* local : m_LocalWinds)
    {
        if (!local->used)
        {
            local->wind.AdvanceWithoutUpdate(time);
            continue;
        }
        // The bounds are those the tree passed at its last request.
        const Vector3f sum = global + ComputeAccumulatedWindVector(local->bounds, WindZone::Spherical);
        local->wind.SetDirectionAndStrength(WindRequestVector(local->wind, sum));
        local->wind.Advance(true, time);
        local->used = false;
    }
    // Set last: the new time makes the cached global vector stale and lets TickWind add the
    // increments just computed.
    m_CurrentTime = time;
}

// ---- Requests ----

void SpeedTreeWindManager::InsertLocalWind(SpeedTreeLocalWind* localWind)
{
    // The list is kept sorted by address, which lets insertion and removal find their place by
    // binary search and keeps a wind from entering twice.
    SpeedTreeLocalWind** at = std::lower_bound(m_LocalWinds.begin(), m_LocalWinds.end(), localWind);
    if (at == m_LocalWinds.end() || *at != localWind)
        m_LocalWinds.insert(at, localWind);
}

void SpeedTreeWindManager::DeleteLocalWind(SpeedTreeLocalWind* localWind)
{
    if (localWind == nullptr)
        return;
    // The pointer leaves the list before its block returns to the pool, so that Update never
    // reaches a freed wind.
    SpeedTreeLocalWind** at = std::lower_bound(m_LocalWinds.begin(), m_LocalWinds.end(), localWind);
    if (at != m_LocalWinds.end() && *at == localWind)
        m_LocalWinds.erase(at);
    SpeedTreeLocalWind::s_PoolAllocator->Deallocate(localWind);
}

// Returns the tree's local wind, the asset's global wind, or null if nothing moves the tree. The
// caller keeps localWind between calls; it is created, replaced by null or left as it is here, and
// a tree that goes away must hand it to DeleteLocalWind.
SpeedTreeWind* SpeedTreeWindManager::GetWind(const AABB& bounds, SpeedTreeLocalWind*& localWind,
                                             const SpeedTreeWindAsset& asset)
{
    const Vector3f global = GetCachedGlobalWindVector();
    SpeedTreeGlobalWind* candidate = FindGlobalWind(asset.GetWind());
    if (candidate != nullptr)
    {
        const SpeedTreeWind& wind = *candidate->wind;
        // The global wind is still needed after the zones are gone, until it has died down. Once
        // it is at rest with nothing to blow it, the tree is treated as windless and the wind is
        // not stepped.
        if (wind.m_fTargetStrength != 0.0f || wind.InTransition() || !IsZeroWindVector(global))
            candidate->used = true;
        else
            candidate = nullptr;
    }
    SpeedTreeWind* globalWind = candidate != nullptr ? candidate->wind : nullptr;

    const Vector3f local = ComputeAccumulatedWindVector(bounds, WindZone::Spherical);
    if (localWind == nullptr && IsZeroWindVector(local))
        return globalWind;

    if (localWind == nullptr)
    {
        CreateSpeedTreeLocalWindPool();
        void* block = SpeedTreeLocalWind::s_PoolAllocator->Allocate();
        // Without a block the tree simply stays on the global wind.
        if (block == nullptr)
            return globalWind;
        std::memset(block, 0, sizeof(SpeedTreeLocalWind));
        localWind = new (block) SpeedTreeLocalWind();
        // Copies the state as well as the settings, so that the tree leaves the global wind
        // without a jump.
        if (globalWind != nullptr)
            localWind->wind = *globalWind;
        else
        {
            // With no global wind blowing, the new wind starts from rest. Its first step spans no
            // time and only builds a table from the asset's settings.
            localWind->wind.CopySettingsFrom(asset.GetWind());
            localWind->wind.Advance(true, m_CurrentTime);
        }
        localWind->wind.SetDirectionAndStrength(WindRequestVector(localWind->wind, global + local));
        InsertLocalWind(localWind);
    }

    localWind->bounds = bounds;
    SpeedTreeWind& wind = localWind->wind;
    // Kept while it is moving or while its target differs from the global wind. The limit is on
    // the squared length, so it allows a difference of about 0.003. A target of direction (1, 0,
    // 0) at strength 0.5 matches a global vector of (0.5, 0, 0).
    if (wind.InTransition() || SqrMagnitude(wind.m_vTargetDirection * wind.m_fTargetStrength - global) > 0.00001f)
    {
        localWind->used = true;
        return &wind;
    }
    // Settled onto the global wind: the tree goes back to it.
    DeleteLocalWind(localWind);
    // Clears the caller's pointer, which would otherwise name a freed block.
    localWind = nullptr;
    return globalWind;
}

SpeedTreeWind* SpeedTreeWindManager::TickWind(SpeedTreeWindTimes& times, SpeedTreeLocalWind*& localWind,
                                              const AABB& bounds, const SpeedTreeWindAsset& asset)
{
    SpeedTreeWind* wind = GetWind(bounds, localWind, asset);
    if (wind == nullptr)
    {
        // A tree without wind starts its oscillations from zero when the next wind arrives.
        times.Reset();
        return nullptr;
    }
    // A tree can be ticked several times in one frame, but its times take the increments only
    // once.
    if (times.m_LastUpdateTime != m_CurrentTime)
    {
        times.m_LastUpdateTime = m_CurrentTime;
        wind->ComputeOscillationTimes(times.m_Times);
    }
    return wind;
}

// ---- Property sheets ----

void SpeedTreeWindManager::PrepareWindProperties(ShaderPropertySheet& sheet, bool globalWindOnly)
{
    // The order of the calls below fixes the layout FillWindProperties writes to: the enabled
    // float, then the vectors without gaps. Values start as zero, which is the windless state.
    sheet.Clear(true);
    sheet.ReservePropertyCount(globalWindOnly ? kWindGlobalOnlySetCount : kWindFullSetCount);
    sheet.SetFloat(kWindEnabledName.Get(), 0.0f);
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    if (globalWindOnly)
        for (int vector : kWindGlobalOnlyVectors)
            sheet.SetVector(kWindVectorNames[vector].Get(), zero);
    else
        for (int vector = 0; vector < SpeedTreeWind::kShaderVectors; ++vector)
            sheet.SetVector(kWindVectorNames[vector].Get(), zero);
}

void SpeedTreeWindManager::FillWindProperties(ShaderPropertySheet& sheet, bool globalWindOnly,
                                              const SpeedTreeWind* wind, const SpeedTreeWindTimes& times)
{
    // 61 floats for the full set, 13 for the global-only one.
    const int floatCount = 1 + 4 * (globalWindOnly ? kWindGlobalOnlySetCount - 1 : kWindFullSetCount - 1);
    const int32_t base = sheet.FindPropertyOffset(kWindEnabledName.Get(), ShaderPropertySheet::kFloat);
    // A sheet not prepared for a set has nowhere to take it.
    if (base < 0 || sheet.GetValueBufferSize() < static_cast<size_t>(base) + floatCount * sizeof(float))
        return;
    uint8_t* values = sheet.GetWritableValueData() + base;
    if (wind == nullptr)
    {
        // The sheet already holds the windless values, so writing and hashing them again is
        // skipped.
        if (sheet.GetHash() == EmptyWindPropertyHash(globalWindOnly))
        {
            ++s_EmptySheetSkips;
            return;
        }
        // Zeroing the whole range also sets "_WindEnabled" to 0.
        std::memset(values, 0, floatCount * sizeof(float));
        sheet.ComputeHash();
        return;
    }

    const float* table = wind->GetShaderTable();
    StoreWindFloat(values, 0, 1.0f);
    if (globalWindOnly)
    {
        // Set vector i starts at float 1 + 4 * i, so table vector 6, the third in the set, goes to
        // floats 9 to 12.
        for (int i = 0; i < 3; ++i)
            std::memcpy(values + (1 + 4 * i) * sizeof(float), table + 4 * kWindGlobalOnlyVectors[i], 4 * sizeof(float));
        StoreWindFloat(values, 1 + 4 * 1, 0.0f); // "_ST_WindGlobal".x
    }
    else
    {
        std::memcpy(values + sizeof(float), table, SpeedTreeWind::kShaderTableFloats * sizeof(float));
        // Runs after the table copy, which would overwrite the times. Component 5 has slot (10, 2)
        // and goes to float 1 + 40 + 2 = 43.
        for (int c = 0; c < SpeedTreeWind::kOscillationComponents; ++c)
            StoreWindFloat(values, 1 + 4 * kWindTimeSlots[c][0] + kWindTimeSlots[c][1], times.m_Times[c]);
    }
    // The values were changed through a raw pointer, so the hash is renewed here; the windless
    // test above depends on it.
    sheet.ComputeHash();
}

void SpeedTreeWindManager::FillGlobalWindOnlyPropertiesFrom(ShaderPropertySheet& dst, const ShaderPropertySheet& src)
{
    // Discards what dst held. A property that src lacks keeps the zero set here.
    PrepareWindProperties(dst, true);
    const int32_t enabled = src.FindPropertyOffset(kWindEnabledName.Get(), ShaderPropertySheet::kFloat);
    if (enabled >= 0)
        dst.SetFloat(kWindEnabledName.Get(), src.GetFloatValue(enabled));
    for (int vector : kWindGlobalOnlyVectors)
    {
        const int32_t offset = src.FindPropertyOffset(kWindVectorNames[vector].Get(), ShaderPropertySheet::kVector);
        if (offset < 0)
            continue;
        Vector4f value = src.GetVectorValue(offset);
        // This x is the time slot of "_ST_WindGlobal", which a global-only set holds at 0, as in
        // FillWindProperties.
        if (vector == 1)
            value.x = 0.0f;
        dst.SetVector(kWindVectorNames[vector].Get(), value);
    }
}
