/*
 * Drives playable controllers through the stages of a frame. Player loop hooks lead to one
 * manager: the time hooks tick controllers in jobs, and a stage hook first takes in scheduled
 * additions, removals and node changes, then prepares its jobs and hands them, grouped by
 * callback, to the process callbacks. Requests wait on atomic stacks shared by the whole file
 * until a stage drains them. While a stage runs, its job lists keep their size: new controllers
 * wait, and removed ones have their jobs emptied in place and dropped at the end.
 */
#include "Runtime/Director/Core/DirectorManager.h"

#include "Runtime/Director/Core/DirectorPlayer.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
DirectorManager::ConnectionPool s_ConnectionPool;
// Each holds small records (AtomicNode, data word 0 = what is scheduled) that the consumer
// frees after popping.
AtomicStack s_ControllersScheduledForAdd;
AtomicStack s_ControllersScheduledForRemoval;
AtomicStack s_PlayablesBeingAdded;
AtomicStack s_PlayablesBeingRemoved;
std::atomic<uint32_t> s_NextUniqueId{0};

// The last frame's time inputs, read by the tick jobs.
float s_DeltaTime = 0.0f;
float s_FixedDeltaTime = 0.0f;
float s_DspTime = 0.0f;
float s_UnscaledDeltaTime = 0.0f;

RuntimeStatic<DirectorManager> gDirectorManager(kMemDirector, alignof(DirectorManager), "Director", "gDirectorManager",
                                                RuntimeStatic<DirectorManager>::kInitializeAtRuntimeInit, 0);

const char* const kPlayableNamespace = "OrvaneEngine.Experimental.Director";

// The record is separate from the object, so one controller can wait for addition and removal at
// once. The object must not be null: PopRecord returns null for an empty stack, and the draining
// loops stop there.
void PushRecord(AtomicStack& stack, void* what)
{
    AtomicNode* record = ORVANE_NEW(AtomicNode, kMemDirector)();
    record->SetData(0, what);
    stack.Push(record);
}

template<class T>
T* PopRecord(AtomicStack& stack)
{
    AtomicNode* record = stack.Pop();
    if (record == nullptr)
        return nullptr;
    T* what = static_cast<T*>(record->GetData(0));
    ORVANE_DELETE(record, kMemDirector);
    return what;
}

ScriptingClassPtr PlayableScriptClass()
{
    return scripting_class_from_fullname("OrvaneEngine.dll", kPlayableNamespace, "Playable");
}

// Takes out the first match and fills the hole with the last element, so order is not kept:
// removing B from A, B, C, D leaves A, D, C. Returns false when the value is absent.
template<class T>
bool RemoveFirstSwapBack(dynamic_array<T>& array, const T& value)
{
    for (size_t i = 0; i < array.size(); ++i)
    {
        if (array[i] != value)
            continue;
        array[i] = array.back();
        array.pop_back();
        return true;
    }
    return false;
}

// Every job of the controller; the last job takes each hole and that slot is looked at again.
void RemoveJobsOf(dynamic_array<DirectorJob>& jobs, const PlayableController* controller)
{
    for (size_t i = 0; i < jobs.size();)
    {
        if (jobs[i].m_Controller != controller)
        {
            ++i;
            continue;
        }
        jobs[i] = jobs.back();
        jobs.pop_back();
    }
}

// The loop calls its hooks without arguments, so the stage is fixed as a template argument and
// every stage in the table gets a function of its own.
template<DirectorStage kStage>
void ExecuteStageHook()
{
    GetDirectorManager().ExecuteStage(kStage);
}

void AdvanceTimeHook()
{
    GetDirectorManager().OnAdvanceTime();
}

void FixedAdvanceTimeHook()
{
    GetDirectorManager().OnFixedAdvanceTime();
}

// Asks IsInitialized first because GetDirectorManager would create a manager just to empty it.
void ReleaseResourcesHook()
{
    if (gDirectorManager.IsInitialized())
        gDirectorManager->ReleaseResourcesCreatedViaScripting(false);
}

void ShutdownHook()
{
    if (gDirectorManager.IsInitialized())
        gDirectorManager->OnShutdownBeforeObjectCleanup();
}

// Pairs a member of PlayerLoopCallbacks with the function put there, so that InitializeClass and
// CleanupClass work from the same table.
struct HookSlot
{
    PlayerLoopCallbacks::Function PlayerLoopCallbacks::*slot;
    PlayerLoopCallbacks::Function hook;
};
const HookSlot kHooks[] = {
    {&PlayerLoopCallbacks::DirectorAdvanceTime, &AdvanceTimeHook},
    {&PlayerLoopCallbacks::DirectorFixedAdvanceTime, &FixedAdvanceTimeHook},
    {&PlayerLoopCallbacks::DirectorFixedUpdate, &ExecuteStageHook<DirectorStage::FixedUpdate>},
    {&PlayerLoopCallbacks::DirectorFixedUpdatePostPhysics, &ExecuteStageHook<DirectorStage::FixedUpdatePostPhysics>},
    {&PlayerLoopCallbacks::DirectorUpdate, &ExecuteStageHook<DirectorStage::Update>},
    {&PlayerLoopCallbacks::DirectorUpdateAnimationBegin, &ExecuteStageHook<DirectorStage::UpdateAnimationBegin>},
    {&PlayerLoopCallbacks::DirectorUpdateAnimationEnd, &ExecuteStageHook<DirectorStage::UpdateAnimationEnd>},
    {&PlayerLoopCallbacks::DirectorLateUpdate, &ExecuteStageHook<DirectorStage::LateUpdate>},
    {&PlayerLoopCallbacks::DirectorRenderImage, &ExecuteStageHook<DirectorStage::RenderImage>},
};
} // namespace

// ---- Connection pool ----

ConnectionList* DirectorManager::ConnectionPool::CreateItem(int bucket)
{
    ConnectionList* list = ORVANE_NEW(ConnectionList, kMemDirector)();
    list->m_Bucket = bucket;
    // Capacity doubles with the bucket: 4 ports a side in bucket 0, 8 in bucket 1, 16 in bucket 2.
    // The new list is counted as in use; a caller that puts it on the free stack instead has to
    // take that back.
    list->m_Inputs.reserve(size_t(4) << bucket);
    list->m_Outputs.reserve(size_t(4) << bucket);
    m_Created[bucket].fetch_add(1);
    m_InUse[bucket].fetch_add(1);
    return list;
}

// Reuses a free list if there is one, emptied but with its capacity kept. Otherwise it makes one
// on the spot and asks for more, which GrowEmptyBuckets supplies at the next time advance.
ConnectionList* DirectorManager::ConnectionPool::Allocate(int bucket)
{
    if (AtomicNode* node = m_Free[bucket].Pop())
    {
        m_InUse[bucket].fetch_add(1);
        ConnectionList* list = static_cast<ConnectionList*>(node->GetData(0));
        list->m_Inputs.clear();
        list->m_Outputs.clear();
        return list;
    }
    ConnectionList* list = CreateItem(bucket);
    uint32_t expected = m_GrowRequest.load();
    // A failed exchange loads the current value into expected, so the retry works with fresh data
    // and the loop ends once the request stands at 1.
    while (!m_GrowRequest.compare_exchange_weak(expected, 1u))
    {
    }
    return list;
}

void DirectorManager::ConnectionPool::Free(ConnectionList* list)
{
    if (list == nullptr)
        return;
    // The list must not be touched after the push, since another thread may take it at once. Data
    // word 0 of its link has to point back at the list, because that is where Allocate and
    // ClearUnsafe read it.
    m_InUse[list->m_Bucket].fetch_sub(1);
    m_Free[list->m_Bucket].Push(&list->m_Link);
}

// Moves the ports to a list of the next bucket, say from capacity 8 to 16, and frees the old one.
// The caller must go on with the returned pointer, as the old list may already belong to someone
// else.
ConnectionList* DirectorManager::ConnectionPool::SwitchBucket(ConnectionList* list)
{
    // There is no bucket above the last, so the list grows in place and keeps its address.
    if (list->m_Bucket >= kBucketCount - 1)
    {
        list->m_Inputs.reserve(list->m_Inputs.capacity() * 2);
        list->m_Outputs.reserve(list->m_Outputs.capacity() * 2);
        return list;
    }
    ConnectionList* next = Allocate(list->m_Bucket + 1);
    next->m_Inputs.assign(list->m_Inputs.begin(), list->m_Inputs.end());
    next->m_Outputs.assign(list->m_Outputs.begin(), list->m_Outputs.end());
    Free(list);
    return next;
}

void DirectorManager::ConnectionPool::GrowEmptyBuckets()
{
    if (m_GrowRequest.load() == 0)
        return;
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
    {
        const uint32_t created = m_Created[bucket].load();
        // A bucket that has created nothing has shown no demand, and one with free lists left
        // needs no more yet.
        if (created == 0 || !m_Free[bucket].IsEmpty())
            continue;
        // Growth follows the number created so far and is cut to a whole number: with a factor of
        // 0.5, 10 created adds 5, while 1 created adds none.
        const uint32_t count = static_cast<uint32_t>(static_cast<float>(created) * m_GrowthFactor);
        for (uint32_t i = 0; i < count; ++i)
        {
            ConnectionList* list = CreateItem(bucket);
            m_InUse[bucket].fetch_sub(1); // created free, not handed out
            m_Free[bucket].Push(&list->m_Link);
        }
    }
    m_GrowRequest.store(0);
}

// Deletes the lists on the free stacks; those in use stay with their holders. The popped link is
// part of the list and goes with it, so no other thread may use the stacks meanwhile.
void DirectorManager::ConnectionPool::ClearUnsafe()
{
    for (AtomicStack& stack : m_Free)
    {
        while (AtomicNode* node = stack.Pop())
        {
            ConnectionList* list = static_cast<ConnectionList*>(node->GetData(0));
            ORVANE_DELETE(list, kMemDirector);
        }
    }
}

void DirectorManager::ConnectionPool::ResetCountersForTests()
{
    ClearUnsafe();
    // The free lists are gone, so the lists still in use are the ones that count as created.
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        m_Created[bucket].store(m_InUse[bucket].load());
    m_GrowRequest.store(0);
}

DirectorManager::ConnectionPool& DirectorManager::GetConnectionPool()
{
    return s_ConnectionPool;
}

// ---- Class set-up ----

void DirectorManager::InitializeClass()
{
    for (const HookSlot& h : kHooks)
        gPlayerLoopCallbacks.*h.slot = h.hook;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The registration checks let this run again without a hook being called twice for one event.
    if (!callbacks.didDestroyWorld.IsRegistered(&ReleaseResourcesHook))
        callbacks.didDestroyWorld.Register(&ReleaseResourcesHook);
    if (!callbacks.exitPlayMode.IsRegistered(&ReleaseResourcesHook))
        callbacks.exitPlayMode.Register(&ReleaseResourcesHook);
    if (!callbacks.shutdownBeforeCleanupAllObjects.IsRegistered(&ShutdownHook))
        callbacks.shutdownBeforeCleanupAllObjects.Register(&ShutdownHook);
    s_NextUniqueId.store(0);
}

void DirectorManager::CleanupClass()
{
    // A slot is cleared if it still holds this file's hook; one that was given another function
    // since is left alone.
    for (const HookSlot& h : kHooks)
        if (gPlayerLoopCallbacks.*h.slot == h.hook)
            gPlayerLoopCallbacks.*h.slot = nullptr;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.didDestroyWorld.Unregister(&ReleaseResourcesHook);
    callbacks.exitPlayMode.Unregister(&ReleaseResourcesHook);
    callbacks.shutdownBeforeCleanupAllObjects.Unregister(&ShutdownHook);
    s_ConnectionPool.ClearUnsafe();
}

// ---- Manager ----

DirectorManager::StageLists::StageLists() : m_Parallel(kMemDirector), m_MainThread(kMemDirector), m_Groups(kMemDirector)
{
}

DirectorManager::DirectorManager()
    : m_AdvanceList(kMemDirector), m_FixedAdvanceList(kMemDirector), m_MethodTable(kMemDirector),
      m_Playables(kMemDirector)
{
}

DirectorManager::~DirectorManager()
{
    // Removal comes first because it also deletes the controllers already marked destroyed, which
    // nothing else would do once the manager is gone.
    StopPlayableControllersScheduledForRemoval();
    // Controllers waiting to be added belong to their players; only the records go.
    while (PopRecord<PlayableController>(s_ControllersScheduledForAdd) != nullptr)
    {
    }
    ReleaseResourcesCreatedViaScripting(false);
}

DirectorManager& GetDirectorManager()
{
    if (!gDirectorManager.IsInitialized())
        gDirectorManager.Initialize();
    return *gDirectorManager;
}

void ResetDirectorManagerForTests()
{
    gDirectorManager.Destroy();
    while (PopRecord<PlayableController>(s_ControllersScheduledForAdd) != nullptr)
    {
    }
    s_ConnectionPool.ResetCountersForTests();
    s_NextUniqueId.store(0);
    s_DeltaTime = s_FixedDeltaTime = s_DspTime = s_UnscaledDeltaTime = 0.0f;
}

// ---- Scheduling ----

void DirectorManager::ScheduleForAdd(PlayableController* controller)
{
    // A running stage walks the job lists, partly on workers, and an append could move them. The
    // controller then waits for the start of the next stage; outside a stage it is registered at
    // once.
    if (!m_ExecutingStage)
        AddToManager(controller);
    else
        PushRecord(s_ControllersScheduledForAdd, controller);
}

// Takes effect when the next stage begins. Until then the controller stays registered and must
// stay alive, as the removal still reads it.
void DirectorManager::ScheduleForRemoval(PlayableController* controller)
{
    PushRecord(s_ControllersScheduledForRemoval, controller);
}

void DirectorManager::ScheduleForInsertion(Playable* playable)
{
    PushRecord(s_PlayablesBeingAdded, playable);
}

void DirectorManager::ScheduleForDestruction(Playable* playable)
{
    // The flag keeps a node from being queued twice, which would delete it twice.
    if (playable == nullptr || playable->m_ScheduledForDestruction)
        return;
    playable->m_ScheduledForDestruction = true;
    // The script object keeps the node in its registered native-pointer field; it is found by
    // the field's registered offset, and only in objects of the script playable class.
    if (ScriptingObjectPtr instance = playable->GetScriptInstance())
    {
        ScriptingClassPtr base = PlayableScriptClass();
        ScriptingClassPtr klass = scripting_object_get_class(instance);
        ScriptingFieldPtr field = base != nullptr ? scripting_class_get_field_from_name(base, "m_Ptr") : nullptr;
        if (field != nullptr && (klass == base || scripting_class_has_parent(klass, base)))
        {
            // The pointer is cleared now and not at the deletion, so the script object no longer
            // names the node while it waits on the stack.
            const intptr_t none = 0;
            std::memcpy(reinterpret_cast<char*>(instance) + scripting_field_get_offset(field), &none, sizeof(none));
        }
    }
    PushRecord(s_PlayablesBeingRemoved, playable);
}

uint32_t DirectorManager::GenerateUniqueId()
{
    // fetch_add returns the old value, so the first id after a reset is 1, and threads asking at
    // once get different ids.
    return s_NextUniqueId.fetch_add(1) + 1;
}

// ---- Registration ----

void DirectorManager::AddToManager(PlayableController* controller)
{
    // The prepare stage decides which clock ticks the controller: those prepared in FixedUpdate
    // get the fixed step, the others the step of their time mode. A controller is in one of the
    // two lists, not both.
    const DirectorStage prepareStage = controller->GetPrepareStage();
    if (prepareStage == DirectorStage::FixedUpdate)
        m_FixedAdvanceList.push_back(controller);
    else
        m_AdvanceList.push_back(controller);

    StageLists& prepare = m_Stages[static_cast<int>(prepareStage)];
    const dynamic_array<DirectorPlayer*>& players = controller->GetPlayers();
    dynamic_array<StageDesc> stages(kMemTempAlloc);
    // Players, output ports, roots and hashes are parallel arrays, and index i describes one
    // binding. A binding gives one prepare job and one process job for each stage its player
    // names, so two players with two stages each give 2 prepare and 4 process jobs.
    for (size_t i = 0; i < players.size(); ++i)
    {
        const DirectorJob job{controller, players[i], controller->GetOutputPorts()[i], controller->GetRoots()[i],
                              controller->GetTopologyHashes()[i]};
        (controller->GetFrameData().m_Multithreadable ? prepare.m_Parallel : prepare.m_MainThread).push_back(job);

        stages.clear();
        players[i]->GetStages(stages);
        for (const StageDesc& desc : stages)
        {
            dynamic_array<ProcessFrameJobGroup>& groups = m_Stages[static_cast<int>(desc.m_Stage)].m_Groups;
            ProcessFrameJobGroup* group = nullptr;
            // Jobs with the same callback share a group, so the callback is called once for the
            // stage with the bindings of different controllers together.
            for (ProcessFrameJobGroup& candidate : groups)
            {
                if (candidate.m_Callback == desc.m_Callback)
                {
                    group = &candidate;
                    break;
                }
            }
            if (group == nullptr)
            {
                // A group stays when its last job goes, so a callback can be handed an empty list
                // and has to accept it.
                group = &groups.emplace_back();
                group->m_Callback = desc.m_Callback;
                group->m_Jobs.set_memory_label(kMemDirector);
            }
            // The hash is left at 0 because topology changes are tracked in the prepare jobs
            // alone.
            group->m_Jobs.push_back(DirectorJob{job.m_Controller, job.m_Player, job.m_OutputPort, job.m_Root, 0});
        }
    }
}

void DirectorManager::RemoveFromManager(PlayableController* controller)
{
    // Both lists are searched before deciding. A controller found in neither has no jobs to take
    // out, so a second removal does nothing.
    const bool inAdvance = RemoveFirstSwapBack(m_AdvanceList, controller);
    const bool inFixed = RemoveFirstSwapBack(m_FixedAdvanceList, controller);
    if (!inAdvance && !inFixed)
        return;
    if (m_ExecutingStage)
    {
        // A callback of the running stage (its player destroyed, say): the stage walks these
        // lists, here and in the prepare jobs, so its jobs are emptied in place and dropped
        // once the stage is done.
        RetireJobsOf(controller);
        return;
    }
    // Prepare jobs sit in the lists of one stage, so GetPrepareStage must still give the answer it
    // gave at registration. Process jobs may be in any stage, so every group is searched.
    StageLists& prepare = m_Stages[static_cast<int>(controller->GetPrepareStage())];
    RemoveJobsOf(prepare.m_Parallel, controller);
    RemoveJobsOf(prepare.m_MainThread, controller);
    for (StageLists& stage : m_Stages)
        for (ProcessFrameJobGroup& group : stage.m_Groups)
            RemoveJobsOf(group.m_Jobs, controller);
}

void DirectorManager::RetireJobsOf(const PlayableController* controller)
{
    // Workers may still be reading and writing these jobs, so the preparation has to finish before
    // any are overwritten.
    CompleteFenceInternal(m_PrepareFence);
    const auto retire = [&](dynamic_array<DirectorJob>& jobs)
    {
        for (DirectorJob& job : jobs)
            if (job.m_Controller == controller)
            {
                // A default job has no controller. RunPrepare skips it by that mark, and process
                // callbacks later in the stage can meet it too. The array keeps its length, so
                // loops over it stay valid.
                job = DirectorJob();
                m_HasRetiredJobs = true;
            }
    };
    for (StageLists& stage : m_Stages)
    {
        retire(stage.m_Parallel);
        retire(stage.m_MainThread);
        for (ProcessFrameJobGroup& group : stage.m_Groups)
            retire(group.m_Jobs);
    }
}

void DirectorManager::DropRetiredJobs()
{
    if (!m_HasRetiredJobs)
        return;
    m_HasRetiredJobs = false;
    for (StageLists& stage : m_Stages)
    {
        // Searching for the null controller finds just the jobs that RetireJobsOf emptied.
        RemoveJobsOf(stage.m_Parallel, nullptr);
        RemoveJobsOf(stage.m_MainThread, nullptr);
        for (ProcessFrameJobGroup& group : stage.m_Groups)
            RemoveJobsOf(group.m_Jobs, nullptr);
    }
}

void DirectorManager::RemoveFromManager(DirectorPlayer* player)
{
    // Matches are collected first, because removing a controller reorders the very lists being
    // walked.
    dynamic_array<PlayableController*> found(kMemTempAlloc);
    for (const dynamic_array<PlayableController*>* list : {&m_AdvanceList, &m_FixedAdvanceList})
    {
        for (PlayableController* controller : *list)
        {
            bool drives = false;
            bool drivesOther = false;
            // A controller goes only if this player is the sole one it drives: players P, P lead
            // to removal, while P, Q leave it registered for the sake of Q.
            for (DirectorPlayer* p : controller->GetPlayers())
                (p == player ? drives : drivesOther) = true;
            if (drives && !drivesOther)
                found.push_back(controller);
        }
    }
    for (PlayableController* controller : found)
        RemoveFromManager(controller);
}

int16_t DirectorManager::CacheScriptingMethodsForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return -1;
    // The result is a position counted from 1, or -1 for a class without methods to call. Entries
    // are stored under the first non-generic parent, so classes that share it share one entry.
    if (auto it = m_MethodMap.find(klass); it != m_MethodMap.end())
        return it->second;
    ScriptingClassPtr base = PlayableScriptClass();
    ScriptingClassPtr parent = Scripting::GetFirstNonGenericParentClass(klass, base);
    if (auto it = m_MethodMap.find(parent); it != m_MethodMap.end())
        return it->second;

    PlayableMethods methods;
    methods.m_PrepareFrame = Scripting::GetOverrideMethodOnly("PrepareFrame", klass, base);
    methods.m_ProcessFrame = Scripting::GetOverrideMethodOnly("ProcessFrame", klass, base);
    methods.m_OnSetTime = Scripting::GetOverrideMethodOnly("OnSetTime", klass, base);
    methods.m_OnSetPlayState = Scripting::GetOverrideMethodOnly("OnSetPlayState", klass, base);
    const bool any = !methods.m_PrepareFrame.IsNull() || !methods.m_ProcessFrame.IsNull() ||
                     !methods.m_OnSetTime.IsNull() || !methods.m_OnSetPlayState.IsNull();
    // The -1 is remembered as well, so the overrides are not looked up again. The size limit keeps
    // positions within int16_t: the last one given out is 32767.
    if (!any || m_MethodTable.size() >= static_cast<size_t>(std::numeric_limits<int16_t>::max()))
    {
        m_MethodMap[parent] = -1;
        return -1;
    }
    m_MethodTable.push_back(methods);
    // The size after the append is the position counted from 1, so the first class gets 1.
    const int16_t index = static_cast<int16_t>(m_MethodTable.size());
    m_MethodMap[parent] = index;
    return index;
}

const PlayableMethods& DirectorManager::GetScriptMethods(int16_t index) const
{
    // Undoes the count from 1, so 0 and -1 must not be passed. Positions lose their meaning once
    // ReleaseResourcesCreatedViaScripting clears the table, and a later append may move the entry
    // behind the reference.
    return m_MethodTable[static_cast<size_t>(index - 1)];
}

// ---- Frame ----

float DirectorManager::StepForMode(DirectorUpdateMode mode)
{
    switch (mode)
    {
    case DirectorUpdateMode::DspTime:
        return s_DspTime;
    case DirectorUpdateMode::DeltaTime:
        return s_DeltaTime;
    case DirectorUpdateMode::UnscaledDeltaTime:
        return s_UnscaledDeltaTime;
    // Any other mode gets a step of 0, so its controllers are ticked without moving on.
    default:
        return 0.0f;
    }
}

void DirectorManager::TickJob(void* userData, unsigned index)
{
    // Runs on a worker, one controller for each index. The step values were written before the
    // jobs were scheduled and do not change until the fence is complete.
    PlayableController* controller = static_cast<DirectorManager*>(userData)->m_AdvanceList[index];
    controller->Tick(StepForMode(controller->GetTimeUpdateMode()));
}

void DirectorManager::FixedTickJob(void* userData, unsigned index)
{
    // The controller's own time mode is not asked here: the fixed step applies to the whole list.
    static_cast<DirectorManager*>(userData)->m_FixedAdvanceList[index]->Tick(s_FixedDeltaTime);
}

void DirectorManager::OnAdvanceTime()
{
    // Comes before the early return, so that lists used up by nodes without a registered
    // controller are restocked too.
    s_ConnectionPool.GrowEmptyBuckets();
    if (m_AdvanceList.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    s_DeltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    s_DspTime = s_DeltaTime;
    s_UnscaledDeltaTime = time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f;
    JobFence fence;
    ScheduleJobForEachInternal(fence, &TickJob, this, static_cast<int>(m_AdvanceList.size()), nullptr);
    // The jobs index the member list directly, so the hook waits here; when it returns, the
    // controllers have their new time and the list may change again.
    CompleteFenceInternal(fence);
}

void DirectorManager::OnFixedAdvanceTime()
{
    if (m_FixedAdvanceList.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    s_FixedDeltaTime = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    JobFence fence;
    ScheduleJobForEachInternal(fence, &FixedTickJob, this, static_cast<int>(m_FixedAdvanceList.size()), nullptr);
    CompleteFenceInternal(fence);
}

void DirectorManager::RunPrepare(DirectorJob& job)
{
    if (job.m_Controller == nullptr)
        return; // emptied by a callback earlier in the stage
    uint64_t hash = 0;
    // The walk fills in a hash of the graph's shape, which is compared with the one kept in the
    // job. If 7 is kept and 7 comes back, nothing more happens; if 9 comes back, the change is
    // flagged, the player is told and 9 is kept.
    job.m_Controller->PrepareFrame(job.m_Root, hash);
    // A callback of this preparation may have emptied the job itself.
    if (job.m_Controller == nullptr || hash == job.m_TopologyHash)
        return;
    FrameData& frameData = job.m_Controller->GetFrameData();
    // Two bindings of one controller may prepare on two workers at once.
    std::atomic_ref<uint32_t>(frameData.m_Flags).fetch_or(FrameData::kTopologyChanged);
    job.m_Player->PostProcessTopologyChangeMultithreaded(frameData, job.m_Root, job.m_OutputPort);
    // Stored last, so the next frame with the same shape skips the player's extra work.
    job.m_TopologyHash = hash;
}

void DirectorManager::PrepareJob(void* userData, unsigned index)
{
    RunPrepare((*static_cast<dynamic_array<DirectorJob>*>(userData))[index]);
}

void DirectorManager::ExecuteStage(DirectorStage stage)
{
    // Additions are drained before removals. A controller that was both added and removed since
    // the last stage is thus registered and then taken out, and no waiting record outlives a
    // deleted controller.
    while (PlayableController* controller = PopRecord<PlayableController>(s_ControllersScheduledForAdd))
        AddToManager(controller);
    StopPlayableControllersScheduledForRemoval();
    InsertAndDestroyPendingPlayables();

    // From here on ScheduleForAdd defers and RemoveFromManager empties jobs instead of moving
    // them.
    m_ExecutingStage = true;
    StageLists& lists = m_Stages[static_cast<int>(stage)];
    // Workers start first, so the main thread prepares its own jobs alongside them instead of
    // waiting.
    if (!lists.m_Parallel.empty())
        ScheduleJobForEachInternal(m_PrepareFence, &PrepareJob, &lists.m_Parallel,
                                   static_cast<int>(lists.m_Parallel.size()), nullptr);
    for (DirectorJob& job : lists.m_MainThread)
        RunPrepare(job);
    // Process callbacks rely on the whole stage being prepared, so none starts before the workers
    // are done.
    CompleteFenceInternal(m_PrepareFence);
    // Callbacks run on this thread; controllers they play are registered at the next stage, and
    // those they remove leave empty jobs behind until the stage is done.
    for (size_t i = 0; i < lists.m_Groups.size(); ++i)
        lists.m_Groups[i].m_Callback(lists.m_Groups[i].m_Jobs);
    m_ExecutingStage = false;
    DropRetiredJobs();
}

void DirectorManager::StopPlayableControllersScheduledForRemoval()
{
    while (PlayableController* controller = PopRecord<PlayableController>(s_ControllersScheduledForRemoval))
    {
        // The jobs go before the controller does, as they hold its plain address. One that is
        // merely stopped is not deleted.
        RemoveFromManager(controller);
        if (controller->IsDestroyed())
            ORVANE_DELETE(controller, kMemDirector);
    }
}

void DirectorManager::InsertAndDestroyPendingPlayables()
{
    // Insertion comes first so that a node created and released since the last stage is in the
    // list when its removal looks for it. The other way round, a freed address would be left in
    // m_Playables.
    while (Playable* playable = PopRecord<Playable>(s_PlayablesBeingAdded))
        m_Playables.push_back(playable);
    // The whole batch is gathered before anything is deleted, so one detach pass covers it and no
    // node in it is freed while others still name it.
    dynamic_array<Playable*> doomed(kMemTempAlloc);
    while (Playable* playable = PopRecord<Playable>(s_PlayablesBeingRemoved))
        doomed.push_back(playable);
    if (doomed.empty())
        return;
    DetachDoomedPlayables(doomed);
    for (Playable* playable : doomed)
    {
        RemoveFirstSwapBack(m_Playables, playable);
        playable->DeallocateResources();
        ORVANE_DELETE(playable, kMemDirector);
    }
}

// A script may release a node that other script nodes or a playing controller still name;
// left there, the next walk would follow a freed node. The registered nodes' ports that name
// it are emptied (weights kept, as Disconnect keeps them) and jobs rooted at it dropped, before
// it is destroyed. Only addresses are compared: a port may name a node its creator freed.
// Nodes made without a script object belong to their creator, who unlinks them.
void DirectorManager::DetachDoomedPlayables(dynamic_array<Playable*>& doomed)
{
    // Sorted by address for the binary search in isDoomed, which runs for every port and job
    // below.
    std::sort(doomed.begin(), doomed.end());
    // A player may keep nodes of the graph it plays outside its jobs (an animator keeps its root
    // and the controller playables in it), also while stopped: every player hears what goes.
    dynamic_array<Object*> players(kMemTempAlloc);
    Object::FindObjectsOfType(DirectorPlayer::kClassID, players, false);
    for (Object* player : players)
        static_cast<DirectorPlayer*>(player)->PlayablesDestroyed(doomed);
    const auto isDoomed = [&](const Playable* node)
    { return IsRealNode(node) && std::binary_search(doomed.begin(), doomed.end(), node); };
    for (Playable* node : m_Playables)
    {
        // The ports of a doomed node are left as they are, since the node itself is about to go.
        if (isDoomed(node))
            continue;
        for (dynamic_array<PortConnection>* ports : {&node->m_Connections->m_Inputs, &node->m_Connections->m_Outputs})
            for (PortConnection& port : *ports)
                if (isDoomed(port.m_Node))
                    port.m_Node = nullptr;
    }

    // Works like RemoveJobsOf, but by root. With D1, K, D2 and both D doomed, D2 moves into slot
    // 0, is looked at again there and gives way to K, which leaves K alone. The controller stays
    // registered and keeps being ticked.
    const auto dropJobsRootedInDoomed = [&](dynamic_array<DirectorJob>& jobs)
    {
        for (size_t i = 0; i < jobs.size();)
        {
            if (!isDoomed(jobs[i].m_Root))
            {
                ++i;
                continue;
            }
            jobs[i] = jobs.back();
            jobs.pop_back();
        }
    };
    for (StageLists& stage : m_Stages)
    {
        dropJobsRootedInDoomed(stage.m_Parallel);
        dropJobsRootedInDoomed(stage.m_MainThread);
        for (ProcessFrameJobGroup& group : stage.m_Groups)
            dropJobsRootedInDoomed(group.m_Jobs);
    }
}

void DirectorManager::ReleaseResourcesCreatedViaScripting(bool)
{
    // Positions handed out by CacheScriptingMethodsForClass end here; classes have to be looked up
    // again afterwards.
    m_MethodMap.clear();
    m_MethodTable.clear();
    // Scheduling only pushes records and leaves m_Playables as it is, so the loop can walk it; the
    // list shrinks in the call below. Nodes already waiting for destruction are passed over by
    // their flag.
    for (Playable* playable : m_Playables)
        ScheduleForDestruction(playable);
    InsertAndDestroyPendingPlayables();
}

void DirectorManager::OnShutdownBeforeObjectCleanup()
{
    // Players shut down while the nodes still exist, and the nodes are released after that. A
    // player driven by several controllers is told once for each binding.
    for (const dynamic_array<PlayableController*>* list : {&m_AdvanceList, &m_FixedAdvanceList})
        for (PlayableController* controller : *list)
            for (DirectorPlayer* player : controller->GetPlayers())
                player->OnShutdown();
    ReleaseResourcesCreatedViaScripting(false);
}

const dynamic_array<DirectorJob>& DirectorManager::GetParallelPrepareJobs(DirectorStage stage) const
{
    // Refers to the live list, so what the caller sees changes with later registrations, removals
    // and stages.
    return m_Stages[static_cast<int>(stage)].m_Parallel;
}

const dynamic_array<DirectorJob>& DirectorManager::GetMainThreadPrepareJobs(DirectorStage stage) const
{
    return m_Stages[static_cast<int>(stage)].m_MainThread;
}

const dynamic_array<ProcessFrameJobGroup>& DirectorManager::GetProcessGroups(DirectorStage stage) const
{
    return m_Stages[static_cast<int>(stage)].m_Groups;
}
