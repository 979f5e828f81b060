/*
 * Drives a script exception that nobody catches through the runtime's unhandled-exception event
 * and checks the handler's two duties: logging the exception chain, then ending the process if it
 * happened on the main thread. The fixture swaps the process's end for a counter, so most tests
 * can go on and inspect the log. The death tests remove that counter and let a child process
 * abort, matching its exit signal and standard error. In each test RegisterUECatcher must run
 * before the exception is raised, or no handler is sure to be hooked.
 */
#include "Platform/CrashReports/CrashCapture.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/UnhandledException.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/UnhandledExceptionHandler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <exception>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::UnhandledExceptionHandler;

// Outlives a single test, so SetUp zeroes it. A plain int is enough, because the test that uses a
// worker joins it before reading.
int s_MainThreadEnds = 0;
// Returns to its caller, unlike a real end of the process, so a main-thread test carries on and
// can read the log.
void CountMainThreadEnd()
{
    ++s_MainThreadEnds;
}

// Has the signature of a script thread's body; the tests pass null. The inner exception gives the
// log two links to print.
void ThrowChain(void*)
{
    throw OrvaneEngine::OrvaneException("outer trouble", new System::ArgumentException("inner cause"));
}

class UnhandledExceptionHandlerTest : public ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        s_MainThreadEnds = 0;
        UnhandledExceptionHandler::SetMainThreadEndForTests(&CountMainThreadEnd);
    }

    // The engine's own call, by name, as after loading its libraries.
    void CallRegisterUECatcher()
    {
        // Class and method are found by their text, so renaming either one fails here at run time,
        // not at compile time. A failed ASSERT leaves only this helper; the calling test goes on.
        MonoClass* klass = mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine",
                                                "UnhandledExceptionHandler");
        ASSERT_NE(klass, nullptr);
        MonoMethod* method = scripting_class_get_method_from_name(klass, "RegisterUECatcher", 0).method;
        ASSERT_NE(method, nullptr);
        MonoException* exception = nullptr;
        // A script exception comes back through the last argument and does not unwind into the
        // test.
        mono_runtime_invoke(method, nullptr, nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
    }
};

TEST_F(UnhandledExceptionHandlerTest, RegisteringByNameHooksTheEventOnce)
{
    CapturedLog log;
    CallRegisterUECatcher();
    // A second hook would raise the count to 2 and handle every event twice.
    CallRegisterUECatcher();
    EXPECT_EQ(mono_orvane_unhandled_exception_handler_count(), 1);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(UnhandledExceptionHandlerTest, AWorkerLogsTheChainAndOnlyItsThreadEnds)
{
    CallRegisterUECatcher();
    CapturedLog log;
    bool bodyEnded = false;
    std::thread worker(
        [&]
        {
            // The call has to swallow the exception and return: one that escaped a std::thread's
            // function would terminate the whole test program.
            mono_orvane_run_script_thread(&ThrowChain, nullptr);
            bodyEnded = true;
        });
    worker.join();

    EXPECT_TRUE(bodyEnded);
    EXPECT_EQ(s_MainThreadEnds, 0);
    const std::string& text = log.Text();
    const size_t outer = text.find("Unhandled Exception: OrvaneEngine.OrvaneException: outer trouble");
    const size_t inner = text.find("Inner Exception: System.ArgumentException: inner cause");
    ASSERT_NE(outer, std::string::npos) << text;
    ASSERT_NE(inner, std::string::npos) << text;
    EXPECT_LT(outer, inner);
}

TEST_F(UnhandledExceptionHandlerTest, OnTheMainThreadTheProcessEnds)
{
    CallRegisterUECatcher();
    CapturedLog log;
    // The same call as the worker's, made on the test's own thread: the thread alone decides that
    // the process ends.
    mono_orvane_run_script_thread(&ThrowChain, nullptr);
    EXPECT_EQ(s_MainThreadEnds, 1);
    // The inner exception has its own heading, so a chain of two still counts once.
    EXPECT_EQ(log.Count("Unhandled Exception: "), 1u);
}

TEST_F(UnhandledExceptionHandlerTest, AnEventWithoutAnExceptionLogsNothingButStillEnds)
{
    CallRegisterUECatcher();
    CapturedLog log;
    mono_orvane_raise_unhandled_exception(nullptr, false);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(s_MainThreadEnds, 1);
}

using UnhandledExceptionHandlerDeathTest = UnhandledExceptionHandlerTest;

// The log goes to the standard output; a death test sees only the child's standard error.
void LogToStandardError()
{
    // Text still buffered for the old standard output would otherwise come out on standard error
    // after the switch.
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// A folder that cannot be opened gives an empty list, so the caller's count fails cleanly. The
// order is whatever readdir yields.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

TEST_F(UnhandledExceptionHandlerDeathTest, TheMainThreadCrashesRatherThanReturning)
{
    // This style starts the test program again for the child, so the lines before EXPECT_EXIT run
    // in both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CallRegisterUECatcher();
    UnhandledExceptionHandler::SetMainThreadEndForTests(nullptr);
    EXPECT_EXIT(
        {
            LogToStandardError();
            mono_orvane_run_script_thread(&ThrowChain, nullptr);
        },
        testing::KilledBySignal(SIGABRT), "Unhandled Exception: OrvaneEngine.OrvaneException: outer trouble");
}

TEST_F(UnhandledExceptionHandlerDeathTest, WithCaptureOnTheMainThreadLeavesACrashLog)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test afresh, with a temporary folder of its own: the parent's
    // folder reaches it through the environment.
    constexpr const char* kFolderVariable = "ORVANE_TEST_SCRIPT_CRASH_FOLDER";
    TemporaryFolder root;
    // The final 0 keeps an existing value. The parent stores its own path; the child inherits that
    // and ignores the path it has just made, so both use one folder.
    setenv(kFolderVariable, root.Path("CrashReports").c_str(), 0);
    const std::string folder = getenv(kFolderVariable);
    CallRegisterUECatcher();
    UnhandledExceptionHandler::SetMainThreadEndForTests(nullptr);
    EXPECT_EXIT(
        {
            LogToStandardError();
            CrashCapture::Enable(folder);
            mono_orvane_run_script_thread(&ThrowChain, nullptr);
        },
        testing::KilledBySignal(SIGABRT), "Unhandled Exception: OrvaneEngine.OrvaneException: outer trouble");

    // Only the parent gets here, the child having died inside EXPECT_EXIT.
    const std::vector<std::string> reports = FilesIn(folder);
    EXPECT_EQ(reports.size(), 1u);
    // A repeated run in this process would otherwise keep the old path.
    unsetenv(kFolderVariable);
}

TEST_F(UnhandledExceptionHandlerDeathTest, TerminateRaisesTheEventFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CallRegisterUECatcher();
    UnhandledExceptionHandler::SetMainThreadEndForTests(nullptr);
    // Without the event, terminate would abort without the handler's log line.
    EXPECT_EXIT(
        {
            LogToStandardError();
            try
            {
                throw System::InvalidOperationException("nobody catches this");
            }
            catch (...)
            {
                // Called inside the catch block, where the exception is still current and a
                // terminate handler can read it.
                std::terminate();
            }
        },
        testing::KilledBySignal(SIGABRT), "Unhandled Exception: System.InvalidOperationException: nobody catches this");
}
} // namespace
} // namespace ScriptingApiTesting
