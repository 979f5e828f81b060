#pragma once
// AsyncOperation: a reference-counted operation that completes later and that a script
// coroutine may wait on. Completion resumes the waiting coroutine, when one is set.
#include <atomic>

class AsyncOperation
{
public:
    using CoroutineCallback = void (*)(void* userData);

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

    void SetCoroutineCallback(CoroutineCallback callback, void* userData)
    {
        m_CoroutineCallback = callback;
        m_CoroutineUserData = userData;
    }
    void InvokeCoroutine()
    {
        if (m_CoroutineCallback != nullptr)
            m_CoroutineCallback(m_CoroutineUserData);
    }

private:
    std::atomic<int> m_RefCount{1};
    CoroutineCallback m_CoroutineCallback = nullptr;
    void* m_CoroutineUserData = nullptr;
};
