/*
 * Sends script log calls through loggers and the Debug class and checks what arrives at each
 * stage. Logger tests use a handler that records the format and arguments it is given. Tests of
 * Debug read two lists, filled by a log preprocessor with the engine entry and by a global
 * callback with the message type, while script exceptions are read from a separate list. The
 * recording lists, the default logger and the console are shared state, so the fixture registers,
 * clears and resets them around each test, and tests clear the lists again before a part they
 * measure.
 */
#include "Platform/ManagedRuntime/Console.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/CompositeFormat.h"
#include "scripting-api/Debug.h"
#include "scripting-api/DebugLogHandler.h"
#include "scripting-api/OrvaneEventQueueSystem.h"
#include "scripting-api/OrvaneLogWriter.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Debug;
using OrvaneEngine::FormatArgument;
using OrvaneEngine::Logger;
using ScriptLogType = OrvaneEngine::LogType;
using OrvaneEngine::ObjectRefBase;

// A copy of what the preprocessor was given, holding its own strings so that an entry stays
// readable after the log call has returned.
struct EngineEntry
{
    std::string message;
    int mode;
    int instanceID;
    std::string file;
    int line;
};
// The recorders are plain functions and capture nothing, so they reach their results through these
// accessors. A function-local static is created on first use, whichever recorder or test comes
// first.
std::vector<EngineEntry>& EngineEntries()
{
    static std::vector<EngineEntry> s_Entries;
    return s_Entries;
}
std::vector<std::pair<std::string, ::LogType>>& CallbackEntries()
{
    static std::vector<std::pair<std::string, ::LogType>> s_Entries;
    return s_Entries;
}
// The file and line arrive in a form the preprocessor could alter; this one only reads them. The
// line pointer is dereferenced without a check, so it must point to a value.
void RecordEngineEntry(const char* message, std::string&, std::string&, int, std::string& file, int* line, int mode,
                       int instanceID)
{
    EngineEntries().push_back({message, mode, instanceID, file, *line});
}
void RecordCallbackEntry(const std::string& message, const std::string&, ::LogType type, bool)
{
    CallbackEntries().push_back({message, type});
}

// What a logger handed its handler.
struct RecordingHandler : OrvaneEngine::ILogHandler
{
    // Records the type's number, the unexpanded format and each argument in brackets, such as "2
    // {0} [a {0} brace]". Keeping the pattern apart from its arguments lets a test tell a fixed
    // pattern from text the script wrote.
    void LogFormat(ScriptLogType logType, const ObjectRefBase&, std::string_view format,
                   std::span<const FormatArgument> args) override
    {
        std::string text = std::to_string(static_cast<int>(logType)) + " " + std::string(format);
        for (const FormatArgument& arg : args)
            text += " [" + OrvaneEngine::ValueToString(arg) + "]";
        entries.push_back(text);
    }
    void LogException(MonoException* exception, const ObjectRefBase&) override
    {
        entries.push_back("exception " + exception->GetMessage());
    }
    std::vector<std::string> entries;
};

// Counts ToString calls; a message whose text must not be made.
struct CountedMessage
{
    // Counting happens in a const method, hence the mutable counter, so a test can prove that a
    // message was never turned into text.
    std::string ToString() const
    {
        ++calls;
        return "counted";
    }
    mutable int calls = 0;
};

class DebugLogTest : public ScriptingApiTest
{
protected:
    // The lists are emptied before the recorders are registered, so entries left by an earlier
    // test do not count in this one.
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        Debug::ResetForTests();
        EngineEntries().clear();
        CallbackEntries().clear();
        RegisterLogPreprocessor(&RecordEngineEntry);
        GlobalCallbacks::Get().logMessage.Register(&RecordCallbackEntry);
    }
    // The recorders come off before the base tear-down, so whatever that logs is not recorded.
    // Debug is reset again because tests change the default logger's switch and level, and the
    // console because one test installs a writer on it.
    void TearDown() override
    {
        GlobalCallbacks::Get().logMessage.Unregister(&RecordCallbackEntry);
        RegisterLogPreprocessor(nullptr);
        Debug::ResetForTests();
        System::Console::ResetForTests();
        ScriptingApiTest::TearDown();
    }
    // As a fixture member it is constructed before SetUp and destroyed after TearDown, so it
    // covers both.
    CapturedLog quiet; // keeps the console lines out of the test output
};

TEST_F(DebugLogTest, TheFilterLetsThroughTypesUpToItsLevelAndAlwaysExceptions)
{
    auto handler = std::make_shared<RecordingHandler>();
    Logger logger(handler);
    ScriptRef<MonoException> exception(new System::Exception("boom"));
    const ScriptLogType types[] = {ScriptLogType::Error, ScriptLogType::Assert, ScriptLogType::Warning,
                                   ScriptLogType::Log, ScriptLogType::Exception};
    for (bool enabled : {true, false})
        for (ScriptLogType level :
             {ScriptLogType::Error, ScriptLogType::Assert, ScriptLogType::Warning, ScriptLogType::Log})
            for (ScriptLogType type : types)
            {
                logger.set_logEnabled(enabled);
                logger.set_filterLogType(level);
                handler->entries.clear();
                // Types compare by number and a lower one is more severe: at level Warning (2),
                // Error (0) passes and Log (3) does not. Exception needs its own clause because
                // its number does not decide whether it passes.
                const bool expected = enabled && (type <= level || type == ScriptLogType::Exception);
                EXPECT_EQ(logger.IsLogTypeAllowed(type), expected);
                logger.Log(type, "m");
                // The pattern names an argument that is not given. That is harmless here because
                // the recording handler does not expand it.
                logger.LogFormat(type, "{0}", std::span<const FormatArgument>());
                EXPECT_EQ(handler->entries.size(), expected ? 2u : 0u)
                    << enabled << " " << static_cast<int>(level) << " " << static_cast<int>(type);
                logger.LogException(exception.Get());
                // LogException depends on the enabled switch alone. At level Error with type Log,
                // the two calls above leave nothing and this one still adds an entry; with logging
                // off nothing is added.
                EXPECT_EQ(handler->entries.size(), (expected ? 2u : 0u) + (enabled ? 1u : 0u));
            }
}

TEST_F(DebugLogTest, TheLoggerHandsFixedPatternsAndTheScriptsOwnFormats)
{
    auto handler = std::make_shared<RecordingHandler>();
    Logger logger(handler);
    CountedMessage counted;
    // The message travels as an argument of the pattern "{0}", so braces in it are plain text and
    // are never read as a placeholder.
    logger.Log(ScriptLogType::Warning, "a {0} brace");
    logger.Log(ScriptLogType::Error, nullptr);
    // A string followed by a message is a tag, which selects the two-part pattern "{0}: {1}" and
    // the type Log.
    logger.Log("Net", 42);
    logger.LogWarning("Net", counted);
    logger.LogError("Net", "down", ObjectRefBase());
    const FormatArgument args[] = {1, 2.5};
    // Here the script's own format reaches the handler unchanged, beside its arguments, without a
    // fixed pattern around it.
    logger.LogFormat(ScriptLogType::Log, "{0}/{1}", args);
    EXPECT_EQ(handler->entries, (std::vector<std::string>{"2 {0} [a {0} brace]", "0 {0} [Null]",
                                                          "3 {0}: {1} [Net] [42]", "2 {0}: {1} [Net] [counted]",
                                                          "0 {0}: {1} [Net] [down]", "3 {0}/{1} [1] [2.5]"}));

    // A logger made without a handler drops everything until it is enabled; then the next
    // entry that passes finds no handler.
    Logger bare;
    bare.Log(ScriptLogType::Error, "dropped");
    bare.set_logEnabled(true);
    // The filter refuses the entry before the missing handler is touched, so this call does not
    // throw although logging is now on.
    bare.Log(ScriptLogType::Log, "filtered out at level Error");
    EXPECT_THROW(bare.Log(ScriptLogType::Error, "no handler"), System::NullReferenceException);
}

TEST_F(DebugLogTest, EachMemberReachesTheEngineLogWithItsModeContextAndText)
{
    Orvane::GameObject& go = ObjectModelTesting::MakeGameObject("Context");
    // The context is given as the script wrapper of the game object, while the log entry must
    // carry the engine object's instance ID.
    const ObjectRefBase context(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go)));
    const int id = go.GetInstanceID();
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* text;
        int mode;
        int instanceID;
        ::LogType callbackType;
    };
    // The mode follows the message type alone; neither a context nor the Format variant changes
    // it. An instance ID of 0 means no context was given. "{0}+{1}={2:F1}" with 1, 2 and 3.0
    // becomes "1+2=3.0", whereas "{0}" passed to Log stays as it is. Type values 5 and 7 are
    // logged as assertions.
    const Case cases[] = {
        {"Log", [] { Debug::Log("hello"); }, "hello", 0x4400, 0, kLogTypeLog},
        {"Log null", [] { Debug::Log(nullptr); }, "Null", 0x4400, 0, kLogTypeLog},
        {"Log braces", [] { Debug::Log("{0}"); }, "{0}", 0x4400, 0, kLogTypeLog},
        {"Log context", [&] { Debug::Log("with", context); }, "with", 0x4400, id, kLogTypeLog},
        {"LogWarning", [] { Debug::LogWarning("careful"); }, "careful", 0x4200, 0, kLogTypeWarning},
        {"LogError", [&] { Debug::LogError("bad", context); }, "bad", 0x4100, id, kLogTypeError},
        {"LogAssertion", [] { Debug::LogAssertion("odd"); }, "odd", 0x204000, 0, kLogTypeAssert},
        {"LogFormat", [] { Debug::LogFormat("{0}+{1}={2:F1}", 1, 2, 3.0); }, "1+2=3.0", 0x4400, 0, kLogTypeLog},
        {"LogWarningFormat", [&] { Debug::LogWarningFormat(context, "w{0}", 1); }, "w1", 0x4200, id, kLogTypeWarning},
        {"LogErrorFormat", [] { Debug::LogErrorFormat("e{0}", "x"); }, "ex", 0x4100, 0, kLogTypeError},
        {"LogAssertionFormat", [] { Debug::LogAssertionFormat("a"); }, "a", 0x204000, 0, kLogTypeAssert},
        {"Assert", [] { Debug::Assert(false); }, Debug::kAssertionFailedText, 0x204000, 0, kLogTypeAssert},
        {"Assert context", [&] { Debug::Assert(false, context); }, Debug::kAssertionFailedText, 0x204000, id,
         kLogTypeAssert},
        {"Assert message", [&] { Debug::Assert(false, "m", context); }, "m", 0x204000, id, kLogTypeAssert},
        {"AssertFormat", [] { Debug::AssertFormat(false, "f{0}", 9); }, "f9", 0x204000, 0, kLogTypeAssert},
        {"type 5", [] { OrvaneEngine::DebugLogHandler::Internal_Log(ScriptLogType(5), "five", nullptr); }, "five",
         0x204000, 0, kLogTypeAssert},
        {"type 7", [] { OrvaneEngine::DebugLogHandler::Internal_Log(ScriptLogType(7), "seven", nullptr); }, "seven",
         0x204000, 0, kLogTypeAssert},
    };
    for (const Case& c : cases)
    {
        EngineEntries().clear();
        CallbackEntries().clear();
        c.call();
        // The fatal form stops the test here, since the checks below index the first entry and an
        // empty list has none.
        ASSERT_EQ(EngineEntries().size(), 1u) << c.what;
        EXPECT_EQ(EngineEntries()[0].message, c.text) << c.what;
        EXPECT_EQ(EngineEntries()[0].mode, c.mode) << c.what;
        EXPECT_EQ(EngineEntries()[0].instanceID, c.instanceID) << c.what;
        // File and line are the same for every case: they name the binding and not the place in
        // the script that logged.
        EXPECT_EQ(EngineEntries()[0].file, OrvaneEngine::DebugLogHandler::kBindingFile) << c.what;
        EXPECT_EQ(EngineEntries()[0].line, 37) << c.what;
        ASSERT_EQ(CallbackEntries().size(), 1u) << c.what;
        EXPECT_EQ(CallbackEntries()[0].first, c.text) << c.what;
        EXPECT_EQ(CallbackEntries()[0].second, c.callbackType) << c.what;
    }

    // A true condition returns before the message is made; a format without its argument
    // raises and logs nothing.
    EngineEntries().clear();
    CountedMessage counted;
    Debug::Assert(true, counted);
    // The format names an argument that was not supplied and would raise FormatException if
    // expanded, so returning quietly shows that it was not even parsed.
    Debug::AssertFormat(true, "{5}");
    EXPECT_EQ(counted.calls, 0);
    EXPECT_THROW(Debug::LogFormat("{0}"), System::FormatException);
    EXPECT_TRUE(EngineEntries().empty());

    // An exception is one exception entry with its context.
    ScriptRef<MonoException> exception(new System::InvalidOperationException("state"));
    // The recorded message joins the exception's class name and its text. The FormatException
    // caught above is not in the list, because throwing does not log; only this call does.
    Debug::LogException(exception.Get(), context);
    ASSERT_EQ(ScriptingTesting::ScriptExceptions().size(), 1u);
    EXPECT_EQ(ScriptingTesting::ScriptExceptions()[0].message, "InvalidOperationException: state");
    EXPECT_EQ(ScriptingTesting::ScriptExceptions()[0].context, id);
}

TEST_F(DebugLogTest, TheDefaultLoggersSettingsChooseWhatReachesTheLog)
{
    ScriptRef<MonoException> exception(new System::Exception("e"));
    struct Case
    {
        bool enabled;
        ScriptLogType level;
        const char* expected; // which of Log, Warning, Assertion, Error, Exception logged
    };
    // Each position stands for one call, with '-' where nothing was logged. At level Error,
    // warnings, assertions and plain logs drop out and "---EX" remains. Both settings are written
    // for each case because they stay on the default logger.
    const Case cases[] = {
        {true, ScriptLogType::Warning, "-WAEX"},
        {true, ScriptLogType::Error, "---EX"},
        {true, ScriptLogType::Log, "LWAEX"},
        {false, ScriptLogType::Log, "-----"},
    };
    for (const Case& c : cases)
    {
        Debug::get_logger().set_logEnabled(c.enabled);
        Debug::get_logger().set_filterLogType(c.level);
        std::string seen;
        const std::function<void()> calls[] = {[] { Debug::Log("x"); }, [] { Debug::LogWarning("x"); },
                                               [] { Debug::LogAssertion("x"); }, [] { Debug::LogError("x"); },
                                               [&] { Debug::LogException(exception.Get()); }};
        // The letters must keep the order of the calls array, as both are read with the same
        // index.
        const char marks[] = "LWAEX";
        for (int i = 0; i < 5; ++i)
        {
            // Exceptions are recorded in a different list from other entries, so the sizes are
            // summed. Only the growth matters, which is why neither list needs clearing between
            // calls.
            const size_t before = EngineEntries().size() + ScriptingTesting::ScriptExceptions().size();
            calls[i]();
            seen += EngineEntries().size() + ScriptingTesting::ScriptExceptions().size() > before ? marks[i] : '-';
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(DebugLogTest, EngineMembersConsoleWriterAndEventIdentifiers)
{
    Debug::Break();
    Debug::DebugBreak();
    Debug::ClearDeveloperConsole();
    // Setting the flag has no effect that can be read back here: the getter still returns false.
    Debug::set_developerConsoleVisible(true);
    EXPECT_FALSE(Debug::get_developerConsoleVisible());
    EXPECT_FALSE(Debug::get_isDebugBuild()); // no build settings loaded
    CapturedLog log;
    Debug::OpenConsoleFile();
    EXPECT_TRUE(log.Contains("Opening Console File is not supported on this platform.")) << log.Text();

    // The console writer: console texts only, one per write, none for a null string.
    EngineEntries().clear();
    CallbackEntries().clear();
    log.Clear();
    // From here on, text written to the script console goes to the engine's log.
    OrvaneEngine::OrvaneLogWriter::Init();
    System::Console::Write("script text");
    System::Console::Out()->Write('!');
    OrvaneEngine::OrvaneLogWriter::WriteStringToOrvaneLog(static_cast<MonoString*>(nullptr));
    // Each write ends in its own line break, even the single character, and the null string adds
    // no empty line.
    EXPECT_EQ(log.Text(), "script text\n!\n");
    EXPECT_TRUE(CallbackEntries().empty());
    // Looking the bindings up by their full names shows that they are registered with the runtime
    // under exactly these strings.
    EXPECT_NE(mono_orvane_lookup_internal_call("OrvaneEngine.OrvaneLogWriter::WriteStringToOrvaneLog"), nullptr);
    EXPECT_NE(mono_orvane_lookup_internal_call("OrvaneEngine.DebugLogHandler::Internal_Log"), nullptr);

    // The identifier is a 36-character GUID, a hyphen and the payload: 36 + 1 + 7 = 44 characters.
    // The GUID part is new for each call, so equal payloads still give different identifiers. A
    // GUID's first group has eight digits, which puts its first hyphen at index 8.
    const std::string first = OrvaneEngine::OrvaneEventQueueSystem::GenerateEventIdForPayload("payload");
    const std::string second = OrvaneEngine::OrvaneEventQueueSystem::GenerateEventIdForPayload("payload");
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), 36u + 1 + 7);
    EXPECT_EQ(first.substr(36), "-payload");
    EXPECT_EQ(first[8], '-');
    // No queue has been set in this test, and the getter reports that as null without raising.
    EXPECT_EQ(OrvaneEngine::OrvaneEventQueueSystem::GetGlobalEventQueue(), nullptr);
}
} // namespace
} // namespace ScriptingApiTesting
