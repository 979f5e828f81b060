#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Platform/ManagedRuntime/MonoString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace NewObjectListTests
{
// Counts its destructions, so a test sees which new objects a collection freed, and that none
// is freed twice (the count would pass the number made).
struct CountedObject : MonoObject
{
    ~CountedObject() override { s_Destroyed.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<int> s_Destroyed{0};
};

int Destroyed()
{
    return CountedObject::s_Destroyed.load(std::memory_order_relaxed);
}

void RegisterCounted(int count)
{
    for (int i = 0; i < count; ++i)
        mono_orvane_object_register_new(new CountedObject());
}

class ConcurrentNewObjectList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mono_gc_collect(0);
        CountedObject::s_Destroyed.store(0, std::memory_order_relaxed);
    }
    void TearDown() override { mono_gc_collect(0); }
};

// Several threads make strings and counted objects, each keeping some of its strings through
// a handle, while another thread collects over and over. A collection may take a string the
// moment it is published, so what a thread keeps it counts first; that must survive every
// collection with its text, and every floating object must be freed exactly once.
TEST_F(ConcurrentNewObjectList, CollectionsOnAnotherThreadFreeEachFloatingObjectOnceAndNoCountedOne)
{
    constexpr int kMakers = 4;
    constexpr int kRounds = 700; // several chunks' worth per thread
    std::atomic<int> running{kMakers};
    std::atomic<int> keptIntact{0};
    std::atomic<int> collections{0};

    std::thread collector(
        [&]
        {
            // At least a few collections, whatever the scheduling; then until the makers end.
            while (running.load(std::memory_order_acquire) > 0 || collections.load() < 3)
            {
                mono_gc_collect(0);
                collections.fetch_add(1);
                std::this_thread::yield();
            }
        });
    std::vector<std::thread> makers;
    for (int maker = 0; maker < kMakers; ++maker)
        makers.emplace_back(
            [&, maker]
            {
                std::vector<uint32_t> handles;
                std::vector<std::string> texts;
                for (int round = 0; round < kRounds; ++round)
                {
                    const std::string text = "thread " + std::to_string(maker) + " string " + std::to_string(round);
                    // The text result of an internal call: made, used, dropped.
                    MonoString* floating = mono_string_new_len(mono_domain_get(), text.data(), text.size());
                    (void)floating;
                    mono_orvane_object_register_new(new CountedObject());
                    if (round % 50 == 0)
                    {
                        // Counted before the collector can see it: made as a script's own object
                        // would be, then handed to the runtime's list as well.
                        ScriptRef<MonoString> kept(new MonoString(text.data(), text.size()));
                        mono_orvane_object_register_new(kept.Get());
                        handles.push_back(mono_gchandle_new(kept.Get(), false));
                        texts.push_back(text);
                    }
                }
                for (size_t i = 0; i < handles.size(); ++i)
                {
                    auto* string = static_cast<MonoString*>(mono_gchandle_get_target(handles[i]));
                    if (string != nullptr && string->text == texts[i])
                        keptIntact.fetch_add(1);
                    mono_gchandle_free(handles[i]);
                }
                running.fetch_sub(1, std::memory_order_release);
            });
    for (std::thread& maker : makers)
        maker.join();
    collector.join();

    EXPECT_EQ(keptIntact.load(), kMakers * ((kRounds + 49) / 50));
    EXPECT_LE(Destroyed(), kMakers * kRounds);
    // The makers' lists were handed over when they ended; one more collection takes the rest.
    mono_gc_collect(0);
    EXPECT_EQ(Destroyed(), kMakers * kRounds);
    EXPECT_EQ(mono_orvane_new_object_count(), 0);
}

// A collection takes what a running thread has published so far and leaves what it registers
// afterwards for the next one, whether the thread's chunk fills, is taken whole and starts over,
// or fills before a collection came.
TEST_F(ConcurrentNewObjectList, ACollectionTakesWhatARunningThreadRegisteredBeforeIt)
{
    struct Step
    {
        int registered;   // by the worker, before the main thread looks
        bool collect;     // the main thread collects
        int waitingAfter; // then waits for the next collection
        int destroyed;    // in all so far
    };
    const Step steps[] = {
        {10, false, 10, 0},
        {5, true, 0, 15},
        {241, true, 0, 256},  // the chunk filled exactly, then was taken whole
        {1, false, 1, 256},   // a taken chunk starts over
        {300, false, 301, 256}, // filled before a collection: handed over for it
        {0, true, 0, 557},
    };
    std::atomic<int> next{-1};
    std::atomic<int> done{-1};
    std::thread worker(
        [&]
        {
            for (int i = 0; i < static_cast<int>(std::size(steps)); ++i)
            {
                while (next.load(std::memory_order_acquire) != i)
                    std::this_thread::yield();
                RegisterCounted(steps[i].registered);
                done.store(i, std::memory_order_release);
            }
            // Stays alive until the main thread has checked, so its chunk is a running one.
            while (next.load(std::memory_order_acquire) != static_cast<int>(std::size(steps)))
                std::this_thread::yield();
        });
    for (int i = 0; i < static_cast<int>(std::size(steps)); ++i)
    {
        next.store(i, std::memory_order_release);
        while (done.load(std::memory_order_acquire) != i)
            std::this_thread::yield();
        if (steps[i].collect)
            mono_gc_collect(0);
        EXPECT_EQ(mono_orvane_new_object_count(), steps[i].waitingAfter) << "step " << i;
        EXPECT_EQ(Destroyed(), steps[i].destroyed) << "step " << i;
    }
    next.store(static_cast<int>(std::size(steps)), std::memory_order_release);
    worker.join();
}

// Registers an object from the thread's last destructors, after its list was given up.
struct RegistersWhenTheThreadEnds
{
    ~RegistersWhenTheThreadEnds() { RegisterCounted(1); }
};

// A thread's objects outlive it until the next collection: another thread may still use one it
// was handed. What it registers in its last destructors waits the same way.
TEST_F(ConcurrentNewObjectList, AnEndedThreadsObjectsWaitForTheNextCollection)
{
    MonoString* handedBack = nullptr;
    std::thread worker(
        [&]
        {
            // Made before the thread's first registration, so destroyed after its list is given up.
            static thread_local RegistersWhenTheThreadEnds t_Late;
            (void)t_Late;
            RegisterCounted(300);
            handedBack = mono_string_new_wrapper("handed back to the main thread");
        });
    worker.join();
    EXPECT_EQ(Destroyed(), 0);
    EXPECT_EQ(mono_orvane_new_object_count(), 302);
    ASSERT_NE(handedBack, nullptr);
    EXPECT_EQ(handedBack->text, "handed back to the main thread");
    mono_gc_collect(0);
    EXPECT_EQ(Destroyed(), 301);
    EXPECT_EQ(mono_orvane_new_object_count(), 0);
}
} // namespace NewObjectListTests
