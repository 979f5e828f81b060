#include "Platform/CrashReports/CrashCapture.h"
#include "Platform/CrashReports/CrashLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
TEST(CrashLogDate, ValuesAreReadWithFractionAndZone)
{
    struct Case
    {
        const char* value;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {" 2026-01-02 03:04:05 +0000", 1767323045.0},
        {"   2026-01-02 03:04:05.75 +0000", 1767323045.75},
        {"2026-01-02 03:04:05.5", 1767323045.5},
        {"2026-01-02 05:04:05 +0200", 1767323045.0},
        {"2026-01-01 22:34:05 -0430", 1767323045.0},
        {"1970-01-01 00:00:00", 0.0},
        {"2024-02-29 00:00:00", 1709164800.0},
        {"2026-13-02 03:04:05", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashCapture::ParseCrashLogDate(c.value), c.seconds) << c.value;
}

TEST(CrashLog, TheTimeComesFromTheHeaderElseFromTheFile)
{
    const auto dated = CrashCapture::ReadCrashLog("Process: app\nDate/Time:  2026-01-02 03:04:05.9 +0000\n\nrest", 5);
    ASSERT_TRUE(dated.has_value());
    EXPECT_DOUBLE_EQ(dated->time, 1767323045.9);
    EXPECT_EQ(dated->text, "Process: app\nDate/Time:  2026-01-02 03:04:05.9 +0000\n\nrest");

    // A date line after the header, or one that does not parse, is not the log's date.
    for (const char* text : {"Process: app\n\nDate/Time: 2026-01-02 03:04:05\n", "Date/Time: soon\n", "plain text"})
    {
        const auto log = CrashCapture::ReadCrashLog(text, 5);
        ASSERT_TRUE(log.has_value()) << text;
        EXPECT_EQ(log->time, 5) << text;
    }
    EXPECT_FALSE(CrashCapture::ReadCrashLog(std::string("a\0b", 3), 5).has_value());
}

TEST(CrashCapture, TheExecutableIsNamedByItsBuildId)
{
    // The linker's note, as the toolchain's own reader prints it.
    const std::string identifier = CrashCapture::ExecutableImageIdentifier();
    ASSERT_EQ(identifier.size(), 32u);
    std::string command = "readelf -n /proc/" + std::to_string(getpid()) + "/exe 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string notes;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        notes += buffer;
    pclose(pipe);
    const size_t at = notes.find("Build ID: ");
    if (at == std::string::npos)
        GTEST_SKIP() << "no readelf here";
    EXPECT_EQ(notes.substr(at + 10, 32), identifier);
}
} // namespace
