/*
 * Checks that InitCrashHandling() starts the capture, and creates its folder under Caches, only
 * when Info.plist sets Orvane_CaptureCrashes to true; a missing key counts as false.
 */
#include "Classes/CrashReporter/CrashReporter.h"
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/BundleFacts.h"
#include "Platform/CrashReports/CrashCapture.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
class CrashHandlingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The app folders all lie in one temporary folder, so the test can look for the reports
        // folder there.
        AppFolders::Configure(AppFolders::Folders{m_Root.Path(), m_Root.Path(), m_Root.Path(), m_Root.Path("Caches")});
        m_Root.MakeDirectory("Caches");
    }
    void TearDown() override
    {
        CrashCapture::DisableForTests();
        ResetMainBundleFacts();
        AppFolders::Reset();
    }
    void WriteBundle(const std::string& entries)
    {
        m_Root.Write("Info.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n" +
                                       entries + "</dict></plist>\n");
        // Bundle facts are kept once read; without this reset the next InitCrashHandling() would
        // go by the previous plist.
        ResetMainBundleFacts();
    }
    TemporaryFolder m_Root;
};

TEST_F(CrashHandlingTest, CrashLogsAreWrittenOnlyWhenTheBundleAsks)
{
    WriteBundle("");
    EXPECT_FALSE(InitCrashHandling());
    WriteBundle("<key>Orvane_CaptureCrashes</key><false/>\n");
    EXPECT_FALSE(InitCrashHandling());
    EXPECT_FALSE(m_Root.Exists("Caches/CrashReports"));

    WriteBundle("<key>Orvane_CaptureCrashes</key><true/>\n");
    EXPECT_TRUE(InitCrashHandling());
    EXPECT_TRUE(m_Root.Exists("Caches/CrashReports"));
}
} // namespace
