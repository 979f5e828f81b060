#pragma once
// AsyncOperation: a reference-counted operation that completes later and that one script
// coroutine may wait on. Completion resumes the waiting coroutine through its callback, only
// while the behaviour that waits still exists.
#include <atomic>

class Object;

class AsyncOperation
{
public:
    using CoroutineCallback = void (*)(Object* behaviour, void* userData);
    using CoroutineCleanup = void (*)(void* userData);

    AsyncOperation() = default;
    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The operation deletes itself when the last reference goes.
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int GetRefCountForTests() const { return m_RefCount.load(); }

    // One resumption; a set callback means the operation is already awaited. Null clears it.
    void SetCoroutineCallback(CoroutineCallback callback, Object* behaviour, void* userData, CoroutineCleanup cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Calls the callback (while the behaviour exists), then the clean-up, and clears both.
    void InvokeCoroutine();
    // Only the clean-up, and clears the callback.
    void CleanupCoroutine();

private:
    std::atomic<int> m_RefCount{1};
    CoroutineCallback m_CoroutineCallback = nullptr;
    CoroutineCleanup m_CoroutineCleanup = nullptr;
    void* m_CoroutineUserData = nullptr;
    int m_CoroutineBehaviour = 0;
};
