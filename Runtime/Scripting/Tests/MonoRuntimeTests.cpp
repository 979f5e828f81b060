#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/MonoRuntime.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

namespace ScriptingTesting
{
namespace
{
using MonoRuntimeTest = ScriptingTest;

int ProbeInternalCall()
{
    return 7;
}

void RegisterProbeInternalCalls()
{
    mono_add_internal_call("OrvaneEngine.Probe::Call", reinterpret_cast<const void*>(&ProbeInternalCall));
}

TEST_F(MonoRuntimeTest, StartPrintsItsPathsRegistersTheInternalCallsAndKeepsThePathsUntilCleanup)
{
    AddInternalCallRegistration(&RegisterProbeInternalCalls);
    AddInternalCallRegistration(&RegisterProbeInternalCalls); // once is enough
    CapturedLog log;
    EXPECT_TRUE(InitializeMonoFromMain({"/app/Data/Managed", "/app/Lib"}, "/app/Data/Managed", 1, nullptr, false));
    EXPECT_EQ(log.Count("Mono path[0] = '/app/Data/Managed'"), 1u) << log.Text();
    EXPECT_EQ(log.Count("Mono path[1] = '/app/Lib'"), 1u);
    EXPECT_EQ(log.Count("Mono config path = '/app/Data/Managed'"), 1u);
    EXPECT_EQ(mono_orvane_lookup_internal_call("OrvaneEngine.Probe::Call"),
              reinterpret_cast<const void*>(&ProbeInternalCall));
    EXPECT_NE(mono_thread_current(), nullptr);
    EXPECT_EQ(GetMonoPathContainer(), (std::vector<std::string>{"/app/Data/Managed", "/app/Lib"}));
    CleanupMono();
    EXPECT_TRUE(GetMonoPathContainer().empty());
    ResetMonoRuntimeForTests();
}
} // namespace
} // namespace ScriptingTesting
