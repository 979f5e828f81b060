/*
 * Checks that RuntimeInitialize and RuntimeCleanup take the process-wide run-time up and down once
 * per cycle, and that nothing a start brought up remains after the clean-up. Callbacks registered
 * during static initialisation count the cycles. The run-time is shared by the whole test process,
 * so the fixture forces it down before each test and afterwards restores the state it found.
 */
#include "Platform/GLES/Testing/GlesTestEnvironment.h"
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace
{
int s_Initializations = 0;
int s_Cleanups = 0;

// Registered the way modules register: from static initialisation.
RegisterRuntimeInitializeAndCleanup s_Registration([](void*) { ++s_Initializations; }, [](void*) { ++s_Cleanups; }, 0,
                                                   nullptr);

class RuntimeInitializeTest : public ::testing::Test
{
protected:
    // Other suites may have left the run-time up; start from down and leave it as found.
    void SetUp() override
    {
        m_WasInitialized = IsRuntimeInitialized();
        RuntimeCleanup();
        // Reset only after the clean-up above, because that call may itself run the registered
        // callback and raise the count.
        s_Initializations = 0;
        s_Cleanups = 0;
    }
    void TearDown() override
    {
        // Works whatever state the test ended in, since a repeated initialisation or clean-up does
        // nothing.
        if (m_WasInitialized)
            RuntimeInitialize();
        else
            RuntimeCleanup();
    }

    bool m_WasInitialized = false;
};

TEST_F(RuntimeInitializeTest, InitialisesOnceAndCleansUpOnce)
{
    RuntimeCleanup(); // without a prior initialisation: nothing
    EXPECT_EQ(s_Cleanups, 0);

    RuntimeInitialize();
    RuntimeInitialize();
    EXPECT_TRUE(IsRuntimeInitialized());
    EXPECT_EQ(s_Initializations, 1);

    RuntimeCleanup();
    RuntimeCleanup();
    EXPECT_FALSE(IsRuntimeInitialized());
    EXPECT_EQ(s_Cleanups, 1);
}

TEST_F(RuntimeInitializeTest, CanStartAgainAfterCleanup)
{
    RuntimeInitialize();
    RuntimeCleanup();
    RuntimeInitialize();
    // The registration outlives the clean-up, so a second start calls it again.
    EXPECT_EQ(s_Initializations, 2);
    EXPECT_EQ(s_Cleanups, 1);
}

TEST_F(RuntimeInitializeTest, CallingThreadBecomesTheMainThread)
{
    RuntimeInitialize();
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
}

TEST_F(RuntimeInitializeTest, StartsTheFileSystemWithTheLocalRootAndStopsIt)
{
    RuntimeInitialize();
    ASSERT_TRUE(FileSystemIsMounted());
    EXPECT_STREQ(GetFileSystem().GetRootHandler()->Name(), "Local");
    // The local root handler is not counted among the mounted handlers.
    EXPECT_EQ(GetFileSystem().GetMountedHandlerCount(), 0u);
    RuntimeCleanup();
    EXPECT_FALSE(FileSystemIsMounted());
}

TEST_F(RuntimeInitializeTest, CurrentDirectoryDoesNotOutliveTheCleanup)
{
    RuntimeInitialize();
    File::SetCurrentDirectory("/some/folder");
    ASSERT_EQ(File::GetCurrentDirectory(), "/some/folder");
    // The current directory is state of the process, not of one start, so the clean-up has to
    // reset it.
    RuntimeCleanup();
    RuntimeInitialize();
    EXPECT_EQ(File::GetCurrentDirectory(), "");
}
} // namespace

namespace RuntimeInitializeTesting
{
// Ends its exchange as soon as the transport reports anything.
class EndNotifier : public URLLoading::ConnectionClient
{
public:
    void OnResponse(const URLLoading::ConnectionResponse&) override {}
    bool OnData(const uint8_t*, size_t) override { return true; }
    void OnSentData(int64_t, int64_t) override {}
    // A failure alone does not release the waiter. The exchange counts as ended only when
    // OnFinished arrives, also for a file that does not exist.
    void OnFailed(int, const std::string&) override {}
    void OnFinished() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Finished = true;
        }
        // Notifies after the inner scope has released the lock, so the woken thread does not run
        // straight into it.
        m_Changed.notify_all();
    }
    // The predicate covers an exchange that finished before the wait began as well as spurious
    // wake-ups. Returns false if the limit passes first, so a hang becomes a failed assertion.
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, HangGuard::kLimit, [this] { return m_Finished; });
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Finished = false;
};
} // namespace RuntimeInitializeTesting

TEST_F(RuntimeInitializeTest, CleanupJoinsTheURLTransportThread)
{
    RuntimeInitialize();
    URLLoading::ConnectionRequest request;
    // The request only has to get the transport thread going; whether it succeeds does not matter.
    request.url = "file:///nonexistent-orvane-runtime-cleanup-probe";
    auto client = std::make_shared<RuntimeInitializeTesting::EndNotifier>();
    URLLoading::ConnectionID id = URLLoading::StartConnection(request, client);
    ASSERT_TRUE(client->Wait());
    URLLoading::DestroyConnection(id);
    // The thread is still there after its only connection was destroyed, so its end below is the
    // work of RuntimeCleanup.
    EXPECT_EQ(GlesTesting::CountThreadsNamed(URLLoading::kTransportThreadName), 1);

    RuntimeCleanup();
    EXPECT_EQ(GlesTesting::CountThreadsNamed(URLLoading::kTransportThreadName), 0);
}
