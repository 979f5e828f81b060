/*
 * Checks runtime hooks against a freshly reset runtime: text written to standard output, the
 * cached host name and the socket security switch. The fixture resets the runtime before each test
 * and registers the core library again, since the tests create managed strings.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Platform/ManagedRuntime/RuntimeHooks.h"

#include <gtest/gtest.h>

namespace
{
class RuntimeHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetManagedRuntimeForTests();
        RegisterManagedCorlib();
    }
    void TearDown() override
    {
        // Puts back the default that the last test turns off, however that test ended.
        mono_orvane_set_socket_security_enabled(true);
        ResetManagedRuntimeForTests();
    }
};

TEST_F(RuntimeHooksTest, TextReachesStandardOutputUnchanged)
{
    testing::internal::CaptureStdout();
    mono_orvane_write_to_stdout(mono_string_new_wrapper("100% %s %d done\n"));
    mono_orvane_write_to_stdout(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% %s %d done\n");
}

TEST_F(RuntimeHooksTest, HostNameIsMadeOnceAndKeptAcrossCollections)
{
    MonoString* name = mono_orvane_get_embedding_host_name();
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->text.empty());
    // The test holds a bare pointer, so the same address afterwards shows that the runtime itself
    // keeps the string alive.
    mono_gc_collect(mono_gc_max_generation());
    EXPECT_EQ(mono_orvane_get_embedding_host_name(), name);
    EXPECT_EQ(name->text, mono_orvane_get_embedding_host_name()->text);
}

TEST_F(RuntimeHooksTest, SocketSecuritySwitchIsOnUntilTurnedOff)
{
    EXPECT_TRUE(mono_orvane_socket_security_enabled());
    mono_orvane_set_socket_security_enabled(false);
    EXPECT_FALSE(mono_orvane_socket_security_enabled());
}
} // namespace
