/*
 * Runs procedural texture generation on one worker thread and brings the results back to the main
 * thread. Requests gather in m_Queue, which Update hands to the idle worker as a whole batch; the
 * worker answers through m_MainThreadQueue, guarded by a small lock, and Update handles those
 * answers and uploads the textures. A material without a handle first goes through the load list
 * and Integrate, is synced back, and is then queued again for ProcessTextures. Messages own the
 * records and buffers they carry, so each one must reach its handler or be freed. The pending
 * counters tell waiting callers when all of it has drained.
 */
#include "Runtime/Graphics/SubstanceSystem.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralMaterialData.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceData.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/PhysicalProcessorCount.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <mutex>

SubstanceSystem* SubstanceSystem::g_SubstanceSystem = nullptr;

namespace
{
// Above 0 it replaces the host's processor count in ApplyMemoryBudget; 0 means the real count is
// used.
int g_ProcessorCountOverride = 0;
// Guards the image-input map: the last reference of a linked package may go on either thread.
std::mutex g_ImageInputLock;

// Messages and lists carry instance ids instead of pointers, because a material may be destroyed
// while its work is still under way. Callers must therefore handle null.
ProceduralMaterial* MaterialOf(int instanceID)
{
    return dynamic_object_cast<ProceduralMaterial>(Object::IDToPointer(instanceID));
}

// The counter never goes below 0: a request that was dropped as a duplicate may still be served.
void DecrementPendingRebuilds(ProceduralMaterial& material)
{
    material.GetPendingRebuilds() = std::max(0, material.GetPendingRebuilds() - 1);
}

// Clearing the pointer makes a second call on the same record harmless, since OnFree ignores null.
void FreeResult(SubstanceTexture_& texture)
{
    SubstanceSystem::OnFree(texture.buffer);
    texture.buffer = nullptr;
}
} // namespace

SubstanceSystem* GetSubstanceSystemPtr()
{
    return SubstanceSystem::g_SubstanceSystem;
}

// Dereferences without a check, so it may be called only between Initialize and Shutdown;
// GetSubstanceSystemPtr is the one that can be tested.
SubstanceSystem& GetSubstanceSystem()
{
    return *SubstanceSystem::g_SubstanceSystem;
}

// ---- Lifetime ----

namespace
{
// The frame's step right before renderers are updated.
void SubstanceFrameUpdate()
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->Update(false);
}
} // namespace

void SubstanceSystem::Initialize()
{
    // A second call keeps the existing system and just sets the frame hook again.
    if (g_SubstanceSystem == nullptr)
        g_SubstanceSystem = new SubstanceSystem();
    gPlayerLoopCoreSteps.substanceUpdate = &SubstanceFrameUpdate;
}

void SubstanceSystem::Shutdown()
{
    // The hook is removed only if it is still the one set by Initialize, so a replacement
    // installed by someone else stays.
    if (gPlayerLoopCoreSteps.substanceUpdate == &SubstanceFrameUpdate)
        gPlayerLoopCoreSteps.substanceUpdate = nullptr;
    // The global is cleared after the delete because the destructor waits for the worker, and kit
    // callbacks running until then find the system through it.
    delete g_SubstanceSystem;
    g_SubstanceSystem = nullptr;
}

SubstanceSystem::SubstanceSystem()
{
    // Semaphores, context and callbacks must be in place before the thread runs, as the worker
    // waits on the first at once and uses the others while serving messages.
    m_WorkSemaphore.Create();
    m_MainThreadSemaphore.Create();
    if (substanceContextInitImpl(&m_Context, this, kSubstanceContextVersion, 0) != kSubstanceOK)
    {
        // Without a context nothing can be linked: the materials are marked broken as they come.
        m_Context = nullptr;
        ErrorString("Failed to initialize the Substance engine context: procedural materials will not be generated");
    }
    else
    {
        // The kit gets these as untyped pointers, so the compiler cannot check them: each function
        // must keep the exact signature the kit expects for its slot.
        substanceContextSetCallback(m_Context, kSubstanceCallbackMalloc, reinterpret_cast<void*>(&OnMalloc));
        substanceContextSetCallback(m_Context, kSubstanceCallbackFree, reinterpret_cast<void*>(&OnFree));
        substanceContextSetCallback(m_Context, kSubstanceCallbackInputImageLock,
                                    reinterpret_cast<void*>(&OnInputImageLock));
        substanceContextSetCallback(m_Context, kSubstanceCallbackInputImageUnlock,
                                    reinterpret_cast<void*>(&OnInputImageUnlock));
        substanceContextSetCallback(m_Context, kSubstanceCallbackOutOfMemory, reinterpret_cast<void*>(&OnOutOfMemory));
        substanceContextSetCallback(m_Context, kSubstanceCallbackOutputCompleted,
                                    reinterpret_cast<void*>(&OnOutputCompleted));
    }
    m_Thread.SetName("OrvaneSubstanceThread");
    m_Thread.SetPriority(kLowPriority);
    m_Thread.Run(&ThreadMain, this, 0, -1);
    m_ProcessorUsage = 1;
}

SubstanceSystem::~SubstanceSystem()
{
    // The flag is set before the signals so that a woken worker sees it. Both semaphores are
    // signalled because the worker may be asleep on either: for a batch, or for the main thread's
    // lock, fence or extraction. Nothing below may run before the thread has exited, since it
    // touches the worker's own lists without a lock.
    m_Stop = true;
    m_Thread.SignalQuit();
    m_WorkSemaphore.Signal();
    m_MainThreadSemaphore.Signal();
    m_Thread.WaitForExit(false);
    {
        std::lock_guard<std::mutex> lock(g_ImageInputLock);
        m_ImageInputMaterials.clear();
    }
    // Whatever never reached its handler is dropped here.
    auto drop = [](MessageQueue& queue)
    {
        for (SubstanceMessage& m : queue)
        {
            // What is freed depends on the kind: texture results own a buffer, five kinds own a
            // data record, and a release message owns its handle. A new kind that owns something
            // must be added here.
            if (m.kind == kMsgTextureResult)
                FreeResult(m.texture);
            else if (m.kind == kMsgClearCache || m.kind == kMsgProcessTextures || m.kind == kMsgAddToLoadList ||
                     m.kind == kMsgSyncAndQueue || m.kind == kMsgSyncMaterial)
                delete m.data;
            else if (m.kind == kMsgReleaseHandle)
                substanceHandleRelease(m.handle);
        }
        queue.clear();
    };
    drop(m_Queue);
    drop(m_ThreadQueue);
    drop(m_MainThreadQueue);
    for (ProceduralMaterialData* data : m_LoadList)
        delete data;
    m_LoadList.clear();
    for (auto& [material, results] : m_TexturesToIntegrate)
        for (auto& [texture, result] : results)
            FreeResult(result);
    m_TexturesToIntegrate.clear();
    for (auto& [texture, result] : m_CurrentResults)
        FreeResult(result);
    m_CurrentResults.clear();
    // The context goes last, after the handles still waiting in the queues have been released.
    if (m_Context)
        substanceContextRelease(m_Context);
    m_Context = nullptr;
    m_WorkSemaphore.Destroy();
    m_MainThreadSemaphore.Destroy();
}

void* SubstanceSystem::ThreadMain(void* argument)
{
    auto* system = static_cast<SubstanceSystem*>(argument);
    while (!system->m_Stop.load())
    {
        system->m_WorkSemaphore.WaitForSignal();
        if (system->m_Stop.load())
            break;
        // m_ThreadBusy is the ownership flag of m_ThreadQueue. Update sets it before swapping a
        // batch in, and it is cleared below once the batch is done, so the two threads do not
        // touch that queue at the same time.
        if (system->m_ThreadBusy.load() == 0)
            continue; // a stray signal: no batch was handed over
        system->ProcessMessages(system->m_ThreadQueue);
        system->m_ThreadBusy.store(0);
    }
    return nullptr;
}

// ---- Status ----

bool SubstanceSystem::IsProcessing() const
{
    // Messages are counted in both directions until their handler has returned, so work that a
    // handler passes on is counted before its own message is taken off, and the sum does not dip
    // to zero between the stages.
    return m_PendingMessages.load() > 0 || m_PendingUploads.load() > 0 || m_PendingFences.load() > 0;
}

// ---- Messages ----

void SubstanceSystem::PostToWorker(const SubstanceMessage& message)
{
    // m_Queue has no lock: Update swaps it on the main thread, so posting must happen there too.
    // The worker answers with SubmitMainThreadMessage instead.
    m_PendingMessages.fetch_add(1);
    m_Queue.push_back(message);
}

// Takes the lock or returns false when the system is stopping; on false the caller still owns what
// it wanted to send and must free it. A failed swap writes the current value into expected, which
// is why it is reset to 0 before each new try.
bool SubstanceSystem::LockMainThreadMessages()
{
    int expected = 0;
    while (!m_MainThreadQueueLock.compare_exchange_strong(expected, 1))
    {
        expected = 0;
        if (m_Stop.load())
            return false;
        m_MainThreadQueueWaiter.store(1);
        // The holder may have let go between the failed swap and the flag.
        if (m_MainThreadQueueLock.compare_exchange_strong(expected, 1))
            return true;
        expected = 0;
        // The semaphore is shared with the fence and the extraction waits, so a wake-up may be
        // meant for something else. Each of these waits sits in a loop that tests its own
        // condition again.
        m_MainThreadSemaphore.WaitForSignal();
    }
    return true;
}

void SubstanceSystem::UnlockMainThreadMessages()
{
    // Update does not block on this lock: it tries once, and when the worker holds it the messages
    // stay for the next Update.
    m_MainThreadQueueLock.store(0);
}

// With lock false the caller must already hold the lock; ProcessTextures uses this to add several
// messages as one unit. The lock is not recursive, so passing true while holding it would wait for
// itself.
void SubstanceSystem::SubmitMainThreadMessage(const SubstanceMessage& message, bool lock)
{
    if (lock && !LockMainThreadMessages())
    {
        // Stopping: the message has nowhere to go.
        SubstanceMessage dropped = message;
        if (dropped.kind == kMsgTextureResult)
            FreeResult(dropped.texture);
        else if (dropped.kind == kMsgSyncAndQueue || dropped.kind == kMsgSyncMaterial)
            delete dropped.data;
        return;
    }
    m_PendingMessages.fetch_add(1);
    m_MainThreadQueue.push_back(message);
    if (lock)
        UnlockMainThreadMessages();
}

void SubstanceSystem::ProcessMessages(MessageQueue& queue)
{
    // The count goes down after the handler, not before, or IsProcessing could report idle while
    // the message is still being served.
    for (SubstanceMessage& message : queue)
    {
        ProcessMessage(message);
        m_PendingMessages.fetch_sub(1);
    }
    // Swapping with an empty temporary gives the storage of an unusually large batch back, while a
    // queue of up to 42 messages is simply cleared.
    if (queue.size() > 42)
        MessageQueue().swap(queue);
    else
        queue.clear();
}

// Serves both threads; where a case runs follows from how it was sent. Posted to the worker: load
// list, integrate, process, clear cache, enable queue, release handle and fence wait. Submitted to
// the main thread: syncs, texture results, errors, skips, image-input registration and the
// clear-cache query.
void SubstanceSystem::ProcessMessage(SubstanceMessage& m)
{
    switch (m.kind)
    {
    case kMsgAddMaterialWithImageInput:
    {
        std::lock_guard<std::mutex> lock(g_ImageInputLock);
        m_ImageInputMaterials[m.handle].insert(m.materialID);
        break;
    }
    case kMsgClearCache:
        ClearCache(m.data);
        break;
    case kMsgError:
    {
        ProceduralMaterial* material = MaterialOf(m.materialID);
        ErrorStringObject(
            Format("%s Material(%s) Error Code (%u)", m.prefix, material ? material->GetName() : "INVALID", m.code)
                .c_str(),
            material ? material->GetInstanceID() : 0);
        break;
    }
    case kMsgIntegrate:
        Integrate();
        break;
    case kMsgEnableQueue:
        m_QueueEnabled.store(1);
        break;
    case kMsgProcessTextures:
        ProcessTextures(m.data);
        break;
    case kMsgQueryClearCache:
        if (ProceduralMaterial* material = MaterialOf(m.materialID))
            QueueSubstance(material, true);
        break;
    case kMsgAddToLoadList:
        m_LoadList.push_back(m.data);
        m_LoadListSize.store(static_cast<int>(m_LoadList.size()));
        break;
    // The sync comes first because it brings the linked state back into the material;
    // QueueSubstance then finds a handle and asks for textures instead of another load.
    case kMsgSyncAndQueue:
        if (ProceduralMaterial* material = SyncMaterial(m.data))
            QueueSubstance(material, false);
        break;
    case kMsgReleaseHandle:
        substanceHandleRelease(m.handle);
        break;
    case kMsgSyncMaterial:
        SyncMaterial(m.data);
        break;
    case kMsgTextureResult:
        // Results are grouped by material, so UploadResults can finish a material in one go.
        m_TexturesToIntegrate[m.materialID].emplace_back(m.textureID, m.texture);
        m_PendingUploads.fetch_add(1);
        break;
    case kMsgWaitOnFence:
        WaitOnFence(static_cast<uint32_t>(m.value));
        m_PendingFences.fetch_sub(1);
        break;
    case kMsgProcessingSkipped:
        if (ProceduralMaterial* material = MaterialOf(m.materialID))
            DecrementPendingRebuilds(*material);
        break;
    default:
        break;
    }
}

// ---- Main thread ----

void SubstanceSystem::Update(bool noAnimation)
{
    // Uploads of earlier frames have been consumed by the device by now.
    if (m_FenceCompleted.load() != m_FenceIssued.load())
    {
        // Completes every fence issued up to the previous Update, then wakes the worker if it had
        // announced that it is waiting.
        m_FenceCompleted.store(m_FenceIssued.load());
        if (m_FenceWaiter.exchange(0) == 1)
            m_MainThreadSemaphore.Signal();
    }

    // However many loads were requested since the last call, one integrate message follows them in
    // the queue, so the worker packs all those materials together.
    if (m_LoadRequests.exchange(0) >= 1)
    {
        SubstanceMessage m;
        m.kind = kMsgIntegrate;
        PostToWorker(m);
    }

    int expected = 0;
    if (m_MainThreadQueueLock.compare_exchange_strong(expected, 1))
    {
        // Taking the whole queue by swap keeps the lock short. Posts made while the batch is
        // handled land in m_Queue and can leave with the hand-over just below, in this same call.
        MessageQueue batch;
        batch.swap(m_MainThreadQueue);
        m_MainThreadQueueLock.store(0);
        if (m_MainThreadQueueWaiter.exchange(0) == 1)
            m_MainThreadSemaphore.Signal();
        // Handled outside the lock: a handler may post to the worker but never waits on it.
        ProcessMessages(batch);
    }

    expected = 0;
    // The flag goes from 0 to 1 before the swap, which proves that the worker is done with its
    // queue. That queue was emptied after its last batch, so m_Queue starts empty again. If the
    // worker is busy, requests keep gathering, which is what lets QueueHolds drop duplicates.
    if (!m_Queue.empty() && m_ThreadBusy.compare_exchange_strong(expected, 1))
    {
        m_Queue.swap(m_ThreadQueue);
        m_WorkSemaphore.Signal();
    }

    ProcessExtractTextures();

    // Animation is held back while a WaitFinished loop drives Update, as it could keep adding work
    // to the queue being drained.
    if (!m_Waiting && !noAnimation && IsWorldPlaying() && !m_AnimatedSubstances.empty() && GetTimeManagerPtr())
    {
        const float time = static_cast<float>(GetTimeManagerPtr()->GetCurTime());
        for (size_t i = 0; i < m_AnimatedSubstances.size();)
        {
            ProceduralMaterial* material = MaterialOf(m_AnimatedSubstances[i]);
            if (material == nullptr)
            {
                // The index stays put after an erase, because the next id has moved into this
                // position.
                m_AnimatedSubstances.erase(m_AnimatedSubstances.begin() + static_cast<ptrdiff_t>(i));
                continue;
            }
            material->UpdateAnimation(time);
            ++i;
        }
    }

    UploadResults();
}

void SubstanceSystem::UploadResults()
{
    // Limits the number of materials per call, not textures. With a limit of 2, five waiting
    // materials would take three calls. Each round removes the first entry, so count rounds never
    // run past the end.
    const int count = std::min<int>(static_cast<int>(m_TexturesToIntegrate.size()), s_maximumSubstancePerFrame);
    for (int n = 0; n < count; ++n)
    {
        auto entry = m_TexturesToIntegrate.begin();
        auto& results = entry->second;
        ProceduralMaterial* material = MaterialOf(entry->first);
        if (material == nullptr)
        {
            for (auto& [texture, result] : results)
                FreeResult(result);
            m_PendingUploads.fetch_sub(static_cast<int>(results.size()));
            m_TexturesToIntegrate.erase(entry);
            continue;
        }
        for (auto& [textureID, result] : results)
        {
            if (auto* texture = dynamic_object_cast<ProceduralTexture>(Object::IDToPointer(textureID)))
                texture->UploadSubstanceTexture(result);
            // Freed whether or not the texture still exists; the upload counter must drop in both
            // cases, or waiting callers would see pending work for ever.
            FreeResult(result);
            m_PendingUploads.fetch_sub(1);
        }
        if (material->IsFlagSet(ProceduralMaterial::kFlagLoading))
        {
            material->EnableFlag(ProceduralMaterial::kFlagLoading, false);
            if (SubstanceData* data = material->GetData().substanceData)
                data->OnMaterialFinishedLoading();
        }
        // One step per material and not per texture, because one rebuild request produces all of
        // its outputs.
        DecrementPendingRebuilds(*material);
        m_TexturesToIntegrate.erase(entry);
    }
    if (count >= 1 && m_PendingUploads.load() == 0)
    {
        m_PendingFences.fetch_add(1);
        SubstanceMessage m;
        m.kind = kMsgWaitOnFence;
        // Asked for once the last upload has drained. If 4 fences were issued, this one is number
        // 5; the next Update sets the completed count to 5 before it hands the message over, so
        // the worker finds it passed.
        m.value = m_FenceIssued.fetch_add(1) + 1;
        PostToWorker(m);
    }
}

void SubstanceSystem::WaitOnFence(uint32_t fence)
{
    // The device's context is the main thread's: the worker waits on the main thread's count.
    while (static_cast<int32_t>(m_FenceCompleted.load() - fence) < 0 && !m_Stop.load())
    {
        // The flag is raised before the second test. If the main thread completes the fence in
        // between, either the test sees it or the flag brings a signal.
        m_FenceWaiter.store(1);
        if (static_cast<int32_t>(m_FenceCompleted.load() - fence) >= 0)
            break;
        m_MainThreadSemaphore.WaitForSignal();
    }
}

// Gives the worker a snapshot, so the main thread can go on changing the material. The caller owns
// the copy and passes it on in a message.
ProceduralMaterialData* SubstanceSystem::CopyOf(ProceduralMaterial* material)
{
    auto* data = new ProceduralMaterialData();
    data->CopyFromMaterial(material);
    return data;
}

// Looks only at requests not handed over yet. One the worker has already taken does not count, so
// a change made after that still gets its own run. When substanceData is given it is compared in
// place of materialID, which makes all materials of one package share a request.
bool SubstanceSystem::QueueHolds(int kind, int materialID, const SubstanceData* substanceData) const
{
    for (const SubstanceMessage& m : m_Queue)
    {
        if (m.kind != kind || m.data == nullptr)
            continue;
        if (substanceData != nullptr ? m.data->substanceData == substanceData : m.data->materialID == materialID)
            return true;
    }
    return false;
}

// Takes one of three routes: no handle yet means the load list, clearCache means a cache request
// for the package, and otherwise a generation run is posted. A rebuild request that ends here as a
// duplicate gives back its pending rebuild, so the material does not wait for a run that will not
// come.
void SubstanceSystem::QueueSubstance(ProceduralMaterial* material, bool clearCache)
{
    if (material == nullptr || material->IsFlagSet(ProceduralMaterial::kFlagBroken))
        return;
    if (!material->ThrowOrWarnIfMaterialIsFrozen("QueueSubstance"))
        return;
    const int behavior = material->GetLoadingBehavior();
    if (material->GetSubstanceHandle() == nullptr)
    {
        // Integrate reads this flag from the copied record and then queues the material for
        // generation once it is linked. It must be set before the copy is made.
        if (IsWorldPlaying() && behavior != 0 && behavior != 5)
            material->EnableFlag(ProceduralMaterial::kFlagGenerateOnLoad);
        const bool queued = IsAlreadyLoadingOrQueueIfNot(material);
        // A duplicate request, or one that can never be served, is not waited for.
        if (queued || material->IsFlagSet(ProceduralMaterial::kFlagBroken))
            DecrementPendingRebuilds(*material);
        return;
    }
    SubstanceMessage m;
    if (clearCache)
    {
        // Runs even if an equal cache request is already queued, as the image inputs are dropped
        // on this thread and not by that message.
        ReleaseImageInputs(material->GetSubstanceHandle());
        if (QueueHolds(kMsgClearCache, 0, material->GetData().substanceData))
            return;
        m.kind = kMsgClearCache;
    }
    else
    {
        if (QueueHolds(kMsgProcessTextures, material->GetInstanceID(), nullptr))
        {
            DecrementPendingRebuilds(*material);
            return;
        }
        m.kind = kMsgProcessTextures;
    }
    m.data = CopyOf(material);
    m.materialID = material->GetInstanceID();
    PostToWorker(m);
}

// Returns true only when an equal load request is already waiting. False covers both a request
// queued just now and one that cannot be served, so the caller also tests the broken flag.
bool SubstanceSystem::IsAlreadyLoadingOrQueueIfNot(ProceduralMaterial* material)
{
    if (material->IsFlagSet(ProceduralMaterial::kFlagBroken) || material->GetSubstanceHandle() != nullptr)
        return false;
    if (QueueHolds(kMsgAddToLoadList, material->GetInstanceID(), nullptr))
        return true;
    if (m_Context == nullptr)
    {
        // No kit: the material can never be linked.
        material->EnableFlag(ProceduralMaterial::kFlagBroken);
        return false;
    }
    SubstanceMessage m;
    m.kind = kMsgAddToLoadList;
    m.data = CopyOf(material);
    m.materialID = material->GetInstanceID();
    PostToWorker(m);
    m_LoadRequests.fetch_add(1);
    return false;
}

void SubstanceSystem::QueueInput(ProceduralMaterial* material, SubstanceInput* input, SubstanceValue& value)
{
    if (material == nullptr || material->IsFlagSet(ProceduralMaterial::kFlagBroken))
        return;
    material->Callback_SetSubstanceInput(input, value);
}

// Closes the gate at once and posts a message that opens it again. Work queued before that message
// is skipped when the worker reaches it; work posted after it runs normally, so no second call is
// needed to resume.
void SubstanceSystem::ClearProcessingQueue()
{
    m_QueueEnabled.store(0);
    SubstanceMessage m;
    m.kind = kMsgEnableQueue;
    PostToWorker(m);
}

void SubstanceSystem::ReleaseSubstanceHandle(SubstanceHandle_* handle)
{
    if (handle == nullptr)
        return;
    // A busy worker may be using the handle, so the release is queued behind its current batch.
    // With an idle worker, or when called on the worker itself, it happens immediately.
    if (Thread::CurrentThreadIsMainThread() && m_ThreadBusy.load() > 0)
    {
        SubstanceMessage m;
        m.kind = kMsgReleaseHandle;
        m.handle = handle;
        PostToWorker(m);
        return;
    }
    substanceHandleRelease(handle);
}

void SubstanceSystem::NotifySubstanceCreation(ProceduralMaterial* material)
{
    if (!material->IsFlagSet(ProceduralMaterial::kFlagAnimated))
        return;
    const int id = material->GetInstanceID();
    // Listed once only: a second entry would advance the material's animation twice per frame.
    if (std::find(m_AnimatedSubstances.begin(), m_AnimatedSubstances.end(), id) == m_AnimatedSubstances.end())
        m_AnimatedSubstances.push_back(id);
}

void SubstanceSystem::RemoveFromAnimatedSubstanceList(int instanceID)
{
    const auto it = std::find(m_AnimatedSubstances.begin(), m_AnimatedSubstances.end(), instanceID);
    if (it != m_AnimatedSubstances.end())
        m_AnimatedSubstances.erase(it);
}

void SubstanceSystem::NotifySubstanceDataDestroyed(SubstanceData* data)
{
    {
        std::lock_guard<std::mutex> lock(g_ImageInputLock);
        m_ImageInputMaterials.erase(data->handle);
    }
    SubstanceData* expected = data;
    // Clears the active budget pointer only if it still refers to this data, so UpdateMemoryBudget
    // does not later reach a destroyed package through it, and another package's entry is left
    // alone.
    m_ActiveBudgetData.compare_exchange_strong(expected, nullptr);
}

void SubstanceSystem::SetProcessorUsage(int usage)
{
    m_ProcessorUsage = usage;
    // The priority changes at once, but the processor slots follow at the next ApplyMemoryBudget,
    // which reads m_ProcessorUsage.
    m_Thread.SetPriority(usage == 2 || usage == 3 ? kNormalPriority : kLowPriority);
}

void SubstanceSystem::WaitFinished(const ProceduralMaterial* material)
{
    m_Waiting = true;
    // Bounded: a worker that stopped answering must not hang the caller for ever.
    for (int i = 0; material != nullptr && material->IsProcessing() && i < 60000; ++i)
    {
        // On the main thread the loop has to run Update itself: answers are handled and uploads
        // done nowhere else, so sleeping alone would make no progress. Other threads just poll.
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        Thread::Sleep(0.001);
    }
    m_Waiting = false;
}

void SubstanceSystem::WaitFinished(LoadProgress* progress)
{
    m_Waiting = true;
    // The load list belongs to the worker, so its published size is read instead of the list.
    size_t count = static_cast<size_t>(m_LoadListSize.load());
    if (progress)
        progress->totalItems += static_cast<float>(count);
    for (int i = 0; IsProcessing() && i < 60000; ++i)
    {
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        if (progress)
        {
            const size_t now = static_cast<size_t>(m_LoadListSize.load());
            // Counts the items that left the load list since the last round: from 5 to 3 adds 2.
            // If the list grew, say from 3 to 6, the inner min makes the step 0 instead of
            // negative, and the outer one stops at the total.
            progress->processedItems = std::min(
                progress->totalItems, progress->processedItems + static_cast<float>(count - std::min(count, now)));
            if (progress->progress)
                *progress->progress = progress->totalItems == 0.0f
                                          ? 1.0f
                                          : progress->processedItems * progress->scale / progress->totalItems;
            count = now;
        }
        Thread::Sleep(0.001);
    }
    m_Waiting = false;
}

// ---- Worker ----

void SubstanceSystem::AddMaterialWithImageInput(SubstanceHandle_* handle, int materialID)
{
    SubstanceMessage m;
    m.kind = kMsgAddMaterialWithImageInput;
    m.handle = handle;
    m.materialID = materialID;
    SubmitMainThreadMessage(m, true);
}

void SubstanceSystem::RemoveMaterialWithImageInput(SubstanceHandle_* handle, int materialID)
{
    std::lock_guard<std::mutex> lock(g_ImageInputLock);
    const auto it = m_ImageInputMaterials.find(handle);
    if (it != m_ImageInputMaterials.end())
        it->second.erase(materialID);
}

size_t SubstanceSystem::GetImageInputMaterialCount(SubstanceHandle_* handle) const
{
    std::lock_guard<std::mutex> lock(g_ImageInputLock);
    const auto it = m_ImageInputMaterials.find(handle);
    return it == m_ImageInputMaterials.end() ? 0 : it->second.size();
}

// The ids are copied under the lock and the materials visited without it. std::mutex is not
// recursive, so a call that came back to a function here taking the same lock would otherwise
// block itself.
void SubstanceSystem::ReleaseImageInputs(SubstanceHandle_* handle)
{
    std::set<int> ids;
    {
        std::lock_guard<std::mutex> lock(g_ImageInputLock);
        const auto it = m_ImageInputMaterials.find(handle);
        if (it == m_ImageInputMaterials.end())
            return;
        ids = it->second;
    }
    for (int id : ids)
        if (ProceduralMaterial* material = MaterialOf(id))
            material->GetData().ReleaseTextureInputs();
}

void SubstanceSystem::SubstanceThreadErrorMessage(const char* prefix, int materialID, uint32_t code)
{
    SubstanceMessage m;
    m.kind = kMsgError;
    m.prefix = prefix;
    m.materialID = materialID;
    m.code = code;
    SubmitMainThreadMessage(m, true);
}

// Called by the worker to have the main thread copy a texture's pixels into image, sleeping until
// that is answered. There is a single request slot, so one caller at a time, and image must stay
// alive until the return. True means answered, which includes an image filled with the error
// colour; false means the system is stopping.
bool SubstanceSystem::ExtractTexture(int materialID, int textureID, Image* image)
{
    m_ExtractMaterialID = materialID;
    m_ExtractTextureID = textureID;
    m_ExtractImage = image;
    // Done is cleared before Pending is raised, or a quick answer could be wiped out and the wait
    // would never end. The three fields above are written first because raising Pending publishes
    // them.
    m_ExtractDone.store(0);
    m_ExtractPending.store(1);
    while (m_ExtractDone.load() == 0)
    {
        if (m_Stop.load())
        {
            // The main thread may still be between taking the request and answering it: take
            // the request back first so that it never writes into the image after this.
            int pending = 1;
            if (m_ExtractPending.compare_exchange_strong(pending, 0))
                return false;
        }
        m_MainThreadSemaphore.WaitForSignal();
        if (m_Stop.load() && m_ExtractDone.load() == 0)
        {
            int pending = 1;
            if (m_ExtractPending.compare_exchange_strong(pending, 0))
                return false;
        }
    }
    return true;
}

void SubstanceSystem::ProcessExtractTextures()
{
    int pending = 1;
    // Swapping 1 for 0 takes the request, so it is answered once and a stopping worker can tell
    // that it no longer may withdraw it.
    if (!m_AnswerExtractions || !m_ExtractPending.compare_exchange_strong(pending, 0))
        return;
    ProceduralMaterial* material = MaterialOf(m_ExtractMaterialID);
    auto* texture = dynamic_object_cast<Texture2D>(Object::IDToPointer(m_ExtractTextureID));
    Image* image = m_ExtractImage;
    bool extracted = false;
    if (texture != nullptr && image != nullptr && !texture->GetPixelData().empty())
    {
        const std::vector<uint8_t>& pixels = texture->GetPixelData();
        const int w = texture->GetDataWidth(), h = texture->GetDataHeight();
        const TextureFormat format = texture->GetDataFormat();
        const int bytes = CalculateImageSize(w, h, format);
        if (bytes > 0 && pixels.size() >= static_cast<size_t>(bytes) && CanBlitTextureFormat(format))
        {
            // The row stride is the total size divided by the height: 64 by 32 pixels of 4 bytes
            // are 8192 bytes, or 256 per row. The cast away from const is for the constructor; the
            // pixels serve as the source of the blit.
            ImageReference source(w, h, bytes / std::max(h, 1), format, const_cast<uint8_t*>(pixels.data()));
            extracted = image->BlitImage(source, ImageReference::BLIT_BILINEAR);
            if (extracted)
                image->FlipImageY();
        }
    }
    if (!extracted)
    {
        if (texture != nullptr)
        {
            const char* name = material ? material->GetName() : "";
            ErrorStringObject(texture->GetPixelData().empty()
                                  ? Format("ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), "
                                           "try a reimport",
                                           name)
                                        .c_str()
                                  : Format("ProceduralMaterial(%s): Texture input is compressed in undecompressable "
                                           "format, you should switch it to RAW, then reimport the material",
                                           name)
                                        .c_str(),
                              texture->GetInstanceID());
        }
        // A failed extraction still delivers an image, filled with opaque red, so generation can
        // go on and the bad input shows in the result.
        if (image != nullptr)
            image->ClearImage(ColorRGBA32(255, 0, 0, 255), ImageReference::CLEAR_ALL);
    }
    // Must be the last step that concerns the image: once Done is seen, the worker returns and may
    // let go of it.
    m_ExtractDone.store(1);
    m_MainThreadSemaphore.Signal();
}

// Links the gathered materials in one pass and sends each record back, with the message kind
// deciding what follows: a plain sync, or a sync that also queues generation. In play mode,
// behaviours 0 and 5 without the generate-on-load flag are only synced, while behaviour 1 gets
// that flag in QueueSubstance and goes on to generate.
void SubstanceSystem::Integrate()
{
    if (m_LoadList.empty())
        return;
    ProceduralMaterial::PackSubstances(m_LoadList);
    bool queried = false;
    // Once submitted, a record belongs to the main thread, which may sync and delete it at once:
    // the last one's material is remembered here, never read back from the list.
    const int lastMaterialID = m_LoadList.back()->materialID;
    for (ProceduralMaterialData* data : m_LoadList)
    {
        SubstanceMessage m;
        m.data = data;
        m.materialID = data->materialID;
        const int behavior = data->loadingBehavior;
        // A baked material is never linked: queueing it again would ask for another load.
        if (data->IsFlagSet(ProceduralMaterial::kFlagBroken) || behavior == 3)
            m.kind = kMsgSyncMaterial;
        else if (data->IsFlagSet(ProceduralMaterial::kFlagGenerateOnLoad))
            m.kind = kMsgSyncAndQueue;
        else if (IsWorldPlaying() && (behavior == 0 || behavior == 5))
            m.kind = kMsgSyncMaterial;
        else
            m.kind = kMsgSyncAndQueue;
        if (m.kind == kMsgSyncAndQueue && behavior != 0 && behavior != 5)
            queried = true;
        SubmitMainThreadMessage(m, true);
        // Nothing will be generated for it now: whoever asked is not kept waiting.
        if (m.kind == kMsgSyncMaterial)
        {
            SubstanceMessage skipped;
            skipped.kind = kMsgProcessingSkipped;
            skipped.materialID = m.materialID;
            // Sent after the sync, so the pending rebuild is given back once the material already
            // holds its new state.
            SubmitMainThreadMessage(skipped, true);
        }
    }
    if (queried)
    {
        // One query for the whole list, placed behind all syncs so that the material has received
        // its linked data by the time the query is handled.
        SubstanceMessage m;
        m.kind = kMsgQueryClearCache;
        m.materialID = lastMaterialID;
        SubmitMainThreadMessage(m, true);
    }
    // Drops pointers only; the records now belong to the messages.
    m_LoadList.clear();
    m_LoadListSize.store(0);
}

// Generates one material's outputs and sends the synced record and the results back as one unit.
// The record leaves by exactly one path: in the sync message, or deleted here when the queue is
// closed or the system stops.
void SubstanceSystem::ProcessTextures(ProceduralMaterialData* data)
{
    if (m_QueueEnabled.load() < 1)
    {
        // Dropped by StopProcessing: the material counts it as done.
        SubstanceMessage m;
        m.kind = kMsgProcessingSkipped;
        m.materialID = data->materialID;
        delete data;
        SubmitMainThreadMessage(m, true);
        return;
    }
    // The kit's callbacks receive a handle but not the record, so they find it here. It must be
    // set before generation starts, and m_CurrentResults emptied, as OnOutputCompleted fills it.
    m_CurrentData = data;
    m_CurrentResults.clear();
    const bool ok = data->ProcessTextures(m_CurrentResults);
    // Taken only after generation, because callbacks may submit errors and need the lock
    // themselves. Holding it over all messages puts the sync and every texture into the same
    // main-thread batch; split over two frames, the results could be uploaded as two groups and
    // count as two finished rebuilds.
    if (!LockMainThreadMessages())
    {
        for (auto& [texture, result] : m_CurrentResults)
            FreeResult(result);
        m_CurrentResults.clear();
        delete data;
        m_CurrentData = nullptr;
        return;
    }
    SubstanceMessage sync;
    sync.kind = kMsgSyncMaterial;
    sync.data = data;
    sync.materialID = data->materialID;
    SubmitMainThreadMessage(sync, false);
    if (ok && !m_CurrentResults.empty())
        for (auto& [textureID, result] : m_CurrentResults)
        {
            SubstanceMessage m;
            m.kind = kMsgTextureResult;
            m.materialID = sync.materialID;
            m.textureID = textureID;
            m.texture = result;
            SubmitMainThreadMessage(m, false);
        }
    else
    {
        for (auto& [texture, result] : m_CurrentResults)
            FreeResult(result);
        SubstanceMessage m;
        m.kind = kMsgProcessingSkipped;
        m.materialID = sync.materialID;
        SubmitMainThreadMessage(m, false);
    }
    // Cleared without freeing: the buffers were either copied by pointer into messages, which own
    // them now, or freed just above.
    m_CurrentResults.clear();
    UnlockMainThreadMessages();
    m_CurrentData = nullptr;
}

// Puts the package back on its cache budget through ApplyMemoryBudget, which also starts the
// handle so that the new limit takes effect.
void SubstanceSystem::ClearCache(ProceduralMaterialData* data)
{
    if (data->substanceData != nullptr)
        ApplyMemoryBudget(data->substanceData, false, false);
    delete data;
}

// Takes ownership of data and deletes it even when the material is gone; null tells the caller
// that there is nothing left to queue.
ProceduralMaterial* SubstanceSystem::SyncMaterial(ProceduralMaterialData* data)
{
    ProceduralMaterial* material = MaterialOf(data->materialID);
    if (material != nullptr)
        material->SetData(*data);
    delete data;
    return material;
}

// The buffers become owned by m_CurrentResults and are freed with OnFree, so they must come from
// OnMalloc or the same allocator label.
void SubstanceSystem::ForceSubstanceResults(const std::map<int, SubstanceTexture_>& results)
{
    m_CurrentResults = results;
}

// ---- Memory budget ----

void SubstanceSystem::SetProcessorCountForTests(int count)
{
    g_ProcessorCountOverride = count;
}

// Moves the large processing budget from one package to the next: the previous one falls back to
// its cache budget before the new one is raised. With the same handle the first step is skipped,
// as the second replaces its budget anyway.
void SubstanceSystem::UpdateMemoryBudget(SubstanceData* data)
{
    SubstanceData* previous = m_ActiveBudgetData.exchange(nullptr);
    if (previous != nullptr && previous->handle != data->handle)
        ApplyMemoryBudget(previous, false, false);
    ApplyMemoryBudget(data, true, false);
    m_ActiveBudgetData.store(data);
}

// With useProcessingLevel the limit comes from the processing level, otherwise from the cache
// size. raiseLevel moves the level up by one first and is meant for the out-of-memory callback.
void SubstanceSystem::ApplyMemoryBudget(SubstanceData* data, bool useProcessingLevel, bool raiseLevel)
{
    if (data == nullptr || data->handle == nullptr)
        return;
    if (raiseLevel)
        ++data->processingLevel;
    size_t processing = GetProceduralMemoryBudget(data->processingLevel);
    // A processing budget of 1 is replaced by 67108864, which is 64 x 1024 x 1024; the cache
    // budget is passed on as looked up.
    if (processing == 1)
        processing = 67108864;
    const size_t cache = GetProceduralMemoryBudget(data->cacheSize);
    SubstanceHardResources_ resources;
    const int n = g_ProcessorCountOverride > 0 ? g_ProcessorCountOverride : GetPhysicalProcessorCountOfHost();
    const int half = std::max(n / 2, 1);
    for (int i = 0; i < 32; ++i)
    {
        const int usage = m_ProcessorUsage.load();
        // Usage 1 leaves slot 0 in use and usage 2 the first half of the processors; other values
        // leave all 32. With 8 processors and usage 2, slots 0 to 3 are in use. The lower bound of
        // 1 on half keeps one slot for a single-processor host.
        const bool unused = (usage == 1 && i > 0) || (usage == 2 && i >= half);
        resources.processors[i] = unused ? 1 : 9;
    }
    resources.systemMemoryBudget = useProcessingLevel ? processing : cache;
    if (substanceHandleSwitchHard(data->handle, 0, &resources, 0, 0) != 0)
        ErrorString("Failed to set substance memory budget");
    // Skipped when raising, since that call comes from inside a generation already under way on
    // this handle.
    if (!raiseLevel && substanceHandleStart(data->handle, 0) != 0)
        ErrorString("Failed to update substance memory budget");
}

// ---- Kit callbacks (worker) ----

void SubstanceSystem::OnOutputCompleted(SubstanceHandle_* handle, unsigned int outputIndex, size_t)
{
    SubstanceSystem* system = g_SubstanceSystem;
    if (system == nullptr || system->m_CurrentData == nullptr)
        return;
    SubstanceOutputDesc_ desc;
    if (substanceHandleGetOutputDesc(handle, outputIndex, &desc) != 0)
        return;
    const auto it = system->m_OutputsByUID.find(desc.outputId);
    if (it == system->m_OutputsByUID.end())
        return;
    if (it->second.linkedUID == desc.outputId)
    {
        SubstanceTexture_& slot = system->m_CurrentResults[it->second.texture.GetInstanceID()];
        // An output may complete more than once in a run; the earlier buffer is freed so that the
        // newest one takes its place. For a new entry the buffer is null and nothing happens.
        FreeResult(slot);
        if (substanceHandleGetOutputs(system->m_CurrentData->GetHandle(), 2, desc.outputId, 1, &slot) != 0)
        {
            // The entry is removed so that no empty result is sent for upload, and the other
            // outputs of the material still go through.
            system->m_CurrentResults.erase(it->second.texture.GetInstanceID());
            system->SubstanceThreadErrorMessage("Failed to retrieve substance texture data",
                                                system->m_CurrentData->materialID, 0);
        }
    }
    else
        WarningString(Format("Received Substance output %08x with no associated texture", desc.outputId).c_str());
}

void SubstanceSystem::OnInputImageLock(SubstanceHandle_*, size_t, unsigned int inputIndex,
                                       SubstanceTextureInput_** textureInput, const SubstanceTextureInput_* current)
{
    SubstanceSystem* system = g_SubstanceSystem;
    if (system == nullptr || system->m_CurrentData == nullptr || current == nullptr)
        return;
    // The record's own input replaces the one the kit proposed; the kit reads the image from the
    // pointer written back below.
    SubstanceTextureInput_* record = system->m_CurrentData->ApplyTextureInput(static_cast<int>(inputIndex), *current);
    if (textureInput != nullptr)
        *textureInput = record;
}

void SubstanceSystem::OnOutOfMemory(SubstanceHandle_*, int)
{
    SubstanceSystem* system = g_SubstanceSystem;
    if (system == nullptr || system->m_CurrentData == nullptr)
        return;
    SubstanceData* data = system->m_CurrentData->substanceData;
    // Raises the budget by one level per call and stops at 3. Starting from level 1, two callbacks
    // lead to 3 and a third changes nothing.
    if (data != nullptr && data->processingLevel != 3)
        system->ApplyMemoryBudget(data, true, true);
}

void* SubstanceSystem::OnMalloc(size_t bytes, size_t alignment)
{
    // Never aligns to less than 16: a request for 4 gets 16, one for 64 keeps 64. A failed
    // allocation is logged and null goes back to the kit.
    void* p = ORVANE_MALLOC_ALIGNED(kMemSubstance, bytes, std::max<size_t>(alignment, 16));
    if (p == nullptr)
        ErrorString(
            Format("Could not allocate %d bytes in OnMalloc (SubstanceSystem)", static_cast<int>(bytes)).c_str());
    return p;
}

void SubstanceSystem::OnFree(void* pointer)
{
    // Must match the label used in OnMalloc. FreeResult relies on null being accepted here.
    if (pointer != nullptr)
        ORVANE_FREE(kMemSubstance, pointer);
}
