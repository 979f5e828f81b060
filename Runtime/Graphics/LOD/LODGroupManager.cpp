/*
 * Picks, for a camera, which detail levels of the registered LOD groups are drawn and how they
 * fade. A group's parameters are first turned into limit distances and fade codes; culling then
 * compares a scaled camera distance with them and writes one mask and one fade per group into that
 * camera's record. The entries and the arrays of a record run in parallel, so adding, removing and
 * clearing must change both. A renderer's own fade is worked out last, from its group's mask and
 * fade. The global manager is created and destroyed by run-time callbacks, and managers take their
 * indices from a shared pool.
 */
#include "Runtime/Graphics/LOD/LODGroupManager.h"

#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
LODGroupManager* s_LODGroupManager = nullptr;
// Manager indices; rebuilt when the run-time starts again after a clean-up.
std::unique_ptr<UniqueIDGenerator> s_ManagerIDPool;
// One more than the highest manager index handed out since the last clean-up. Destroying a manager
// does not lower it, so it still bounds the indices of the others.
int s_ManagerSlotCount = 0;

RegisterRuntimeInitializeAndCleanup s_LODGroupManagerCallbacks([](void*) { InitializeLODGroupManager(); },
                                                               [](void*) { CleanupLODGroupManager(); });

UniqueIDGenerator& ManagerIDPool()
{
    if (s_ManagerIDPool == nullptr)
        s_ManagerIDPool = std::make_unique<UniqueIDGenerator>(kMemCulling);
    return *s_ManagerIDPool;
}

float FadeWidth(uint32_t code)
{
    float width;
    std::memcpy(&width, &code, sizeof(width));
    return width;
}

// A positive width has a clear sign bit as a float, so its pattern never meets the codes with bit
// 31 set, and 0 is left to mean no fade.
uint32_t FadeCode(float width)
{
    uint32_t code;
    std::memcpy(&code, &width, sizeof(code));
    return code;
}

bool IsAnimatedCode(uint32_t code)
{
    return code == kLODFadeAnimated || code == kLODFadeAnimatedBothWays;
}
} // namespace

// ---- CameraLODData ----

CameraLODData::CameraLODData(const Camera* camera, size_t size, MemLabelIdentifier label)
    : m_Camera(camera), m_Masks(label), m_Fades(label)
{
    // The size must be the manager's entry count. A mask of 0 says that no level was drawn before,
    // so an animated group's first evaluation shows its level at once instead of blending.
    m_Masks.resize_initialized(size, 0);
    m_Fades.resize_initialized(size, kLODFadeDisabled);
}

bool CameraLODData::HasNotBeenUsedFor(float seconds) const
{
    return static_cast<float>(GetTimeSinceStartup() - m_LastUsed) > seconds;
}

bool CameraLODData::Extract(LODDataArray& out)
{
    out.activeLODMask = m_Masks.data();
    out.lodFade = m_Fades.data();
    out.groupCount = static_cast<uint32_t>(m_Masks.size());
    const double now = GetTimeSinceStartup();
    // The time moves only when an evaluation is due, so frequent calls cannot put it off: after
    // one at 0 ms, a call at 0.6 ms reuses the arrays and one at 1.2 ms evaluates again.
    if (now - m_LastUsed > 0.001)
    {
        m_LastUsed = now;
        return true;
    }
    return false;
}

void CameraLODData::AddAtBack()
{
    m_Masks.push_back(0);
    m_Fades.push_back(kLODFadeDisabled);
}

// Fills the gap with the last element, exactly as the manager does with its entries; any other
// order would give groups each other's masks and running fades.
void CameraLODData::RemoveAtIndex(size_t index)
{
    m_Masks[index] = m_Masks.back();
    m_Fades[index] = m_Fades.back();
    m_Masks.pop_back();
    m_Fades.pop_back();
}

void CameraLODData::Reserve(size_t size)
{
    m_Masks.reserve(size);
    m_Fades.reserve(size);
}

void CameraLODData::Clear()
{
    m_Masks.resize_initialized(1, 0);
    m_Fades.resize_initialized(1, kLODFadeDisabled);
    m_Masks[0] = 0;
    m_Fades[0] = kLODFadeDisabled;
}

// ---- LODGroupManager ----

LODGroupManager::LODGroupManager(MemLabelIdentifier label)
    : m_ManagerIndex(static_cast<int>(ManagerIDPool().CreatePureIndex()) - 1), m_Label(label), m_SelectionData(label),
      m_CameraLODData(label)
{
    s_ManagerSlotCount = std::max(s_ManagerSlotCount, m_ManagerIndex + 1);
    // Every field zero: the slot no group uses.
    m_SelectionData.push_back(LODSelectionData{});
}

LODGroupManager::~LODGroupManager()
{
    for (CameraLODData* data : m_CameraLODData)
        ORVANE_DELETE(data, m_Label);
    m_CameraLODData.clear();
    // The stored index is the pool's less one, so the one is added back here. The pool is gone if
    // this manager outlives the global clean-up.
    if (m_ManagerIndex >= 0 && s_ManagerIDPool != nullptr)
        s_ManagerIDPool->DestroyPureIndex(static_cast<uint32_t>(m_ManagerIndex + 1));
}

int LODGroupManager::AddLODGroup(const LODGroupDescription& group, LODGroup* owner, const Vector3f& point, float size)
{
    const int index = static_cast<int>(m_SelectionData.size());
    m_SelectionData.push_back(LODSelectionData());
    UpdateLODGroupParameters(index, group, owner, point, size);
    // Records grow with the entries, so one index finds the same group in both.
    for (CameraLODData* data : m_CameraLODData)
        data->AddAtBack();
    m_SelectionData[index].forceLODMask = 0;
    return index;
}

void LODGroupManager::UpdateLODGroupParameters(int index, const LODGroupDescription& group, LODGroup* owner,
                                               const Vector3f& point, float size)
{
    // The forced mask is not touched here, so a forced level outlasts a change of parameters.
    LODSelectionData& entry = m_SelectionData[index];
    entry.worldReferencePoint = point;
    entry.worldSize = size;
    entry.lodGroup = owner;
    const int count = std::clamp(group.lodCount, 0, kMaximumLODLevels);
    entry.lodCount = static_cast<uint32_t>(count);
    entry.maxDistance = 0.0f;

    // The first level that cross-fades; below it a percentage fade runs across each band.
    int firstFaded = 0;
    // With 4 levels, a billboard at the end gives 2: levels 0 and 1 run a percentage fade and
    // level 2 blends into the billboard. Without one it gives 3, and just the last level blends.
    if (group.fadeMode == kLODFadeModeSpeedTree && count > 0)
        firstFaded = group.lastLevelIsBillboard ? std::max(count - 2, 0) : count - 1;
    bool animate = group.animateCrossFading;
    if (animate && count == kMaximumLODLevels)
    {
        // The culled state of an animated fade-out needs the bit above the last level.
        DebugStringToFile(
            Format("Animated Cross-fading is disabled for LODGroups with %d LODs.", kMaximumLODLevels).c_str(), 0, "",
            __LINE__, kLogModeScriptWarning, owner != nullptr ? owner->GetInstanceID() : 0);
        animate = false;
    }

    for (int i = 0; i < kMaximumLODLevels; ++i)
    {
        entry.lodDistances[i] = 0.0f;
        entry.lodFadeData[i] = 0;
    }
    for (int i = 0; i < count; ++i)
    {
        const float height = group.screenRelativeHeights[i];
        // Size 1 at height 0.25 gives a limit of 4. Height 0 with a positive size gives infinity,
        // a level that never ends.
        entry.lodDistances[i] = size / height;
        entry.maxDistance = std::max(entry.maxDistance, entry.lodDistances[i]);
        if (!(std::fabs(size) > 0.000001f))
            continue;
        if (i < firstFaded)
        {
            if (group.fadeMode == kLODFadeModeSpeedTree)
                entry.lodFadeData[i] = kLODFadePercentage;
            continue;
        }
        if (group.fadeMode == kLODFadeModeNone)
            continue;
        if (animate)
        {
            // The first fading level blends just with the coarser one, later levels also with the
            // finer one. Level 0 therefore never gets the both-ways code, whose test would take an
            // empty mask for a finer level.
            entry.lodFadeData[i] = i == firstFaded ? kLODFadeAnimated : kLODFadeAnimatedBothWays;
            continue;
        }
        const float width = group.fadeTransitionWidths[i];
        if (!(width > 0.00001f))
            continue;
        const float previous = i > 0 ? group.screenRelativeHeights[i - 1] : 1.0f;
        // The width is a share of the height band and becomes a distance: size 2, heights 0.5 then
        // 0.25 and width 0.4 start the fade at height 0.35, so it covers 8 - 5.71 = 2.29 before
        // the limit.
        const float start = height + width * (previous - height);
        entry.lodFadeData[i] = FadeCode(size / height - size / start);
    }
}

void LODGroupManager::RemoveLODGroup(int index)
{
    const int last = static_cast<int>(m_SelectionData.size()) - 1;
    if (index <= 0 || index > last)
        return;
    // The owner is told before its entry is copied and popped. When index is itself the last
    // entry, the group being removed gets its own index again.
    if (m_SelectionData[last].lodGroup != nullptr)
        m_SelectionData[last].lodGroup->NotifyLODGroupManagerIndexChange(index);
    m_SelectionData[index] = m_SelectionData[last];
    m_SelectionData.pop_back();
    for (CameraLODData* data : m_CameraLODData)
        data->RemoveAtIndex(static_cast<size_t>(index));
}

void LODGroupManager::ReserveInternalArrays(size_t size)
{
    m_SelectionData.reserve(size);
    for (CameraLODData* data : m_CameraLODData)
        data->Reserve(size);
}

void LODGroupManager::ClearInternalArrays()
{
    m_SelectionData.resize_uninitialized(1);
    for (CameraLODData* data : m_CameraLODData)
        data->Clear();
}

LODDataArray LODGroupManager::CalculateLODDataArray(const SceneCullingParameters& parameters, const Camera* camera,
                                                    float deltaTime)
{
    CameraLODData* record = nullptr;
    for (CameraLODData* data : m_CameraLODData)
        if (data->GetCamera() == camera)
            record = data;
    if (record == nullptr)
    {
        record = ORVANE_NEW(CameraLODData, m_Label)(camera, m_SelectionData.size(), m_Label);
        m_CameraLODData.push_back(record);
    }
    LODDataArray out;
    // Extract has already put the array pointers in out, and the evaluation rewrites those arrays
    // in place. When it returns false, the caller gets the previous result and animated fades do
    // not advance.
    if (record->Extract(out))
        CalculateLODMasks(parameters, deltaTime, record->GetMasks().data(), record->GetFades().data());
    return out;
}

void LODGroupManager::CalculateLODMasks(const SceneCullingParameters& parameters, float deltaTime, uint8_t* masks,
                                        float* fades) const
{
    // Twice the tangent of the half angle is the view height at distance 1, so a group's size over
    // the scaled distance is its share of the screen height. An orthographic view has no falloff,
    // so the scale itself serves as the distance. A bias of 2 halves it and keeps finer levels
    // longer.
    float scale = parameters.isOrthographic ? parameters.orthoSize
                                            : std::tan(parameters.lodFieldOfView * 3.14159265358979f / 360.0f);
    scale = 2.0f * scale / m_LODBias;
    fades[0] = kLODFadeDisabled;
    const uint32_t startLevel = m_MaximumLODLevel;
    // Shifting by 32 or more is undefined, hence the cap. The capped bit is never used, since a
    // start level above 7 is not below any lodCount.
    const uint32_t startBit = startLevel > 7 ? 0x80u : 1u << startLevel;
    const float fadeStep = deltaTime / m_CrossFadeAnimationDuration;
    const float scaleSquared = scale * scale;
    const size_t count = m_SelectionData.size();
    for (size_t i = 1; i < count; ++i)
    {
        const LODSelectionData& entry = m_SelectionData[i];
        const float distance =
            parameters.isOrthographic
                ? scale
                : std::sqrt(scaleSquared * SqrMagnitude(entry.worldReferencePoint - parameters.lodPosition));
        CalculateLODMask(entry, distance, startLevel, startBit, fadeStep, masks[i], fades[i]);
    }
}

void LODGroupManager::CalculateLODMask(const LODSelectionData& entry, float distance, uint32_t startLevel,
                                       uint32_t startBit, float fadeStep, uint8_t& mask, float& fade)
{
    if (entry.forceLODMask != 0)
    {
        mask = static_cast<uint8_t>(entry.forceLODMask & 0xFF);
        fade = kLODFadeDisabled;
        return;
    }
    // Equality passes here, but the loop wants a limit strictly greater than the distance, so
    // exactly at the largest limit it runs out of levels and the mask becomes 0.
    if (startLevel < entry.lodCount && !(entry.maxDistance < distance))
    {
        uint32_t level = startLevel;
        uint32_t bit = startBit;
        while (level < entry.lodCount && !(entry.lodDistances[level] > distance))
        {
            ++level;
            bit <<= 1;
        }
        if (level == entry.lodCount)
        {
            mask = 0;
            fade = kLODFadeDisabled;
            return;
        }
        const uint32_t code = entry.lodFadeData[level];
        const float limit = entry.lodDistances[level];
        if (code != 0 && (code & 0x80000000u) == 0)
        {
            const float width = FadeWidth(code);
            // With a limit of 8 and a width of 2, distance 7 gives 0.5; the fade falls from 1 to 0
            // as the limit nears, as the finer level's weight.
            if (limit - distance < width)
            {
                mask = static_cast<uint8_t>(bit | bit << 1);
                fade = (limit - distance) / width;
            }
            else
            {
                mask = static_cast<uint8_t>(bit);
                fade = kLODFadeDisabled;
            }
            return;
        }
        if (code == kLODFadePercentage)
        {
            // Level 0 has no finer limit, so its band starts at worldSize, the distance at which
            // the group fills the screen height. Nearer than that the fade is negative, which
            // CalculateLODFade turns into 0.
            const float previous = level > 0 ? entry.lodDistances[level - 1] : entry.worldSize;
            mask = static_cast<uint8_t>(bit);
            fade = (distance - previous) / (limit - previous);
            return;
        }
        if (IsAnimatedCode(code) && CalculateAnimatedCrossFade(code, bit, fadeStep, mask, fade))
            return;
        mask = static_cast<uint8_t>(bit);
        fade = kLODFadeDisabled;
        return;
    }

    // Beyond the group: an animated last level fades out to the culled state, marked by the
    // bit above it, which no renderer carries.
    if (entry.lodCount == 0 || !IsAnimatedCode(entry.lodFadeData[entry.lodCount - 1]))
    {
        mask = 0;
        fade = kLODFadeDisabled;
        return;
    }
    // Groups of eight levels never get animated codes, so lodCount is at most 7 here and this bit
    // fits the 8-bit mask.
    const uint32_t culled = 1u << entry.lodCount;
    const uint32_t last = culled >> 1;
    if (fadeStep <= 0.0f)
    {
        mask = static_cast<uint8_t>(culled);
        fade = kLODFadeDisabled;
    }
    else if (mask == last)
    {
        mask = static_cast<uint8_t>(last | culled);
        fade = 1.0f;
    }
    else if (mask == (last | culled))
    {
        fade -= fadeStep;
        if (fade <= 0.0f)
        {
            mask = static_cast<uint8_t>(culled);
            fade = 0.0f;
        }
    }
    else
    {
        // Reached when already culled, and from masks such as a new record's or a finer level's,
        // which are culled without a blend.
        mask = static_cast<uint8_t>(culled);
        fade = kLODFadeDisabled;
    }
}

// Works on the previous mask as a state: a neighbouring level alone starts a blend, a pair holding
// this level continues it, and otherwise false makes the caller switch at once. A group that turns
// back half way meets the same pair from its other side, so the fade reverses from its current
// value.
bool LODGroupManager::CalculateAnimatedCrossFade(uint32_t code, uint32_t bit, float fadeStep, uint8_t& mask,
                                                 float& fade)
{
    if (fadeStep <= 0.0f)
        return false;
    // The fade is the weight of the finer level of the pair.
    if (code & 2u)
    {
        if (mask == (bit >> 1))
        {
            mask = static_cast<uint8_t>(bit | bit >> 1);
            fade = 1.0f;
            return true;
        }
        if (mask == (bit | bit >> 1))
        {
            fade -= fadeStep;
            if (fade <= 0.0f)
            {
                mask = static_cast<uint8_t>(bit);
                fade = 0.0f;
            }
            return true;
        }
    }
    if (mask == ((bit << 1) & 0xFFu))
    {
        mask = static_cast<uint8_t>(bit | bit << 1);
        fade = 0.0f;
        return true;
    }
    if (mask == (((bit << 1) | bit) & 0xFFu))
    {
        fade += fadeStep;
        if (fade >= 1.0f)
        {
            mask = static_cast<uint8_t>(bit);
            fade = 0.0f;
        }
        return true;
    }
    return false;
}

float LODGroupManager::CalculateLODFade(uint32_t groupIndex, uint32_t rendererMask, const uint8_t* masks,
                                        const float* fades)
{
    if (rendererMask == 0)
        return kLODFadeDisabled;
    const uint32_t groupMask = masks[groupIndex];
    float value = fades[groupIndex];
    const int bits = std::popcount(groupMask);
    // With a single level there is nothing to blend with, so the sign marks a percentage fade.
    if (bits == 1)
        return value < 0.0f ? 0.0f : -value;
    if (bits >= 3)
        return kLODFadeDisabled;
    // A renderer listed in both levels must stay solid while they blend. An empty group mask also
    // ends here.
    if ((groupMask & rendererMask) == groupMask)
        return kLODFadeDisabled;
    // Isolates the lowest set bit, the finer level. The coarser one takes the remainder, 0.75 for
    // a fade of 0.25.
    const uint32_t finer = groupMask & (~groupMask + 1u);
    if ((rendererMask & finer) == 0)
        value = 1.0f - value;
    // Keep clear of 0, 0.5 and 1: the shaders read the half a value lies in.
    if (value > 0.5f)
        return value < 0.5001f ? 0.5001f : std::min(value, 0.9999f);
    return value < 0.0001f ? 0.0001f : std::min(value, 0.4999f);
}

void LODGroupManager::DestroyCameraLODData(const Camera* camera)
{
    for (size_t i = 0; i < m_CameraLODData.size(); ++i)
    {
        if (m_CameraLODData[i]->GetCamera() != camera)
            continue;
        ORVANE_DELETE(m_CameraLODData[i], m_Label);
        m_CameraLODData[i] = m_CameraLODData.back();
        m_CameraLODData.pop_back();
        return;
    }
}

void LODGroupManager::GarbageCollectCameraLODData()
{
    for (size_t i = 0; i < m_CameraLODData.size();)
    {
        if (!m_CameraLODData[i]->HasNotBeenUsedFor(m_CrossFadeAnimationDuration))
        {
            ++i;
            continue;
        }
        // The last record moves into the gap and i stays put, so that record is tested next.
        // Dropping a record loses the mask its fades continue from.
        ORVANE_DELETE(m_CameraLODData[i], m_Label);
        m_CameraLODData[i] = m_CameraLODData.back();
        m_CameraLODData.pop_back();
    }
}

void LODGroupManager::CollectAllLODGroupManagers(const Camera& camera, dynamic_array<LODGroupManager*>& out,
                                                 bool globalOnly)
{
    // Sized by the highest index, not by the number of live managers, so that a manager's index is
    // its slot. The loop clears what a reused array held.
    out.resize_initialized(static_cast<size_t>(std::max(s_ManagerSlotCount, 1)), nullptr);
    for (LODGroupManager*& slot : out)
        slot = nullptr;
    out[0] = s_LODGroupManager;
    if (globalOnly)
        return;
    if (ITerrainManager* terrain = GetITerrainManager())
        terrain->CollectLODGroupManagers(camera, out.data(), static_cast<int>(out.size()));
}

// ---- The global manager ----

LODGroupManager& GetLODGroupManager()
{
    return *s_LODGroupManager;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_LODGroupManager;
}

void InitializeLODGroupManager()
{
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = ORVANE_NEW(LODGroupManager, kMemCulling)(kMemCulling);
}

void CleanupLODGroupManager()
{
    // This comes before the pool is reset, because the destructor hands its index back to the
    // pool.
    ORVANE_DELETE(s_LODGroupManager, kMemCulling);
    s_LODGroupManager = nullptr;
    if (s_ManagerIDPool != nullptr)
        s_ManagerIDPool->Cleanup();
    s_ManagerIDPool.reset();
    s_ManagerSlotCount = 0;
}
