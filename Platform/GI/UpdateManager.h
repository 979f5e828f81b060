#pragma once
// The update manager: the one object the runtime drives. Commands (add or remove a system,
// set an environment, set parameters) are copied into a ring buffer that the kit's command
// thread executes in order; without a command thread they execute before Enqueue returns.
// Update publishes the last finished solve tick into the output textures and probe arrays on
// the caller's thread and then starts the next tick, whose stages the command thread spreads
// over the engine's thread group. At most one tick is in flight.
#include "Platform/GI/Systems.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace Enlighten
{
class MultithreadCpuWorkerCommon;
class TickCommand;

// One thread's share of a stage: it takes tasks from the worker until none is left.
struct TaskProcessor
{
    MultithreadCpuWorkerCommon* worker = nullptr;
    // Asked before each task; true stops the thread's share early.
    bool (*stopCheck)(void* data) = nullptr;
    void* stopData = nullptr;
    int threadIndex = 0;
    void Run();
};

// The engine's threads a stage runs on.
class IThreadGroup
{
public:
    virtual void Release() = 0;
    virtual ~IThreadGroup() = default;
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual int GetNumThreads() const = 0;
    // Gives thread i processors[i] and returns when every thread has finished it.
    virtual void Run(TaskProcessor* processors, const char* stageName) = 0;
};

struct UpdateManagerWorkerProperties
{
    int m_Mode = 1;
    float m_IndirectOutputScale = 1.0f;
    float m_BounceScale = 0.9f;
    float m_TemporalCoherenceThreshold = 1.0f;
    float m_FirstFactor = 0.0625f;
    float m_SecondFactor = 1.0f;
    int m_Integer = 0;
    bool m_Flags[4] = {false, true, true, true};
    bool m_TrailingFlag = false;
};

struct UpdateManagerProperties
{
    IGpuTextureAllocator* m_TextureAllocator = nullptr;
    int m_SolveType = 0;
    int m_IrradianceOutputFormat = TextureFormat_RGBM;
    int m_CubemapOutputFormat = TextureFormat_RGBM;
    int m_OutputFormatByteOrder = 0;
    int m_InputLightingPrecisionHint = 0;
    bool m_UseEntireProbeSetSolver = false;
    void* m_StatsProfile = nullptr;
    void* m_ThreadCreationCommand = nullptr;
    void* m_Limiter = nullptr;
    // Owned by the manager from construction; released with its worker.
    IThreadGroup* m_ThreadGroup = nullptr;
    uint64_t m_WorkerThreadAffinity = 0;
    int m_MaxProbeSetsPerTask = 0;
    // False runs every command and tick on the calling thread.
    bool m_StartCommandThread = true;
};

class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(MultithreadCpuWorkerCommon& worker) const = 0;
    virtual const char* GetName() const = 0;
    // The object the command is about (zero for none), for the journal.
    virtual GeoGuid GetSubject() const { return GeoGuid(); }
};

// Test hook: every command as it is enqueued, on the enqueuing thread.
using EnqueueObserver = void (*)(const Command& command, void* data);
void SetEnqueueObserver(EnqueueObserver observer, void* data);

// The state the commands and the solve work on; touched only by the command thread (or the
// caller without one).
class MultithreadCpuWorkerCommon
{
public:
    MultithreadCpuWorkerCommon() = default;
    ~MultithreadCpuWorkerCommon();
    MultithreadCpuWorkerCommon(const MultithreadCpuWorkerCommon&) = delete;
    MultithreadCpuWorkerCommon& operator=(const MultithreadCpuWorkerCommon&) = delete;

    // The next task of the stage on this thread; false when none is left.
    static bool DoNextTask(MultithreadCpuWorkerCommon* worker, int threadIndex);

    BaseSystem* FindSystem(GeoGuid id) const;
    BaseProbeSet* FindProbeSet(GeoGuid id) const;
    void AddSystem(CpuSystem* system);
    void RemoveSystem(GeoGuid id);
    void AddProbeSet(BaseProbeSet* probeSet);
    void RemoveProbeSet(GeoGuid id);
    void SetEnvironment(EmissiveEnvironment* environment);
    void RemoveEnvironment(GeoGuid id);
    // Adds the light or replaces the one of its GUID.
    void SetLight(const KitLight& light);
    void RemoveLight(GeoGuid id);
    size_t GetLightCount() const { return m_Lights.size(); }
    void SetWorkerProperties(const UpdateManagerWorkerProperties& properties) { m_Properties = properties; }
    const UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_Properties; }
    void SetAllUpdateCounters(int counter);
    void SetDoFullSolveNextFrame() { m_FullSolveNextFrame = true; }
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }

    // One solve tick over every system and probe set that wants one.
    void RunTick(IThreadGroup* group);
    // Publishes the finished tick on the caller's thread.
    void PublishTick();

private:
    friend class MultithreadCpuUpdateManager;
    const EmissiveEnvironment* FindEnvironment(GeoGuid id) const;

    std::vector<CpuSystem*> m_Systems;
    std::vector<BaseProbeSet*> m_ProbeSets;
    std::map<GeoGuid, std::unique_ptr<EmissiveEnvironment>> m_Environments;
    std::vector<KitLight> m_Lights;
    UpdateManagerWorkerProperties m_Properties;
    bool m_FullSolveNextFrame = false;

    // The tick's tasks, taken by index from any thread of the group.
    std::vector<CpuSystem*> m_TickSystems;
    std::vector<BaseProbeSet*> m_TickProbeSets;
    std::atomic<size_t> m_NextTask{0};
    // What the last finished tick solved, waiting to be published; removals take their
    // objects out of it first.
    std::mutex m_ResultsMutex;
    std::vector<CpuSystem*> m_SolvedSystems;
    std::vector<BaseProbeSet*> m_SolvedProbeSets;
};

class MultithreadCpuUpdateManager
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    virtual void Release();
    virtual ~MultithreadCpuUpdateManager();
    // Publishes the tick in flight (waiting for it) and starts the next.
    virtual void Update();
    // Publishes the tick in flight, waiting for it, and starts none.
    void FinishTick();
    virtual bool RequiresVisibilityDataOnCpu() const { return false; }
    virtual int GetTextureUpdateTicks() const { return m_PublishedTicks; }
    MultithreadCpuUpdateManager(const MultithreadCpuUpdateManager&) = delete;
    MultithreadCpuUpdateManager& operator=(const MultithreadCpuUpdateManager&) = delete;

    // On the caller's thread: the system with its solution space, or null when the data fails
    // the checks (`error` then says why).
    BaseSystem* AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                               const PrecomputedVisibilityData* visibility, int precisionHint);
    BaseSystem* AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                               const PrecomputedVisibilityData* visibility, int precisionHint, std::string& error);
    // Positions are four floats per probe (may be null). Null on failure.
    BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, bool reserved, const void* positions,
                                   size_t positionCount, int shOrder, ProbeOutput output);

    // The manager takes the object; false (the object released) for null or a GUID already
    // added.
    bool EnqueueAddSystem(BaseSystem* system);
    bool EnqueueAddProbeSet(BaseProbeSet* probeSet);
    void EnqueueRemoveSystem(GeoGuid id, int removalMode);
    void EnqueueRemoveProbeSet(GeoGuid id, int removalMode);
    void EnqueueUpdateLight(const KitLight& light);
    void EnqueueRemoveLight(GeoGuid id);
    // The texels (resolution² × 6 × 4 floats) are copied at once.
    bool EnqueueUpdateEmissiveEnvironment(GeoGuid id, int resolution, const float* texels);
    void EnqueueRemoveEmissiveEnvironment(GeoGuid id);
    void EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    void EnqueueSetAllUpdateCounters(int counter);
    void EnqueueSetDoFullSolveNextFrame();
    // The system's input lighting (3 floats per point) copied into `out` when the command runs,
    // after every tick before it; empty for a GUID the worker does not have. The caller keeps
    // `out` alive and reads it only after FlushCommands.
    void EnqueueCopyInputLightingBuffer(GeoGuid id, std::vector<float>* out);
    template<class Object, class Value>
    void EnqueueSetObjectParameter(GeoGuid id, void (Object::*member)(Value), Value value);

    // Copies the command into the queue (or runs it now without a command thread).
    template<class C>
    void EnqueueCommand(const C& command);

    // Returns when every queued command has run.
    void FlushCommands();
    // Runs what is queued, waits for the tick and ends the command thread; later commands run
    // on the caller's thread.
    void StopWorking();
    bool IsWorkerThreadRunning() const { return m_ThreadRunning.load(); }
    bool IsUpdateLimited() const { return m_TickInFlight && !m_TickDone.load(); }
    MultithreadCpuWorkerCommon& GetWorker() { return m_Worker; }
    const UpdateManagerProperties& GetProperties() const { return m_Properties; }

protected:
    virtual CpuSystem* AllocateSystemInternal();

private:
    friend class TickCommand;
    void* BeginCommand(size_t size);
    void EndCommand();
    static void Observe(const Command& command);
    void CommandThread();
    void RunCommand(const Command& command);

    UpdateManagerProperties m_Properties;
    MultithreadCpuWorkerCommon m_Worker;
    Geo::RingBuffer m_Ring;
    Geo::GeoEvent m_WorkEvent;
    std::thread m_Thread;
    std::atomic<bool> m_ThreadRunning{false};
    std::atomic<bool> m_Quit{false};
    std::mutex m_ProgressMutex;
    std::condition_variable m_Progress;
    // Wake-ups only when someone sleeps: the command thread on an empty ring, the enqueuing
    // thread on a flush or a full ring.
    std::atomic<bool> m_CommandThreadSleeping{false};
    std::atomic<int> m_ProgressWaiters{0};
    uint64_t m_Enqueued = 0; // main thread
    std::atomic<uint64_t> m_Executed{0};
    bool m_TickInFlight = false;
    std::atomic<bool> m_TickDone{false};
    int m_PublishedTicks = 0;
    // The GUIDs added and not removed, as the enqueuing thread sees them.
    std::set<GeoGuid> m_QueuedSystems;
    std::set<GeoGuid> m_QueuedProbeSets;
    bool m_GroupInitialised = false;
};

// ---- Commands ----

// Calls a member of the system or probe set with that GUID, when the worker has it.
template<class Object, class Value>
class SetParameterCommand : public Command
{
public:
    SetParameterCommand(GeoGuid id, void (Object::*member)(Value), Value value)
        : m_Id(id), m_Member(member), m_Value(value)
    {
    }
    void Execute(MultithreadCpuWorkerCommon& worker) const override
    {
        if (Object* object = Find(worker))
            (object->*m_Member)(m_Value);
    }
    const char* GetName() const override { return "SetParameter"; }
    GeoGuid GetSubject() const override { return m_Id; }

private:
    Object* Find(MultithreadCpuWorkerCommon& worker) const
    {
        if constexpr (std::is_base_of_v<BaseProbeSet, Object>)
            return worker.FindProbeSet(m_Id);
        else
            return worker.FindSystem(m_Id);
    }
    GeoGuid m_Id;
    void (Object::*m_Member)(Value);
    Value m_Value;
};

template<class Object, class Value>
void MultithreadCpuUpdateManager::EnqueueSetObjectParameter(GeoGuid id, void (Object::*member)(Value), Value value)
{
    EnqueueCommand(SetParameterCommand<Object, Value>(id, member, value));
}

template<class C>
void MultithreadCpuUpdateManager::EnqueueCommand(const C& command)
{
    static_assert(std::is_base_of_v<Command, C>);
    if (!IsWorkerThreadRunning())
    {
        Observe(command);
        RunCommand(command);
        return;
    }
    // The record: the command's base pointer, then the command.
    constexpr size_t kSlot = 16;
    void* memory = BeginCommand(kSlot + sizeof(C));
    if (memory == nullptr)
    {
        // Larger than the ring ever takes: run it in order once the queue is empty.
        FlushCommands();
        Observe(command);
        RunCommand(command);
        return;
    }
    static_assert(alignof(C) <= kSlot);
    const Command* placed = new (static_cast<uint8_t*>(memory) + kSlot) C(command);
    std::memcpy(memory, &placed, sizeof(placed));
    Observe(*placed);
    EndCommand();
}
} // namespace Enlighten
