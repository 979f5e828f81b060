#pragma once
// The process-wide procedural-material service: a worker thread ("OrvaneSubstanceThread") that
// links packages, pushes inputs and outputs to the kit and computes textures, and the main
// thread's share that hands work over once per frame and uploads at most 40 materials' results
// per Update. The two threads meet only through three message queues, atomic counters and
// flags, and two semaphores.
//
// Shutdown never hangs: it sets the stop flag and signals both semaphores; a worker waiting for
// a texture extraction, the main-thread queue lock or a fence gives up and exits before the join.
#include "Platform/ProceduralTextures/SubstanceKit.h"
#include "PlatformDependent/CommonApple/PlatformSemaphore.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class Image;
class ProceduralMaterial;
class ProceduralMaterialData;
struct SubstanceData;
struct SubstanceInput;
struct SubstanceValue;
struct ProceduralTextureData;
struct LoadProgress;

class SubstanceSystem
{
public:
    enum MessageKind : int
    {
        kMsgAddMaterialWithImageInput = 0,
        kMsgClearCache = 1,
        kMsgError = 2,
        kMsgIntegrate = 3,
        kMsgNone = 4,
        kMsgEnableQueue = 5,
        kMsgProcessTextures = 6,
        kMsgQueryClearCache = 7,
        kMsgAddToLoadList = 8,
        kMsgSyncAndQueue = 9,
        kMsgReleaseHandle = 10,
        kMsgSyncMaterial = 11,
        kMsgTextureResult = 12,
        kMsgWaitOnFence = 13,
        kMsgProcessingSkipped = 14,
    };

    // A kind and a payload of pointer-sized fields, copied by value into the queues. data
    // owns its ProceduralMaterialData while the message travels.
    struct SubstanceMessage
    {
        int kind = kMsgNone;
        union
        {
            ProceduralMaterialData* data;
            SubstanceHandle_* handle;
            const char* prefix;
            uintptr_t value;
        };
        int materialID = 0;
        int textureID = 0;
        uint32_t code = 0;
        SubstanceTexture_ texture;
        SubstanceMessage() : data(nullptr) {}
    };
    using MessageQueue = std::vector<SubstanceMessage>;

    static constexpr int s_maximumSubstancePerFrame = 40;

    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    static void Initialize();
    static void Shutdown();
    static SubstanceSystem* g_SubstanceSystem;

    // ---- What loading calls ----
    bool IsProcessing() const;
    void Update(bool noAnimation);
    // Every load operation counts itself at the start of its thread part.
    void IncrementStartedLoads() { m_StartedLoads.fetch_add(1); }

    // ---- Posting work (main thread) ----
    void QueueSubstance(ProceduralMaterial* material, bool clearCache);
    bool IsAlreadyLoadingOrQueueIfNot(ProceduralMaterial* material);
    void QueryClearCache(ProceduralMaterial* material) { QueueSubstance(material, true); }
    void QueueInput(ProceduralMaterial* material, SubstanceInput* input, SubstanceValue& value);
    void ClearProcessingQueue();
    void ReleaseSubstanceHandle(SubstanceHandle_* handle);
    void NotifySubstanceCreation(ProceduralMaterial* material);
    void RemoveFromAnimatedSubstanceList(int instanceID);
    void NotifySubstanceDataDestroyed(SubstanceData* data);
    void SetProcessorUsage(int usage);
    int GetProcessorUsage() const { return m_ProcessorUsage.load(); }
    void WaitFinished(const ProceduralMaterial* material);
    void WaitFinished(LoadProgress* progress);

    // ---- Worker services ----
    void SubmitMainThreadMessage(const SubstanceMessage& message, bool lock);
    void AddMaterialWithImageInput(SubstanceHandle_* handle, int materialID);
    void RemoveMaterialWithImageInput(SubstanceHandle_* handle, int materialID);
    void ReleaseImageInputs(SubstanceHandle_* handle);
    void SubstanceThreadErrorMessage(const char* prefix, int materialID, uint32_t code);
    // Worker: blocks until the main thread copied the texture's pixels into image; false when
    // the system stops meanwhile (the image is then left as it was).
    bool ExtractTexture(int materialID, int textureID, Image* image);
    void UpdateMemoryBudget(SubstanceData* data);
    void ApplyMemoryBudget(SubstanceData* data, bool useProcessingLevel, bool raiseLevel);
    void ForceSubstanceResults(const std::map<int, SubstanceTexture_>& results);
    std::map<uint32_t, ProceduralTextureData>& GetOutputsByUID() { return m_OutputsByUID; }
    SubstanceContext_* GetContext() const { return m_Context; }
    ProceduralMaterialData* GetCurrentData() const { return m_CurrentData; }
    bool IsContextBroken() const { return m_Context == nullptr; }

    // Kit callbacks.
    static void OnOutputCompleted(SubstanceHandle_* handle, unsigned int outputIndex, size_t jobUserData);
    static void OnInputImageLock(SubstanceHandle_* handle, size_t jobUserData, unsigned int inputIndex,
                                 SubstanceTextureInput_** textureInput, const SubstanceTextureInput_* current);
    static void OnInputImageUnlock(SubstanceHandle_*, size_t, unsigned int, SubstanceTextureInput_*) {}
    static void OnOutOfMemory(SubstanceHandle_* handle, int code);
    static void* OnMalloc(size_t bytes, size_t alignment);
    static void OnFree(void* pointer);

    // ---- Tests ----
    // The worker's process-wide processor count, for the budget record (default: the host's).
    static void SetProcessorCountForTests(int count);
    int GetPendingUploads() const { return m_PendingUploads.load(); }
    int GetPendingMessages() const { return m_PendingMessages.load(); }
    size_t GetQueueSizeForTests() const { return m_Queue.size(); }
    const MessageQueue& GetQueueForTests() const { return m_Queue; }
    size_t GetAnimatedCountForTests() const { return m_AnimatedSubstances.size(); }
    size_t GetImageInputMaterialCount(SubstanceHandle_* handle) const;
    Thread& GetThreadForTests() { return m_Thread; }
    int GetStartedLoads() const { return m_StartedLoads.load(); }
    // False makes the main thread leave texture extractions unanswered.
    void SetAnswerExtractionsForTests(bool answer) { m_AnswerExtractions = answer; }
    bool IsExtractionPendingForTests() const { return m_ExtractPending.load() == 1; }
    bool IsWorkerBusyForTests() const { return m_ThreadBusy.load() != 0; }
    size_t GetUploadEntriesForTests() const { return m_TexturesToIntegrate.size(); }
    // Only while the worker is idle: messages of the kind waiting for the main thread.
    size_t CountMainThreadMessagesForTests(int kind) const
    {
        size_t n = 0;
        for (const SubstanceMessage& m : m_MainThreadQueue)
            n += m.kind == kind ? 1 : 0;
        return n;
    }

private:
    static void* ThreadMain(void* system);
    void ProcessMessages(MessageQueue& queue);
    void ProcessMessage(SubstanceMessage& message);
    void PostToWorker(const SubstanceMessage& message);
    bool LockMainThreadMessages();
    void UnlockMainThreadMessages();
    void Integrate();
    void ProcessTextures(ProceduralMaterialData* data);
    void ClearCache(ProceduralMaterialData* data);
    ProceduralMaterial* SyncMaterial(ProceduralMaterialData* data);
    void ProcessExtractTextures();
    void UploadResults();
    void WaitOnFence(uint32_t fence);
    bool QueueHolds(int kind, int materialID, const SubstanceData* data) const;
    ProceduralMaterialData* CopyOf(ProceduralMaterial* material);

    SubstanceContext_* m_Context = nullptr;
    std::map<uint32_t, ProceduralTextureData> m_OutputsByUID;
    PlatformSemaphore m_WorkSemaphore;
    PlatformSemaphore m_MainThreadSemaphore;
    std::atomic<int> m_PendingMessages{0};
    std::atomic<int> m_ThreadBusy{0};
    MessageQueue m_Queue;
    MessageQueue m_ThreadQueue;
    MessageQueue m_MainThreadQueue;
    std::atomic<int> m_MainThreadQueueLock{0};
    std::atomic<int> m_MainThreadQueueWaiter{0};
    std::atomic<int> m_LoadRequests{0};
    std::vector<ProceduralMaterialData*> m_LoadList;
    // The list's length for the main thread's progress (the list itself is the worker's).
    std::atomic<int> m_LoadListSize{0};
    ProceduralMaterialData* m_CurrentData = nullptr;
    std::map<int, SubstanceTexture_> m_CurrentResults;
    std::map<int, std::vector<std::pair<int, SubstanceTexture_>>> m_TexturesToIntegrate;
    std::atomic<int> m_PendingUploads{0};
    std::atomic<int> m_PendingFences{0};
    std::atomic<int> m_QueueEnabled{1};
    // Texture extraction: the worker's request and the main thread's answer.
    int m_ExtractMaterialID = 0;
    int m_ExtractTextureID = 0;
    Image* m_ExtractImage = nullptr;
    std::atomic<int> m_ExtractPending{0};
    std::atomic<int> m_ExtractDone{0};
    // CPU fences: issued by Update after uploads, completed by the next Update.
    std::atomic<uint32_t> m_FenceIssued{0};
    std::atomic<uint32_t> m_FenceCompleted{0};
    std::atomic<int> m_FenceWaiter{0};
    std::vector<int> m_AnimatedSubstances;
    std::atomic<SubstanceData*> m_ActiveBudgetData{nullptr};
    Thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_ProcessorUsage{1};
    bool m_Waiting = false;
    std::map<SubstanceHandle_*, std::set<int>> m_ImageInputMaterials;
    std::atomic<int> m_StartedLoads{0};
    bool m_AnswerExtractions = true;
};

// The system, or null before class initialisation and after shutdown.
SubstanceSystem* GetSubstanceSystemPtr();
SubstanceSystem& GetSubstanceSystem();
