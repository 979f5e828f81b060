/*
 * Tests crash reports that are read from files under Caches/CrashReports in a temporary folder:
 * their order and times, the natives scripts call, the list that is read once, removal, and the
 * refusal of bad identifiers. The fixture points the app folders there, WriteReport gives each
 * file a chosen time, and WriteBrokenReport stands in for a report that cannot be read. Most tests
 * write their files before they first ask for reports, because a list once read does not pick up
 * later files until ResetForTests.
 */
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter/CrashReporter.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "scripting-api/CrashReport.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::CrashReport;

// Converts Unix seconds to the ticks that reports carry. TicksAt(0) is 1970 itself, the time
// expected of an unreadable report.
int64_t TicksAt(int64_t seconds)
{
    return CrashReport::kUnixEpochTicks + seconds * CrashReport::kTicksPerSecond;
}

class CrashReportTest : public ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        // The fourth folder is the caches folder, and reports are looked for in CrashReports below
        // it.
        AppFolders::Configure(AppFolders::Folders{m_Root.Path(), m_Root.Path(), m_Root.Path(), m_Root.Path("Caches")});
        m_Root.MakeDirectory("Caches/CrashReports");
    }
    void TearDown() override
    {
        AppFolders::Reset();
        ScriptingApiTest::TearDown();
    }

    void WriteReport(const std::string& name, const std::string& text, int64_t seconds)
    {
        const std::string path = m_Root.Path("Caches/CrashReports/" + name);
        m_Root.Write("Caches/CrashReports/" + name, text);
        // Set after the write, which would itself stamp the file with the current time. Both the
        // access and the modification time get the value.
        utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
        ASSERT_EQ(utime(path.c_str(), &times), 0);
    }
    // A folder where a report file should be: it can be neither read nor deleted as a file,
    // whoever runs the tests.
    void WriteBrokenReport(const std::string& name) { m_Root.MakeDirectory("Caches/CrashReports/" + name); }

    TemporaryFolder m_Root;
};

TEST_F(CrashReportTest, ReportsAreOrderedByTimeWithUnreadableOnesDated1970)
{
    // Neither the order of writing (2000, 3000, 1000) nor the names match the order by time, which
    // is c, b, a; only sorting by time gives the expected list.
    WriteReport("b", "second crash", 2000);
    WriteReport("a", "third crash", 3000);
    WriteReport("c", "first crash", 1000);
    WriteBrokenReport("broken");
    CapturedLog log;

    const auto reports = CrashReport::get_reports();

    ASSERT_EQ(reports.size(), 4u);
    // Time 0 sorts before 1000, so the unreadable report comes first and the loop below compares
    // from index i + 1. Its text is absent, not merely empty.
    EXPECT_EQ(reports[0]->time, TicksAt(0));
    EXPECT_FALSE(reports[0]->text.has_value());
    EXPECT_TRUE(log.Contains("CrashReporter: failed to init crash report"));
    const std::vector<std::pair<int64_t, std::string>> expected = {
        {TicksAt(1000), "first crash"}, {TicksAt(2000), "second crash"}, {TicksAt(3000), "third crash"}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(reports[i + 1]->time, expected[i].first) << i;
        EXPECT_EQ(reports[i + 1]->text.value_or("<null>"), expected[i].second) << i;
    }
    EXPECT_EQ(CrashReport::get_lastReport()->text.value_or(""), "third crash");
}

// Scripts list, read and remove reports through natives that pass identifiers and texts as
// script strings; an unreadable report's text and a null identifier's are null.
TEST_F(CrashReportTest, TheNativesScriptsFindByNameTakeScriptStrings)
{
    auto* getReports = LookupInternalCall<MonoArray*()>("OrvaneEngine.CrashReport::GetReports");
    auto* getReportData =
        LookupInternalCall<void(MonoString*, double&, MonoString*&)>("OrvaneEngine.CrashReport::GetReportData");
    auto* removeReport = LookupInternalCall<bool(MonoString*)>("OrvaneEngine.CrashReport::RemoveReport");
    // The natives are found by name at run time, so they are checked before the first call through
    // the pointers.
    ASSERT_TRUE(getReports && getReportData && removeReport);
    WriteReport("only", "the crash", 1000);
    WriteBrokenReport("broken");
    CapturedLog log;

    const ScriptRef<MonoArray> identifiers(getReports());
    ASSERT_NE(identifiers.Get(), nullptr);
    ASSERT_EQ(mono_array_length(identifiers.Get()), 2u);
    // The loop does not rely on the order of the two identifiers; it counts the one whose text is
    // not null.
    int readable = 0;
    for (intptr_t i = 0; i < 2; ++i)
    {
        MonoString* identifier = Scripting::GetScriptingArrayStringElementNoRefImpl(identifiers.Get(), i);
        ASSERT_NE(identifier, nullptr);
        // Starts at a value no report here has, so 1000.0 must have come from the native. Scripts
        // get Unix seconds, not the ticks of CrashReport::time.
        double seconds = -1.0;
        MonoString* text = nullptr;
        getReportData(identifier, seconds, text);
        const ScriptRef<MonoString> held(text);
        if (text != nullptr)
        {
            ++readable;
            EXPECT_EQ(text->text, "the crash");
            EXPECT_EQ(seconds, 1000.0);
            EXPECT_TRUE(removeReport(identifier));
        }
    }
    EXPECT_EQ(readable, 1);
    // The readable report was removed above, so the one left is the broken one.
    const ScriptRef<MonoArray> left(getReports());
    EXPECT_EQ(mono_array_length(left.Get()), 1u);

    // Both outputs start with other values, so the checks show that a null identifier overwrites
    // them with null and 0. The reference in earlier still holds the string after text is
    // overwritten.
    double seconds = -1.0;
    const ScriptRef<MonoString> earlier = OrvaneEngine::NewScriptString("kept");
    MonoString* text = earlier.Get();
    getReportData(nullptr, seconds, text);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(seconds, 0.0);
    EXPECT_FALSE(removeReport(nullptr));
}

TEST_F(CrashReportTest, TheListIsReadOnceAndEachReadIsANewArray)
{
    // This first call reads the empty folder and thereby fixes the list, which is why the file
    // written next is not seen until the reset.
    EXPECT_EQ(CrashReport::get_lastReport(), nullptr);
    WriteReport("late", "written during the run", 10);
    EXPECT_TRUE(CrashReport::get_reports().empty());

    CrashReport::ResetForTests();
    auto first = CrashReport::get_reports();
    // Clears only the caller's array; the next call still returns the one report.
    first.clear();
    EXPECT_EQ(CrashReport::get_reports().size(), 1u);
}

TEST_F(CrashReportTest, RemoveAllKeepsWhatCouldNotBeDeleted)
{
    WriteReport("one", "x", 100);
    WriteReport("two", "y", 200);
    WriteBrokenReport("stuck");
    CapturedLog log;

    // No list was asked for before, so removal has to find the reports itself. The unreadable one
    // is dated 0 and sorts first; stopping at the first failure in that order would leave "one"
    // and "two" on disk.
    CrashReport::RemoveAll();

    EXPECT_FALSE(m_Root.Exists("Caches/CrashReports/one"));
    EXPECT_FALSE(m_Root.Exists("Caches/CrashReports/two"));
    const auto left = CrashReport::get_reports();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FALSE(left[0]->text.has_value());
    EXPECT_TRUE(m_Root.Exists("Caches/CrashReports/stuck"));
}

TEST_F(CrashReportTest, IdentifiersThatLeaveTheFolderAreRefused)
{
    // Lies beside the CrashReports folder, exactly where "../victim" would lead, so an identifier
    // that got through would delete an existing file.
    m_Root.Write("Caches/victim", "keep me");
    CapturedLog log;
    for (const char* identifier : {"../victim", "..", "a/b", "a\\b", ""})
    {
        // Cleared on each pass, so the message must come from this identifier and not from the one
        // before.
        log.Clear();
        EXPECT_FALSE(RemoveCrashReport(identifier)) << identifier;
        EXPECT_TRUE(log.Contains("invalid crash report identifier")) << identifier;
        double time = 5.0;
        std::optional<std::string> text;
        GetCrashReportData(identifier, time, text);
        // A refused identifier leaves the caller's time as it was, whereas the script native above
        // sets the seconds to 0 for a null one.
        EXPECT_EQ(time, 5.0) << identifier;
        EXPECT_FALSE(text.has_value()) << identifier;
    }
    EXPECT_EQ(m_Root.Read("Caches/victim"), "keep me");
}

TEST_F(CrashReportTest, AMissingFolderHasNoReports)
{
    // Replaces the folders from SetUp. "Nowhere" is never created, so this covers a missing folder
    // rather than an empty one.
    AppFolders::Configure(AppFolders::Folders{m_Root.Path(), m_Root.Path(), m_Root.Path(), m_Root.Path("Nowhere")});
    EXPECT_TRUE(GetCrashReports().empty());
    EXPECT_EQ(CrashReport::get_lastReport(), nullptr);
}
} // namespace
} // namespace ScriptingApiTesting
