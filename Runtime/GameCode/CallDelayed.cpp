#include "Runtime/GameCode/CallDelayed.h"

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

ORVANE_IMPLEMENT_OBJECT(DelayedCallManager, false)

template<class T>
T* DelayedCallNodeAllocator<T>::allocate(size_t count)
{
    if (count == 1)
    {
        if (void* block = memory_pool_impl<sizeof(T)>::get_pool().Allocate())
            return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    return stl_allocator<T, kMemManager>().allocate(count);
}

template<class T>
void DelayedCallNodeAllocator<T>::deallocate(T* pointer, size_t count) noexcept
{
    if (count == 1)
        memory_pool_impl<sizeof(T)>::get_pool().Deallocate(pointer);
    else
        stl_allocator<T, kMemManager>().deallocate(pointer, count);
}

namespace
{
struct DelayedCallClock
{
    double fixed = 0.0;
    double frame = 0.0;
    double active = 0.0;
    int frameCount = 0;
};

DelayedCallClock ReadDelayedCallClock()
{
    DelayedCallClock clock;
    if (const TimeManager* time = GetTimeManagerPtr())
    {
        clock.fixed = time->GetFixedTime();
        clock.frame = time->GetDynamicTime();
        clock.active = time->GetCurTime();
        clock.frameCount = time->GetFrameCount();
    }
    return clock;
}

// A clean-up owed by a removed entry; run after the walk over the set is done.
struct PendingDelayedCallCleanup
{
    DelayedCallManager::CleanupUserData cleanup;
    void* userData;
};

void RunDelayedCallCleanups(const std::vector<PendingDelayedCallCleanup>& cleanups)
{
    for (const PendingDelayedCallCleanup& pending : cleanups)
        pending.cleanup(pending.userData);
}

// Callbacks scheduled while the manager clears are cleared in another round; this bounds
// rounds that keep scheduling.
constexpr int kMaxClearRounds = 16;
} // namespace

DelayedCallManager::DelayedCallManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_NextIterator(m_Callbacks.end())
{
}

DelayedCallManager::~DelayedCallManager() = default;

void DelayedCallManager::CallDelayed(DelayedCall call, PPtr<Object> object, float delay, void* userData,
                                     float repeatRate, CleanupUserData cleanup, int mode)
{
    // Delays come from scripts (Invoke, InvokeRepeating, WaitForSeconds, a delayed Destroy).
    // A time that is not finite would break the set's order, and the walk that stops at the
    // first entry not yet due would then never reach the entries behind it: it is taken as 0.
    if (!std::isfinite(delay))
    {
        WarningString("A delayed call was given a delay that is not a finite number of seconds; 0 is used.");
        delay = 0.0f;
    }
    if (!std::isfinite(repeatRate))
    {
        WarningString("A delayed call was given a repeat rate that is not a finite number of seconds; it runs once.");
        repeatRate = 0.0f;
    }
    const DelayedCallClock clock = ReadDelayedCallClock();
    double start = std::numeric_limits<double>::max();
    if ((mode & kDelayedCallFixedStep) != 0)
        start = clock.fixed;
    if ((mode & kDelayedCallFrame) != 0 && clock.frame < start)
        start = clock.frame;
    if ((mode & (kDelayedCallFixedStep | kDelayedCallFrame)) == 0)
        start = clock.active;

    Callback callback;
    callback.time = start + static_cast<double>(delay);
    callback.frame = (mode & kDelayedCallNotThisFrame) != 0 ? clock.frameCount + 1 : -1;
    callback.repeatRate = repeatRate;
    callback.repeat = repeatRate != 0.0f;
    callback.userData = userData;
    callback.call = call;
    callback.cleanup = cleanup;
    callback.object = object;
    callback.mode = mode;
    callback.timeStamp = m_CallStamp;
    m_Callbacks.insert(callback);
}

void DelayedCallManager::Remove(typename Container::iterator it)
{
    if (it == m_NextIterator)
        ++m_NextIterator;
    m_Callbacks.erase(it);
}

template<class Matches>
void DelayedCallManager::CancelMatching(PPtr<Object> object, const Matches& matches)
{
    std::vector<PendingDelayedCallCleanup> cleanups;
    for (auto it = m_Callbacks.begin(); it != m_Callbacks.end();)
    {
        auto current = it++;
        if (current->object.GetInstanceID() != object.GetInstanceID() || !matches(*current))
            continue;
        if (current->cleanup != nullptr)
            cleanups.push_back({current->cleanup, current->userData});
        Remove(current);
    }
    RunDelayedCallCleanups(cleanups);
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> object, DelayedCall call, ShouldCancelCall predicate,
                                           void* cancelUserData)
{
    CancelMatching(
        object, [&](const Callback& callback)
        { return callback.call == call && (predicate == nullptr || predicate(callback.userData, cancelUserData)); });
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> object, DelayedCall first, DelayedCall second)
{
    CancelMatching(object, [&](const Callback& callback) { return callback.call == first || callback.call == second; });
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> object, DelayedCall call, ShouldCancelCall predicate,
                                        void* cancelUserData) const
{
    for (const Callback& callback : m_Callbacks)
    {
        if (callback.object.GetInstanceID() == object.GetInstanceID() && callback.call == call &&
            (predicate == nullptr || predicate(callback.userData, cancelUserData)))
            return true;
    }
    return false;
}

void DelayedCallManager::Update(int modeMask)
{
    const DelayedCallClock clock = ReadDelayedCallClock();
    const double now = clock.active;
    const uint32_t stamp = ++m_CallStamp;

    auto it = m_Callbacks.begin();
    // Written so that a time that does not compare (NaN) also ends the walk.
    while (it != m_Callbacks.end() && it->time <= now)
    {
        m_NextIterator = std::next(it);
        const Callback& entry = *it;
        if ((entry.mode & modeMask) == 0 || entry.timeStamp == stamp || entry.frame > clock.frameCount)
        {
            it = m_NextIterator;
            continue;
        }
        Object* object = Object::IDToPointer(entry.object.GetInstanceID());
        const Callback callback = entry;
        if (object == nullptr)
        {
            Remove(it);
            if (callback.cleanup != nullptr)
                callback.cleanup(callback.userData);
        }
        else if (callback.repeat)
        {
            // From the due time, not from now, so repeats never drift; the old stamp stays.
            Callback next = callback;
            next.time += static_cast<double>(next.repeatRate);
            if ((next.mode & kDelayedCallNotThisFrame) != 0)
                next.frame = clock.frameCount + 1;
            m_Callbacks.insert(next);
            Remove(it);
            callback.call(object, callback.userData);
        }
        else
        {
            Remove(it);
            callback.call(object, callback.userData);
            if (callback.cleanup != nullptr)
                callback.cleanup(callback.userData);
        }
        it = m_NextIterator;
    }
    m_NextIterator = m_Callbacks.end();
}

void DelayedCallManager::ClearAll()
{
    for (int round = 0; round < kMaxClearRounds && !m_Callbacks.empty(); ++round)
    {
        // Taken out first: what the functions schedule or cancel meanwhile touches the new set.
        Container clearing;
        clearing.swap(m_Callbacks);
        m_NextIterator = m_Callbacks.end();
        const bool lastRound = round + 1 == kMaxClearRounds;
        for (const Callback& callback : clearing)
        {
            if (lastRound || (callback.mode & kDelayedCallOnClear) == 0)
                continue;
            if (Object* object = Object::IDToPointer(callback.object.GetInstanceID()))
                callback.call(object, callback.userData);
        }
        for (const Callback& callback : clearing)
            if (callback.cleanup != nullptr)
                callback.cleanup(callback.userData);
    }
    m_Callbacks.clear();
    m_NextIterator = m_Callbacks.end();
}

void DelayedCallManager::MainThreadCleanup()
{
    ClearAll();
    Super::MainThreadCleanup();
}

DelayedCallManager& GetDelayedCallManager()
{
    return static_cast<DelayedCallManager&>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return dynamic_object_cast<DelayedCallManager>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
}

void CallDelayed(DelayedCallManager::DelayedCall call, PPtr<Object> object, float delay, void* userData,
                 float repeatRate, DelayedCallManager::CleanupUserData cleanup, int mode)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
    {
        manager->CallDelayed(call, object, delay, userData, repeatRate, cleanup, mode);
        return;
    }
    // Nothing can run it: the user data is released at once.
    if (cleanup != nullptr)
        cleanup(userData);
}

void DelayedDestroyCallback(Object* object, void*)
{
    DestroyObjectHighLevel(object, false);
}

void DestroyObjectDelayed(Object* object, float delay)
{
    CallDelayed(&DelayedDestroyCallback, PPtr<Object>(object), delay, nullptr, 0.0f, nullptr,
                DelayedCallManager::kDelayedCallFixedStep | DelayedCallManager::kDelayedCallFrame |
                    DelayedCallManager::kDelayedCallOnClear);
}

void DelayedCallManagerUpdateStep(int modeMask)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->Update(modeMask);
}

void RegisterClass_DelayedCallManager()
{
    RegisterInitializeClassCallback(DelayedCallManager::kClassID, &DelayedCallManager::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(DelayedCallManager)
