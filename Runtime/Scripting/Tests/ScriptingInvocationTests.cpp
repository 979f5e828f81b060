#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

namespace ScriptingTesting
{
namespace
{
int gScriptingExceptionEntries = 0;
void CountScriptingExceptionEntries(const std::string&, const std::string&, LogType type, bool)
{
    if (type == kLogTypeException)
        ++gScriptingExceptionEntries;
}

class ScriptingInvocationTest : public ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        m_Probe = static_cast<InvokeProbe*>(scripting_object_new(m_InvokeProbe));
        gScriptingExceptionEntries = 0;
        GlobalCallbacks::Get().logMessage.Register(&CountScriptingExceptionEntries);
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().logMessage.Unregister(&CountScriptingExceptionEntries);
        ScriptingManagerTest::TearDown();
    }

    ScriptingMethodMono Method(const char* name)
    {
        return scripting_class_get_method_from_name(m_InvokeProbe, name, -1);
    }

    InvokeProbe* m_Probe = nullptr;
};

TEST_F(ScriptingInvocationTest, CheckRefusesMismatchedCallsWithItsTexts)
{
    struct Case
    {
        const char* method; // null: no method
        bool withObject;
        const char* logged; // null: the call may proceed
    };
    const Case cases[] = {
        {nullptr, true, "Failed to call function because it was null"},
        {"Update", false, "Failed to call instance function Update because the no object was provided"},
        {"StaticAnswer", true, "Failed to call static function StaticAnswer because an object was provided"},
        {"Update", true, nullptr},
        {"StaticAnswer", false, nullptr},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        ScriptingInvocationNoArgs invocation(c.method != nullptr ? Method(c.method) : ScriptingMethodMono());
        invocation.object = c.withObject ? m_Probe : nullptr;
        invocation.logContext = 12;
        EXPECT_EQ(invocation.Check(), c.logged == nullptr);
        if (c.logged != nullptr)
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        else
            EXPECT_TRUE(log.Text().empty()) << log.Text();
    }
    // A refused check makes no call.
    ScriptingInvocationNoArgs unchecked(Method("Update"));
    CapturedLog log;
    EXPECT_EQ(unchecked.InvokeChecked(), nullptr);
    EXPECT_EQ(m_Probe->calls, 0);
    unchecked.object = m_Probe;
    unchecked.InvokeChecked();
    EXPECT_EQ(m_Probe->calls, 1);
}

TEST_F(ScriptingInvocationTest, ExceptionInInvokeBoolGivesFalseAndOneLoggedEntry)
{
    for (bool logging : {true, false})
    {
        ScriptExceptions().clear();
        gScriptingExceptionEntries = 0;
        CapturedLog log;
        ScriptingInvocation invocation(Method("Throwing"));
        invocation.object = m_Probe;
        invocation.logContext = -1234;
        invocation.logException = logging;
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_FALSE(invocation.Invoke<bool>(&exception));
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(invocation.exception, exception);
        EXPECT_STREQ(scripting_class_get_name(scripting_object_get_class(exception)), "ArgumentException");
        ScriptingExceptionPtr again = nullptr;
        EXPECT_EQ(invocation.Invoke(&again, false), nullptr); // never logged
        EXPECT_NE(again, nullptr);
        if (!logging)
        {
            EXPECT_TRUE(ScriptExceptions().empty());
            EXPECT_EQ(gScriptingExceptionEntries, 0);
            EXPECT_TRUE(log.Text().empty());
            continue;
        }
        ASSERT_EQ(ScriptExceptions().size(), 1u);
        EXPECT_EQ(gScriptingExceptionEntries, 1);
        EXPECT_EQ(ScriptExceptions()[0].context, -1234);
        EXPECT_EQ(ScriptExceptions()[0].mode, 0x20104);
        EXPECT_EQ(ScriptExceptions()[0].message, "ArgumentException: boom");
        EXPECT_EQ(ScriptExceptions()[0].stackTrace, "OrvaneEngine.InvokeProbe:Throwing ()\n");
        EXPECT_TRUE(log.Contains("ArgumentException: boom\nOrvaneEngine.InvokeProbe:Throwing ()")) << log.Text();
    }
}

TEST_F(ScriptingInvocationTest, ValueResultsAreReadFromTheBoxedResult)
{
    ScriptingInvocation truthy(Method("Truthy"));
    truthy.object = m_Probe;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_TRUE(truthy.Invoke<bool>(&exception));
    ScriptingInvocation answer(Method("Answer"));
    answer.object = m_Probe;
    EXPECT_EQ(answer.Invoke<int>(&exception), 42);
    ScriptingInvocation byName(m_Probe, "Answer");
    EXPECT_EQ(byName.Invoke<int>(&exception), 42);
    ScriptingInvocation staticByClass(m_InvokeProbe, "StaticAnswer");
    EXPECT_EQ(staticByClass.Invoke<int>(&exception), 7);
    ScriptingInvocation byAssembly("OrvaneEngine.dll", "OrvaneEngine", "InvokeProbe", "StaticAnswer");
    EXPECT_EQ(byAssembly.Invoke<ScriptingObjectPtr>(&exception) != nullptr, true);
    EXPECT_EQ(exception, nullptr);
}

TEST_F(ScriptingInvocationTest, ArgumentKindsReachTheMethod)
{
    ScriptingArrayPtr array = scripting_array_new(m_InvokeProbe, 8, 1);
    OrvaneEngine::Layout::Vector3 vector{1.0f, 2.5f, 3.0f};
    ScriptingInvocation invocation(Method("Kinds"));
    invocation.object = m_Probe;
    ScriptingArguments& arguments = invocation.arguments;
    arguments.AddBoolean(true);
    arguments.AddInt(-5);
    arguments.AddFloat(0.25f);
    arguments.AddString("text");
    arguments.AddObject(m_Probe);
    arguments.AddStruct(&vector);
    arguments.AddArray(array);
    arguments.AddEnum(static_cast<int>(ProbeMode::kOn));
    arguments.AddInt64(1LL << 40);
    arguments.AddIntPtr(m_Probe);
    for (int kind = 0; kind < 10; ++kind)
        EXPECT_EQ(arguments.GetKind(kind), kind);
    invocation.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(arguments.GetCount(), 10);
    ASSERT_TRUE(invocation.Check());
    invocation.InvokeChecked();
    EXPECT_EQ(m_Probe->seen, "1 -5 0.250000 text self 2.500000 array 3 1099511627776 ptr");
}

TEST_F(ScriptingInvocationTest, AdjustAndCheckMatchArgumentsToParameters)
{
    // Surplus arguments are dropped for a method without parameters.
    ScriptingInvocation none(Method("NoParams"));
    none.object = m_Probe;
    none.arguments.AddInt(1);
    none.arguments.AddInt(2);
    none.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(none.arguments.GetCount(), 0);
    EXPECT_TRUE(none.Check());
    none.InvokeChecked();
    EXPECT_EQ(m_Probe->calls, 1);

    // Missing arguments are not made up.
    ScriptingInvocation three(Method("Three"));
    three.object = m_Probe;
    three.arguments.AddInt(1);
    three.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(three.arguments.GetCount(), 1);
    EXPECT_FALSE(three.Check());

    // Object arguments must be of the parameter's class; null matches any.
    struct Case
    {
        ScriptingObjectPtr argument;
        bool passes;
    };
    const Case cases[] = {
        {m_Probe, true},
        {nullptr, true},
        {scripting_object_new(m_OtherProbe), false},
        {scripting_string_new("a string"), false},
    };
    for (const Case& c : cases)
    {
        ScriptingInvocation takes(Method("TakesProbe"));
        takes.object = m_Probe;
        takes.arguments.AddObject(c.argument);
        EXPECT_EQ(takes.Check(), c.passes);
    }

    // An eleventh argument is not written and fails the check with a message.
    CapturedLog log;
    ScriptingInvocation overflow(Method("Kinds"));
    overflow.object = m_Probe;
    for (int i = 0; i < 11; ++i)
        overflow.arguments.AddInt(i);
    EXPECT_EQ(overflow.arguments.GetCount(), 10);
    EXPECT_TRUE(overflow.arguments.HasOverflowed());
    EXPECT_FALSE(overflow.Check());
    EXPECT_TRUE(log.Contains("Failed to call function Kinds because more than 10 arguments were given")) << log.Text();
}

TEST_F(ScriptingInvocationTest, CallStaticMonoMethodReportsWhatIsMissing)
{
    struct Case
    {
        const char* className;
        const char* methodName;
        const char* logged;
    };
    const Case cases[] = {
        {"NoSuchClass", "Run", "Couldn't call method Run because the class NoSuchClass or method couldn't be found."},
        {"InvokeProbe", "Run", "Couldn't call method Run because the class InvokeProbe or method couldn't be found."},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        EXPECT_EQ(CallStaticMonoMethod(c.className, c.methodName), nullptr);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }
    {
        CapturedLog log;
        EXPECT_EQ(CallStaticMonoMethod(m_InvokeProbe, "Run"), nullptr);
        EXPECT_TRUE(log.Contains("Couldn't call method Run in class InvokeProbe because it wasn't found."))
            << log.Text();
    }
    EXPECT_EQ(InvokeProbe::s_StaticCalls, 0);

    ScriptingObjectPtr result = CallStaticMonoMethod("InvokeProbe", "StaticAnswer");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(scripting_object_unbox(result)), 7);

    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(CallStaticMonoMethod(m_InvokeProbe, "StaticThrow", nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    ASSERT_EQ(ScriptExceptions().size(), 1u);
    EXPECT_EQ(ScriptExceptions()[0].message, "InvalidOperationException: static failure");
    EXPECT_EQ(ScriptExceptions()[0].context, 0);

    // An unattached thread calls nothing.
    mono_thread_detach(mono_thread_current());
    CapturedLog log;
    const int callsBefore = InvokeProbe::s_StaticCalls;
    EXPECT_EQ(CallStaticMonoMethod(m_InvokeProbe, "StaticAnswer"), nullptr);
    EXPECT_EQ(InvokeProbe::s_StaticCalls, callsBefore);
    EXPECT_TRUE(log.Contains("Thread is not attached to scripting runtime")) << log.Text();
}

TEST_F(ScriptingInvocationTest, LogExceptionPrefixesTheMessage)
{
    ScriptingInvocation invocation(Method("Throwing"));
    invocation.object = m_Probe;
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    ASSERT_NE(exception, nullptr);
    Scripting::LogException(exception, 5, "In Awake: ");
    Scripting::LogException(exception, 6, "");
    ASSERT_EQ(ScriptExceptions().size(), 2u);
    EXPECT_EQ(ScriptExceptions()[0].message, "In Awake: ArgumentException: boom");
    EXPECT_EQ(ScriptExceptions()[0].context, 5);
    EXPECT_EQ(ScriptExceptions()[1].message, "ArgumentException: boom");

    // An extraction that itself fails leaves the record empty and says why.
    CapturedLog log;
    StackTraceInfo info;
    info.message = "unchanged";
    scripting_stack_trace_info_for(nullptr, info);
    EXPECT_EQ(info.message, "unchanged");
    EXPECT_TRUE(log.Contains("Couldn't extract exception string from exception (another exception of class "
                             "'ArgumentException' was thrown while processing the stack trace)"))
        << log.Text();
}
} // namespace
} // namespace ScriptingTesting
