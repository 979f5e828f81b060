/*
 * Turns crash report text into named script frames and checks how reports are captured, read and
 * removed on disk. The text tests feed handmade logs and a stub lookup to the rewriting and
 * parsing functions, with no files involved. The fixture tests point the application folders at a
 * temporary folder and pass report identifiers, which are file names in Caches/CrashReports. Two
 * tests crash a child process for real; the parent then reads the report left in its own folder,
 * whose path the child gets through an environment variable. The managed code lookup is
 * process-wide, so teardown clears it.
 */
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/CrashReports/CrashCapture.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter/CrashReporter.h"
#include "Runtime/Testing/Sanitizers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cinttypes>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace
{
// Lower case on purpose: kImages carries the same identifier in upper case, so the rewriting tests
// also show that letter case does not keep a build from matching.
constexpr const char* kBuild = "0123456789abcdef0123456789abcdef";

// Script code lies at 0x2000..0x2fff of the running executable.
std::optional<std::string> StubLookup(uint64_t address)
{
    // The upper bound is exclusive. Address 0x2100 gives "Game.Player:Update () + 256", the offset
    // being printed in decimal.
    if (address >= 0x2000 && address < 0x3000)
        return "Game.Player:Update () + " + std::to_string(address - 0x2000);
    return std::nullopt;
}

// For tests about which lines are rewritten: the lookup cannot fail, so a frame left as it was has
// been skipped for another reason.
std::optional<std::string> NameEverything(uint64_t)
{
    return std::string("Script:Method ()");
}

// The line feed between threads and images makes an empty line when threads ends in one, and that
// empty line closes the last backtrace. The fraction .75 in the date is there for the test that
// expects whole seconds.
std::string Log(const std::string& threads, const std::string& images)
{
    return "Incident Identifier: 1\nDate/Time:       2026-01-02 03:04:05.75 +0000\n\n" + threads + "\n" + images;
}

// The executable comes first because the crashed image is taken from the first image line. The
// libc line gives the logs a second image whose frames must stay as they are.
const std::string kImages =
    std::string("Binary Images:\n0x100000 - 0x1fffff orvane-app arm64 <") +
    "0123456789ABCDEF0123456789ABCDEF> /app/orvane-app\n0x7f0000 - 0x7fffff libc.so.6 <ffff> /lib/libc\n";

TEST(CrashLogRewrite, ScriptFramesAreNamedAndOtherFramesKept)
{
    // Crashed at 0x100000, running at 0x1000: a crashed address 0x101100 is 0x2100 here.
    const std::string text = Log("Thread 0 Crashed:\n"
                                 "0   libc.so.6                     0x007f1234 raise + 10\n"
                                 "1   orvane-app                    0x00101100 0x100000 + 4352\n"
                                 "2   orvane-app                    0x00180000 0x100000 + 524288\n",
                                 kImages);
    // Frame 1 is named but still prints the crashed address, 0x00101100, not the shifted one used
    // for the lookup. Frame 2 shifts to 0x180000 - 0x100000 + 0x1000 = 0x81000, which the stub
    // does not know, so its line stays as it was, spacing included.
    const std::string expected = Log("Thread 0 Crashed:\n"
                                     "0   libc.so.6                     0x007f1234 raise + 10\n"
                                     "1   orvane-app                         *0x00101100 Game.Player:Update () + 256\n"
                                     "2   orvane-app                    0x00180000 0x100000 + 524288\n",
                                     kImages);
    EXPECT_EQ(RewriteManagedFrames(text, kBuild, 0x1000, &StubLookup), expected);
}

TEST(CrashLogRewrite, ALogOfAnotherBuildIsReturnedExactly)
{
    // No final line feed either: the text is the formatter's, untouched.
    const std::string text = Log("Thread 0 Crashed:\n0   orvane-app 0x00101100 x\n", kImages) + "tail";
    // The frame would shift to 0x2100, an address the stub can name, so the unchanged text shows
    // that the build comparison stopped the rewriting and not a failed lookup.
    EXPECT_EQ(RewriteManagedFrames(text, "ffffffffffffffffffffffffffffffff", 0x1000, &StubLookup), text);
    EXPECT_EQ(RewriteManagedFrames(text, "", 0x1000, &StubLookup), text);
    // With no image section there is no identifier to compare, and that counts as another build
    // even though this lookup would name the frame.
    const std::string noImages = "Thread 0 Crashed:\n0   orvane-app 0x00002100 x\n";
    EXPECT_EQ(RewriteManagedFrames(noImages, kBuild, 0x4000, &NameEverything), noImages);
}

TEST(CrashLogRewrite, EveryBacktraceIsRewrittenButNoHeader)
{
    // Five headers are tried. The exception backtrace and the plain, crashed and highlighted
    // threads open a backtrace, while "Thread 3 name:" does not, so the frame below it stays. The
    // frame of thread 2 has single spaces and nothing after its address, and is still recognised.
    const std::string text = Log("Last Exception Backtrace:\n0   orvane-app 0x1000 a\n\n"
                                 "Thread 0 Crashed:\n0   orvane-app 0x1000 a\n\n"
                                 "Thread 1:\n1   orvane-app 0x1000 b\nnot a frame line\n\n"
                                 "Thread 2 Highlighted:\n2 orvane-app 0x1000\n\n"
                                 "Thread 3 name:  worker\n0   orvane-app 0x1000 c\n",
                                 kImages);
    // A rewritten line is laid out anew: the image name is padded, a star marks the address, and
    // 0x1000 is widened to eight digits.
    const std::string frame0 = "0   orvane-app                         *0x00001000 Script:Method ()\n";
    const std::string expected =
        Log("Last Exception Backtrace:\n" + frame0 + "\n" + "Thread 0 Crashed:\n" + frame0 +
                "\nThread 1:\n1   orvane-app                         *0x00001000 Script:Method ()\n"
                "not a frame line\n\n"
                "Thread 2 Highlighted:\n2   orvane-app                         *0x00001000 Script:Method ()\n\n"
                "Thread 3 name:  worker\n0   orvane-app 0x1000 c\n",
            kImages);
    // The load address equals the one in kImages, so the shift between the crashed and the running
    // process is zero.
    EXPECT_EQ(RewriteManagedFrames(text, kBuild, 0x100000, &NameEverything), expected);
}

// Each row gives a log text with the identifier and load address expected from it. The identifier
// is what stands between the angle brackets, in lower case, and is empty when there are none; the
// address is found independently, so a line without brackets still yields 0x5000. An empty line
// right after the header leaves the section without image lines, which gives an empty identifier
// and the default 0x4000.
TEST(CrashLogRewrite, TheCrashedImageComesFromTheFirstImageLine)
{
    struct Case
    {
        const char* text;
        const char* identifier;
        uint64_t loadAddress;
    };
    const Case cases[] = {
        {"Binary Images:\n0x5000 - 0x6000 app <ABCDEF01> /a\n", "abcdef01", 0x5000},
        // The description section wins over the plain one.
        {"Binary Images:\n0x5000 - 0x6000 app <aa> /a\n\nBinary Images Description:\n0x7000 app <bb> /b\n", "bb",
         0x7000},
        // The address is read as the first hexadecimal number, so a leading word that is none
        // gives the default.
        {"Binary Images:\n  image <cc> /a\n", "cc", 0x4000},
        {"Binary Images:\n0x5000 app /a\n", "", 0x5000},
        {"Binary Images:\n\n0x5000 app <dd>\n", "", 0x4000},
        {"no images at all\n", "", 0x4000},
    };
    for (const Case& c : cases)
    {
        const CrashedImage image = FindCrashedImage(c.text);
        EXPECT_EQ(image.identifier, c.identifier) << c.text;
        EXPECT_EQ(image.loadAddress, c.loadAddress) << c.text;
    }
}

// The header is matched as a prefix at the start of a line, so "Binary Images: (2)" opens the
// section and a line with a leading space does not. The header line itself is the first line
// returned, and what follows the empty line is left out. When nothing matches, the output vector
// stays empty.
TEST(CrashLogRewrite, ASectionEndsAtTheFirstEmptyLine)
{
    std::vector<std::string> lines;
    EXPECT_TRUE(ParseSection("Binary Images:", "x\nBinary Images: (2)\na\nb\n\nc\n", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"Binary Images: (2)", "a", "b"}));
    lines.clear();
    EXPECT_FALSE(ParseSection("Binary Images:", " Binary Images:\na\n", lines));
    EXPECT_TRUE(lines.empty());
}

// Nothing catches an exception that leaves a thread's body.
void ThrowPastEveryHandler()
{
    // The exception leaves the thread's function, which ends the process through std::terminate.
    // The join keeps the calling thread waiting until that happens.
    std::thread([] { throw std::runtime_error("the level file is gone"); }).join();
}

class CrashReporterFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        // The last entry is the caches folder, and the reports are looked for in its CrashReports
        // subfolder, so both levels are created below, the parent first.
        AppFolders::Configure(AppFolders::Folders{m_Root.Path(), m_Root.Path(), m_Root.Path(), m_Root.Path("Caches")});
        m_Root.MakeDirectory("Caches");
        m_Root.MakeDirectory("Caches/CrashReports");
    }
    void TearDown() override
    {
        SetManagedCodeLookup(nullptr);
        AppFolders::Reset();
    }
    TemporaryFolder m_Root;
};

TEST_F(CrashReporterFolder, AReportOfThisBuildIsReadWithWholeSecondsAndNamedFrames)
{
    // The image line is built from the running executable's own address and identifier. That makes
    // the handmade report count as one of this build; with other values its frames would stay
    // unnamed.
    const uint64_t base = CrashCapture::ExecutableLoadAddress();
    char images[256];
    snprintf(images, sizeof(images), "Binary Images:\n0x%" PRIx64 " - 0x%" PRIx64 " app <%s> /app\n", base,
             base + 0x100000, CrashCapture::ExecutableImageIdentifier().c_str());
    m_Root.Write("Caches/CrashReports/r1", Log("Thread 0 Crashed:\n0   app 0x1234 x\n", images));
    SetManagedCodeLookup(&NameEverything);

    // A value no report date here could give, so a call that leaves the time alone is noticed.
    double time = -1;
    std::optional<std::string> text;
    GetCrashReportData("r1", time, text);

    // 2026-01-02 03:04:05.75 UTC.
    EXPECT_EQ(time, 1767323045.0);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("0   app                                *0x00001234 Script:Method ()\n"), std::string::npos)
        << *text;
}

TEST_F(CrashReporterFolder, IdentifiersThatCouldLeaveTheFolderAreRefused)
{
    // This file really exists one level above the reports, so "../outside" would reach something
    // if it were accepted. The checks after the loop show that neither file was removed.
    m_Root.Write("Caches/outside", "Thread 0:\n");
    m_Root.Write("Caches/CrashReports/kept", "Thread 0:\n");
    // The refused names are the empty one and those holding a slash, a backslash or two dots in a
    // row. "x..y" stays inside the folder as a path but is refused all the same, because the dots
    // are not judged by their position.
    for (const char* identifier : {"", "../outside", "a/b", "a\\b", "..", "x..y", "/etc/passwd"})
    {
        // A log of its own for each identifier, so that the message of an earlier one cannot pass
        // for this one's.
        CapturedLog log;
        double time = 42;
        std::optional<std::string> text = std::string("previous");
        GetCrashReportData(identifier, time, text);
        // A refused read leaves both outputs as the caller set them, here 42 and "previous".
        EXPECT_EQ(time, 42) << identifier;
        EXPECT_EQ(text.value_or(""), "previous") << identifier;
        EXPECT_FALSE(RemoveCrashReport(identifier)) << identifier;
        EXPECT_TRUE(log.Contains("CrashReporter: failed to init crash report")) << identifier;
    }
    EXPECT_TRUE(m_Root.Exists("Caches/outside"));
    EXPECT_TRUE(m_Root.Exists("Caches/CrashReports/kept"));
}

TEST_F(CrashReporterFolder, BytesThatAreNoTextAreNoReport)
{
    // The length is given because the string holds a zero byte, at which the constructor without a
    // length would stop. The 11 bytes are six letters, the zero, a space, the digit, the colon and
    // the line feed.
    m_Root.Write("Caches/CrashReports/binary", std::string("Thread\0 0:\n", 11));
    CapturedLog log;
    double time = 7;
    std::optional<std::string> text;
    GetCrashReportData("binary", time, text);
    EXPECT_EQ(time, 7);
    EXPECT_FALSE(text.has_value());
    EXPECT_TRUE(log.Contains("CrashReporter: failed to init crash report"));
}

TEST_F(CrashReporterFolder, ACrashedChildLogsTheExceptionAndLeavesAReportTheReaderLists)
{
    // In this style the child starts the test program again and runs this test from the top up to
    // the death statement, instead of going on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test afresh in a new process, with a temporary folder of its own:
    // the parent's folder reaches it through the environment.
    constexpr const char* kFolderVariable = "ORVANE_TEST_CRASH_FOLDER";
    // The final 0 keeps an existing value. The parent sets its own folder here; the child inherits
    // that, and its own call changes nothing, so both read the same path below.
    setenv(kFolderVariable, GetCrashReportsFolder().c_str(), 0);
    const std::string folder = getenv(kFolderVariable);
    // Only the child runs this block. The text is a pattern searched for in what the child prints
    // to standard error, so the exception must be logged before the process dies.
    EXPECT_DEATH(
        {
            CrashCapture::InstallUncaughtExceptionLogging();
            CrashCapture::Enable(folder);
            ThrowPastEveryHandler();
        },
        "Uncaught exception: std::runtime_error: the level file is gone\n");

    const std::vector<std::string> reports = GetCrashReports();
    ASSERT_EQ(reports.size(), 1u);
    // Set in the parent, after the crash: frames get their names when a report is read, not when
    // it is written.
    SetManagedCodeLookup(&NameEverything);
    double time = 0;
    std::optional<std::string> text;
    GetCrashReportData(reports[0], time, text);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("Exception Type:  SIGABRT\n"), std::string::npos) << *text;
    // The same build wrote it, so its frames are named; the thread that threw is not the main one.
    EXPECT_NE(text->find(" Crashed:\n0   "), std::string::npos) << *text;
    EXPECT_EQ(text->find("Thread 0 Crashed:"), std::string::npos) << *text;
    EXPECT_NE(text->find("*0x"), std::string::npos) << *text;
    // Shows that a date was read from the report, since the time started at 0.
    EXPECT_GT(time, 1.7e9);
    EXPECT_TRUE(RemoveCrashReport(reports[0]));
    EXPECT_TRUE(GetCrashReports().empty());
    // As setenv keeps an existing value, a variable left behind would send the stack overflow test
    // to this test's folder.
    unsetenv(kFolderVariable);
}

// Deep enough to run off any thread's stack; the frame's array keeps it from being a loop.
[[gnu::noinline]] int RunOffTheStack(int depth)
{
    // At least 1 KB is used per call, so a stack of 8 MB is gone in fewer than 8192 calls. The
    // volatile array keeps the writes from being optimised away.
    volatile char frame[1024];
    frame[depth % sizeof(frame)] = static_cast<char>(depth);
    // Never taken (the stack runs out long before), but the recursion is then not endless to the compiler.
    if (depth < 0)
        return 0;
    // Reading the frame after the inner call returns means the call is not in tail position, so
    // each level needs its own stack space.
    return RunOffTheStack(depth + 1) + frame[0];
}

// A library this process has not loaded yet, or null when none of these is there.
const char* UnloadedLibrary()
{
    // With RTLD_NOLOAD the call loads nothing and gives null for a library that is not in the
    // process yet, so the first such name is chosen.
    for (const char* name : {"libutil.so.1", "libanl.so.1", "libnss_dns.so.2", "libBrokenLocale.so.1"})
        if (dlopen(name, RTLD_LAZY | RTLD_NOLOAD) == nullptr)
            return name;
    return nullptr;
}

TEST_F(CrashReporterFolder, AnOverflowOnASecondThreadLeavesAReportNamingThatThreadAndLaterLibraries)
{
    if (ORVANE_UNDER_TSAN)
        GTEST_SKIP() << "the thread sanitizer owns the signal handlers";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* kFolderVariable = "ORVANE_TEST_CRASH_FOLDER";
    setenv(kFolderVariable, GetCrashReportsFolder().c_str(), 0);
    const std::string folder = getenv(kFolderVariable);
    const char* library = UnloadedLibrary();
    if (library == nullptr)
        GTEST_SKIP() << "no unloaded system library to load";
    // The child must die of SIGSEGV itself, so exiting normally after writing the report would
    // fail here. The empty pattern accepts whatever it prints.
    EXPECT_EXIT(
        {
            CrashCapture::Enable(folder);
            dlopen(library, RTLD_NOW); // after Enable: the report must still name it
            std::thread(
                []
                {
                    // Called on the thread that will overflow, and before it does: a signal
                    // handler cannot run on a stack with no room left, and an alternate signal
                    // stack belongs to a single thread.
                    CrashCapture::PrepareThread();
                    RunOffTheStack(0);
                })
                .join();
        },
        testing::KilledBySignal(SIGSEGV), "");

    const std::vector<std::string> reports = GetCrashReports();
    ASSERT_EQ(reports.size(), 1u);
    // The file is read directly, so the checks below see the text as the crashing process wrote
    // it, without renamed frames.
    std::ifstream file(folder + "/" + reports[0]);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Exception Type:  SIGSEGV\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Thread 0 Crashed:"), std::string::npos) << "the main thread did not crash:\n" << text;
    const size_t crashed = text.find(" Crashed:\n0   ");
    ASSERT_NE(crashed, std::string::npos) << text;
    // The 8 skipped characters are the line feed and "Thread ". For "\nThread 4321 Crashed:" with
    // the line feed at 100, crashed is 112, and the substring starts at 108 with 112 - 100 - 8 = 4
    // digits.
    const size_t line = text.rfind('\n', crashed);
    EXPECT_GT(std::stol(text.substr(line + 8, crashed - line - 8)), 0) << "a kernel thread id";
    const std::string name(library);
    // The name is cut at its first dot: "libutil.so.1" is searched as " libutil.", so the ending
    // may differ in the report.
    EXPECT_NE(text.find(" " + name.substr(0, name.find('.')) + "."), std::string::npos) << text;
    EXPECT_TRUE(RemoveCrashReport(reports[0]));
    unsetenv(kFolderVariable);
}
} // namespace
