/*
 * Owns the list of enabled groups and culls all their spheres together for one camera.
 * CullAndSendEvents snapshots each group into a record, spreads the spheres over jobs that write
 * straight into the groups' state arrays, waits for them, and only then lets groups report. The
 * job data points into the groups, the parameters and the culling output, so all of these must
 * stay in place until the fence completes. Groups are found by their index in the list, which add
 * and remove keep in step with the array.
 */
#include "Runtime/Camera/CullingGroupManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/CullingUtils.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>

namespace
{
constexpr int kMinSpheresPerJob = 256;
constexpr int kMaxCullingGroupJobs = 16;

CullingGroupManager* s_CullingGroupManager = nullptr;

RegisterRuntimeInitializeAndCleanup s_CullingGroupManagerCallbacks([](void*) { InitializeCullingGroupManager(); },
                                                                   [](void*) { CleanupCullingGroupManager(); });

// What one group's spheres are culled with.
struct GroupRecord
{
    // Borrowed from the group and valid only while its sphere, state and threshold arrays are not
    // replaced or resized.
    const Vector4f* spheres;
    uint8_t* states;
    Vector3f reference;
    const float (*thresholds)[4];
    int bandCount;
    int updateType;
    // Set only when the group has bands and the last one is finite.
    bool cullBeyondLastBand;
};

struct CullingGroupJobData
{
    // Parentheses: braces would read the label as the arrays' first element.
    CullingGroupJobData() : groups(kMemTempJobAlloc), workItems(kMemTempJobAlloc), itemGroups(kMemTempJobAlloc) {}
    const SceneCullingParameters* parameters = nullptr;
    // The camera's occlusion buffer while it culls with occlusion data; the flag is read when
    // the job runs, after the static query that may clear it.
    Umbra::OcclusionBuffer* occlusionBuffer = nullptr;
    const bool* useOcclusionCulling = nullptr;
    dynamic_array<GroupRecord> groups;
    dynamic_array<BlockRange> workItems;
    // Runs parallel to workItems: range r covers spheres of groups[itemGroups[r]].
    dynamic_array<unsigned> itemGroups;
    BlockRangeJob jobs[kMaxCullingGroupJobs + 1];
};

// Sets visibility through the occlusion buffer when there is one and the flag still holds at run
// time, otherwise from the scene culling parameters alone.
void CalculateVisibilityState(const CullingGroupJobData& data, const GroupRecord& group, int begin, int end)
{
    IUmbra* umbra = GetIUmbra();
    if (data.occlusionBuffer != nullptr && *data.useOcclusionCulling && umbra != nullptr)
    {
        umbra->CullBoundingSpheresUmbra(group.spheres, data.occlusionBuffer, begin, end, group.states,
                                        kCullingGroupVisibleBit, true);
        return;
    }
    CullBoundingSpheresWithoutUmbra(*data.parameters, group.spheres, begin, end, group.states, kCullingGroupVisibleBit,
                                    true);
}

void CullGroupJob(void* userData, unsigned jobIndex)
{
    CullingGroupJobData& data = *static_cast<CullingGroupJobData*>(userData);
    const BlockRangeJob& job = data.jobs[jobIndex];
    for (uint32_t r = job.firstRange; r < job.firstRange + job.rangeCount; ++r)
    {
        const BlockRange& range = data.workItems[r];
        const GroupRecord& group = data.groups[data.itemGroups[r]];
        const int begin = range.startIndex;
        const int end = begin + range.rangeSize;
        uint8_t* states = group.states;
        switch (group.updateType)
        {
        // A group without bands that targets another camera ends up here; its spheres lose their
        // visible bit for this camera.
        case CullingGroup::kUpdateNothing:
            for (int i = begin; i < end; ++i)
                states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
            break;
        case CullingGroup::kUpdateVisibility:
            CalculateVisibilityState(data, group, begin, end);
            break;
        case CullingGroup::kUpdateDistance:
            CalculateDistanceIndices(group.spheres + begin, end - begin, group.reference, group.thresholds,
                                     group.bandCount, states + begin);
            break;
        default:
            // Distance has to come first: it overwrites the whole state byte, so a visible bit set
            // earlier would be lost.
            CalculateDistanceIndices(group.spheres + begin, end - begin, group.reference, group.thresholds,
                                     group.bandCount, states + begin);
            CalculateVisibilityState(data, group, begin, end);
            break;
        }
        // Spheres beyond the last finite band are never visible.
        if (group.cullBeyondLastBand)
            for (int i = begin; i < end; ++i)
                if ((states[i] & 0x7F) >= group.bandCount)
                    states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
    }
}

void CleanUpJob(void* userData)
{
    CullingGroupJobData* data = static_cast<CullingGroupJobData*>(userData);
    ORVANE_DELETE(data, kMemTempJobAlloc);
}
} // namespace

// Stores for each sphere the number of thresholds that its squared centre distance minus its
// squared radius exceeds. At distance 10 with radius 6 the value is 100 - 36 = 64; against the
// squared thresholds 25, 64 and 100 only 25 is exceeded, giving band 1. A value equal to a
// threshold stays in the nearer band. The visible bit of each state is cleared by the write.
void CalculateDistanceIndices(const Vector4f* spheres, int count, const Vector3f& reference,
                              const float (*thresholds)[4], int bandCount, uint8_t* states)
{
    // Four spheres at a time; the last one to three through a scratch block of four, so every
    // sphere goes through the same arithmetic.
    for (int first = 0; first < count; first += 4)
    {
        const int lanes = std::min(4, count - first);
        Vector4f block[4];
        // Unused lanes repeat the last sphere, so nothing past the array is read. With 6 spheres
        // the second block loads 4, 5, 5, 5 and only its first two results are stored.
        for (int k = 0; k < 4; ++k)
            block[k] = spheres[first + std::min(k, lanes - 1)];
        float v[4];
        for (int k = 0; k < 4; ++k)
        {
            const float dx = block[k].x - reference.x;
            const float dy = block[k].y - reference.y;
            const float dz = block[k].z - reference.z;
            v[k] = dx * dx + dy * dy + dz * dz - block[k].w * block[k].w;
        }
        int band[4] = {0, 0, 0, 0};
        // Counting works as a band search because the thresholds ascend: once one is not exceeded,
        // none of the later ones are.
        for (int b = 0; b < bandCount; ++b)
            for (int k = 0; k < 4; ++k)
                band[k] += v[k] > thresholds[b][k] ? 1 : 0;
        for (int k = 0; k < lanes; ++k)
            states[first + k] = static_cast<uint8_t>(band[k]);
    }
}

void ScheduleCullingAllGroups(JobFence& fence, const SceneCullingParameters& parameters, const Camera& camera,
                              const CullingOutput& output, CullingGroup* const* groups, int groupCount,
                              const JobFence& dependsOn)
{
    if (groupCount == 0)
        return;
    CullingGroupJobData* data = ORVANE_NEW(CullingGroupJobData, kMemTempJobAlloc)();
    // Only addresses are kept, so the parameters and the output must outlive the jobs.
    data->parameters = &parameters;
    data->useOcclusionCulling = &output.useOcclusionCulling;
    if (output.occlusionVisibility != nullptr && GetIUmbra() != nullptr)
        data->occlusionBuffer =
            GetIUmbra()->GetUmbraVisibilityOutputBuffer(static_cast<Umbra::Visibility*>(output.occlusionVisibility));
    data->groups.resize_uninitialized(static_cast<size_t>(groupCount));
    int total = 0;
    for (int g = 0; g < groupCount; ++g)
    {
        CullingGroup& group = *groups[g];
        GroupRecord& record = data->groups[g];
        // Bands are computed whichever camera culls. For a group with bands that targets another
        // camera, removing the visibility bit turns type 3 into 2; without bands, 1 becomes 0.
        int type = group.GetUpdateType();
        // Visibility is only computed for the camera the group targets.
        if ((type & CullingGroup::kUpdateVisibility) && group.GetTargetCamera() != &camera)
            type &= ~CullingGroup::kUpdateVisibility;
        record.spheres = group.GetBoundingSpheres();
        record.states = group.GetCurrentStates();
        record.updateType = type;
        record.reference = Vector3f(0.0f, 0.0f, 0.0f);
        record.thresholds = nullptr;
        record.bandCount = 0;
        // Must stay false without bands: with a bandCount of 0 every state would pass the job's
        // beyond-last-band test and be hidden.
        record.cullBeyondLastBand = false;
        if (type & CullingGroup::kUpdateDistance)
        {
            record.reference = group.GetEffectiveDistanceReferencePoint();
            // Element 0 exists here, as GetUpdateType reports distance only when the threshold
            // array is not empty.
            record.thresholds = &group.GetBandThresholds()[0].lanes;
            record.bandCount = group.GetBandCount();
            record.cullBeyondLastBand = !group.IsLastBandInfinite();
        }
        total += group.GetBoundingSphereCount();
    }
    // Nothing will be scheduled, so no CleanUpJob will free the data and it has to be released
    // here.
    if (total == 0)
    {
        ORVANE_DELETE(data, kMemTempJobAlloc);
        return;
    }
    const int jobCount =
        std::min(CalculateJobCountWithMinIndicesPerJob(total, kMinSpheresPerJob), kMaxCullingGroupJobs);
    // Rounded up so that the jobs together cover every sphere: 1000 spheres over 3 jobs give 1002
    // / 3 = 334 each.
    const int perJob = (total + jobCount - 1) / jobCount;
    BlockRangeBalancedWorkload workload;
    workload.Init(data->jobs, static_cast<uint32_t>(perJob));
    // Groups are added in the same order as their records, because the job uses the values in
    // itemGroups to index groups.
    for (int g = 0; g < groupCount; ++g)
        AddGroupToWorkload(workload, static_cast<unsigned>(groups[g]->GetBoundingSphereCount()), data->workItems,
                           data->itemGroups);
    // From here the data belongs to the jobs and CleanUpJob deletes it.
    ScheduleJobForEachDependsInternal(fence, &CullGroupJob, data, static_cast<int>(workload.GetJobCount()), dependsOn,
                                      &CleanUpJob, kHighJobPriority);
}

// ---- Manager ----

CullingGroupManager::CullingGroupManager() : m_Groups(kMemCulling) {}

void CullingGroupManager::AddCullingGroup(CullingGroup* group)
{
    group->SetManagerIndex(static_cast<int>(m_Groups.size()));
    m_Groups.push_back(group);
}

void CullingGroupManager::RemoveCullingGroup(CullingGroup* group)
{
    // A group whose index does not lead back to itself is not in this list, and the call is
    // ignored.
    const int index = group->GetManagerIndex();
    if (index < 0 || index >= static_cast<int>(m_Groups.size()) || m_Groups[index] != group)
        return;
    // Removing A from A, B, C leaves C, B, with C's index corrected to 0. When the group is itself
    // the last, it is copied onto itself and given its old index again, which is why the reset to
    // -1 has to come at the end.
    m_Groups[index] = m_Groups.back();
    m_Groups[index]->SetManagerIndex(index);
    m_Groups.pop_back();
    group->SetManagerIndex(-1);
}

void CullingGroupManager::CullAndSendEvents(const SceneCullingParameters& parameters, const Camera& camera,
                                            const CullingOutput& output, const JobFence& dependsOn)
{
    JobFence fence;
    ScheduleCullingAllGroups(fence, parameters, camera, output, m_Groups.data(), static_cast<int>(m_Groups.size()),
                             dependsOn);
    // The fence stays unset when there were no groups or no spheres. Otherwise the wait is needed
    // because the notifications read the states the jobs write, and handlers may resize those
    // arrays.
    if (fence.IsSet())
        CompleteFenceInternal(fence);
    // Handlers may add, remove or dispose groups: the list is read afresh after each one.
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        CullingGroup* group = m_Groups[i];
        if (group->GetTargetCamera() != &camera)
            continue;
        group->NotifyVisible();
        // The handler may have removed the group, leaving another one or nothing in slot i.
        // Comparing the pointers settles this without touching an object that may be gone.
        if (i < m_Groups.size() && m_Groups[i] == group)
            group->NotifyInvisible();
    }
}

CullingGroupManager& GetCullingGroupManager()
{
    // Requires an initialized manager; callers that may run outside its lifetime use the pointer
    // version.
    return *s_CullingGroupManager;
}

CullingGroupManager* GetCullingGroupManagerPtr()
{
    return s_CullingGroupManager;
}

void InitializeCullingGroupManager()
{
    if (s_CullingGroupManager == nullptr)
        s_CullingGroupManager = ORVANE_NEW(CullingGroupManager, kMemCulling)();
}

void CleanupCullingGroupManager()
{
    ORVANE_DELETE(s_CullingGroupManager, kMemCulling);
    // The null tells late callers of GetCullingGroupManagerPtr that the manager is gone.
    s_CullingGroupManager = nullptr;
}
