/*
 * Steps the listed particle systems once per frame in two halves. BeginUpdateAll does the
 * main-thread part, deals out collision rays and schedules one job per system; SyncJobs waits for
 * the jobs and finishes each system with Update2; EndUpdateAll calls it, then sends collision
 * messages and drops finished systems. In between, jobs may still be working on the particle
 * streams, so code here that needs them settled calls SyncJobs first. The shared state is one
 * manager object holding the list, the fences and the jobsInFlight flag.
 */
#include "Runtime/ParticleSystem/ParticleSystemManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleBindings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <algorithm>

namespace
{
// Null before InitializeClass and after CleanupClass. Manager() dereferences it untested, so the
// entry points check it first.
ParticleSystemManager* gParticleSystemManager = nullptr;

// Lists of up to this many jobs live on the stack.
constexpr int kMaxStackJobs = 124;
// Longer lists are not sorted, to bound the main thread's cost.
constexpr int kMaxSortedJobs = 64;
// Bounds only the memory AddToManager reserves up front; it is not a limit on the particles
// themselves.
constexpr int kMaxReservedParticles = 50000;

// Read directly: the script-facing count would wait for the jobs being set up.
int ParticleCount(const ParticleSystem& system)
{
    return static_cast<int>(system.GetParticles().array_size());
}

bool HasActiveGameObject(const ParticleSystem& system)
{
    const Orvane::GameObject* go = system.GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

void OnTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<ParticleSystem*>(static_cast<Object*>(receiver))->TransformChanged(data.GetInt());
}

// A script may change or delete the emission mesh while this frame's job samples it.
void OnDidModifyMesh(void* receiver, int, MessageData&)
{
    ParticleSystem::SyncJobs();
    static_cast<ParticleSystem*>(static_cast<Object*>(receiver))->GetShapeModule().DidModifyMeshData();
}

void OnDidDeleteMesh(void* receiver, int, MessageData&)
{
    ParticleSystem::SyncJobs();
    static_cast<ParticleSystem*>(static_cast<Object*>(receiver))->GetShapeModule().DidDeleteMesh();
}

void UpdateAllAfterLoad()
{
    // Runs both halves back to back, so no simulation job of this step is left running when the
    // callback returns.
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
}

ParticleSystemManager& Manager()
{
    return *gParticleSystemManager;
}
} // namespace

ParticleSystemManager::ParticleSystemManager()
{
    activeEmitters.reserve(32);
    GlobalCallbacks::Get().afterCullingOfRendererType[Renderer::kRendererParticleSystem].Register(
        &ParticleSystem::RendererCullingOutputReady);
}

ParticleSystemManager::~ParticleSystemManager()
{
    GlobalCallbacks::Get().afterCullingOfRendererType[Renderer::kRendererParticleSystem].Unregister(
        &ParticleSystem::RendererCullingOutputReady);
}

ParticleSystemManager* GetParticleSystemManagerPtr()
{
    return gParticleSystemManager;
}

void ParticleSystem::InitializeClass()
{
    // A second set-up keeps the manager and the systems it lists.
    if (gParticleSystemManager == nullptr)
        gParticleSystemManager = ORVANE_NEW(ParticleSystemManager, kMemParticles)();
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChanged,
                                               MessageIdentifier::kInt);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidModifyMesh, &OnDidModifyMesh,
                                               MessageIdentifier::kNoParameter);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnDidDeleteMesh, Mesh::kClassID);
    gPlayerLoopCallbacks.ParticleSystemBeginUpdateAll = &ParticleSystem::BeginUpdateAll;
    gPlayerLoopCallbacks.ParticleSystemEndUpdateAll = &ParticleSystem::EndUpdateAll;
    // The test keeps a second set-up from registering the callback twice.
    if (!GlobalCallbacks::Get().cleanupAfterLoad.IsRegistered(&UpdateAllAfterLoad))
        GlobalCallbacks::Get().cleanupAfterLoad.Register(&UpdateAllAfterLoad);
    RegisterParticleSystemModuleBindings();
}

void ParticleSystem::CleanupClass()
{
    GlobalCallbacks::Get().cleanupAfterLoad.Unregister(&UpdateAllAfterLoad);
    gPlayerLoopCallbacks.ParticleSystemBeginUpdateAll = nullptr;
    gPlayerLoopCallbacks.ParticleSystemEndUpdateAll = nullptr;
    if (gParticleSystemManager != nullptr)
    {
        // The fences are members of the manager, so both are waited for before it is deleted.
        CompleteFenceInternal(gParticleSystemManager->jobFence);
        CompleteFenceInternal(gParticleSystemManager->collisionJobFence);
    }
    ORVANE_DELETE(gParticleSystemManager, kMemParticles);
    gParticleSystemManager = nullptr;
}

// ---- list membership ---------------------------------------------------------------

void ParticleSystem::AddToManager()
{
    // A non-negative index means the system is already listed; adding it again would give it two
    // entries and so two updates per frame.
    if (m_ManagerIndex >= 0 || gParticleSystemManager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& list = Manager().activeEmitters;
    m_ManagerIndex = static_cast<int>(list.size());
    list.push_back(this);
    const int reserve =
        std::min(m_InitialModule->GetMaxNumParticles(), std::min(CalculateMaxActiveParticles(), kMaxReservedParticles));
    // Rounds up to whole blocks of 64: 100 particles reserve 163 / 64 * 64 = 128, and the cap of
    // 50000 reserves 50048.
    if (reserve > 0)
        m_Particles->array_reserve((size_t(reserve) + 63) / 64 * 64);
}

void ParticleSystem::RemoveFromManager()
{
    if (m_ManagerIndex < 0 || gParticleSystemManager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& list = Manager().activeEmitters;
    const size_t index = size_t(m_ManagerIndex);
    // The last system fills the gap, so removal costs the same at any position but changes the
    // list's order. With A, B, C listed, removing A leaves C, B and gives C index 0. Loops that
    // remove while walking must look at the same position again.
    list[index] = list.back();
    list[index]->m_ManagerIndex = m_ManagerIndex;
    list.pop_back();
    // Set last: when the system is itself the last entry, the line that updates the moved system's
    // index has just written to this same field.
    m_ManagerIndex = -1;
}

// ---- the frame ---------------------------------------------------------------------

bool ParticleSystem::CompareJobs(const ParticleSystem* a, const ParticleSystem* b)
{
    // Strictly greater, so equal counts compare false both ways, as std::sort requires.
    return a->m_Particles->array_size() > b->m_Particles->array_size();
}

void ParticleSystem::SortJobsLargestFirst(ParticleSystem** systems, int count)
{
    if (count <= kMaxSortedJobs)
        std::sort(systems, systems + count, &CompareJobs);
}

void ParticleSystem::UpdateFunction(void* userData)
{
    // The job carries a single pointer, so its time step and ray budget are read from fields the
    // main thread filled before scheduling.
    ParticleSystem& system = *static_cast<ParticleSystem*>(userData);
    Update1(system, system.GetParticles(), system.m_JobDeltaTime, false, false, system.m_RayBudget);
}

void ParticleSystem::BeginUpdateAll()
{
    if (gParticleSystemManager == nullptr)
        return;
    ParticleSystemManager& manager = Manager();
    const float dt = GetTimeManager().GetDeltaTime();
    // With no time passed nothing is scheduled and jobsInFlight isn't raised.
    if (dt == 0.0f)
        return;
    // Geometry jobs from the last rendering still read the particle streams, which this step is
    // about to change.
    SyncRenderJobs();
    dynamic_array<ParticleSystem*>& list = manager.activeEmitters;
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        if (!HasActiveGameObject(system))
        {
            // Another system now holds this position: it is examined next.
            system.RemoveFromManager();
            continue;
        }
        system.m_State->updatedByJobs = true;
        Update0(system, dt, false);
        ++i;
    }
    // From here until SyncJobs has run Update2, the step counts as unfinished.
    manager.jobsInFlight = true;
    AssignRayBudgets();

    // Collision jobs first in one buffer, the others after them.
    const int count = static_cast<int>(list.size());
    ParticleSystem* stackSystems[kMaxStackJobs];
    Job stackJobs[kMaxStackJobs];
    dynamic_array<ParticleSystem*> heapSystems(kMemTempAlloc);
    dynamic_array<Job> heapJobs(kMemTempAlloc);
    ParticleSystem** systems = stackSystems;
    Job* jobs = stackJobs;
    if (count > kMaxStackJobs)
    {
        heapSystems.resize_uninitialized(size_t(count));
        heapJobs.resize_uninitialized(size_t(count));
        systems = heapSystems.data();
        jobs = heapJobs.data();
    }
    int collisionCount = 0;
    // Two passes split the list while keeping its order: with A and C colliding and B not, the
    // buffer holds A, C, B and collisionCount is 2. Both passes together fill exactly count
    // entries.
    for (ParticleSystem* system : list)
        if (system->m_CollisionModule->GetEnabled())
            systems[collisionCount++] = system;
    int next = collisionCount;
    for (ParticleSystem* system : list)
        if (!system->m_CollisionModule->GetEnabled())
            systems[next++] = system;
    // Each part is measured against the sorting limit by itself: with 70 collision jobs and 20
    // others, only the 20 are sorted.
    SortJobsLargestFirst(systems, collisionCount);
    SortJobsLargestFirst(systems + collisionCount, count - collisionCount);
    for (int i = 0; i < count; ++i)
    {
        systems[i]->m_JobDeltaTime = dt;
        jobs[i] = Job{&UpdateFunction, systems[i]};
    }
    // High priority because this thread waits for these jobs just below, while the others may run
    // on until SyncJobs.
    ScheduleDifferentJobsConcurrent(manager.collisionJobFence, jobs, collisionCount, kHighJobPriority);
    ScheduleDifferentJobsConcurrent(manager.jobFence, jobs + collisionCount, count - collisionCount,
                                    kNormalJobPriority);
    // Collision jobs query physics, which the rest of the frame may change.
    CompleteFenceInternal(manager.collisionJobFence);
}

void ParticleSystem::SyncJobs()
{
    if (gParticleSystemManager == nullptr)
        return;
    ParticleSystemManager& manager = Manager();
    if (!manager.jobsInFlight)
    {
        SyncRenderJobs();
        return;
    }
    // Only this fence is left to wait for: BeginUpdateAll has already completed the collision one,
    // and it waited for the render jobs before raising the flag.
    CompleteFenceInternal(manager.jobFence);
    if (GetTimeManager().GetDeltaTime() == 0.0f)
        return;
    // Update2 removes no listed system, but sub-emitter playback may append a child that was
    // not running: by index, over the systems of this frame only.
    const size_t count = manager.activeEmitters.size();
    for (size_t i = 0; i < count; ++i)
        Update2(*manager.activeEmitters[i], false);
    // Lowered after the loop, so later calls in the frame only wait for render jobs and Update2
    // isn't repeated for the same step.
    manager.jobsInFlight = false;
}

void ParticleSystem::SyncRenderJobs()
{
    // A fence of 0 stands for no geometry jobs outstanding.
    if (gParticleSystemManager == nullptr || Manager().renderJobsFence == 0)
        return;
    GetGfxDevice().WaitOnCPUFence(Manager().renderJobsFence);
    Manager().renderJobsFence = 0;
}

void ParticleSystem::OnGeometryJobsScheduled(uint32_t fence)
{
    // There is one slot, so a new fence replaces the old; RendererCullingOutputReady calls
    // SyncJobs before it schedules the next camera's jobs.
    if (gParticleSystemManager != nullptr)
        Manager().renderJobsFence = fence;
}

void ParticleSystem::EndUpdateAll()
{
    if (gParticleSystemManager == nullptr)
        return;
    SyncJobs();
    dynamic_array<ParticleSystem*>& list = Manager().activeEmitters;
    // The messages reach scripts, which may start, stop or destroy systems and so change the
    // list: the systems sending them (usually none) are taken by their IDs, each looked up again.
    dynamic_array<int> messaging(kMemTempAlloc);
    for (const ParticleSystem* system : list)
        if (system->m_CollisionModule->GetCollisionMessages())
            messaging.push_back(system->GetInstanceID());
    for (int id : messaging)
    {
        auto* system = dynamic_object_cast<ParticleSystem>(Object::IDToPointer(id));
        // Tested again because a script called for an earlier system may have switched this one's
        // messages off or deactivated its object.
        if (system != nullptr && system->m_CollisionModule->GetCollisionMessages() && HasActiveGameObject(*system))
        {
            CollisionEvents& events = system->m_Particles->collisionEvents;
            // Swapped before sending, so that the events the step's jobs recorded are the ones
            // delivered.
            events.SwapCollisionEventArrays();
            events.SendCollisionEvents(*system);
        }
    }
    for (size_t i = 0; i < list.size();)
    {
        ParticleSystem& system = *list[i];
        ParticleSystemState& st = *system.m_State;
        // A system that has stopped emitting stays listed until its last particle is gone, and one
        // that is empty but still emitting stays too. Removal moves the last system into this
        // position, so the index doesn't advance.
        if (ParticleCount(system) == 0 && st.playing && st.stopEmitting)
        {
            st.playing = false;
            system.RemoveFromManager();
            continue;
        }
        ++i;
    }
}

// ---- collision rays ----------------------------------------------------------------

bool ParticleSystem::SystemWannaRayCast(const ParticleSystem& system)
{
    const CollisionModule& collision = *system.m_CollisionModule;
    return collision.GetEnabled() && collision.GetType() == kCollisionWorld && system.m_RaycastSkipCountdown == 0 &&
           HasActiveGameObject(system);
}

void ParticleSystem::AssignRayBudgets()
{
    ParticleSystem* stackCollected[kMaxStackJobs];
    dynamic_array<ParticleSystem*> heapCollected(kMemTempAlloc);
    dynamic_array<ParticleSystem*>& list = Manager().activeEmitters;
    ParticleSystem** collected = stackCollected;
    if (list.size() > size_t(kMaxStackJobs))
    {
        heapCollected.resize_uninitialized(list.size());
        collected = heapCollected.data();
    }
    int collectedCount = 0;
    for (ParticleSystem* system : list)
    {
        const int quality = system->m_CollisionModule->GetQuality();
        // A change of quality restarts the skip cycle. At quality 2 the countdown starts at 4, so
        // the system casts on the fifth frame and every fifth one after that; at other qualities
        // it stays 0 and casting is possible each frame.
        if (quality != system->m_LastCollisionQuality)
        {
            system->m_RaycastSkipInterval = quality == 2 ? 4 : 0;
            system->m_RaycastSkipCountdown = system->m_RaycastSkipInterval;
            system->m_LastCollisionQuality = quality;
        }
        system->m_RayBudget = 0;
        if (SystemWannaRayCast(*system))
        {
            // Quality 0 gets a ray for each particle and takes nothing from the shared budget.
            if (quality >= 1)
                collected[collectedCount++] = system;
            else
                system->m_RayBudget = ParticleCount(*system);
        }
        // Stepped after the test above, which has to see this frame's value; a countdown of 0 is
        // the casting frame and starts the next cycle.
        if (system->m_RaycastSkipCountdown == 0)
            system->m_RaycastSkipCountdown = system->m_RaycastSkipInterval;
        else
            --system->m_RaycastSkipCountdown;
    }
    if (collectedCount == 0)
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    int total = quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0;
    // An even first share. With a budget of 1000 and systems of 100, 500 and 900 particles, the
    // share is 333, the grants are 100, 333 and 333, and 234 rays remain.
    const int share = std::max(0, total / collectedCount);
    for (int i = 0; i < collectedCount; ++i)
    {
        ParticleSystem& system = *collected[i];
        system.m_RayBudget = std::min(share, ParticleCount(system));
        total = std::max(0, total - system.m_RayBudget);
    }
    for (int i = 0; i < collectedCount; ++i)
    {
        ParticleSystem& system = *collected[i];
        // Hands out the remainder in list order, up to one ray per particle. In the same example
        // the second system takes 167 and reaches 500, and the third gets the last 67 for a total
        // of 400. When the budget is smaller than the number of systems the share is 0, and this
        // pass alone distributes the rays.
        const int extra = std::min(ParticleCount(system) - system.m_RayBudget, total);
        system.m_RayBudget += extra;
        total -= extra;
    }
}

void ParticleSystem::RendererCullingOutputReady(BaseRenderer** renderers, size_t count, const Camera* camera)
{
    // The simulation and the previous camera's geometry jobs are done before this camera's
    // jobs sort and read the streams.
    SyncJobs();
    // The sync above happens even when there is no camera or nothing visible; only the scheduling
    // is skipped.
    if (camera != nullptr && count != 0)
        ParticleSystemGeometryJob::ScheduleJobs(renderers, count, *camera);
}
