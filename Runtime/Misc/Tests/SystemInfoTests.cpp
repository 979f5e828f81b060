#include "Runtime/Misc/AdsIdHandler.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Misc/SystemInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SystemInfo, LanguageCulturesAndPlatformFacts)
{
    const struct
    {
        int language;
        const char* code;
    } cases[] = {{0, "af"},  {6, "zh"}, {10, "en"}, {22, "ja"}, {26, "no"}, {31, "hr"},
                 {39, "vi"}, {40, ""},  {42, ""},   {-1, ""},   {1000, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(systeminfo::GetSystemLanguageCulture(c.language), c.code) << c.language;

    EXPECT_EQ(systeminfo::GetRuntimePlatform(), 8);
    EXPECT_FALSE(systeminfo::IsPlatformWebPlayer(8));
    EXPECT_FALSE(systeminfo::IsPlatformWebPlayer(2));
    EXPECT_TRUE(systeminfo::IsPlatformWebPlayer(3));
    EXPECT_TRUE(systeminfo::IsPlatformWebPlayer(4));
    EXPECT_TRUE(systeminfo::IsPlatformWebPlayer(5));
    EXPECT_FALSE(systeminfo::IsPlatformWebPlayer(6));
    EXPECT_TRUE(systeminfo::SupportsAccelerometer());
    EXPECT_TRUE(systeminfo::SupportsLocationService());
}

namespace
{
std::vector<std::string> s_Delivered;

struct RecordingListener : IAdsIdListener
{
    explicit RecordingListener(const char* name) : name(name) {}
    void OnAdsIdRequestDone(const std::string& id, bool tracking, const std::string& error) override
    {
        s_Delivered.push_back(name + " " + id + " " + (tracking ? "1" : "0") + " [" + error + "]");
    }
    std::string name;
};

class AdsIdHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_WasInitialized = IsRuntimeInitialized();
        RuntimeInitialize();
        s_Delivered.clear();
    }
    void TearDown() override
    {
        SetAdsIdProvider(nullptr);
        if (!m_WasInitialized)
            RuntimeCleanup();
    }
    bool m_WasInitialized = false;
};
} // namespace

TEST_F(AdsIdHandlerTest, ListenersWaitingBeforeARequestAllHearTheIdentifierInOrderThenTheListEmpties)
{
    AdsIdHandler* handler = GetAdsIdHandler();
    ASSERT_NE(handler, nullptr);
    SetAdsIdProvider(
        [](std::string& id, bool& tracking)
        {
            id = "ID-1";
            tracking = true;
        });
    RecordingListener first("first"), second("second");
    handler->AddAdsIdListeners(&first);

    EXPECT_TRUE(handler->RequestAdsIdAsync(&second));

    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"first ID-1 1 []", "second ID-1 1 []"}));
    EXPECT_EQ(handler->GetWaitingCount(), 0u);
}

TEST_F(AdsIdHandlerTest, WithoutAProviderTheIdentifierIsEmptyAndTrackingOff)
{
    RecordingListener only("only");
    GetAdsIdHandler()->RequestAdsIdAsync(&only);
    EXPECT_EQ(s_Delivered, (std::vector<std::string>{"only  0 []"}));
}

TEST(AdsIdHandlerLifetime, ExistsOnlyWhileTheRunTimeIsInitialised)
{
    const bool wasInitialized = IsRuntimeInitialized();
    RuntimeCleanup();
    EXPECT_EQ(GetAdsIdHandler(), nullptr);
    RuntimeInitialize();
    EXPECT_NE(GetAdsIdHandler(), nullptr);
    if (!wasInitialized)
        RuntimeCleanup();
}
