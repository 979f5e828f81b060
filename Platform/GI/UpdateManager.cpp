/*
 * Turns calls on the manager into small command objects that act on one worker state, either
 * through a ring buffer read by a command thread or directly on the calling thread. A tick is
 * itself a command, so it sees the effect of everything enqueued before it and nothing enqueued
 * after. RunTick picks the objects to solve, lets threads take them by index and leaves the
 * results in two lists; PublishTick later empties those lists on the caller's thread. The lists
 * are guarded by the worker's results mutex, while sleeping and waking between the two threads
 * rests on the executed count, the waiter count and the sleeping flag. Enqueuing, flushing and
 * updating belong to one thread, because the enqueued count and the GUID sets have no lock.
 */
#include "Platform/GI/UpdateManager.h"

#include <algorithm>

namespace Enlighten
{
namespace
{
std::atomic<EnqueueObserver> s_KitEnqueueObserver{nullptr};
std::atomic<void*> s_KitEnqueueObserverData{nullptr};

// 1u << 20 is 1,048,576 bytes. A command whose record exceeds the ring's largest record size is
// not queued but run directly after a flush.
constexpr size_t kKitRingBytes = 1u << 20;

// Counterpart of AllocateSystemInternal: the system was built by placement new in aligned memory,
// so it needs an explicit destructor call and AlignedFree, not delete.
void DestroyKitSystem(CpuSystem* system)
{
    if (system == nullptr)
        return;
    // The most derived object's address is the one the allocation returned.
    void* memory = dynamic_cast<void*>(system);
    // The address has to be taken before this call, since dynamic_cast needs a living object.
    system->~CpuSystem();
    Geo::AlignedFree(memory);
}

// ---- The kit's own commands ----

class AddSystemCommand : public Command
{
public:
    explicit AddSystemCommand(CpuSystem* system) : m_System(system) {}
    void Execute(MultithreadCpuWorkerCommon& worker) const override { worker.AddSystem(m_System); }
    const char* GetName() const override { return "AddSystem"; }
    // Reads through the pointer, so it is valid only while the system lives. The observer is
    // called before the command can run, when that still holds.
    GeoGuid GetSubject() const override { return m_System->GetId(); }

private:
    CpuSystem* m_System;
};

// Carries the GUID and not a pointer, so a removal that finds no such system in the worker simply
// does nothing.
class RemoveSystemCommand : public Command
{
public:
    explicit RemoveSystemCommand(GeoGuid id) : m_Id(id) {}
    void Execute(MultithreadCpuWorkerCommon& worker) const override { worker.RemoveSystem(m_Id); }
    const char* GetName() const override { return "RemoveSystem"; }
    GeoGuid GetSubject() const override { return m_Id; }

private:
    GeoGuid m_Id;
};

class AddProbeSetCommand : public Command
{
public:
    explicit AddProbeSetCommand(BaseProbeSet* probeSet) : m_ProbeSet(probeSet) {}
    void Execute(MultithreadCpuWorkerCommon& worker) const override { worker.AddProbeSet(m_ProbeSet); }
    const char* GetName() const override { return "AddProbeSet"; }
    GeoGuid GetSubject() const override { return m_ProbeSet->GetId(); }

private:
    BaseProbeSet* m_ProbeSet;
};

class RemoveProbeSetCommand : public Command
{
public:
    explicit RemoveProbeSetCommand(GeoGuid id) : m_Id(id) {}
    void Execute(MultithreadCpuWorkerCommon& worker) const override { worker.RemoveProbeSet(m_Id); }
    const char* GetName() const override { return "RemoveProbeSet"; }
    GeoGuid GetSubject() const override { return m_Id; }

private:
    GeoGuid m_Id;
};

class RemoveLightCommand : public Command
{
public:
    explicit RemoveLightCommand(GeoGuid id) : m_Id(id) {}
    void Execute(MultithreadCpuWorkerCommon& worker) const override { worker.RemoveLight(m_Id); }
    const char* GetName() const override { return "RemoveLight"; }
    GeoGuid GetSubject() const override { return m_Id; }

private:
    GeoGuid m_Id;
};

// The light travels by value, so the enqueuing thread may change its own copy at once.
class UpdateLightCommand : public Command
{
public:
    explicit UpdateLightCommand(const KitLight& light) : m_Light(light) {}
    void Execute(MultithreadCpuWorkerCommon& worker) const override { worker.SetLight(m_Light); }
    const char* GetName() const override { return "UpdateLight"; }
    GeoGuid GetSubject() const override { return m_Light.guid; }

private:
    KitLight m_Light;
};

// Hands the worker an environment the enqueuing thread copied; the worker owns it from then.
class UpdateEnvironmentCommand : public Command
{
public:
    explicit UpdateEnvironmentCommand(EmissiveEnvironment* environment) : m_Environment(environment) {}
    void Execute(MultithreadCpuWorkerCommon& worker) const override { worker.SetEnvironment(m_Environment); }
    const char* GetName() const override { return "UpdateEmissiveEnvironment"; }
    GeoGuid GetSubject() const override { return m_Environment->id; }

private:
    // A raw pointer because commands are copied into the ring, which a unique_ptr member would
    // prevent. The command's destructor does not free it; ownership passes in Execute.
    EmissiveEnvironment* m_Environment;
};

class RemoveEnvironmentCommand : public Command
{
public:
    explicit RemoveEnvironmentCommand(GeoGuid id) : m_Id(id) {}
    void Execute(MultithreadCpuWorkerCommon& worker) const override { worker.RemoveEnvironment(m_Id); }
    const char* GetName() const override { return "RemoveEmissiveEnvironment"; }
    GeoGuid GetSubject() const override { return m_Id; }

private:
    GeoGuid m_Id;
};

class SetWorkerPropertiesCommand : public Command
{
public:
    explicit SetWorkerPropertiesCommand(const UpdateManagerWorkerProperties& properties) : m_Properties(properties) {}
    void Execute(MultithreadCpuWorkerCommon& worker) const override { worker.SetWorkerProperties(m_Properties); }
    const char* GetName() const override { return "SetWorkerProperties"; }

private:
    UpdateManagerWorkerProperties m_Properties;
};

// RunTick skips objects whose counter is 0 unless a full solve is asked for, so this command can
// make everything solve or rest.
class SetAllUpdateCountersCommand : public Command
{
public:
    explicit SetAllUpdateCountersCommand(int counter) : m_Counter(counter) {}
    void Execute(MultithreadCpuWorkerCommon& worker) const override { worker.SetAllUpdateCounters(m_Counter); }
    const char* GetName() const override { return "SetAllUpdateCounters"; }

private:
    int m_Counter;
};

class CopyInputLightingBufferCommand : public Command
{
public:
    CopyInputLightingBufferCommand(GeoGuid id, std::vector<float>* out) : m_Id(id), m_Out(out) {}
    void Execute(MultithreadCpuWorkerCommon& worker) const override
    {
        m_Out->clear();
        // dynamic_cast of a null pointer yields null, so an unknown GUID falls through and leaves
        // the vector cleared.
        if (const auto* system = dynamic_cast<const CpuSystem*>(worker.FindSystem(m_Id)))
            *m_Out = system->GetInputLighting();
    }
    const char* GetName() const override { return "CopyInputLightingBuffer"; }
    GeoGuid GetSubject() const override { return m_Id; }

private:
    GeoGuid m_Id;
    std::vector<float>* m_Out;
};

class SetDoFullSolveCommand : public Command
{
public:
    void Execute(MultithreadCpuWorkerCommon& worker) const override { worker.SetDoFullSolveNextFrame(); }
    const char* GetName() const override { return "SetDoFullSolveNextFrame"; }
};
} // namespace

// Runs one tick and tells the manager it has finished.
class TickCommand : public Command
{
public:
    explicit TickCommand(MultithreadCpuUpdateManager* manager) : m_Manager(manager) {}
    void Execute(MultithreadCpuWorkerCommon& worker) const override
    {
        // The group may be used only between its Init and Shutdown. The command thread calls Init
        // before its first command; without that thread the constructor does, and
        // m_GroupInitialised records it. After StopWorking both conditions are false, so the tick
        // gets null and solves on the calling thread.
        worker.RunTick(m_Manager->m_ThreadRunning.load() || m_Manager->m_GroupInitialised
                           ? m_Manager->m_Properties.m_ThreadGroup
                           : nullptr);
        {
            // Setting the flag under the mutex keeps FinishTick from testing it, finding false and
            // then sleeping through the notification.
            std::lock_guard<std::mutex> lock(m_Manager->m_ProgressMutex);
            m_Manager->m_TickDone.store(true);
        }
        m_Manager->m_Progress.notify_all();
    }
    const char* GetName() const override { return "Tick"; }

private:
    MultithreadCpuUpdateManager* m_Manager;
};

void SetEnqueueObserver(EnqueueObserver observer, void* data)
{
    // The data is stored before the function, so a thread that loads a newly installed function
    // does not find the data still unset. A null observer turns observing off.
    s_KitEnqueueObserverData.store(data);
    s_KitEnqueueObserver.store(observer);
}

// ---- Task processor ----

void TaskProcessor::Run()
{
    // The stop check comes between tasks, so a task once taken is solved to its end.
    while (stopCheck == nullptr || !stopCheck(stopData))
        if (!MultithreadCpuWorkerCommon::DoNextTask(worker, threadIndex))
            return;
}

// ---- Worker ----

MultithreadCpuWorkerCommon::~MultithreadCpuWorkerCommon()
{
    // The worker owns its systems and probe sets through plain pointers and must dispose of them
    // here; the environments go with their unique_ptrs.
    for (CpuSystem* system : m_Systems)
        DestroyKitSystem(system);
    for (BaseProbeSet* probeSet : m_ProbeSets)
        probeSet->Release();
}

// Hands out the tick's work by a single running index: systems first, then probe sets. With 3
// systems and 2 probe sets, indices 0 to 2 are systems, 3 and 4 become probe sets 0 and 1, and
// index 5 returns false.
bool MultithreadCpuWorkerCommon::DoNextTask(MultithreadCpuWorkerCommon* worker, int)
{
    if (worker == nullptr)
        return false;
    // The atomic increment gives every caller a different index, so no two threads solve the same
    // object. The counter runs past the end once per finishing thread, and RunTick resets it.
    const size_t task = worker->m_NextTask.fetch_add(1);
    const size_t systems = worker->m_TickSystems.size();
    if (task < systems)
    {
        CpuSystem* system = worker->m_TickSystems[task];
        // Lights, environments and properties are read without a lock: the commands that change
        // them run on the thread that is busy in RunTick. The environment is null when the worker
        // has none under that GUID.
        system->Solve(worker->FindEnvironment(system->GetEmissiveEnvironment()), worker->m_Lights,
                      worker->m_Properties.m_BounceScale, worker->m_Properties.m_IndirectOutputScale);
        return true;
    }
    if (task - systems < worker->m_TickProbeSets.size())
    {
        BaseProbeSet* probeSet = worker->m_TickProbeSets[task - systems];
        probeSet->Solve(worker->FindEnvironment(probeSet->GetEmissiveEnvironment()));
        return true;
    }
    return false;
}

BaseSystem* MultithreadCpuWorkerCommon::FindSystem(GeoGuid id) const
{
    for (CpuSystem* system : m_Systems)
        if (system->GetId() == id)
            return system;
    return nullptr;
}

BaseProbeSet* MultithreadCpuWorkerCommon::FindProbeSet(GeoGuid id) const
{
    for (BaseProbeSet* probeSet : m_ProbeSets)
        if (probeSet->GetId() == id)
            return probeSet;
    return nullptr;
}

// The returned pointer lasts until an update or removal of the same GUID, so it must not be kept
// beyond the tick.
const EmissiveEnvironment* MultithreadCpuWorkerCommon::FindEnvironment(GeoGuid id) const
{
    const auto found = m_Environments.find(id);
    return found != m_Environments.end() ? found->second.get() : nullptr;
}

// Takes ownership and does not look for duplicates; EnqueueAddSystem has already refused a GUID
// that is still queued or present.
void MultithreadCpuWorkerCommon::AddSystem(CpuSystem* system)
{
    m_Systems.push_back(system);
}

void MultithreadCpuWorkerCommon::RemoveSystem(GeoGuid id)
{
    const auto found =
        std::find_if(m_Systems.begin(), m_Systems.end(), [&](const CpuSystem* s) { return s->GetId() == id; });
    if (found == m_Systems.end())
        return;
    CpuSystem* system = *found;
    m_Systems.erase(found);
    {
        // A finished tick may still list this system for publishing. Taking it out under the lock
        // makes PublishTick either finish with the system first or not meet it at all.
        std::lock_guard<std::mutex> lock(m_ResultsMutex);
        m_SolvedSystems.erase(std::remove(m_SolvedSystems.begin(), m_SolvedSystems.end(), system),
                              m_SolvedSystems.end());
    }
    // Destroyed last, once neither the worker's list nor the results refer to it.
    DestroyKitSystem(system);
}

void MultithreadCpuWorkerCommon::AddProbeSet(BaseProbeSet* probeSet)
{
    m_ProbeSets.push_back(probeSet);
}

// Same order as RemoveSystem: out of the worker's list, out of the unpublished results, and only
// then released.
void MultithreadCpuWorkerCommon::RemoveProbeSet(GeoGuid id)
{
    const auto found =
        std::find_if(m_ProbeSets.begin(), m_ProbeSets.end(), [&](const BaseProbeSet* p) { return p->GetId() == id; });
    if (found == m_ProbeSets.end())
        return;
    BaseProbeSet* probeSet = *found;
    m_ProbeSets.erase(found);
    {
        std::lock_guard<std::mutex> lock(m_ResultsMutex);
        m_SolvedProbeSets.erase(std::remove(m_SolvedProbeSets.begin(), m_SolvedProbeSets.end(), probeSet),
                                m_SolvedProbeSets.end());
    }
    probeSet->Release();
}

void MultithreadCpuWorkerCommon::SetEnvironment(EmissiveEnvironment* environment)
{
    // Takes ownership; an earlier environment with the same GUID is deleted by the reset.
    m_Environments[environment->id].reset(environment);
}

void MultithreadCpuWorkerCommon::RemoveEnvironment(GeoGuid id)
{
    m_Environments.erase(id);
}

void MultithreadCpuWorkerCommon::SetLight(const KitLight& light)
{
    for (KitLight& existing : m_Lights)
        if (existing.guid == light.guid)
        {
            // Replacing in place keeps the light's position in the list and at most one entry per
            // GUID.
            existing = light;
            return;
        }
    m_Lights.push_back(light);
}

void MultithreadCpuWorkerCommon::RemoveLight(GeoGuid id)
{
    m_Lights.erase(std::remove_if(m_Lights.begin(), m_Lights.end(), [&](const KitLight& l) { return l.guid == id; }),
                   m_Lights.end());
}

void MultithreadCpuWorkerCommon::SetAllUpdateCounters(int counter)
{
    // Reaches only objects the worker holds when the command runs; one added later keeps its own
    // counter.
    for (CpuSystem* system : m_Systems)
        system->SetUpdateCounter(counter);
    for (BaseProbeSet* probeSet : m_ProbeSets)
        probeSet->SetUpdateCounter(counter);
}

// Runs in fixed stages: choose the objects, set up what they read, solve, drop the links, hand
// over the results. The solve is the only stage spread over the group.
void MultithreadCpuWorkerCommon::RunTick(IThreadGroup* group)
{
    // These lists still hold the previous tick's pointers, and a removal may have destroyed some
    // of the objects since, so they are emptied before anything reads them.
    m_TickSystems.clear();
    m_TickProbeSets.clear();
    for (CpuSystem* system : m_Systems)
        if (m_FullSolveNextFrame || system->GetUpdateCounter() != 0)
            m_TickSystems.push_back(system);
    for (BaseProbeSet* probeSet : m_ProbeSets)
        if (m_FullSolveNextFrame || probeSet->GetUpdateCounter() != 0)
            m_TickProbeSets.push_back(probeSet);
    // Cleared after both selections, so the request covers systems and probe sets alike but lasts
    // for one tick.
    m_FullSolveNextFrame = false;
    // Systems gather from each other's radiosity as it stood before this tick, so the result
    // does not depend on which thread solves which system first.
    for (CpuSystem* system : m_Systems)
        system->KeepRadiosityForTick();
    // The search covers all systems, not just those solving in this tick. It is paired with the
    // forget calls after the solve, because a removal between ticks may destroy a system that a
    // kept link would still point to.
    for (CpuSystem* system : m_TickSystems)
        system->FindLinkedSystems(m_Systems);
    for (BaseProbeSet* probeSet : m_TickProbeSets)
        probeSet->FindSystems(m_Systems);
    // Must precede the solve: the last tick left the counter beyond its task count, and without
    // the reset no task would be handed out.
    m_NextTask.store(0);
    const int threads = group != nullptr ? group->GetNumThreads() : 0;
    // An empty tick does not wake the group, and a group with no threads falls back to solving
    // here.
    if (threads > 0 && !(m_TickSystems.empty() && m_TickProbeSets.empty()))
    {
        // A local array is enough because Run returns only when every thread has finished with its
        // processor.
        std::vector<TaskProcessor> processors(static_cast<size_t>(threads));
        for (int i = 0; i < threads; ++i)
        {
            processors[static_cast<size_t>(i)].worker = this;
            processors[static_cast<size_t>(i)].threadIndex = i;
        }
        group->Run(processors.data(), "Solve");
    }
    else
    {
        while (DoNextTask(this, 0))
        {
        }
    }
    for (CpuSystem* system : m_TickSystems)
        system->ForgetLinkedSystems();
    for (BaseProbeSet* probeSet : m_TickProbeSets)
        probeSet->ForgetSystems();
    std::lock_guard<std::mutex> lock(m_ResultsMutex);
    // Overwrites the lists instead of appending, so the previous tick must have been published by
    // now; Update sees to that by calling FinishTick first.
    m_SolvedSystems = m_TickSystems;
    m_SolvedProbeSets = m_TickProbeSets;
}

void MultithreadCpuWorkerCommon::PublishTick()
{
    // Held for the whole publication, so a removal on the command thread waits before it destroys
    // an object being published here.
    std::lock_guard<std::mutex> lock(m_ResultsMutex);
    for (CpuSystem* system : m_SolvedSystems)
    {
        system->PublishSolution();
        // Counted down only for objects that were solved and are being published, so a system that
        // sat out the tick keeps its count.
        system->CountDownUpdate();
        system->UpdateGpuTexture();
    }
    for (BaseProbeSet* probeSet : m_SolvedProbeSets)
    {
        probeSet->PublishSolution();
        probeSet->CountDownUpdate();
    }
    // With the lists empty, a second call publishes nothing and counts nothing down twice.
    m_SolvedSystems.clear();
    m_SolvedProbeSets.clear();
}

// ---- Update manager ----

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Properties(properties), m_Ring(kKitRingBytes)
{
    if (m_Properties.m_StartCommandThread)
    {
        // Set before the thread starts, so a tick it runs finds the flag true and uses the group.
        // The thread starts in the constructor body, when all members are initialised.
        m_ThreadRunning.store(true);
        m_Thread = std::thread([this] { CommandThread(); });
    }
    else if (m_Properties.m_ThreadGroup != nullptr)
    {
        m_Properties.m_ThreadGroup->Init();
        m_GroupInitialised = true;
    }
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    // Has to come first: it ends the command thread and shuts the group down before the group is
    // released and the members are destroyed. A tick that ran but was not published is dropped
    // with the worker.
    StopWorking();
    if (m_Properties.m_ThreadGroup != nullptr)
        m_Properties.m_ThreadGroup->Release();
}

void MultithreadCpuUpdateManager::Release()
{
    // Requires that the manager was built in memory from the matching aligned allocator. The
    // destructor call is virtual, so a derived manager is destroyed in full.
    this->~MultithreadCpuUpdateManager();
    Geo::AlignedFree(this);
}

void MultithreadCpuUpdateManager::CommandThread()
{
    if (m_Properties.m_ThreadGroup != nullptr)
        m_Properties.m_ThreadGroup->Init();
    for (;;)
    {
        void* record = m_Ring.BeginRead();
        if (record == nullptr)
        {
            // Quit is looked at only when the ring is empty, so commands queued before it still
            // run.
            if (m_Quit.load())
                break;
            // Announce the sleep, then look once more: a command committed in between either is
            // seen here or sees the flag and signals (the event keeps the signal until Wait).
            m_CommandThreadSleeping.store(true);
            // Pairs with the fence in EndCommand. Here the flag is written and then the ring read;
            // there the ring is written and then the flag read. Without both fences each side
            // could miss the other's write, and the thread would sleep with a command waiting.
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (!m_Ring.IsEmpty() || m_Quit.load())
            {
                m_CommandThreadSleeping.store(false);
                continue;
            }
            // A signal left over from earlier only costs one more pass through the loop.
            m_WorkEvent.Wait();
            m_CommandThreadSleeping.store(false);
            continue;
        }
        const Command* command = nullptr;
        // The record starts with a Command pointer, and the command itself lies 16 bytes in. The
        // stored base pointer lets this loop run any command without knowing its type.
        std::memcpy(&command, record, sizeof(command));
        command->Execute(m_Worker);
        // The command must be destroyed before EndRead gives its bytes back to the writer.
        command->~Command();
        m_Ring.EndRead();
        // Counted after Execute and EndRead, so a flush that sees the number knows the command is
        // finished and its space returned.
        m_Executed.fetch_add(1);
        // Pairs with the fence in FlushCommands, which raises the waiter count before reading the
        // executed count. One side is then sure to see the other, and the lock and notification
        // can be skipped when nobody waits.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (m_ProgressWaiters.load() > 0)
        {
            // Taking the lock orders this with a waiter between its check and its sleep.
            {
                std::lock_guard<std::mutex> lock(m_ProgressMutex);
            }
            m_Progress.notify_all();
        }
    }
    if (m_Properties.m_ThreadGroup != nullptr)
        m_Properties.m_ThreadGroup->Shutdown();
}

void MultithreadCpuUpdateManager::Observe(const Command& command)
{
    // The function is loaded once, so the null test and the call use the same value.
    if (EnqueueObserver observer = s_KitEnqueueObserver.load())
        observer(command, s_KitEnqueueObserverData.load());
}

void MultithreadCpuUpdateManager::RunCommand(const Command& command)
{
    // Changes neither the enqueued nor the executed count, so direct runs do not upset the
    // comparison in FlushCommands.
    command.Execute(m_Worker);
}

void* MultithreadCpuUpdateManager::BeginCommand(size_t size)
{
    // Such a record would not fit even in an empty ring, so waiting for space would not end. Null
    // tells EnqueueCommand to flush and run the command itself.
    if (size > m_Ring.MaxRecordSize())
        return nullptr;
    for (;;)
    {
        if (void* memory = m_Ring.BeginWrite(size))
            return memory;
        // Full: wait until the command thread has run at least one more command.
        std::unique_lock<std::mutex> lock(m_ProgressMutex);
        const uint64_t seen = m_Executed.load();
        m_ProgressWaiters.fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_WorkEvent.Signal();
        m_Progress.wait(lock, [&] { return m_Executed.load() != seen; });
        m_ProgressWaiters.fetch_sub(1);
    }
}

void MultithreadCpuUpdateManager::EndCommand()
{
    // The record becomes readable here, so the command must be fully built and the observer
    // already called.
    m_Ring.EndWrite();
    ++m_Enqueued;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The exchange clears the flag, so a burst of commands signals a sleeping thread once and not
    // for each command.
    if (m_CommandThreadSleeping.exchange(false))
        m_WorkEvent.Signal();
}

void MultithreadCpuUpdateManager::FlushCommands()
{
    if (!IsWorkerThreadRunning())
        return;
    std::unique_lock<std::mutex> lock(m_ProgressMutex);
    m_ProgressWaiters.fetch_add(1);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // With 7 enqueued and 5 executed this waits for two more. Equality is enough because the only
    // thread that enqueues is the one waiting here. A command must not call this: its own count is
    // raised only after it returns, so the wait would not end.
    m_Progress.wait(lock, [&] { return m_Executed.load() == m_Enqueued; });
    m_ProgressWaiters.fetch_sub(1);
}

void MultithreadCpuUpdateManager::StopWorking()
{
    if (IsWorkerThreadRunning())
    {
        FlushCommands();
        // Quit is stored before the signal, so the thread that wakes up finds it set.
        m_Quit.store(true);
        m_WorkEvent.Signal();
        m_Thread.join();
        // Cleared only after the join, so a command starts running on the caller's thread only
        // when the command thread can no longer touch the worker.
        m_ThreadRunning.store(false);
    }
    else if (m_GroupInitialised)
    {
        // Covers the mode without a command thread. Clearing the flag makes a second call do
        // nothing and sends later ticks to the calling thread.
        m_Properties.m_ThreadGroup->Shutdown();
        m_GroupInitialised = false;
    }
}

void MultithreadCpuUpdateManager::FinishTick()
{
    if (!m_TickInFlight)
        return;
    {
        // Waits for the tick's own flag and not for the executed count, so commands queued behind
        // the tick do not hold the caller up.
        std::unique_lock<std::mutex> lock(m_ProgressMutex);
        m_ProgressWaiters.fetch_add(1);
        m_Progress.wait(lock, [&] { return m_TickDone.load(); });
        m_ProgressWaiters.fetch_sub(1);
    }
    m_Worker.PublishTick();
    m_TickInFlight = false;
    ++m_PublishedTicks;
}

void MultithreadCpuUpdateManager::Update()
{
    // Must come before the new tick is enqueued, which would otherwise replace results not yet
    // published.
    FinishTick();
    // Reset before enqueuing, because without a command thread the tick runs inside EnqueueCommand
    // and sets the flag there.
    m_TickDone.store(false);
    m_TickInFlight = true;
    EnqueueCommand(TickCommand(this));
    // Without a command thread the tick has already run, so it is published at once and the count
    // is 1 after the first Update. With the thread, the first Update only starts tick 1 and the
    // second publishes it.
    if (m_TickDone.load() && !IsWorkerThreadRunning())
    {
        m_Worker.PublishTick();
        m_TickInFlight = false;
        ++m_PublishedTicks;
    }
}

// An override must place its system in memory from Geo::AlignedMalloc, since DestroyKitSystem
// frees it with the matching call.
CpuSystem* MultithreadCpuUpdateManager::AllocateSystemInternal()
{
    void* memory = Geo::AlignedMalloc(sizeof(CpuSystem), alignof(CpuSystem), "CpuSystem");
    return memory != nullptr ? new (memory) CpuSystem(0) : nullptr;
}

BaseSystem* MultithreadCpuUpdateManager::AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                                                        const PrecomputedVisibilityData* visibility, int precisionHint)
{
    // Takes the reason for a failure and drops it; callers that need it use the other overload.
    std::string error;
    return AllocateSystem(core, workspace, visibility, precisionHint, error);
}

BaseSystem* MultithreadCpuUpdateManager::AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                                                        const PrecomputedVisibilityData* visibility, int,
                                                        std::string& error)
{
    // The requirement is a virtual question that this class answers with false, so here a null
    // visibility pointer goes on to Init.
    if (RequiresVisibilityDataOnCpu() && visibility == nullptr)
    {
        error = "no visibility data";
        return nullptr;
    }
    CpuSystem* system = AllocateSystemInternal();
    if (system == nullptr)
    {
        error = "out of memory";
        return nullptr;
    }
    if (!system->Init(core, workspace, visibility, m_Properties.m_TextureAllocator,
                      static_cast<TextureFormat>(m_Properties.m_IrradianceOutputFormat), error))
    {
        // The half-built system has not reached the caller or the worker, so it is disposed of
        // here.
        DestroyKitSystem(system);
        return nullptr;
    }
    return system;
}

BaseProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, bool, const void* positions,
                                                            size_t positionCount, int shOrder, ProbeOutput output)
{
    void* memory = Geo::AlignedMalloc(sizeof(BaseProbeSet), alignof(BaseProbeSet), "BaseProbeSet");
    if (memory == nullptr)
        return nullptr;
    auto* probeSet = new (memory) BaseProbeSet();
    std::string error;
    if (!probeSet->Init(core, positions, positionCount, shOrder, output, error))
    {
        // The memory was placed by hand, so a failed probe set goes through Release, as the
        // worker's do, and not through delete.
        probeSet->Release();
        return nullptr;
    }
    return probeSet;
}

bool MultithreadCpuUpdateManager::EnqueueAddSystem(BaseSystem* system)
{
    auto* cpu = dynamic_cast<CpuSystem*>(system);
    if (cpu == nullptr)
        return false;
    // The set answers at once on the enqueuing thread, without waiting for the worker. A second
    // object with a GUID still in the set is destroyed, so the caller must not use its pointer
    // after false.
    if (!m_QueuedSystems.insert(cpu->GetId()).second)
    {
        DestroyKitSystem(cpu);
        return false;
    }
    EnqueueCommand(AddSystemCommand(cpu));
    return true;
}

bool MultithreadCpuUpdateManager::EnqueueAddProbeSet(BaseProbeSet* probeSet)
{
    if (probeSet == nullptr)
        return false;
    if (!m_QueuedProbeSets.insert(probeSet->GetId()).second)
    {
        probeSet->Release();
        return false;
    }
    EnqueueCommand(AddProbeSetCommand(probeSet));
    return true;
}

void MultithreadCpuUpdateManager::EnqueueRemoveSystem(GeoGuid id, int)
{
    // Forgotten at once although the worker drops the system later. Adding the same GUID right
    // after is accepted, and queue order ensures that the old system is gone before the new one
    // arrives.
    m_QueuedSystems.erase(id);
    EnqueueCommand(RemoveSystemCommand(id));
}

void MultithreadCpuUpdateManager::EnqueueRemoveProbeSet(GeoGuid id, int)
{
    m_QueuedProbeSets.erase(id);
    EnqueueCommand(RemoveProbeSetCommand(id));
}

void MultithreadCpuUpdateManager::EnqueueUpdateLight(const KitLight& light)
{
    EnqueueCommand(UpdateLightCommand(light));
}

void MultithreadCpuUpdateManager::EnqueueRemoveLight(GeoGuid id)
{
    EnqueueCommand(RemoveLightCommand(id));
}

bool MultithreadCpuUpdateManager::EnqueueUpdateEmissiveEnvironment(GeoGuid id, int resolution, const float* texels)
{
    constexpr int kMaxResolution = 64;
    // Checked before anything is allocated or read; a refused call enqueues nothing and leaves an
    // earlier environment in place.
    if (texels == nullptr || resolution < 1 || resolution > kMaxResolution)
        return false;
    auto environment = std::make_unique<EmissiveEnvironment>();
    environment->id = id;
    environment->resolution = resolution;
    // Resolution 16 gives 16 × 16 × 6 × 4 = 6,144 floats and the limit of 64 gives 98,304; the
    // caller's array must hold that many.
    const size_t count = static_cast<size_t>(resolution) * static_cast<size_t>(resolution) * 6u * 4u;
    environment->texels.assign(texels, texels + count);
    // Until here the unique_ptr frees the copy if filling it throws. After release, the command
    // carries the only pointer to it.
    EnqueueCommand(UpdateEnvironmentCommand(environment.release()));
    return true;
}

void MultithreadCpuUpdateManager::EnqueueRemoveEmissiveEnvironment(GeoGuid id)
{
    // Objects that still name this GUID solve with a null environment from the next tick on.
    EnqueueCommand(RemoveEnvironmentCommand(id));
}

void MultithreadCpuUpdateManager::EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    EnqueueCommand(SetWorkerPropertiesCommand(properties));
}

void MultithreadCpuUpdateManager::EnqueueSetAllUpdateCounters(int counter)
{
    EnqueueCommand(SetAllUpdateCountersCommand(counter));
}

void MultithreadCpuUpdateManager::EnqueueSetDoFullSolveNextFrame()
{
    // Affects the first tick enqueued after it; called before Update, that is the tick this Update
    // starts.
    EnqueueCommand(SetDoFullSolveCommand());
}

void MultithreadCpuUpdateManager::EnqueueCopyInputLightingBuffer(GeoGuid id, std::vector<float>* out)
{
    if (out != nullptr)
        EnqueueCommand(CopyInputLightingBufferCommand(id, out));
}
} // namespace Enlighten
