#pragma once
// Every enabled culling group. When a camera culls, jobs of at least 256 spheres compute the
// states of every group's spheres (visibility only for the groups that target the camera);
// then each group targeting the camera reports its changes, in list order.
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class CullingGroup;
struct CullingOutput;
struct JobFence;
struct SceneCullingParameters;

class CullingGroupManager
{
public:
    CullingGroupManager();
    void AddCullingGroup(CullingGroup* group);
    // The last group moves into the removed one's place.
    void RemoveCullingGroup(CullingGroup* group);
    size_t GetCount() const { return m_Groups.size(); }
    CullingGroup* GetGroup(size_t index) const { return m_Groups[index]; }

    void CullAndSendEvents(const SceneCullingParameters& parameters, const Camera& camera, const CullingOutput& output,
                           const JobFence& dependsOn);

private:
    dynamic_array<CullingGroup*> m_Groups;
};

// Computes the states into the groups' arrays; nothing is scheduled without spheres.
void ScheduleCullingAllGroups(JobFence& fence, const SceneCullingParameters& parameters, const Camera& camera,
                              const CullingOutput& output, CullingGroup* const* groups, int groupCount,
                              const JobFence& dependsOn);
// The band of each sphere: how many thresholds its squared distance beyond its radius exceeds.
void CalculateDistanceIndices(const Vector4f* spheres, int count, const Vector3f& reference,
                              const float (*thresholds)[4], int bandCount, uint8_t* states);

CullingGroupManager& GetCullingGroupManager();
CullingGroupManager* GetCullingGroupManagerPtr();
void InitializeCullingGroupManager();
void CleanupCullingGroupManager();
