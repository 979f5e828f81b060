#pragma once
// Level-of-detail selection. The manager keeps, per active LOD group, the distances of its
// levels and how each level fades; per camera that culls (at most once a millisecond) it turns
// them into one 8-bit mask of the levels to draw and one fade value per group. Entry 0 is
// reserved and always empty, so renderers of a group that is present but disabled never draw.
// The per-camera arrays are also the state of animated cross-fades: each evaluation reads a
// group's previous mask and fade and writes the new ones.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/LOD/LODDataArray.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class LODGroup;
struct SceneCullingParameters;

constexpr int kMaximumLODLevels = 8;

// How a group's levels fade, as its component describes them.
enum LODFadeMode
{
    kLODFadeModeNone = 0,
    kLODFadeModeCrossFade = 1,
    kLODFadeModeSpeedTree = 2, // percentage fade across each level's band
};

// What the selection needs of a group.
struct LODGroupDescription
{
    int lodCount = 0;
    float screenRelativeHeights[kMaximumLODLevels] = {};
    float fadeTransitionWidths[kMaximumLODLevels] = {};
    int fadeMode = kLODFadeModeNone;
    bool animateCrossFading = false;
    // The last level holds exactly one renderer and it is a billboard.
    bool lastLevelIsBillboard = false;
};

// The codes a level's fade data can hold besides a positive cross-fade width.
enum : uint32_t
{
    kLODFadePercentage = 0x80000000u,
    kLODFadeAnimated = 0x80000001u,
    kLODFadeAnimatedBothWays = 0x80000003u,
};

class CameraLODData
{
public:
    CameraLODData(const Camera* camera, size_t size, MemLabelIdentifier label);
    const Camera* GetCamera() const { return m_Camera; }
    bool HasNotBeenUsedFor(float seconds) const;
    // The record's arrays; true when more than a millisecond has passed since the last
    // evaluation, which then becomes now.
    bool Extract(LODDataArray& out);
    void AddAtBack();
    void RemoveAtIndex(size_t index);
    void Reserve(size_t size);
    void Clear();
    dynamic_array<uint8_t>& GetMasks() { return m_Masks; }
    dynamic_array<float>& GetFades() { return m_Fades; }

private:
    const Camera* m_Camera;
    double m_LastUsed = 0.0;
    dynamic_array<uint8_t> m_Masks;
    dynamic_array<float> m_Fades;
};

class LODGroupManager
{
public:
    struct LODSelectionData
    {
        Vector3f worldReferencePoint;
        float worldSize;
        float maxDistance;
        uint32_t lodCount;
        float lodDistances[kMaximumLODLevels];
        // A positive float width, or one of the codes above, by bit pattern.
        uint32_t lodFadeData[kMaximumLODLevels];
        LODGroup* lodGroup;
        uint32_t forceLODMask;
    };

    explicit LODGroupManager(MemLabelIdentifier label);
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    int GetManagerIndex() const { return m_ManagerIndex; }

    int AddLODGroup(const LODGroupDescription& group, LODGroup* owner, const Vector3f& worldReferencePoint,
                    float worldSize);
    void UpdateLODGroupParameters(int index, const LODGroupDescription& group, LODGroup* owner,
                                  const Vector3f& worldReferencePoint, float worldSize);
    // The last entry moves into index; its group is told its new index.
    void RemoveLODGroup(int index);
    void ReserveInternalArrays(size_t size);
    void ClearInternalArrays();

    size_t GetEntryCount() const { return m_SelectionData.size(); }
    LODSelectionData& GetSelectionData(int index) { return m_SelectionData[index]; }
    const LODSelectionData& GetSelectionData(int index) const { return m_SelectionData[index]; }
    void SetWorldReferencePoint(int index, const Vector3f& point)
    {
        m_SelectionData[index].worldReferencePoint = point;
    }
    void SetForceLODMask(int index, uint32_t mask) { m_SelectionData[index].forceLODMask = mask; }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    uint32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(uint32_t level) { m_MaximumLODLevel = level; }
    float GetCrossFadeAnimationDuration() const { return m_CrossFadeAnimationDuration; }
    void SetCrossFadeAnimationDuration(float seconds) { m_CrossFadeAnimationDuration = seconds; }

    // This camera's masks and fades, evaluated unless it was evaluated within a millisecond.
    LODDataArray CalculateLODDataArray(const SceneCullingParameters& parameters, const Camera* camera, float deltaTime);
    void CalculateLODMasks(const SceneCullingParameters& parameters, float deltaTime, uint8_t* masks,
                           float* fades) const;
    static void CalculateLODMask(const LODSelectionData& entry, float lodDistance, uint32_t startLevel,
                                 uint32_t startBit, float fadeStep, uint8_t& mask, float& fade);
    static bool CalculateAnimatedCrossFade(uint32_t code, uint32_t levelBit, float fadeStep, uint8_t& mask,
                                           float& fade);
    // The fade a renderer of the group draws with: positive cross-fades two levels, negative is
    // a percentage fade, 0 none.
    static float CalculateLODFade(uint32_t groupIndex, uint32_t rendererLODMask, const uint8_t* masks,
                                  const float* fades);

    void DestroyCameraLODData(const Camera* camera);
    void GarbageCollectCameraLODData();
    size_t GetCameraLODDataCount() const { return m_CameraLODData.size(); }

    // One slot per manager index, the global manager at 0; the terrain fills its own unless
    // globalOnly.
    static void CollectAllLODGroupManagers(const Camera& camera, dynamic_array<LODGroupManager*>& out, bool globalOnly);

private:
    int m_ManagerIndex;
    MemLabelIdentifier m_Label;
    dynamic_array<LODSelectionData> m_SelectionData;
    float m_LODBias = 1.0f;
    uint32_t m_MaximumLODLevel = 0;
    float m_CrossFadeAnimationDuration = 0.5f;
    dynamic_array<CameraLODData*> m_CameraLODData;
};

LODGroupManager& GetLODGroupManager();
// Null before the run-time is initialised.
LODGroupManager* GetLODGroupManagerPtr();
void InitializeLODGroupManager();
void CleanupLODGroupManager();
