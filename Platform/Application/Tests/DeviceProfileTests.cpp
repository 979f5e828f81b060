/*
 * Checks how device facts come about: host values first, then the lines of a profile laid over
 * them. Apply changes facts line by line and reports a refused line by its number, while the good
 * lines stay in force. The helpers that read the memory total and the locale are tested on given
 * text, so their results do not depend on the machine. The last test goes through a file and the
 * process-wide facts, which it resets at the end because other code in the process shares them.
 */
#include "Platform/Application/DeviceProfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

TEST(DeviceProfile, HostFactsHaveTheDefaultSystemVersionAndTheHostsName)
{
    const DeviceFacts facts = DeviceProfile::HostFacts();
    // A fixed default, not the version of the host, although the system name next to it is the
    // real one.
    EXPECT_EQ(facts.systemVersion, "9.1");
    EXPECT_EQ(facts.systemName, "Linux");
    EXPECT_FALSE(facts.model.empty());
    // These vary from machine to machine, so only a lower bound can be checked.
    EXPECT_GE(facts.cpuCount, 1);
    EXPECT_GT(facts.memoryMB, 0);
}

TEST(DeviceProfile, ProfileLinesSetTheirFacts)
{
    DeviceFacts facts = DeviceProfile::HostFacts();
    // Kept for the last check: the profile has no line for the system name, so it must come
    // through unchanged.
    const std::string host = facts.systemName;
    std::vector<std::string> errors;
    // The text mixes the forms that must be accepted: a comment, a CRLF ending, a blank line,
    // blanks around a line, '=' with and without spaces, and a last line with no newline.
    EXPECT_TRUE(DeviceProfile::Apply("# a phone\n"
                                     "model = iPhone7,2\r\n"
                                     "\n"
                                     "  name=Test phone  \n"
                                     "system_version = 10.3.1\n"
                                     "language = zh-Hans\n"
                                     "cpu_count = 2\n"
                                     "memory_mb = 1024\n"
                                     "screen = 750 x 1334\n"
                                     "screen_scale = 2\n"
                                     "camera_permission = denied\n"
                                     "microphone_permission = restricted\n"
                                     "microphone_answer = deny\n"
                                     "battery_level = 0.25",
                                     facts, &errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(facts.model, "iPhone7,2");
    // Blanks around the value are trimmed, the one inside it is kept.
    EXPECT_EQ(facts.deviceName, "Test phone");
    EXPECT_EQ(facts.systemVersion, "10.3.1");
    EXPECT_EQ(facts.language, "zh-Hans");
    EXPECT_EQ(facts.cpuCount, 2);
    EXPECT_EQ(facts.memoryMB, 1024);
    EXPECT_EQ(facts.screenWidth, 750);
    EXPECT_EQ(facts.screenHeight, 1334);
    EXPECT_FLOAT_EQ(facts.screenScale, 2.0f);
    // Permissions are held as numbers: "denied" becomes 2 and "restricted" 3.
    EXPECT_EQ(facts.cameraPermission, 2);
    EXPECT_EQ(facts.microphonePermission, 3);
    // No camera_answer line is given, so the host's default, which grants, remains; the
    // microphone's line turns its own answer to deny.
    EXPECT_TRUE(facts.cameraAnswerGrant);
    EXPECT_FALSE(facts.microphoneAnswerGrant);
    EXPECT_FLOAT_EQ(facts.batteryLevel, 0.25f);
    EXPECT_EQ(facts.systemName, host);
}

TEST(DeviceProfile, MalformedLinesAreRefusedAndKeepTheirFacts)
{
    const char* kLines[] = {
        "model",                 // no '='
        "= iPhone7,2",           // no key
        "system_name = iOS",     // not settable
        "colour = red",          // unknown
        "model =",               // empty
        "name = a\tb",           // control character
        "system_version = 9.x",  //
        "system_version = 9..1", //
        "system_version = 1.2.3.4.5",
        "language = en_US!",  //
        "cpu_count = 0",      //
        "cpu_count = 2x",     //
        "memory_mb = -5",     //
        "screen = 750",       //
        "screen = 0x100",     //
        "screen = 99999x100", //
        "screen_scale = nan", //
        "screen_scale = -1",  //
        "camera_permission = maybe",
        "camera_answer = yes",
        "battery_level = 1.5",
        "battery_level = -0.5",
        "battery_level = full",
    };
    for (const char* line : kLines)
    {
        // Fresh facts for each line, so a value let through by one case cannot hide in the next.
        DeviceFacts facts = DeviceProfile::HostFacts();
        const DeviceFacts before = facts;
        std::vector<std::string> errors;
        // The good line comes first and the bad one second, which fixes the reported number at 2
        // and shows that the error does not undo what was already applied.
        EXPECT_FALSE(DeviceProfile::Apply(std::string("model = iPad6,7\n") + line + "\n", facts, &errors)) << line;
        // Stops the test on a mismatch, because the next check reads errors[0].
        ASSERT_EQ(errors.size(), 1u) << line;
        // rfind from position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(errors[0].rfind("line 2: ", 0), 0u) << errors[0];
        EXPECT_EQ(facts.model, "iPad6,7") << "the good line still applies: " << line;
        EXPECT_EQ(facts.systemVersion, before.systemVersion) << line;
        EXPECT_EQ(facts.screenWidth, before.screenWidth) << line;
        EXPECT_EQ(facts.cpuCount, before.cpuCount) << line;
        EXPECT_EQ(facts.memoryMB, before.memoryMB) << line;
        EXPECT_EQ(facts.screenScale, before.screenScale) << line;
        EXPECT_EQ(facts.cameraPermission, before.cameraPermission) << line;
        EXPECT_EQ(facts.cameraAnswerGrant, before.cameraAnswerGrant) << line;
        EXPECT_EQ(facts.batteryLevel, before.batteryLevel) << line;
    }
}

TEST(DeviceProfile, MeminfoTotal)
{
    // Kilobytes are divided by 1024 and rounded down: 16316412 / 1024 is 15933.99, so 15933, and
    // 1023 kB gives 0. Another unit, a missing number or one too long for 64 bits gives 0 too,
    // while a readable but huge amount is capped at the largest int.
    const struct
    {
        const char* text;
        int mb;
    } kCases[] = {
        {"MemTotal:       16316412 kB\nMemFree:         1234 kB\n", 15933},
        {"MemFree: 5 kB\nMemTotal: 2048 kB", 2},
        {"MemTotal: 1023 kB\n", 0},
        {"MemTotal: 12 MB\n", 0},
        {"MemTotal: kB\n", 0},
        {"MemTotal: 99999999999999999999999 kB\n", 0},
        {"MemTotal: 9999999999999999 kB\n", 0x7fffffff},
        {"", 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(DeviceProfile::MemTotalMBFromMeminfo(c.text), c.mb) << c.text;
}

TEST(DeviceProfile, LanguageFromLocale)
{
    // The encoding or modifier from '.' or '@' on is cut and '_' becomes '-', so "zh_CN.UTF-8"
    // gives "zh-CN". "C" and "POSIX" name no language and give empty text, also with an encoding
    // behind them.
    const struct
    {
        const char* locale;
        const char* tag;
    } kCases[] = {
        {"zh_CN.UTF-8", "zh-CN"},
        {"pt_BR@euro", "pt-BR"},
        {"en", "en"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
        {"e!", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(DeviceProfile::LanguageFromLocale(c.locale), c.tag) << c.locale;
    // A null, as getenv returns for an unset variable, counts as no language.
    EXPECT_EQ(DeviceProfile::LanguageFromLocale(nullptr), "");
}

TEST(DeviceProfile, ConfiguredFileSetsTheProcessFacts)
{
    const std::string path = "/tmp/orvane-deviceprofile-" + std::to_string(::getpid());
    // The bad line stands between two good ones: the file still counts as configured and both
    // neighbours apply.
    std::ofstream(path) << "model = iPhone5,3\nbad line\nsystem_version = 11.0\n";
    EXPECT_TRUE(ConfigureDeviceProfile(path));
    EXPECT_EQ(GetDeviceFacts().model, "iPhone5,3");
    EXPECT_EQ(GetDeviceFacts().systemVersion, "11.0");

    EXPECT_FALSE(ConfigureDeviceProfile(path + ".missing"));
    // A file that cannot be read does not leave the earlier profile in force: the version goes
    // from 11.0 back to the default.
    EXPECT_EQ(GetDeviceFacts().systemVersion, "9.1");

    // One byte too long. As '#' starts a comment, the content would be acceptable, so only the
    // size can cause the refusal.
    std::ofstream(path) << std::string(DeviceProfile::kMaxFileSize + 1, '#');
    EXPECT_FALSE(ConfigureDeviceProfile(path));

    ResetDeviceFacts();
    EXPECT_EQ(GetDeviceFacts().systemVersion, "9.1");
    std::filesystem::remove(path);
}
