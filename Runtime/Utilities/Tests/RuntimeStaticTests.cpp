#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct Counted
{
    Counted() { ++s_Constructed; }
    ~Counted() { ++s_Destroyed; }
    int value = 7;
    static inline int s_Constructed = 0;
    static inline int s_Destroyed = 0;
};

struct Eager
{
    int value = 3;
};

// Holders live for the process: the registry keeps pointers to them.
RuntimeStatic<Eager> s_Eager(kMemUtility, 16, "Area", "Eager", RuntimeStatic<Eager>::kInitializeAtSetup, 0);
const bool s_EagerExistedAtStaticInit = s_Eager.IsInitialized();

RuntimeStatic<Counted> s_Lazy(kMemUtility, 64, "A name that is much longer than thirty-one characters", nullptr,
                              RuntimeStatic<Counted>::kInitializeAtRuntimeInit, 0);
RuntimeStatic<Counted> s_OnDemand(kMemUtility, 16, "", "", RuntimeStatic<Counted>::kInitializeOnFirstUse, 0);

class RuntimeStaticTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_WasInitialized = IsRuntimeInitialized();
        RuntimeCleanup();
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

TEST_F(RuntimeStaticTest, EagerHolderHasItsObjectBeforeMain)
{
    EXPECT_TRUE(s_EagerExistedAtStaticInit);
    EXPECT_STREQ(s_Eager.GetAreaName(), "Area");
    EXPECT_STREQ(s_Eager.GetObjectName(), "Eager");
}

TEST_F(RuntimeStaticTest, EagerHolderIsRebuiltWhenTheRuntimeStartsAgain)
{
    RuntimeInitialize();
    RuntimeCleanup();
    EXPECT_EQ(s_Eager.Get(), nullptr);
    RuntimeInitialize();
    ASSERT_NE(s_Eager.Get(), nullptr);
    EXPECT_EQ(s_Eager->value, 3);
}

TEST_F(RuntimeStaticTest, LazyHolderIsCreatedByRuntimeInitialisationAndDestroyedByCleanup)
{
    EXPECT_EQ(s_Lazy.Get(), nullptr);
    const int constructed = Counted::s_Constructed;
    const int destroyed = Counted::s_Destroyed;

    RuntimeInitialize();
    ASSERT_NE(s_Lazy.Get(), nullptr);
    EXPECT_EQ(s_Lazy->value, 7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s_Lazy.Get()) % 64, 0u);

    RuntimeStatic<Counted>::StaticInitialize(&s_Lazy); // already there: nothing new
    Counted* first = s_Lazy.Get();
    RuntimeStatic<Counted>::StaticInitialize(&s_Lazy);
    EXPECT_EQ(s_Lazy.Get(), first);
    EXPECT_EQ(Counted::s_Constructed, constructed + 1);

    RuntimeCleanup();
    EXPECT_EQ(s_Lazy.Get(), nullptr);
    EXPECT_EQ(Counted::s_Destroyed, destroyed + 1);
}

TEST_F(RuntimeStaticTest, OnDemandHolderWaitsForItsOwnerAndIsStillCleanedUp)
{
    RuntimeInitialize();
    EXPECT_EQ(s_OnDemand.Get(), nullptr);
    RuntimeStatic<Counted>::StaticInitialize(&s_OnDemand);
    EXPECT_NE(s_OnDemand.Get(), nullptr);
    RuntimeCleanup();
    EXPECT_EQ(s_OnDemand.Get(), nullptr);
}

TEST_F(RuntimeStaticTest, NamesAreCutTo31Characters)
{
    EXPECT_EQ(std::strlen(s_Lazy.GetAreaName()), 31u);
    EXPECT_EQ(std::strncmp(s_Lazy.GetAreaName(), "A name that is much longer than", 31), 0);
    EXPECT_STREQ(s_Lazy.GetObjectName(), "");
}
} // namespace
