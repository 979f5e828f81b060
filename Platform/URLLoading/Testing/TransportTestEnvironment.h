#pragma once
// What a test program that loads URLs tears down before main returns: the transport thread,
// so it is joined then and not by a static destructor while the leak checker stops the world
// at exit.
#include "Platform/GLES/Testing/GlesTestEnvironment.h"
#include "Platform/URLLoading/URLConnection.h"

#include <gtest/gtest.h>

namespace URLLoadingTesting
{
class TransportTestEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        EXPECT_TRUE(URLLoading::ShutdownTransport());
        EXPECT_EQ(GlesTesting::CountThreadsNamed(URLLoading::kTransportThreadName), 0);
    }
};

// Registers the environment with the test framework, which owns it.
inline bool InstallTransportTestEnvironment()
{
    ::testing::AddGlobalTestEnvironment(new TransportTestEnvironment);
    return true;
}
} // namespace URLLoadingTesting
