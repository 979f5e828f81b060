#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> gDestroyed{0};

// The shared base is not the first base: the block starts before it.
struct OtherBase
{
    virtual ~OtherBase() = default;
    std::string payload = std::string(64, 'p');
};

class Shared : public OtherBase, public ThreadSharedObject
{
protected:
    ~Shared() override { ++gDestroyed; }
};

TEST(ThreadSharedObject, LastReleaseDestroysAndFrees)
{
    gDestroyed = 0;
    Shared* object = ORVANE_NEW(Shared, kMemDefault)();
    EXPECT_EQ(object->GetRefCount(), 1);
    object->AddRef();
    object->Release(kMemDefault);
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(object->GetRefCount(), 1);
    object->Release(kMemDefault);
    EXPECT_EQ(gDestroyed, 1);
}

TEST(ThreadSharedObjectThreaded, ReleasedFromManyThreadsDestroysOnce)
{
    gDestroyed = 0;
    for (int round = 0; round < 50; ++round)
    {
        Shared* object = ORVANE_NEW(Shared, kMemDefault)();
        const int kThreads = 4;
        for (int i = 0; i < kThreads - 1; ++i)
            object->AddRef();
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back(
                [object]
                {
                    for (int k = 0; k < 100; ++k)
                    {
                        object->AddRef();
                        object->Release(kMemDefault);
                    }
                    object->Release(kMemDefault);
                });
        for (std::thread& t : threads)
            t.join();
    }
    EXPECT_EQ(gDestroyed, 50);
}
} // namespace
