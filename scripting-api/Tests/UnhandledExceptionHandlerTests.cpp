#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/UnhandledException.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/UnhandledExceptionHandler.h"

#include <gtest/gtest.h>

#include <exception>
#include <thread>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::UnhandledExceptionHandler;

int s_MainThreadEnds = 0;
void CountMainThreadEnd()
{
    ++s_MainThreadEnds;
}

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
        MonoClass* klass = mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine",
                                                "UnhandledExceptionHandler");
        ASSERT_NE(klass, nullptr);
        MonoMethod* method = scripting_class_get_method_from_name(klass, "RegisterUECatcher", 0).method;
        ASSERT_NE(method, nullptr);
        MonoException* exception = nullptr;
        mono_runtime_invoke(method, nullptr, nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
    }
};

TEST_F(UnhandledExceptionHandlerTest, RegisteringByNameHooksTheEventOnce)
{
    CapturedLog log;
    CallRegisterUECatcher();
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
    mono_orvane_run_script_thread(&ThrowChain, nullptr);
    EXPECT_EQ(s_MainThreadEnds, 1);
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

TEST_F(UnhandledExceptionHandlerDeathTest, TheMainThreadExitsRatherThanReturning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CallRegisterUECatcher();
    UnhandledExceptionHandler::SetMainThreadEndForTests(nullptr);
    EXPECT_EXIT(mono_orvane_run_script_thread(&ThrowChain, nullptr), testing::ExitedWithCode(1), "");
}

TEST_F(UnhandledExceptionHandlerDeathTest, TerminateRaisesTheEventFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CallRegisterUECatcher();
    UnhandledExceptionHandler::SetMainThreadEndForTests(nullptr);
    // Without the event, terminate would abort (a signal) instead of the handler's exit.
    EXPECT_EXIT(
        {
            try
            {
                throw System::InvalidOperationException("nobody catches this");
            }
            catch (...)
            {
                std::terminate();
            }
        },
        testing::ExitedWithCode(1), "");
}
} // namespace
} // namespace ScriptingApiTesting
