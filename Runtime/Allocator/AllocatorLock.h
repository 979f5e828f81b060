#pragma once
// The recursive lock of an allocator that is taken on every allocation and free: the thread
// that holds it may take it again, and each Lock needs its own Unlock, as with the engine's
// Mutex. Uncontended, taking and releasing it is one compare-and-swap and one exchange done
// inline, where the system's recursive mutex costs two library calls that each check the
// mutex kind, the owner and the count; a thread that finds it held spins briefly and then
// sleeps in the kernel until the holder lets it go.
#include <atomic>
#include <cstdint>

class AllocatorLock
{
public:
    AllocatorLock() = default;
    AllocatorLock(const AllocatorLock&) = delete;
    AllocatorLock& operator=(const AllocatorLock&) = delete;

    [[gnu::always_inline]] void Lock()
    {
        const uintptr_t self = CurrentThreadKey();
        // Only this thread can have stored its own key, so a relaxed read that finds it is sure.
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return;
        }
        int expected = kFree;
        if (!m_State.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            LockContended();
        m_Owner.store(self, std::memory_order_relaxed);
    }

    [[gnu::always_inline]] void Unlock()
    {
        if (m_Depth != 0)
        {
            --m_Depth;
            return;
        }
        m_Owner.store(0, std::memory_order_relaxed);
        if (m_State.exchange(kFree, std::memory_order_release) == kHeldWithSleepers)
            m_State.notify_one();
    }

    bool IsHeldByThisThread() const { return m_Owner.load(std::memory_order_relaxed) == CurrentThreadKey(); }

    class AutoLock
    {
    public:
        [[gnu::always_inline]] explicit AutoLock(AllocatorLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        [[gnu::always_inline]] ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        AllocatorLock& m_Lock;
    };

private:
    enum : int
    {
        kFree = 0,
        kHeld = 1,
        // Held, and a thread may be asleep waiting for it: the release must wake one.
        kHeldWithSleepers = 2,
    };

    // A value unique to each running thread and never 0: the address of a thread-local byte.
    static uintptr_t CurrentThreadKey()
    {
        static thread_local char t_Key;
        return reinterpret_cast<uintptr_t>(&t_Key);
    }

    __attribute__((noinline)) void LockContended()
    {
        // A holder keeps it for a few dozen instructions: a short spin mostly catches its release
        // without a sleep.
        for (int spin = 0; spin < 64; ++spin)
        {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            if (m_State.load(std::memory_order_relaxed) == kFree)
            {
                int expected = kFree;
                if (m_State.compare_exchange_weak(expected, kHeld, std::memory_order_acquire,
                                                  std::memory_order_relaxed))
                    return;
            }
        }
        // From here on the lock is taken as held-with-sleepers, since others may sleep beside us.
        while (m_State.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
            m_State.wait(kHeldWithSleepers, std::memory_order_relaxed);
    }

    std::atomic<int> m_State{kFree};
    std::atomic<uintptr_t> m_Owner{0};
    // Further Locks of the owner beyond its first; read and written by the owner alone.
    unsigned m_Depth = 0;
};
