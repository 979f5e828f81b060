#pragma once
// The reading end of the command stream: owns the real device behind a threaded client and
// runs the client's commands on it, normally on a thread of its own ("OrvaneGfxDeviceWorker")
// that reads the client's main queue for the device's whole life.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore>
#include <vector>

class ShaderPropertySheet;
class Thread;
class ThreadedStreamBuffer;
class ThreadedDisplayList;

class GfxDeviceWorker
{
public:
    enum
    {
        kEventPresented = 0,
        kEventCreated = 1,
        kEventCPUFence = 2,
        kEventCount = 3,
    };

    GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* mainStream);
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Ids the interpreter does not know: logged as not handled.
    virtual void RunCommandExt(int lastCommand, int command, ThreadedStreamBuffer& stream);
    virtual int GetDeviceWorkerProcessor() { return -1; }
    virtual int GetDeviceWorkerPriority() { return kNormalPriorityLevel; }
    // Runs commands until a Quit command.
    virtual void Run();

    // Creates the real device (null when that fails) and, when asked, the worker thread.
    GfxThreadableDevice* Startup(GfxDeviceRenderer renderer, bool startThread, bool flag);
    // Executes exactly one command of the stream.
    void RunCommand(ThreadedStreamBuffer& stream);
    // Replays the list on the calling thread (its patches already applied) and returns when
    // its end command has run.
    void CallImmediate(ThreadedDisplayList* list);
    int GetCallDepth() const { return m_CallDepth; }

    // After a synchronous command: returns once the worker has executed it.
    void WaitForSignal() { m_Signal.acquire(); }
    void WaitForEvent(int index) { m_Events[index].acquire(); }
    // Returns once the fence has been executed (at once when it has been).
    void WaitOnCPUFence(uint32_t fence);
    void GetLastFrameStats(GfxDevice::Stats& out);

    // The reading side of a data block; the address stays valid until the next release.
    const void* ReadBufferData(ThreadedStreamBuffer& stream, uint32_t size, bool shared);

    GfxThreadableDevice* GetRealDevice() const { return m_Device; }
    bool IsQuitting() const { return m_Quit; }
    bool OwnsDevice() const { return m_OwnsDevice; }
    int GetLastCommand() const { return m_LastCommand; }
    int32_t GetLastPresentedFrame() const { return m_LastPresentedFrame.load(std::memory_order_acquire); }
    bool HasThread() const { return m_Thread != nullptr; }
    int GetMaxCallDepth() const { return m_MaxCallDepth; }
    // Takes one pending signal of the event, if there is one.
    bool PollEvent(int index) { return m_Events[index].try_acquire(); }

private:
    enum
    {
        kNormalPriorityLevel = 2
    };
    static void* RunGfxDeviceWorker(void* worker);
    void Signal();
    void RunComputeCommand(int command, ThreadedStreamBuffer& stream);
    // A streamed block read into the scratch bytes; null when it was empty.
    const void* ReadStreamedBlock(ThreadedStreamBuffer& stream, uint32_t size);
    // Replays the list from the next command on, one level deeper; a list that would go past
    // the maximum depth is dropped with an error.
    void PushDisplayList(ThreadedDisplayList* list);
    // The end command of the list at the current depth.
    void PopDisplayList();
    void RunDynamicVBOCommand(int command, ThreadedStreamBuffer& stream);
    // A geometry-job record's instructions, into m_JobInstructions with the real buffers.
    void ReadJobInstructions(ThreadedStreamBuffer& stream, uint32_t count);

    std::vector<uint8_t> m_Scratch;
    std::vector<uint8_t> m_IndexScratch;
    std::unique_ptr<ThreadedStreamBuffer[]> m_CallStreams;
    std::vector<ThreadedDisplayList*> m_CalledLists;
    std::unique_ptr<ShaderPropertySheet> m_CopiedProperties;
    std::vector<VertexStreamSource> m_DrawStreams;
    std::vector<struct GeometryJobInstruction> m_JobInstructions;
    std::counting_semaphore<> m_Events[kEventCount] = {std::counting_semaphore<>(0), std::counting_semaphore<>(0),
                                                       std::counting_semaphore<>(0)};
    std::counting_semaphore<> m_Signal{0};
    std::mutex m_StatsMutex;
    GfxDevice::Stats m_PublishedStats;
    GfxThreadableDevice* m_Device = nullptr;
    std::unique_ptr<Thread> m_Thread;
    ThreadedStreamBuffer* m_CurrentStream;
    ThreadedStreamBuffer* m_MainStream;
    int m_CallDepth = 0;
    int m_LastCommand = 0;
    int m_MaxCallDepth;
    std::atomic<uint32_t> m_CompletedCPUFences{0};
    std::atomic<int32_t> m_LastPresentedFrame{0};
    bool m_OwnsDevice = true;
    bool m_Quit = false;
};
