/*
 * Sends entries through the logging functions and records what arrives at two outlets: the message
 * callbacks, which get message, stripped stack trace and type, and the entry handler, which gets a
 * format with its arguments and decides whether the text goes on to the console file. An entry
 * reaches the callbacks first. The hooks and the stack trace setting are global, so the fixture
 * installs them before each test and puts them back afterwards. Further tests cover per-thread
 * error counts, recursion, splitting into lines and messages logged once per key.
 */
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogErrorCount.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// What one callback received. The strings are copies, so they can be checked after the logging
// call has returned.
struct CallbackRecord
{
    std::string message;
    std::string stackTrace;
    LogType type;
    bool isMainThread;
};

// Keeps the raw format beside the expanded text, so a test can tell which layout was chosen apart
// from the values put into it.
struct HandlerRecord
{
    LogType type;
    std::string format;
    std::string text;
};

// Written from any thread that logs.
std::mutex s_RecordMutex;
// The recorders lock s_RecordMutex to append, but the tests read without it. A test that logs from
// other threads must join them before it looks at the records.
std::vector<CallbackRecord> s_Callbacks;
std::vector<HandlerRecord> s_Handled;
// The value RecordHandler returns: true lets the text go on to the console file, false keeps it
// out.
bool s_HandlerResult = false;
bool s_LogFromCallback = false;
bool s_LogFromHandler = false;
bool s_ThrowFromCallback = false;

// Stores the entry, then misbehaves on request by logging again or throwing. The inner scope ends
// the lock first: if the nested entry came back here, locking the same std::mutex twice on one
// thread would be undefined behaviour.
void RecordCallback(const std::string& message, const std::string& stackTrace, LogType type, bool isMainThread)
{
    {
        std::lock_guard<std::mutex> lock(s_RecordMutex);
        s_Callbacks.push_back({message, stackTrace, type, isMainThread});
    }
    if (s_LogFromCallback)
        ErrorString("logged from a callback");
    if (s_ThrowFromCallback)
        throw std::runtime_error("callback failed");
}

// Expands the arguments at once, because the va_list is usable only during the call. Text beyond
// 4095 characters would be cut, so tests must keep their entries below that.
bool RecordHandler(LogType type, const char* format, va_list args)
{
    char buffer[4096];
    vsnprintf(buffer, sizeof(buffer), format, args);
    {
        std::lock_guard<std::mutex> lock(s_RecordMutex);
        s_Handled.push_back({type, format, buffer});
    }
    if (s_LogFromHandler)
        ErrorString("logged from the handler");
    return s_HandlerResult;
}

class LogEntryTest : public ::testing::Test
{
protected:
    // Clears the records and switches before the hooks are installed, so that a test starts
    // without leftovers from the one before. Script-only stack traces are the common starting
    // point; tests that depend on another setting choose it themselves.
    void SetUp() override
    {
        s_Callbacks.clear();
        s_Handled.clear();
        s_HandlerResult = false;
        s_LogFromCallback = false;
        s_LogFromHandler = false;
        s_ThrowFromCallback = false;
        m_SavedStackTraceType = GetStackTraceLogType();
        SetStackTraceLogType(kStackTraceLogScriptOnly);
        GlobalCallbacks::Get().logMessage.Register(&RecordCallback);
        SetLogEntryHandler(&RecordHandler);
    }

    // Undoes each global change, including ones only some tests make, such as the preprocessor and
    // the console file. ASSERT macros return early from a test, so cleanup placed in the test body
    // alone could be skipped.
    void TearDown() override
    {
        SetLogEntryHandler(nullptr);
        GlobalCallbacks::Get().logMessage.Unregister(&RecordCallback);
        RegisterLogPreprocessor(nullptr);
        SetConsoleFileForTests(nullptr);
        SetStackTraceLogType(m_SavedStackTraceType);
    }

    // Returns the whole content of a stream that was just written. The rewind does two jobs: it
    // goes back to the start, and C requires such a repositioning between writing and reading on
    // one stream.
    static std::string ReadAll(FILE* file)
    {
        std::string text;
        rewind(file);
        char buffer[256];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, n);
        return text;
    }

    StackTraceLogType m_SavedStackTraceType = kStackTraceLogScriptOnly;
};

// ---- Mode mapping ----

struct ModeCase
{
    int mode;
    // The callbacks and the handler classify the same mode separately, so the two expected types
    // may differ.
    LogType callbackType;
    LogType writerType;
};

class LogEntryModeTest : public LogEntryTest, public ::testing::WithParamInterface<ModeCase>
{
};

// Uses an empty file name and error number 0, so that the mode alone decides the outcome.
TEST_P(LogEntryModeTest, ModeSelectsLogTypeAndConsoleWriter)
{
    const ModeCase c = GetParam();
    DebugStringToFile("entry", 0, "", 1, c.mode);
    ASSERT_EQ(s_Callbacks.size(), 1u);
    ASSERT_EQ(s_Handled.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].type, c.callbackType);
    EXPECT_EQ(s_Handled[0].type, c.writerType);
}

// Mode 0 shows the split: callbacks see a plain log entry while the handler sees an error. The
// rows for 0x20000 and 0x20104 are exceptions to the callbacks alike, yet the extra bits turn the
// handler's type from error to log. A change to either mapping should be checked against combined
// bits, not only single ones.
INSTANTIATE_TEST_SUITE_P(
    Modes, LogEntryModeTest,
    ::testing::Values(
        ModeCase{kLogModeError, kLogTypeError, kLogTypeError},
        ModeCase{kLogModeError | kLogModeFatal, kLogTypeError, kLogTypeError}, ModeCase{0, kLogTypeLog, kLogTypeError},
        ModeCase{0x1000, kLogTypeWarning, kLogTypeError}, ModeCase{0x20104, kLogTypeException, kLogTypeLog},
        ModeCase{0x20000, kLogTypeException, kLogTypeError}, ModeCase{kLogModeAssert, kLogTypeAssert, kLogTypeAssert},
        ModeCase{0x204000, kLogTypeAssert, kLogTypeAssert}, ModeCase{kLogModeLog, kLogTypeLog, kLogTypeLog},
        ModeCase{0x4400, kLogTypeLog, kLogTypeLog}, ModeCase{0x44, kLogTypeError, kLogTypeLog},
        ModeCase{0x804, kLogTypeError, kLogTypeLog}, ModeCase{0x4100, kLogTypeError, kLogTypeError},
        ModeCase{0x4200, kLogTypeWarning, kLogTypeWarning}, ModeCase{0x80, kLogTypeWarning, kLogTypeWarning},
        ModeCase{0x8000 | 0x40000, kLogTypeLog, kLogTypeError}));

// Errors, asserts and exceptions count for the thread that logs them; warnings and plain
// entries do not, nor do another thread's errors.
TEST_F(LogEntryTest, TheErrorCountOfAThreadCountsItsOwnErrorsAssertsAndExceptionsOnly)
{
    // The count runs on for the life of the thread and the fixture does not reset it, so the test
    // measures from the present value.
    const unsigned before = ErrorEntriesLoggedOnThisThread();
    const struct
    {
        int mode;
        unsigned counted;
    } cases[] = {{kLogModeError, 1}, {kLogModeAssert, 1}, {0x20000, 1}, {0x1000, 0}, {kLogModeLog, 0}, {0x80, 0}};
    unsigned expected = before;
    for (const auto& c : cases)
    {
        DebugStringToFile("entry", 0, "", 1, c.mode);
        expected += c.counted;
        EXPECT_EQ(ErrorEntriesLoggedOnThisThread(), expected) << "mode " << c.mode;
    }
    unsigned other = 0;
    // A new thread starts its own count at zero, so its one error gives exactly 1. Joining at once
    // makes `other` ready to read and keeps it alive for as long as the thread uses it.
    std::thread(
        [&other]
        {
            DebugStringToFile("elsewhere", 0, "", 1, kLogModeError);
            other = ErrorEntriesLoggedOnThisThread();
        })
        .join();
    EXPECT_EQ(other, 1u);
    EXPECT_EQ(ErrorEntriesLoggedOnThisThread(), expected);
}

// ---- Console formats ----

// The engine's call sites name their line but no file: the entry is the message and its stack
// alone, without a "(Filename:  Line: 296)" naming nothing.
TEST_F(LogEntryTest, EngineErrorWithALineButNoFilePrintsTheMessageWithoutAFileSuffix)
{
    DebugStringToFile("Layer index out of bounds", 0, "", 296, kLogModeError);
    ASSERT_EQ(s_Handled.size(), 1u);
    EXPECT_EQ(s_Handled[0].type, kLogTypeError);
    EXPECT_EQ(s_Handled[0].format, "%s\n");
    EXPECT_EQ(s_Handled[0].text, "Layer index out of bounds\n");
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].message, "Layer index out of bounds");
    EXPECT_EQ(s_Callbacks[0].stackTrace, "");
    EXPECT_TRUE(s_Callbacks[0].isMainThread);
}

TEST_F(LogEntryTest, EntryWithoutFileOrLineIsTheMessageAlone)
{
    DebugStringToFile("no source", 0, "", 0, kLogModeError);
    // A null file name is treated like an empty one.
    DebugStringToFile("no source either", 0, nullptr, 0, kLogModeScriptWarning);
    ASSERT_EQ(s_Handled.size(), 2u);
    EXPECT_EQ(s_Handled[0].type, kLogTypeError);
    EXPECT_EQ(s_Handled[0].text, "no source\n");
    EXPECT_EQ(s_Handled[1].type, kLogTypeWarning);
    EXPECT_EQ(s_Handled[1].text, "no source either\n");
}

struct FormatCase
{
    StackTraceLogType stackTraceType;
    int errorNum;
    int mode;
    const char* expectedFormat;
    const char* expectedText;
};

class LogEntryFormatTest : public LogEntryTest, public ::testing::WithParamInterface<FormatCase>
{
};

// The file and line stay fixed, leaving the setting, the error number and the mode to decide
// between the bare message and the layouts with a location.
TEST_P(LogEntryFormatTest, FormatFollowsErrorNumberSettingAndMode)
{
    const FormatCase c = GetParam();
    SetStackTraceLogType(c.stackTraceType);
    DebugStringToFile("msg", c.errorNum, "f.cpp", 7, c.mode);
    ASSERT_EQ(s_Handled.size(), 1u);
    EXPECT_EQ(s_Handled[0].format, c.expectedFormat);
    EXPECT_EQ(s_Handled[0].text, c.expectedText);
}

// With stack traces off and error number 0, kLogModeError drops the location while the two script
// modes keep it. A non-zero error number or the full setting brings it back for kLogModeError. The
// message argument already ends in a newline in the long layouts, hence "msg\n \n(Filename".
INSTANTIATE_TEST_SUITE_P(
    Formats, LogEntryFormatTest,
    ::testing::Values(FormatCase{kStackTraceLogNone, 0, kLogModeError, "%s\n", "msg\n"},
                      FormatCase{kStackTraceLogNone, 0, kLogModeScriptWarning, "%s \n(Filename: %s Line: %i)\n\n",
                                 "msg\n \n(Filename: f.cpp Line: 7)\n\n"},
                      FormatCase{kStackTraceLogNone, 0, kLogModeScriptError, "%s \n(Filename: %s Line: %i)\n\n",
                                 "msg\n \n(Filename: f.cpp Line: 7)\n\n"},
                      FormatCase{kStackTraceLogNone, 12, kLogModeError, "%s \n(Error: %i Filename: %s Line: %i)\n\n",
                                 "msg\n \n(Error: 12 Filename: f.cpp Line: 7)\n\n"},
                      FormatCase{kStackTraceLogFull, 0, kLogModeError, "%s \n(Filename: %s Line: %i)\n\n",
                                 "msg\n \n(Filename: f.cpp Line: 7)\n\n"}));

TEST_F(LogEntryTest, WarningModeKeepsFileAndLineAndUsesWarningWriter)
{
    SetStackTraceLogType(kStackTraceLogNone);
    DebugStringToFile("Layer index out of bounds", 0, "Layers.cpp", 296, kLogModeScriptWarning);
    // The missing file name outweighs the mode: the same script warning that printed a location
    // above is now the message alone, although it has a line number.
    DebugStringToFile("Layer index out of bounds", 0, "", 296, kLogModeScriptWarning);
    ASSERT_EQ(s_Handled.size(), 2u);
    EXPECT_EQ(s_Handled[0].type, kLogTypeWarning);
    EXPECT_EQ(s_Handled[0].text, "Layer index out of bounds\n \n(Filename: Layers.cpp Line: 296)\n\n");
    EXPECT_EQ(s_Handled[1].type, kLogTypeWarning);
    EXPECT_EQ(s_Handled[1].text, "Layer index out of bounds\n");
}

TEST_F(LogEntryTest, PostprocessedEntryWithoutStackTracePrintsOneLine)
{
    // With no stack trace the location follows on the same line, unlike the layout
    // DebugStringToFile uses. The null full trace is accepted, and the error number appears only
    // when it is not 0.
    DebugStringToFilePostprocessedStacktrace("msg", "", nullptr, 0, "f", 3, kLogModeError);
    DebugStringToFilePostprocessedStacktrace("msg", "", nullptr, 9, "f", 3, kLogModeError);
    ASSERT_EQ(s_Handled.size(), 2u);
    EXPECT_EQ(s_Handled[0].format, "%s (Filename: %s Line: %i)\n");
    EXPECT_EQ(s_Handled[0].text, "msg (Filename: f Line: 3)\n");
    EXPECT_EQ(s_Handled[1].format, "%s (Error: %i Filename: %s Line: %i)\n");
    EXPECT_EQ(s_Handled[1].text, "msg (Error: 9 Filename: f Line: 3)\n");
}

TEST_F(LogEntryTest, PostprocessedEntryPassesStrippedTraceToCallbacksAndFullTraceToConsole)
{
    // The two traces differ on purpose, so that a mix-up of the outlets would show: callbacks must
    // get the single stripped line, the console both lines.
    DebugStringToFilePostprocessedStacktrace("boom", "at A()", "at A()\nat B()", 0, "f", 3, kLogModeScriptException);
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].stackTrace, "at A()");
    EXPECT_EQ(s_Callbacks[0].type, kLogTypeException);
    ASSERT_EQ(s_Handled.size(), 1u);
    EXPECT_EQ(s_Handled[0].text, "boom\nat A()\nat B() \n(Filename: f Line: 3)\n\n");
}

namespace
{
// A preprocessor that ignores its input and overwrites the traces, file and line through its
// reference and pointer parameters, so each changed value can be recognised in the output.
void FillStackAndMoveLocation(const char*, std::string& stripped, std::string& full, int, std::string& file, int* line,
                              int, int)
{
    stripped = "stripped";
    full = "full";
    file = "moved.cpp";
    *line = 42;
}
} // namespace

TEST_F(LogEntryTest, PreprocessorSuppliesStackTracesAndLocation)
{
    RegisterLogPreprocessor(&FillStackAndMoveLocation);
    DebugStringToFile("msg", 0, "orig.cpp", 1, kLogModeError);
    ASSERT_EQ(s_Handled.size(), 1u);
    EXPECT_EQ(s_Handled[0].text, "msg\nfull \n(Filename: moved.cpp Line: 42)\n\n");
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].stackTrace, "stripped");

    // With the setting "None" the traces are dropped but the location stays changed.
    SetStackTraceLogType(kStackTraceLogNone);
    DebugStringToFile("msg", 0, "orig.cpp", 1, kLogModeScriptWarning);
    ASSERT_EQ(s_Handled.size(), 2u);
    EXPECT_EQ(s_Handled[1].text, "msg\n \n(Filename: moved.cpp Line: 42)\n\n");
    EXPECT_EQ(s_Callbacks[1].stackTrace, "");
}

// ---- Recursion, handler and console file ----

TEST_F(LogEntryTest, EntryMadeInsideTheEntryIsDropped)
{
    // Logging from inside a callback or handler would call the same hooks again without end. The
    // nested entry is discarded, so three outer calls give exactly three records at each outlet.
    s_LogFromCallback = true;
    ErrorString("outer");
    s_LogFromCallback = false;
    s_LogFromHandler = true;
    ErrorString("second");
    s_LogFromHandler = false;
    // Logged with both switches off, this shows that the recursion guard was released after the
    // dropped entries.
    ErrorString("third");

    ASSERT_EQ(s_Callbacks.size(), 3u);
    EXPECT_EQ(s_Callbacks[0].message, "outer");
    EXPECT_EQ(s_Callbacks[1].message, "second");
    EXPECT_EQ(s_Callbacks[2].message, "third");
    EXPECT_EQ(s_Handled.size(), 3u);
}

TEST_F(LogEntryTest, EntryLeftByAnExceptionDoesNotSilenceTheThread)
{
    // The exception leaves the logging function while its recursion guard is set. The guard must
    // be released during unwinding, or later entries from this thread would be taken for nested
    // ones and dropped.
    s_ThrowFromCallback = true;
    EXPECT_THROW(ErrorString("thrown through"), std::runtime_error);
    s_ThrowFromCallback = false;
    ErrorString("after");

    ASSERT_EQ(s_Callbacks.size(), 2u);
    EXPECT_EQ(s_Callbacks[1].message, "after");
    // The first entry was abandoned in the callback, before the handler's turn, so only the second
    // one was handled.
    ASSERT_EQ(s_Handled.size(), 1u);
    EXPECT_NE(s_Handled[0].text.find("after"), std::string::npos);
}

TEST_F(LogEntryTest, HandlerResultDecidesWhetherTextReachesConsoleFile)
{
    struct Case
    {
        bool installHandler;
        bool handlerResult;
        bool expectInFile;
    };
    // Without a handler the text goes to the file whatever s_HandlerResult says; with one, its
    // result decides.
    const Case cases[] = {{true, false, false}, {true, true, true}, {false, false, true}};
    for (const Case& c : cases)
    {
        FILE* file = tmpfile();
        ASSERT_NE(file, nullptr);
        SetConsoleFileForTests(file);
        SetLogEntryHandler(c.installHandler ? &RecordHandler : nullptr);
        s_HandlerResult = c.handlerResult;
        printf_console("value %d\n", 5);
        EXPECT_EQ(ReadAll(file), c.expectInFile ? "value 5\n" : "")
            << "handler " << c.installHandler << " result " << c.handlerResult;
        // The console must let go of the stream before fclose, or later output would be written to
        // a closed FILE.
        SetConsoleFileForTests(nullptr);
        fclose(file);
    }
}

TEST_F(LogEntryTest, PrintfConsoleReachesHandlerAsPlainConsoleText)
{
    printf_console("%s=%d", "x", 3);
    ASSERT_EQ(s_Handled.size(), 1u);
    EXPECT_EQ(s_Handled[0].type, kLogTypeConsole);
    EXPECT_EQ(s_Handled[0].text, "x=3");
    // printf_console skips the message callbacks, so its text arrives at the handler only, and
    // without an added newline.
    EXPECT_TRUE(s_Callbacks.empty());
}

TEST_F(LogEntryTest, EntryFromAnotherThreadTellsCallbacksItIsNotMain)
{
    // The record is read only after the join, which also makes sure the worker has finished
    // logging.
    std::thread worker([] { ErrorString("from a worker"); });
    worker.join();
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_FALSE(s_Callbacks[0].isMainThread);
}

TEST_F(LogEntryTest, OpeningConsoleFileIsReportedUnsupported)
{
    DeveloperConsole_OpenConsoleFile();
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].message, "Opening Console File is not supported on this platform.");
    EXPECT_EQ(s_Callbacks[0].type, kLogTypeError);
}

// ---- DebugTextLineByLine ----

struct LineCase
{
    std::string text;
    int maxLineLength;
    // Expected length of each printed piece, in order, without the newline that the format adds.
    std::vector<size_t> pieceLengths;
};

TEST_F(LogEntryTest, DebugTextLineByLineSkipsEmptyLinesAndCutsLongOnes)
{
    const std::string longLine(2500, 'x');
    // A maximum of -1 selects the default of 1023 characters, so 2500 splits into 1023 + 1023 +
    // 454. With a maximum of 3, "abcdefg\nhi" gives "abc", "def", "g" and "hi": a line break
    // starts a new piece even when the last one is short. Text made of line breaks alone prints
    // nothing.
    const LineCase cases[] = {
        {"\n\nab\r\n\ncd", -1, {2, 2}},
        {longLine, -1, {1023, 1023, 454}},
        {"abcdefg\nhi", 3, {3, 3, 1, 2}},
        {"abc", 0, {3}}, // 0 cannot advance: read as the default
        {"\r\n\r\n", -1, {}},
        {"", -1, {}},
    };
    for (const LineCase& c : cases)
    {
        // Each case counts its own pieces, so the records of the previous case have to go first.
        s_Handled.clear();
        DebugTextLineByLine(c.text.c_str(), c.maxLineLength);
        ASSERT_EQ(s_Handled.size(), c.pieceLengths.size()) << c.text.substr(0, 20);
        for (size_t i = 0; i < c.pieceLengths.size(); ++i)
        {
            EXPECT_EQ(s_Handled[i].format, "%s\n");
            EXPECT_EQ(s_Handled[i].text.size(), c.pieceLengths[i] + 1);
        }
    }
    s_Handled.clear();
    DebugTextLineByLine("\n\nab\r\n\ncd");
    ASSERT_EQ(s_Handled.size(), 2u);
    EXPECT_EQ(s_Handled[0].text, "ab\n");
    EXPECT_EQ(s_Handled[1].text, "cd\n");
}

// ---- Once-only messages ----

class RepeatingLogTest : public LogEntryTest
{
protected:
    // Adds a running runtime to the base fixture, since repeats are suppressed only while it is
    // up. It notes beforehand whether the runtime was already running. Clearing the remembered
    // keys stops a message from an earlier test from being taken for a repeat.
    void SetUp() override
    {
        LogEntryTest::SetUp();
        m_StartedRuntime = !IsRuntimeInitialized();
        RuntimeInitialize();
        ClearRepeatingLogMessageState();
    }
    // Works in the reverse order of SetUp, and shuts the runtime down only if this fixture started
    // it, so a runtime that was already up is left to its owner.
    void TearDown() override
    {
        ClearRepeatingLogMessageState();
        if (m_StartedRuntime)
            RuntimeCleanup();
        LogEntryTest::TearDown();
    }

    // Counts exact matches, so "repeat!" does not count as "repeat".
    static size_t CountMessages(const std::string& message)
    {
        size_t count = 0;
        for (const CallbackRecord& r : s_Callbacks)
            count += r.message == message ? 1 : 0;
        return count;
    }

    bool m_StartedRuntime = false;
};

TEST_F(RepeatingLogTest, SameKeyLogsOnceUntilCleared)
{
    // Text, mode and the number in the last argument together form the key. Changing one of them
    // makes a new key, which gives the 1 + 2 = 3 entries reading "repeat" further down.
    LogRepeatingStringWithFlags("repeat", kLogModeScriptWarning, 1);
    LogRepeatingStringWithFlags("repeat", kLogModeScriptWarning, 1);
    EXPECT_EQ(CountMessages("repeat"), 1u);

    LogRepeatingStringWithFlags("repeat", kLogModeScriptWarning, 2);  // other object
    LogRepeatingStringWithFlags("repeat", kLogModeScriptError, 1);    // other mode
    LogRepeatingStringWithFlags("repeat!", kLogModeScriptWarning, 1); // other text
    EXPECT_EQ(CountMessages("repeat"), 3u);
    EXPECT_EQ(CountMessages("repeat!"), 1u);

    ClearRepeatingLogMessageState();
    LogRepeatingStringWithFlags("repeat", kLogModeScriptWarning, 1);
    EXPECT_EQ(CountMessages("repeat"), 4u);

    ASSERT_FALSE(s_Handled.empty());
    // No file and no line: the entry is the message alone, without an empty suffix.
    EXPECT_EQ(s_Handled[0].text, "repeat\n");
}

TEST_F(RepeatingLogTest, EveryCallLogsWhileTheRuntimeIsDown)
{
    // While the runtime is down nothing is remembered, so both calls log. They leave no key behind
    // either: after the restart the first call logs once more and the second is held back, 2 + 1 =
    // 3.
    RuntimeCleanup();
    LogRepeatingStringWithFlags("early", kLogModeError);
    LogRepeatingStringWithFlags("early", kLogModeError);
    EXPECT_EQ(CountMessages("early"), 2u);
    RuntimeInitialize();
    LogRepeatingStringWithFlags("early", kLogModeError);
    LogRepeatingStringWithFlags("early", kLogModeError);
    EXPECT_EQ(CountMessages("early"), 3u);
}

using RepeatingLogThreaded = RepeatingLogTest;

// Four threads log the same 50 keys, 200 calls in total, and 50 entries must come out. Looking up
// a key and remembering it therefore has to be one step; otherwise two threads could both find it
// new.
TEST_F(RepeatingLogThreaded, ConcurrentRepeatsLogEachKeyOnce)
{
    const int kThreads = 4;
    const int kKeys = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            []
            {
                for (int k = 0; k < kKeys; ++k)
                    LogRepeatingStringWithFlags("key " + std::to_string(k), kLogModeLog, 0);
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    // The total is checked as well as each key, so an unexpected extra message would fail the test
    // too.
    EXPECT_EQ(s_Callbacks.size(), static_cast<size_t>(kKeys));
    for (int k = 0; k < kKeys; ++k)
        EXPECT_EQ(CountMessages("key " + std::to_string(k)), 1u) << k;
}
} // namespace
