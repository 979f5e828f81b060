#pragma once
// DirectorManager: the one driver of every playable graph. It owns the connection-list pool,
// the registry of script-made nodes (inserted and destroyed at stage boundaries), the
// per-class cache of script callbacks and the work lists of playable controllers: which
// advance per frame or per fixed step, and which prepare and process jobs run in each of the
// seven stages. Nine player-loop slots call it.
//
// Threads: tick jobs and the parallel prepare lists run on job workers; everything else,
// registration included, runs on the main thread between stages. The scheduling and pool
// stacks are lock-free, so pushes are safe from any thread.
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <map>

class DirectorPlayer;
class Playable;
class PlayableController;
struct ConnectionList;

enum class DirectorStage : int32_t
{
    FixedUpdate = 0,
    FixedUpdatePostPhysics = 1,
    Update = 2,
    UpdateAnimationBegin = 3,
    UpdateAnimationEnd = 4,
    LateUpdate = 5,
    RenderImage = 6,
};
constexpr int kDirectorStageCount = 7;

enum class DirectorUpdateMode : int32_t
{
    DspTime = 0,
    DeltaTime = 1,
    UnscaledDeltaTime = 2,
    Manual = 3, // never advanced by the manager
};

struct DirectorJob
{
    PlayableController* m_Controller = nullptr;
    DirectorPlayer* m_Player = nullptr;
    int m_OutputPort = 0;
    Playable* m_Root = nullptr;
    uint64_t m_TopologyHash = 0; // the last hash seen for this binding (prepare lists only)
};

using DirectorStageCallback = void (*)(const dynamic_array<DirectorJob>& jobs);

// What a player asks for: its callback run in one stage.
struct StageDesc
{
    DirectorStageCallback m_Callback = nullptr;
    DirectorStage m_Stage = DirectorStage::Update;
};

struct ProcessFrameJobGroup
{
    DirectorStageCallback m_Callback = nullptr;
    dynamic_array<DirectorJob> m_Jobs;
};

// A script class's overrides; each null when the class does not override it.
struct PlayableMethods
{
    ScriptingMethodMono m_PrepareFrame;
    ScriptingMethodMono m_ProcessFrame;
    ScriptingMethodMono m_OnSetTime;
    ScriptingMethodMono m_OnSetPlayState;
};

class DirectorManager
{
public:
    static constexpr int kBucketCount = 5;

    // Connection lists by size class: bucket b holds lists whose port arrays start with room
    // for 4 << b ports. An empty bucket never refuses: it creates a list and asks for growth
    // at the next frame.
    class ConnectionPool
    {
    public:
        ConnectionList* Allocate(int bucket);
        void Free(ConnectionList* list);
        // Buckets 0-3 move to the next bucket; bucket 4 doubles in place.
        ConnectionList* SwitchBucket(ConnectionList* list);
        void GrowEmptyBuckets();
        // Frees every free list; lists in use are left alone.
        void ClearUnsafe();
        // Tests: the free lists freed and the counters as if only the lists in use were made.
        void ResetCountersForTests();

        uint32_t GetCreated(int bucket) const { return m_Created[bucket].load(); }
        uint32_t GetInUse(int bucket) const { return m_InUse[bucket].load(); }
        bool IsGrowRequested() const { return m_GrowRequest.load() != 0; }
        bool IsFreeEmpty(int bucket) const { return m_Free[bucket].IsEmpty(); }

    private:
        ConnectionList* CreateItem(int bucket);

        float m_GrowthFactor = 1.0f;
        std::atomic<uint32_t> m_GrowRequest{0};
        std::atomic<uint32_t> m_Created[kBucketCount] = {};
        std::atomic<uint32_t> m_InUse[kBucketCount] = {};
        AtomicStack m_Free[kBucketCount];
    };

    DirectorManager();
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    // Fills the nine player-loop slots and the global callbacks; CleanupClass undoes both and
    // frees the pool's free lists.
    static void InitializeClass();
    static void CleanupClass();

    static ConnectionPool& GetConnectionPool();

    void ScheduleForAdd(PlayableController* controller);
    static void ScheduleForRemoval(PlayableController* controller);
    static void ScheduleForInsertion(Playable* playable);
    // Clears the native pointer its script object keeps, so scripts see it released at once.
    void ScheduleForDestruction(Playable* playable);
    static uint32_t GenerateUniqueId();

    void AddToManager(PlayableController* controller);
    void RemoveFromManager(PlayableController* controller);
    // Controllers that drive this player and no other.
    void RemoveFromManager(DirectorPlayer* player);

    // -1: no callbacks; n >= 1: GetScriptMethods(n).
    int16_t CacheScriptingMethodsForClass(ScriptingClassPtr klass);
    const PlayableMethods& GetScriptMethods(int16_t index) const;

    void OnAdvanceTime();
    void OnFixedAdvanceTime();
    void ExecuteStage(DirectorStage stage);
    void InsertAndDestroyPendingPlayables();
    void StopPlayableControllersScheduledForRemoval();

    void ReleaseResourcesCreatedViaScripting(bool unused);
    void OnShutdownBeforeObjectCleanup();

    // ---- Inspection (tests, benchmarks) ----
    const dynamic_array<DirectorJob>& GetParallelPrepareJobs(DirectorStage stage) const;
    const dynamic_array<DirectorJob>& GetMainThreadPrepareJobs(DirectorStage stage) const;
    const dynamic_array<ProcessFrameJobGroup>& GetProcessGroups(DirectorStage stage) const;
    const dynamic_array<PlayableController*>& GetAdvanceList() const { return m_AdvanceList; }
    const dynamic_array<PlayableController*>& GetFixedAdvanceList() const { return m_FixedAdvanceList; }
    const dynamic_array<Playable*>& GetPlayables() const { return m_Playables; }
    bool IsExecutingStage() const { return m_ExecutingStage; }

    // The step a controller of that mode gets at the next tick (the last frame's inputs).
    static float StepForMode(DirectorUpdateMode mode);

private:
    struct StageLists
    {
        StageLists();
        dynamic_array<DirectorJob> m_Parallel;
        dynamic_array<DirectorJob> m_MainThread;
        dynamic_array<ProcessFrameJobGroup> m_Groups;
    };

    static void TickJob(void* userData, unsigned index);
    static void FixedTickJob(void* userData, unsigned index);
    static void PrepareJob(void* userData, unsigned index);
    static void RunPrepare(DirectorJob& job);
    // Takes the nodes about to be destroyed out of every port and job that names them.
    void DetachDoomedPlayables(dynamic_array<Playable*>& doomed);
    // Empties the jobs of the controller in the stage lists, leaving them where they are.
    void RetireJobsOf(const PlayableController* controller);
    // Drops the jobs emptied while a stage ran.
    void DropRetiredJobs();

    StageLists m_Stages[kDirectorStageCount];
    dynamic_array<PlayableController*> m_AdvanceList;
    dynamic_array<PlayableController*> m_FixedAdvanceList;
    std::map<ScriptingClassPtr, int16_t> m_MethodMap;
    dynamic_array<PlayableMethods> m_MethodTable;
    bool m_ExecutingStage = false;
    // The running stage's parallel prepare jobs, and whether a callback emptied jobs of it.
    JobFence m_PrepareFence;
    bool m_HasRetiredJobs = false;
    dynamic_array<Playable*> m_Playables;
};

// Created on first use (and at run-time start-up); destroyed at run-time clean-up.
DirectorManager& GetDirectorManager();
// Tests: a fresh manager, the scheduling stacks drained and the id counter at 0.
void ResetDirectorManagerForTests();
