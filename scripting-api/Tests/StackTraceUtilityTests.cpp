/*
 * Checks how exceptions and recorded script frames become text, from the raw trace to its cleaned
 * form. Frames come either from ORVANE_SCRIPT_FRAME() scopes in the Probe functions or from
 * StackFrame values filled by hand, and most raw traces are set by hand too, so the expected
 * strings can be exact. StackTraceUtility joins an exception chain and cleans its lines; the
 * engine's own entry points do the same and add a file and line. The later tests cover the frame
 * record itself and the defaults of the engine's exception types.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/ScriptFrames.h"
#include "Platform/ManagedRuntime/StackTrace.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/StackTraceInfo.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "scripting-api/StackTraceUtility.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScriptingApiTesting
{
// Named (not anonymous) so that the frames' texts are the same under every compiler.
namespace FrameProbes
{
using OrvaneEngine::StackTraceUtility;
// The three constants count back from their own line to the ORVANE_SCRIPT_FRAME() of Extract, Fail
// and Inner, which is the position a recorded frame reports. Nothing may be added or removed
// between those macros and the constants, not even a comment, unless the offsets change with it.
// Text above Inner's macro moves both ends together and does no harm.
struct Probe : MonoObject
{
    // Opens one script frame per level, so Inner(2) holds three scopes (depth 2, 1 and 0) when the
    // innermost extracts the text. A level reports the macro's position, not that of the recursive
    // call, which is why the three lines come out equal.
    static std::string Inner(int depth)
    {
        ORVANE_SCRIPT_FRAME();
        return depth == 0 ? StackTraceUtility::ExtractStackTrace() : Inner(depth - 1);
    }
    static void Extract(MonoException* exception, std::string& message, std::string& trace)
    {
        ORVANE_SCRIPT_FRAME();
        StackTraceUtility::ExtractStringFromExceptionInternal(exception, message, trace);
    }
    static void Fail(int value)
    {
        ORVANE_SCRIPT_FRAME();
        throw System::ArgumentException("failed with " + std::to_string(value));
    }
    static constexpr int kExtractLine = __LINE__ - 8;
    static constexpr int kFailLine = __LINE__ - 4;
    static constexpr int kInnerLine = __LINE__ - 15;
};
} // namespace FrameProbes

namespace
{
using FrameProbes::Probe;
using OrvaneEngine::StackTraceUtility;
using System::Diagnostics::StackFrame;
using System::Diagnostics::StackTrace;

class StackTraceUtilityTest : public ScriptingApiTest
{
};

// Builds an exception that looks thrown without throwing it, because the raw trace is set by hand.
// T needs a constructor taking a message and an inner exception; a null inner ends the chain.
template<class T>
ScriptRef<MonoException> MakeException(const char* message, const char* rawTrace, ScriptRef<MonoException> inner)
{
    ScriptRef<MonoException> exception(new T(message, inner));
    exception->SetStackTrace(rawTrace);
    return exception;
}

// The text starts at the inner end of the chain: that message becomes the headline, and each
// wrapper adds a "Rethrow as" line ahead of its own trace. The outer message is three blanks,
// which counts as none, so its line stops after the type name without a colon. The test body opens
// no script frame, so no caller's stack is appended.
TEST_F(StackTraceUtilityTest, AChainOfThreeGivesTheInnermostMessageAndTheTracesInnermostFirst)
{
    auto inner = MakeException<System::ArgumentException>("inner problem", "Game.C:Inner ()", nullptr);
    auto middle = MakeException<System::InvalidOperationException>("middle", "Game.B:Middle (Int32)", inner);
    auto outer = MakeException<OrvaneEngine::OrvaneException>("   ", "Game.A:Outer ()", middle);

    std::string message;
    std::string trace;
    StackTraceUtility::ExtractStringFromExceptionInternal(outer.Get(), message, trace);
    EXPECT_EQ(message, "ArgumentException: inner problem");
    EXPECT_EQ(trace, "Game.C:Inner ()\n"
                     "Rethrow as InvalidOperationException: middle\n"
                     "Game.B:Middle (Int32)\n"
                     "Rethrow as OrvaneException\n"
                     "Game.A:Outer ()\n");
    EXPECT_EQ(StackTraceUtility::ExtractStringFromException(outer.Get()), message + "\n" + trace);

    // Never thrown: no trace of its own, so the text starts with the line terminator; the
    // caller's formatted stack follows.
    ScriptRef<MonoException> unthrown(new System::Exception(""));
    // Extract has a script frame of its own, so the caller's stack now shows up behind the
    // exception's trace. Both strings still hold the earlier results and must be replaced, not
    // appended to.
    Probe::Extract(unthrown.Get(), message, trace);
    EXPECT_EQ(message, "Exception");
    EXPECT_EQ(trace, "\nScriptingApiTesting.FrameProbes.Probe:Extract (MonoException*, string&, string&) (at " +
                         std::string(__FILE__) + ":" + std::to_string(Probe::kExtractLine) + ")\n");

    EXPECT_THROW(StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, message, trace),
                 System::ArgumentException);
    // A MonoString is a real object of the wrong class, so a null check alone would let it
    // through.
    ScriptRef<MonoString> notAnException(mono_string_new_wrapper("text"));
    EXPECT_THROW(StackTraceUtility::ExtractStringFromExceptionInternal(notAnException.Get(), message, trace),
                 System::ArgumentException);
}

TEST_F(StackTraceUtilityTest, TheCleanerAppliesEachRule)
{
    StackTraceUtility::SetProjectFolder("/home/dev/game/");
    struct Case
    {
        const char* raw;
        bool strip;
        const char* cleaned;
    };
    // One row traced: "at Game.A:B () [0x0001f] in: /home/dev/game/Scripts/A.cpp:12" loses "at ",
    // the bracketed offset and the project folder, and " in: " turns into " (at " with a closing
    // bracket at the end. Where " in: " occurs twice, the last one marks the position. An offset
    // that is never closed stays as text. A cleaned text that is not empty ends with a newline
    // even if the raw one did not.
    const Case cases[] = {
        {"\n\n\n", true, ""},
        {"  Game.A:B ()  \n", true, "Game.A:B ()\n"},
        // drop prefix, with and without stripping
        {"(runtime-invoke) Game.A:B ()\nGame.C:D ()", false, "Game.C:D ()\n"},
        // stop prefix: it and everything after go, only when stripping
        {"Game.A:B ()\nOrvaneEngine.SetupCoroutine:InvokeMoveNext (IEnumerator)\nGame.C:D ()", true, "Game.A:B ()\n"},
        {"Game.A:B ()\nOrvaneEngine.SetupCoroutine:InvokeMoveNext (IEnumerator)", false,
         "Game.A:B ()\nOrvaneEngine.SetupCoroutine:InvokeMoveNext (IEnumerator)\n"},
        // a system frame before another goes; the last of a run is cut; on the last line it stays
        {"System.String:Concat (String)\nSystem.String:Format (String, Object[])\nGame.A:B ()", true,
         "System.String:Format\nGame.A:B ()\n"},
        {"Game.A:B ()\nSystem.String:Format (String)", true, "Game.A:B ()\nSystem.String:Format (String)\n"},
        {"System.String:Concat (String)\nSystem.String:Format (String)", false,
         "System.String:Concat (String)\nSystem.String:Format (String)\n"},
        // the logging frames
        {"OrvaneEngine.Debug:Log (Object)\nOrvaneEngine.Logger:Log (LogType, Object)\n"
         "OrvaneEngine.DebugLogHandler:LogFormat ()\nGame.A:B ()",
         false, "Game.A:B ()\n"},
        // bracketed frames go only when stripping
        {"[native frame]\nGame.A:B ()", true, "Game.A:B ()\n"},
        {"[native frame]\nGame.A:B ()", false, "[native frame]\nGame.A:B ()\n"},
        // the "at " form, spans, deleted text, the project folder, backslashes, positions
        {"at Game.A:B () [0x0001f] in: /home/dev/game/Scripts/A.cpp:12", true, "Game.A:B () (at Scripts/A.cpp:12)\n"},
        {"(script-glue) Game.A:B () in: C:\\src\\A.cpp:3", true, "Game.A:B () (at C:/src/A.cpp:3)\n"},
        {"Game.A:B () [0x unterminated", true, "Game.A:B () [0x unterminated\n"},
        {"Game.A:B (String) in: x in: /other/A.cpp:4", true, "Game.A:B (String) in: x (at /other/A.cpp:4)\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StackTraceUtility::PostprocessStacktrace(c.raw, c.strip), c.cleaned) << c.raw;
    EXPECT_EQ(StackTraceUtility::PostprocessStacktrace(nullptr, true), "");
}

// The reported file and line come from the first cleaned line that has a position. The List line
// has none, so Login.cpp:42 wins over the later Entry.cpp:7.
TEST_F(StackTraceUtilityTest, TheEngineCleansByNameAndFindsTheFirstPosition)
{
    ScopedFileSystem fileSystem;
    StackTraceUtility::SetProjectFolder("/home/dev/game/");
    ScriptRef<MonoException> inner(new System::ArgumentException("root cause"));
    inner->SetStackTrace("System.Collections.Generic.List`1:Add (Object)\n"
                         "Game.Login:Start () [0x00012] in: /home/dev/game/Scripts/Login.cpp:42");
    ScriptRef<MonoException> exception(new System::InvalidOperationException("bad state", inner));
    exception->SetStackTrace("Game.Entry:Awake () in: /home/dev/game/Scripts/Entry.cpp:7");
    StackTraceInfo info;
    scripting_stack_trace_info_for(exception.Get(), info);
    EXPECT_EQ(info.message, "ArgumentException: root cause");
    EXPECT_EQ(info.strippedStackTrace, "System.Collections.Generic.List`1:Add\n"
                                       "Game.Login:Start () (at Scripts/Login.cpp:42)\n"
                                       "Rethrow as InvalidOperationException: bad state\n"
                                       "Game.Entry:Awake () (at Scripts/Entry.cpp:7)\n");
    EXPECT_EQ(info.file, "Scripts/Login.cpp");
    EXPECT_EQ(info.line, 42);

    // An unattached thread cannot clean, and the log says why.
    mono_thread_detach(mono_thread_current());
    CapturedLog log;
    std::string stripped;
    PostprocessStacktrace("Game.A:B () in: /a.cpp:1", stripped);
    EXPECT_NE(stripped, "Game.A:B () (at /a.cpp:1)\n");
    EXPECT_TRUE(log.Contains("Thread is not attached to scripting runtime")) << log.Text();
}

// Nine frames go in and seven lines come out: the frame without a method and the one without a
// declaring type are dropped. An empty namespace leaves no leading dot. The Debug, Assert, Logger
// and DebugLogHandler frames lose their position although they carry a file, while get_name has
// none because its file name is empty.
TEST_F(StackTraceUtilityTest, FormattedFramesNameTypeMethodParametersAndPosition)
{
    StackTraceUtility::SetProjectFolder("/home/dev/game/");
    auto frame = [](bool hasType, const char* ns, const char* type, const char* method, std::vector<std::string> params,
                    const char* file, int line)
    {
        StackFrame f;
        f.hasMethod = true;
        f.method.hasDeclaringType = hasType;
        f.method.typeNamespace = ns;
        f.method.typeName = type;
        f.method.name = method;
        f.method.parameterTypeNames = std::move(params);
        f.fileName = file;
        f.line = line;
        return f;
    };
    std::vector<StackFrame> frames;
    frames.push_back(
        frame(true, "Game.UI", "Dialog", "Open", {"String", "Int32"}, "/home/dev/game/Scripts/Dialog.cpp", 12));
    frames.push_back(StackFrame()); // no method
    frames.push_back(frame(false, "", "", "FreeFunction", {}, "/x.cpp", 1));
    frames.push_back(frame(true, "", "Global", "Run", {}, "/elsewhere/Global.cpp", 3));
    frames.push_back(frame(true, "OrvaneEngine", "Debug", "Log", {"Object"}, "/home/dev/game/Debug.cpp", 5));
    frames.push_back(frame(true, "OrvaneEngine.Assertions", "Assert", "IsTrue", {"Boolean"}, "/a.cpp", 9));
    frames.push_back(frame(true, "OrvaneEngine", "Logger", "Log", {}, "/a.cpp", 9));
    frames.push_back(frame(true, "OrvaneEngine", "DebugLogHandler", "LogFormat", {}, "/a.cpp", 9));
    frames.push_back(frame(true, "OrvaneEngine", "Object", "get_name", {}, "", 0));
    EXPECT_EQ(StackTraceUtility::ExtractFormattedStackTrace(StackTrace(std::move(frames))),
              "Game.UI.Dialog:Open (String, Int32) (at Scripts/Dialog.cpp:12)\n"
              "Global:Run () (at /elsewhere/Global.cpp:3)\n"
              "OrvaneEngine.Debug:Log (Object)\n"
              "OrvaneEngine.Assertions.Assert:IsTrue (Boolean)\n"
              "OrvaneEngine.Logger:Log ()\n"
              "OrvaneEngine.DebugLogHandler:LogFormat ()\n"
              "OrvaneEngine.Object:get_name ()\n");

    EXPECT_TRUE(StackTraceUtility::IsSystemStacktraceType(std::string_view("System.String:Format")));
    // Containing the word is not enough to be a system frame: Game.Systems has it, but not at the
    // start.
    EXPECT_FALSE(StackTraceUtility::IsSystemStacktraceType(std::string_view("Game.Systems:Run")));
    ScriptRef<MonoObject> notAText(new System::Exception("x"));
    EXPECT_THROW(StackTraceUtility::IsSystemStacktraceType(notAText.Get()), System::InvalidCastException);
}

TEST_F(StackTraceUtilityTest, ScriptFramesAndInvokesMakeTheThreadsStack)
{
    // Three nested scopes of the same function, innermost first, without the utility's frame.
    const std::string frame = "ScriptingApiTesting.FrameProbes.Probe:Inner (int) (at " + std::string(__FILE__) + ":" +
                              std::to_string(Probe::kInnerLine) + ")\n";
    EXPECT_EQ(Probe::Inner(2), frame + frame + frame);

    // An exception raised inside an invoke takes the script frames it was raised in and the
    // invoked method, with its parameter classes, as its raw trace.
    MonoClass* probe = ManagedClassBuilder(mono_orvane_register_image("ScriptingApiTests.dll"), "Tests", "Probe")
                           .Parent(mono_orvane_defaults().objectClass)
                           .CppType<Probe>()
                           .Method<&Probe::Fail>("Fail");
    // A null iterator starts at the head of the method list, and Fail is the one method registered
    // above.
    void* iterator = nullptr;
    MonoMethod* fail = mono_class_get_methods(probe, &iterator);
    int value = 3;
    // A value type is passed to an invoke by address, so the slot points at the int. The object
    // argument below is null because Fail is static.
    void* args[1] = {&value};
    ScriptingExceptionPtr thrown = nullptr;
    mono_runtime_invoke(fail, nullptr, args, &thrown);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->GetStackTrace(), "ScriptingApiTesting.FrameProbes.Probe:Fail (int) in: " + std::string(__FILE__) +
                                           ":" + std::to_string(Probe::kFailLine) + "\nTests.Probe:Fail (Int32)\n");
    // Fail was left by a throw, so unwinding must have closed its scope as a return would.
    EXPECT_EQ(StackTrace(0, true).GetFrameCount(), 0);
}

// Down opens kMaxRecordedFrames + 41 scopes, one for each depth from its argument to 0, and counts
// at the deepest point. The record must stop at its limit there, and closing the scopes beyond the
// limit must not upset it: after the return the count is 0 again.
TEST_F(StackTraceUtilityTest, TheRecordKeepsItsDepthBound)
{
    struct Deep
    {
        static int Down(int depth)
        {
            ORVANE_SCRIPT_FRAME();
            return depth == 0 ? StackTrace(0, true).GetFrameCount() : Down(depth - 1);
        }
    };
    EXPECT_EQ(Deep::Down(ScriptFrames::kMaxRecordedFrames + 40), ScriptFrames::kMaxRecordedFrames);
    EXPECT_EQ(StackTrace(0, true).GetFrameCount(), 0);
    ScriptRef<MonoException> after(new System::Exception("after"));
    EXPECT_EQ(after->GetStackTrace(), "");
}

TEST_F(StackTraceUtilityTest, TheEngineExceptionsShareTheirDefaultTextAndResultCode)
{
    const std::vector<ScriptRef<MonoException>> defaults = {
        new OrvaneEngine::OrvaneException(), new OrvaneEngine::MissingComponentException(),
        new OrvaneEngine::UnassignedReferenceException(), new OrvaneEngine::MissingReferenceException()};
    // Follows the order of defaults, so one index picks both the object and its class name.
    const char* names[] = {"OrvaneException", "MissingComponentException", "UnassignedReferenceException",
                           "MissingReferenceException"};
    for (size_t i = 0; i < defaults.size(); ++i)
    {
        EXPECT_EQ(defaults[i]->GetMessage(), defaults[0]->GetMessage());
        EXPECT_FALSE(defaults[i]->GetMessage().empty());
        // The constant is too large for a signed 32-bit integer, so it is written unsigned and
        // cast; the field holds a negative number.
        EXPECT_EQ(defaults[i]->m_HResult, static_cast<int32_t>(0x80004003u));
        MonoClass* klass = mono_object_get_class(defaults[i].Get());
        ASSERT_NE(klass, nullptr);
        EXPECT_EQ(klass->name, names[i]);
        // The four are siblings: each derives straight from the exception base class, and
        // OrvaneException is not the parent of the others.
        EXPECT_EQ(klass->parent, mono_orvane_defaults().exceptionClass);
        ScriptRef<MonoException> byName(
            mono_exception_from_name_msg(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", names[i], "m"));
        EXPECT_EQ(byName->m_HResult, static_cast<int32_t>(0x80004003u)) << names[i];
    }
    ScriptRef<MonoException> inner(new System::Exception("inner"));
    OrvaneEngine::MissingReferenceException withInner("outer", inner);
    EXPECT_EQ(withInner.GetInnerException(), inner.Get());
    EXPECT_EQ(withInner.m_HResult, static_cast<int32_t>(0x80004003u));

    try
    {
        Scripting::RaiseMonoException("engine %d", 7);
    }
    catch (const OrvaneEngine::OrvaneException& raised)
    {
        EXPECT_EQ(raised.GetMessage(), "engine 7");
        EXPECT_EQ(raised.m_HResult, static_cast<int32_t>(0x80004003u));
    }
}
} // namespace
} // namespace ScriptingApiTesting
