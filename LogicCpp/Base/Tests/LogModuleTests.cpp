#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/Base/BaseFunc.h"
#include "LogicCpp/Base/FileOperator.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Tests/LogicTestFixture.h"

#include <cstdlib>
#include <ctime>

namespace LogicCpp
{

namespace
{
time_t s_Now = 0;

class LogModuleTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        // Local time is UTC for these tests, so dates and times are known.
        const char* zone = getenv("TZ");
        m_SavedZone = zone != nullptr ? zone : "";
        m_HadZone = zone != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        SetWallClockForTests([] { return s_Now; });
        Log()->SetLogFilePath(Folder());
    }
    void TearDown() override
    {
        if (m_HadZone)
            setenv("TZ", m_SavedZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        LogicTest::TearDown();
    }

    static LogModule* Log() { return Singleton<LogModule>::Instance(); }
    std::string File(const char* kind, const char* date) const
    {
        return ReadFile(Folder() + "/" + kind + "_" + date + ".log");
    }

    static void Write(int level, const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list arguments;
        va_start(arguments, format);
        Log()->GenAndSaveLog(level, format, arguments);
        va_end(arguments);
    }

private:
    std::string m_SavedZone;
    bool m_HadZone = false;
};

// 2026-12-16 23:59:58 UTC.
constexpr time_t kBeforeMidnight = 1797465598;
} // namespace

TEST_F(LogModuleTest, OutsideDebugOnlyErrorsAreWritten)
{
    s_Now = kBeforeMidnight;
    Log()->LogDebug("debug %d", 1);
    Log()->Error("failed %s %d", "open", 2);
    EXPECT_EQ(File("CppError", "20261216"), "[Error:23:59:58.000]:failed open 2\n");
    EXPECT_EQ(File("CppLog", "20261216"), "");
    EXPECT_FALSE(Log()->IsEnableLog(LogModule::Debug));
    EXPECT_TRUE(Log()->IsEnableLog(LogModule::Warn));
    EXPECT_FALSE(Log()->IsEnableLog(LogModule::Info));
}

TEST_F(LogModuleTest, DebugBuildOrEditorEnablesEveryLevel)
{
    s_Now = kBeforeMidnight;
    Singleton<AppManager>::Instance()->SetDebugBuilder(true);
    Log()->LogDebug("one");
    Singleton<AppManager>::Instance()->SetDebugBuilder(false);
    Singleton<AppManager>::Instance()->SetOrvaneEditor(true);
    Log()->LogDebug("two");
    EXPECT_EQ(File("CppLog", "20261216"), "[debug:23:59:58.000]:one\n[debug:23:59:58.000]:two\n");
}

TEST_F(LogModuleTest, EachLevelGoesToItsDatedFile)
{
    s_Now = kBeforeMidnight;
    const std::pair<int, const char*> cases[] = {{0, "CppLog"}, {1, "CppError"}, {2, "CppWarn"},
                                                 {3, "CppLog"}, {4, "CppLog"},   {5, "CppLog"}};
    for (const auto& [level, kind] : cases)
        Write(level, "level %d", level);
    EXPECT_EQ(File("CppError", "20261216"), "[Error:23:59:58.000]:level 1\n");
    EXPECT_EQ(File("CppWarn", "20261216"), "[Warn:23:59:58.000]:level 2\n");
    EXPECT_EQ(File("CppLog", "20261216"), "[Log:23:59:58.000]:level 0\n[Info:23:59:58.000]:level 3\n"
                                          "[debug:23:59:58.000]:level 4\n[trace:23:59:58.000]:level 5\n");
}

TEST_F(LogModuleTest, MidnightStartsNewFiles)
{
    s_Now = kBeforeMidnight;
    Log()->Error("first");
    s_Now = kBeforeMidnight + 1;
    Log()->Error("second");
    s_Now = kBeforeMidnight + 2; // 00:00:00 of the next day
    Log()->Error("third");
    Write(LogModule::Warn, "warned");
    EXPECT_EQ(File("CppError", "20261216"), "[Error:23:59:58.000]:first\n[Error:23:59:59.000]:second\n");
    EXPECT_EQ(File("CppError", "20261217"), "[Error:00:00:00.000]:third\n");
    EXPECT_EQ(File("CppWarn", "20261217"), "[Warn:00:00:00.000]:warned\n");
    EXPECT_EQ(File("CppWarn", "20261216"), "");
}

TEST_F(LogModuleTest, AnEntryAtMidnightUsesOneClockReading)
{
    // Every reading of this clock is one second later than the one before.
    s_Now = kBeforeMidnight + 1;
    SetWallClockForTests([] { return s_Now++; });
    Log()->Error("edge");
    Log()->Error("next");
    EXPECT_EQ(File("CppError", "20261216"), "[Error:23:59:59.000]:edge\n");
    EXPECT_EQ(File("CppError", "20261217"), "[Error:00:00:00.000]:next\n");
}

TEST_F(LogModuleTest, EntriesStayOneBoundedLine)
{
    s_Now = kBeforeMidnight;
    Log()->Error("forged\n[Error:00:00:00.000]:entry\r");
    std::string huge(5000, 'x');
    Log()->Error("%s", huge.c_str());
    std::string text = File("CppError", "20261216");
    size_t firstEnd = text.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_EQ(text.substr(0, firstEnd), "[Error:23:59:58.000]:forged [Error:00:00:00.000]:entry ");
    std::string second = text.substr(firstEnd + 1);
    EXPECT_EQ(second, "[Error:23:59:58.000]:" + std::string(1023, 'x') + "\n");
}

TEST_F(LogModuleTest, FolderTooLongForThePathDropsTheEntry)
{
    s_Now = kBeforeMidnight;
    Log()->SetLogFilePath(Folder() + "/" + std::string(600, 'd'));
    Log()->Error("lost");
    Log()->SetLogFilePath(Folder());
    Log()->Error("kept");
    EXPECT_EQ(File("CppError", "20261216"), "[Error:23:59:58.000]:kept\n");
}

TEST_F(LogModuleTest, TimeTextNeverOverrunsItsBuffer)
{
    s_Now = kBeforeMidnight;
    EXPECT_STREQ(GetSysTimeStr("%Y%m%d"), "20261216");
    EXPECT_STREQ(GetSysTimeStr("%Y-%m-%d %H:%M:%S %Y-%m-%d %H:%M:%S"), "");
    EXPECT_EQ(SysTimeGetEx(), static_cast<int>(kBeforeMidnight));
}

using FileOperatorTest = LogicTest;

TEST_F(FileOperatorTest, ReadsTheStartOfAFile)
{
    FileOperator files;
    unsigned char buffer[256];
    memset(buffer, 0x77, sizeof(buffer));
    WriteFile(Folder() + "/ten", "0123456789");
    EXPECT_EQ(files.ReadFileByte(Folder() + "/ten", buffer, 256), 10);
    EXPECT_EQ(memcmp(buffer, "0123456789", 10), 0);
    for (int i = 10; i < 256; ++i)
        ASSERT_EQ(buffer[i], 0) << i;

    WriteFile(Folder() + "/big", std::string(300, 'b'));
    EXPECT_EQ(files.ReadFileByte(Folder() + "/big", buffer, 256), 256);
    EXPECT_EQ(buffer[255], 'b');

    memset(buffer, 0x77, sizeof(buffer));
    WriteFile(Folder() + "/empty", "");
    EXPECT_EQ(files.ReadFileByte(Folder() + "/empty", buffer, 256), 0);
    EXPECT_EQ(files.ReadFileByte(Folder() + "/missing", buffer, 256), 0);
    EXPECT_EQ(files.ReadFileByte(Folder(), buffer, 256), 0);
    EXPECT_EQ(buffer[0], 0x77);
}

TEST_F(FileOperatorTest, SavesWholeFilesAndReportsFailures)
{
    FileOperator files;
    Singleton<LogModule>::Instance()->SetLogFilePath(Folder());
    const unsigned char data[] = {1, 2, 3};
    EXPECT_TRUE(files.SaveFileByte(Folder() + "/out", data, 3));
    WriteFile(Folder() + "/out2", "longer old content");
    EXPECT_TRUE(files.SaveFileByte(Folder() + "/out2", data, 3));
    EXPECT_EQ(ReadFile(Folder() + "/out2"), std::string("\1\2\3", 3));
    EXPECT_FALSE(files.SaveFileByte(Folder() + "/no/such/folder", data, 3));
    std::string errors = ReadFile(Folder() + "/CppError_" + GetSysTimeStr("%Y%m%d") + ".log");
    EXPECT_NE(errors.find("SaveFileInfo, Open File Fail, FilePath:" + Folder() + "/no/such/folder,Error:"),
              std::string::npos);
}

} // namespace LogicCpp
