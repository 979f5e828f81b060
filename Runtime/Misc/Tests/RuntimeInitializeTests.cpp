#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <gtest/gtest.h>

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
        s_Initializations = 0;
        s_Cleanups = 0;
    }
    void TearDown() override
    {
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
    EXPECT_EQ(GetFileSystem().GetMountedHandlerCount(), 0u);
    RuntimeCleanup();
    EXPECT_FALSE(FileSystemIsMounted());
}

TEST_F(RuntimeInitializeTest, CurrentDirectoryDoesNotOutliveTheCleanup)
{
    RuntimeInitialize();
    File::SetCurrentDirectory("/some/folder");
    ASSERT_EQ(File::GetCurrentDirectory(), "/some/folder");
    RuntimeCleanup();
    RuntimeInitialize();
    EXPECT_EQ(File::GetCurrentDirectory(), "");
}
} // namespace
