#pragma once
// A download handler whose callbacks are script methods. The worker writes the body into a
// single-producer, single-consumer stream buffer; once per frame the main thread hands what
// arrived to the script's ReceiveData (InvokeScript). An exception or a refusal from the
// script stops the handler: later data is dropped and nothing counts as pending, so the
// request's wait for the script to catch up always ends.
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"

#include <atomic>
#include <cstdint>

class DownloadHandlerScript : public DownloadHandler
{
public:
    static constexpr uint32_t kStreamBufferSize = 65536;
    // A record's bytes: half the ring less its count word, so two records always fit.
    static constexpr uint32_t kMaxRecordBytes = kStreamBufferSize / 2 - 4;

    DownloadHandlerScript();

    // Worker side.
    size_t OnReceiveData(const void* data, size_t length) override;
    void OnReceiveContentLength(size_t length) override;
    void OnCompleteContent() override;
    bool HasPendingData() const override;

    // Main-thread side.
    const uint8_t* GetBytes() const override { return nullptr; }
    size_t GetMemorySize() const override { return 0; }
    size_t GetLength() const override { return 0; }
    // The script's GetProgress clamped to 0..1; 0 when it raised.
    float GetProgress() const override;
    // A byte array that ReceiveData reuses for every chunk; null drops it.
    void SetPreallocatedBuffer(ScriptingArrayPtr buffer);
    // Hands the arrived data to the script; true once the handler is finished (completed,
    // stopped, refused or raised) and leaves the manager's list.
    bool InvokeScript();
    // Stops the handler and drops every record still buffered, waking a writer that waits for
    // room (the manager's clean-up and unbinding).
    void Stop();
    bool IsStopped() const { return m_Stop.load(std::memory_order_acquire) != 0; }

    // Looks the four base methods up again (a new scripting domain); with force even when
    // looked up before.
    static void ResolveBaseMethods(bool force);

protected:
    ~DownloadHandlerScript() override;
    void OnBindScriptingObject(ScriptingObjectPtr object) override;
    void OnUnbindScriptingObject() override;

private:
    // The object's overrides of the base methods, looked up on first use: a script object
    // binds itself while it is being constructed, before its class is final.
    void ResolveMethods(ScriptingObjectPtr target) const;
    bool CallReceiveData(ScriptingObjectPtr target, const uint8_t* bytes, uint32_t length);
    bool StopAfterScriptFailure();
    void DropBufferedRecords();
    void FreePreallocatedBuffer();

    ThreadedStreamBuffer m_Stream;
    mutable ScriptingMethodMono m_ReceiveData;
    mutable ScriptingMethodMono m_GetProgress;
    mutable ScriptingMethodMono m_ReceiveContentLength;
    mutable ScriptingMethodMono m_CompleteContent;
    mutable bool m_MethodsResolved = false;
    uint32_t m_PreallocatedHandle = 0;
    ScriptingArrayPtr m_Preallocated = nullptr;
    uint32_t m_PreallocatedLength = 0;
    std::atomic<int> m_PendingContentLength{0};
    std::atomic<int> m_Complete{0};
    std::atomic<int> m_Stop{0};
    // Records counted by each side, so that the writer can ask whether the reader is done
    // without touching the reader's state of the stream.
    std::atomic<uint32_t> m_RecordsSubmitted{0};
    std::atomic<uint32_t> m_RecordsConsumed{0};
    bool m_Registered = false;
};
