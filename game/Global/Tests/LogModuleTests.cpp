/*
 * Writes through LogModule at a fixed time into scratch folders, then compares the log files on
 * disk with the exact expected text. Most tests share a fixture that sets the time zone, the
 * folders and the clock, since all three show in file names or lines. What is sent on to the
 * engine's log or to the game's log sink is checked beside the files. The last test sets up its
 * own folders, because it needs a place where no log folder can be made.
 */
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/Base/TimeStamp.h"
#include "game/Global/GameLog.h"
#include "game/Global/LogModule.h"
#include "game/Global/Tests/GameFolderScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace LogModuleTests
{
namespace fs = std::filesystem;

namespace
{
// 2026-07-01 12:34:56 UTC.
constexpr int64_t kNow = 1782909296;

// Holds everything a log line depends on. Without the fixed zone and clock, neither the date in
// the file names nor the 12:34:56 in the lines could be written down in the tests.
class LogModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC0", 1);
        tzset();
        folders = std::make_unique<GameFolderScope>(GameFolderScope::ScratchHome("log-module"));
        Base::TimeStamp::SetNowForTests(kNow);
        // Asked for only after the scope is in place, since the scope changes the documents
        // folder.
        logFolder = std::string(OrvaneDocumentsDir()) + "/Log";
    }
    void TearDown() override
    {
        Base::TimeStamp::SetNowForTests(std::nullopt);
        folders.reset();
        unsetenv("TZ");
        tzset();
    }
    std::string File(const char* kind) const { return Read(logFolder + "/" + kind + "_2026-07-01.log"); }
    // A file that does not exist reads as an empty text, so tests that need a file to be absent
    // ask fs::exists instead.
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::unique_ptr<GameFolderScope> folders;
    std::string logFolder;
};
} // namespace

TEST_F(LogModuleTest, LowLevelsOnlyInDebugMode)
{
    for (bool debug : {false, true})
    {
        LogModule::SetDebugMode(debug);
        // Both passes run at the same fixed time and so use the same file names. Lines are
        // appended, so the second pass would otherwise find those of the first.
        for (const char* kind : {"Error", "Warn", "Log"})
            fs::remove(logFolder + "/" + kind + "_2026-07-01.log");
        CapturedLog engine;
        LogModule::Error("e{0}", 1);
        LogModule::Warn("w{0}", 2);
        LogModule::Info("i{0}", 3);
        LogModule::LogDebug("d{0}", 4);
        LogModule::Trace("t{0}", 5);
        EXPECT_EQ(File("Error"), "12:34:56.000 [ERROR] e1\n") << debug;
        EXPECT_EQ(File("Warn"), "12:34:56.000 [WARN] w2\n") << debug;
        // Info, debug and trace lines share the Log file in the order of the calls, while errors
        // and warnings each have a file of their own. Outside debug mode only the info line is
        // left.
        const std::string general = debug ? "12:34:56.000 [INFO] i3\n12:34:56.000 [DEBUG] d4\n12:34:56.000 [TRACE] t5\n"
                                          : "12:34:56.000 [INFO] i3\n";
        EXPECT_EQ(File("Log"), general) << debug;
        EXPECT_TRUE(engine.Contains("[ERROR] e1"));
        EXPECT_EQ(engine.Contains("[DEBUG] d4"), debug);
        EXPECT_EQ(engine.Contains("[TRACE] t5"), debug);
        EXPECT_EQ(LogModule::IsEnableLog(LogLevel::Trace), debug);
        EXPECT_TRUE(LogModule::IsEnableLog(LogLevel::Info));
    }
}

TEST_F(LogModuleTest, EachDayHasItsOwnFiles)
{
    LogModule::Info("first day");
    // 86400 seconds is one day, so the time of day stays 12:34:56 and only the date in the file
    // name moves on.
    Base::TimeStamp::SetNowForTests(kNow + 86400);
    LogModule::Info("next day");
    EXPECT_EQ(File("Log"), "12:34:56.000 [INFO] first day\n");
    EXPECT_EQ(Read(logFolder + "/Log_2026-07-02.log"), "12:34:56.000 [INFO] next day\n");
}

TEST_F(LogModuleTest, ABadFormatWritesTheRawTextAndAWarning)
{
    std::vector<std::string> seen;
    // The sink refers to a local vector, so it has to be cleared before the test ends; the checks
    // up to that point are ones that do not leave the test early.
    SetGameLogSink([&](GameLogLevel, const std::string& text) { seen.push_back(text); });
    EXPECT_NO_THROW(LogModule::Error("brace { and {3}", "only one"));
    EXPECT_NO_THROW(LogModule::Info("{0:Q9}", 1.5));
    SetGameLogSink(nullptr);
    EXPECT_EQ(File("Error"), "12:34:56.000 [ERROR] brace { and {3}\n");
    // Two bad calls, each giving its raw text and one warning. The raw text keeps its own level,
    // so the Error file holds only that line and the warning goes to the Warn file.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "brace { and {3}");
    EXPECT_NE(File("Warn").find("no valid composite format"), std::string::npos);
}

// The game's placeholder log now writes through the managed log, its texts never formats.
TEST_F(LogModuleTest, GameLinesGoThroughTheManagedLog)
{
    GameLog(GameLogLevel::Error, "text with {braces}");
    GameLog(GameLogLevel::Debug, "not in release");
    EXPECT_EQ(File("Error"), "12:34:56.000 [ERROR] text with {braces}\n");
    EXPECT_FALSE(fs::exists(logFolder + "/Log_2026-07-01.log"));
    // A Warn file would mean that the braces had been taken for a placeholder and reported as a
    // bad format.
    EXPECT_FALSE(fs::exists(logFolder + "/Warn_2026-07-01.log"));
}

TEST(LogModule, ByteToString)
{
    const std::vector<uint8_t> bytes{1, 20, 255};
    EXPECT_EQ(LogModule::ByteToString(bytes, 0, 10), "120255");
    // The last argument is an end position and not a count: from 1 to 2 is the single byte 20,
    // where a count of 2 would give "20255". An end past the data is cut to its size; a start that
    // is negative, past the data or behind the end gives an empty text.
    EXPECT_EQ(LogModule::ByteToString(bytes, 1, 2), "20");
    EXPECT_EQ(LogModule::ByteToString(bytes, -1, 10), "");
    EXPECT_EQ(LogModule::ByteToString(bytes, 3, 10), "");
    EXPECT_EQ(LogModule::ByteToString(bytes, 2, 1), "");
}

TEST(LogModule, NoLogFolderMeansOneAlertAndNoFiles)
{
    const std::string blocker = std::string(OrvaneDocumentsDir()) + "/log-blocker";
    // A plain file stands where the home folder would be, so no folder can be created below it.
    std::ofstream(blocker) << "x";
    {
        GameFolderScope scope(AppFolders::FromDataAndStateFolders(blocker + "/Data", blocker));
        CapturedLog engine;
        LogModule::Error("nowhere to go");
        LogModule::Warn("still nowhere");
        EXPECT_TRUE(engine.Contains("nowhere to go"));
        // The persistent and temporary paths alert, then the log folder does: once each.
        EXPECT_EQ(scope.alerts.size(), 3u);
        // The failed folder is answered as an empty path, and the second log call above added no
        // further alert.
        EXPECT_EQ(LogModule::LogFolder(), "");
        EXPECT_FALSE(fs::exists("/Error_" + std::string("2026-07-01.log")));
    }
    std::remove(blocker.c_str());
}
} // namespace LogModuleTests
