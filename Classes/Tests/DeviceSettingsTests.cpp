/*
 * Checks the answers the shell gives about its device: model, generation, DPI, language,
 * identifiers, font fallbacks and on-demand resources. The fixture tests pose a set of device
 * facts and then query through the C-style functions, which keep their first answer until
 * ResetForTests. So facts or environment must be changed before a reset, and a reset must come
 * before the next query. The plain tests call the lookup functions directly, or set and restore
 * the environment and temporary folders themselves.
 */
#include "Classes/Orvane/DeviceSettings.h"
#include "Classes/Orvane/Filesystem.h"
#include "Classes/Orvane/OnDemandResources.h"
#include "Platform/Application/DeviceProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// Device facts posed for one test, and every cached answer forgotten around it.
class DeviceSettingsTest : public ::testing::Test
{
protected:
    // Tests outside this fixture also query the device and may leave answers cached, so the reset
    // comes first as well as last.
    void SetUp() override { DeviceSettings::ResetForTests(); }
    // The facts go back before the caches are dropped, so an answer computed after this test can
    // only come from the restored facts.
    void TearDown() override
    {
        ResetDeviceFacts();
        DeviceSettings::ResetForTests();
    }
    // Starts from a copy of the host's facts, so only the model and the language differ from the
    // host. The reset comes last because an answer cached earlier would hide the new facts.
    void Pose(const char* model, const char* language = "en")
    {
        DeviceFacts facts = DeviceProfile::HostFacts();
        facts.model = model;
        facts.language = language;
        SetDeviceFactsForTests(facts);
        DeviceSettings::ResetForTests();
    }
};
} // namespace

TEST(DeviceSettingsTables, ModelToGenerationAndDPI)
{
    // One row drives two lookups, the second fed by the first: "iPhone7,1" gives generation 22,
    // and 22 gives 401. Models of one family can share a generation, as "iPhone2,2" and
    // "iPhone9,1" do with 10001.
    const struct
    {
        const char* model;
        int generation;
        float dpi;
    } kCases[] = {
        {"iPhone2,1", 3, 163},
        {"iPhone2,2", 10001, 326},
        {"iPhone3,3", 8, 326},
        {"iPhone4,1", 11, 326},
        {"iPhone5,2", 13, 326},
        {"iPhone5,3", 17, 326},
        {"iPhone6,2", 18, 326},
        {"iPhone7,2", 21, 326},
        {"iPhone7,1", 22, 401},
        {"iPhone8,1", 25, 326},
        {"iPhone8,2", 26, 401},
        {"iPhone8,4", 29, 326},
        {"iPhone9,1", 10001, 326},
        {"iPod4,1", 9, 326},
        {"iPod4,2", 10003, 326},
        {"iPod5,1", 14, 326},
        {"iPad2,4", 10, 132},
        {"iPad2,5", 15, 163},
        {"iPad3,3", 12, 264},
        {"iPad3,4", 16, 264},
        {"iPad4,3", 19, 264},
        {"iPad4,4", 20, 326},
        {"iPad4,6", 20, 326},
        {"iPad4,7", 23, 326},
        {"iPad5,1", 28, 326},
        {"iPad5,2", 28, 326},
        {"iPad5,3", 24, 264},
        {"iPad5,0", 10002, 264},
        {"iPad6,7", 27, 264},
        {"iPad6,8", 27, 264},
        {"iPad6,3", 30, 264},
        {"iPad6,1", 10002, 264},
        {"AppleTV5,3", 0, 0},
        {"x86_64", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : kCases)
    {
        const int generation = DeviceSettings::GenerationFromModel(c.model);
        EXPECT_EQ(generation, c.generation) << c.model;
        // Comparing floats exactly works here because the densities are whole numbers, which a
        // float holds without rounding.
        EXPECT_EQ(DeviceSettings::DPIFromGeneration(generation), c.dpi) << c.model;
    }
    // A null model gives the same 0 as an empty or unrecognised one.
    EXPECT_EQ(DeviceSettings::GenerationFromModel(nullptr), 0);
}

TEST_F(DeviceSettingsTest, AnswersComeFromTheDeviceFactsAndAreKept)
{
    Pose("iPad6,7", "pt-BR");
    EXPECT_STREQ(OrvaneDeviceModel(), "iPad6,7");
    EXPECT_EQ(OrvaneDeviceGeneration(), 27);
    EXPECT_EQ(OrvaneDeviceDPI(), 264.0f);
    EXPECT_EQ(OrvaneDeviceIsStylusTouchSupported(), 1);
    EXPECT_STREQ(OrvaneSystemLanguage(), "pt-BR");
    EXPECT_STREQ(OrvaneSystemVersion(), "9.1");
    // Pose leaves the system name alone, so the expected value is read from the host's facts
    // instead of being written out.
    EXPECT_STREQ(OrvaneSystemName(), DeviceProfile::HostFacts().systemName.c_str());
    EXPECT_GE(OrvaneDeviceCPUCount(), 1);

    // Computed once: a change of facts is not seen until the caches are reset.
    DeviceFacts facts = DeviceProfile::HostFacts();
    facts.model = "iPhone7,1";
    SetDeviceFactsForTests(facts);
    EXPECT_STREQ(OrvaneDeviceModel(), "iPad6,7");
    EXPECT_EQ(OrvaneDeviceDPI(), 264.0f);
}

TEST_F(DeviceSettingsTest, NoLanguageGivesNull)
{
    Pose("iPhone7,2", "");
    // The check is on the pointer: an empty language must come back as null, not as an empty
    // string.
    EXPECT_EQ(OrvaneSystemLanguage(), nullptr);
    EXPECT_EQ(OrvaneDeviceIsStylusTouchSupported(), 0);
}

TEST_F(DeviceSettingsTest, AdvertisingIdentifierIsEmptyWithTrackingOff)
{
    EXPECT_STREQ(OrvaneAdvertisingIdentifier(), "");
    EXPECT_EQ(OrvaneAdvertisingTrackingEnabled(), 0);
}

TEST(DeviceSettingsVendor, IdentifierIsAUUIDKeptInItsFile)
{
    const std::string folder = "/tmp/orvane-vendor-" + std::to_string(::getpid());
    // The test does not create the folders on this path, so the identifier lasts to the second
    // call only if the first one makes them.
    const std::string path = folder + "/state/" + DeviceSettings::kVendorIdentifierFile;
    const std::string first = DeviceSettings::LoadOrCreateVendorIdentifier(path);
    ASSERT_EQ(first.size(), 36u);
    // A UUID is written in groups of 8, 4, 4, 4 and 12 digits, so the third group, which begins
    // with the version, starts at 8 + 1 + 4 + 1 = 14.
    EXPECT_EQ(first[14], '4') << "version 4";
    EXPECT_EQ(DeviceSettings::LoadOrCreateVendorIdentifier(path), first) << "the same across runs";

    // The temporary stream is closed at the end of this statement, so the bad text is in the file
    // before the next load reads it.
    std::ofstream(path) << "not a uuid\n";
    const std::string replaced = DeviceSettings::LoadOrCreateVendorIdentifier(path);
    EXPECT_EQ(replaced.size(), 36u);
    EXPECT_NE(replaced, first);
    EXPECT_EQ(DeviceSettings::LoadOrCreateVendorIdentifier(path), replaced);
    EXPECT_NE(DeviceSettings::NewUUIDString(), DeviceSettings::NewUUIDString());

    EXPECT_EQ(DeviceSettings::LoadOrCreateVendorIdentifier(""), "");
    std::filesystem::remove_all(folder);
}

TEST(DeviceSettingsVendor, UniqueIdentifierIsTheVendorIdentifierOfTheStateFolder)
{
    const std::string folder = "/tmp/orvane-vendor-state-" + std::to_string(::getpid());
    const char* previous = std::getenv("ORVANE_STATE_DIR");
    // Copied at once, because the pointer from getenv may no longer hold the old value after
    // setenv.
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("ORVANE_STATE_DIR", folder.c_str(), 1);
    // Without this reset an identifier cached from another folder could be returned, and the file
    // checked below would not exist.
    DeviceSettings::ResetForTests();
    ASSERT_NE(OrvaneVendorIdentifier(), nullptr);
    EXPECT_STREQ(OrvaneDeviceUniqueIdentifier(), OrvaneVendorIdentifier());
    std::ifstream stored(folder + "/" + DeviceSettings::kVendorIdentifierFile);
    std::string line;
    std::getline(stored, line);
    EXPECT_EQ(line, OrvaneVendorIdentifier());

    // Drops the identifier of the temporary folder, so later tests do not get one whose file is
    // gone.
    DeviceSettings::ResetForTests();
    if (previous != nullptr)
        ::setenv("ORVANE_STATE_DIR", saved.c_str(), 1);
    else
        ::unsetenv("ORVANE_STATE_DIR");
    std::filesystem::remove_all(folder);
}

TEST(ShellFilesystem, FontFallbacksInOrderAndNullTerminated)
{
    const char** fonts = OrvaneFontFallbacks();
    int count = 0;
    while (fonts[count] != nullptr)
        ++count;
    // The null stands at index 16, so the last name is at index 15.
    EXPECT_EQ(count, 16);
    EXPECT_STREQ(fonts[0], "Hiragino Kaku Gothic ProN");
    EXPECT_STREQ(fonts[3], "AppleSDGothic Neo");
    EXPECT_STREQ(fonts[15], ".LastResort");
}

TEST(ShellOnDemandResources, RequestIsDoneAtOnce)
{
    struct Seen
    {
        int calls = 0;
        // Starts as a non-null text, so a callback that reports null, meaning no error, can be
        // told from one that never ran.
        const char* error = "unset";
    } seen;
    OrvaneOnDemandResourcesRequest* request = OrvaneOnDemandResourcesCreateRequest(
        {"level1", "music"},
        [](void* userData, const char* error)
        {
            Seen* s = static_cast<Seen*>(userData);
            ++s->calls;
            s->error = error;
        },
        &seen);
    ASSERT_NE(request, nullptr);
    // The callback has run before the create call returns, so the count can be read without
    // waiting.
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.error, nullptr);
    EXPECT_EQ(OrvaneOnDemandResourcesGetProgress(request), 1.0f);
    OrvaneOnDemandResourcesSetLoadingPriority(request, 0.9f);
    // Setting 0.9 does not change what is read back, which remains 0.5.
    EXPECT_EQ(OrvaneOnDemandResourcesGetLoadingPriority(request), 0.5f);
    EXPECT_EQ(OrvaneOnDemandResourcesGetResourcePath(request, "Textures/a.png"), "Textures/a.png");
    OrvaneOnDemandResourcesRelease(request);
    OrvaneOnDemandResourcesRelease(nullptr);
}
