#pragma once
// DelayedCallManager: callbacks on objects at a later time (script invokes and their
// repeats, coroutine continuations, the delayed first start of script components, delayed
// destruction). An entry names its object by instance ID, so it never runs on an object
// destroyed meanwhile; its mode says in which phases of the frame it may run, which clock
// its start time comes from and whether it may run in the frame that scheduled it.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/stl_allocator.h"

#include <cstdint>
#include <set>

// The nodes of the entry set: single nodes from the shared pool whose block is this host's
// node size, so scheduling never goes to the general heap.
template<class T>
struct DelayedCallNodeAllocator
{
    using value_type = T;
    DelayedCallNodeAllocator() noexcept = default;
    template<class U>
    DelayedCallNodeAllocator(const DelayedCallNodeAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count);
    void deallocate(T* pointer, size_t count) noexcept;
    template<class U>
    bool operator==(const DelayedCallNodeAllocator<U>&) const noexcept
    {
        return true;
    }
    template<class U>
    bool operator!=(const DelayedCallNodeAllocator<U>&) const noexcept
    {
        return false;
    }
};

class DelayedCallManager : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(DelayedCallManager, GlobalGameManager, 98, "DelayedCallManager")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    using DelayedCall = void (*)(Object* object, void* userData);
    using CleanupUserData = void (*)(void* userData);
    using ShouldCancelCall = bool (*)(void* callbackUserData, void* cancelUserData);

    enum DelayedCallMode : int
    {
        kDelayedCallFixedStep = 1 << 0,
        kDelayedCallFrame = 1 << 1,
        kDelayedCallFrameStart = 1 << 2,
        kDelayedCallNotThisFrame = 1 << 3,
        kDelayedCallAfterLoad = 1 << 4,
        kDelayedCallEndOfFrame = 1 << 5,
        kDelayedCallOnClear = 1 << 6,
    };

    struct Callback
    {
        double time;
        int frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall call;
        CleanupUserData cleanup;
        PPtr<Object> object;
        int mode;
        uint32_t timeStamp;
    };

    DelayedCallManager(MemLabelIdentifier label, ObjectCreationMode mode);
    // Frees what is left without calling anything.
    ~DelayedCallManager() override;

    void CallDelayed(DelayedCall call, PPtr<Object> object, float delay, void* userData, float repeatRate,
                     CleanupUserData cleanup, int mode);
    // Removes the object's entries of that function that the predicate (when given) accepts
    // and runs their clean-ups; the function itself is not called.
    void CancelCallDelayed(PPtr<Object> object, DelayedCall call, ShouldCancelCall predicate, void* cancelUserData);
    void CancelCallDelayed2(PPtr<Object> object, DelayedCall first, DelayedCall second);
    bool HasDelayedCall(PPtr<Object> object, DelayedCall call, ShouldCancelCall predicate, void* cancelUserData) const;

    // Runs the due entries whose mode shares a bit with the phase mask.
    virtual void Update(int modeMask);
    // Calls the function of each on-clear entry whose object exists, then every clean-up.
    void ClearAll();
    void MainThreadCleanup() override;

    size_t GetCallbackCountForTests() const { return m_Callbacks.size(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

private:
    struct CallbackTimeLess
    {
        bool operator()(const Callback& a, const Callback& b) const { return a.time < b.time; }
    };
    using Container = std::multiset<Callback, CallbackTimeLess, DelayedCallNodeAllocator<Callback>>;

    void Remove(typename Container::iterator it);
    // Removes the object's entries that match, then runs their clean-ups.
    template<class Matches>
    void CancelMatching(PPtr<Object> object, const Matches& matches);

    Container m_Callbacks;
    typename Container::iterator m_NextIterator;
    uint32_t m_CallStamp = 0;
};

// The manager in its context slot; null while there is none.
DelayedCallManager& GetDelayedCallManager();
DelayedCallManager* GetDelayedCallManagerPtr();

void CallDelayed(DelayedCallManager::DelayedCall call, PPtr<Object> object, float delay = -1.0f,
                 void* userData = nullptr, float repeatRate = 0.0f,
                 DelayedCallManager::CleanupUserData cleanup = nullptr,
                 int mode = DelayedCallManager::kDelayedCallFixedStep | DelayedCallManager::kDelayedCallFrame);

// Destroys the object (with DestroyObjectHighLevel) after the delay; also when the manager
// is cleared first.
void DestroyObjectDelayed(Object* object, float delay);
void DelayedDestroyCallback(Object* object, void* userData);

// The player loop's delayed-call step.
void DelayedCallManagerUpdateStep(int modeMask);

void RegisterClass_DelayedCallManager();
