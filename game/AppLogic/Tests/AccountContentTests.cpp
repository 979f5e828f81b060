// The default release carries the account screens' common keys and texts: the throttle reads
// its interval from the packaged common table and shows the packaged text.
#include "GameMessages.h"
#include "game/AppLogic/PassportErrorCodeTranslate.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/Base/TimeStamp.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameContents.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"

#include <gtest/gtest.h>

namespace ResManagerTesting
{
namespace
{
// The checks run from raw table values up to a screen text, so a failure near the top explains the
// ones below it.
TEST_F(ResManagerTest, TheDefaultReleaseShipsTheAccountKeysAndTexts)
{
    std::string error;
    // The release is built, fetched by an update and only then loaded by Initialize. The asserts
    // end the test early, because the tables read below come out of these steps.
    ASSERT_TRUE(BuildTheDefaultRelease(error))
        << error;
    ASSERT_TRUE(RunUpdate());
    GameContents* contents = Singleton<GameContents>::Get();
    contents->Initialize();
    using GameContent::Config::CommonConfig;
    EXPECT_EQ(contents->common->GetNValue(CommonConfig::kSmsIntervalKey), 60);
    EXPECT_EQ(contents->common->GetNValue(CommonConfig::kGameUnlockIntervalKey), 600);
    EXPECT_EQ(contents->common->GetNValue(CommonConfig::kLogonLockIntervalKey), 600);
    EXPECT_GT(contents->common->GetNValue(CommonConfig::kMaxPassportKey), 0);
    // Each id is looked up on its own, and the id is printed on failure, so one absent text does
    // not hide the others.
    for (int id : {10012, 10013, 10060, 10068, 10069, 10089, 10096, 10097, 10098, 10099, 10111,
                   10117, 10118, 10121, 10122, 10123, 10124, 10221, 10222, 10326, 10327, 10328})
        EXPECT_EQ(
            GameContent::Config::StrDefConfig::GetStrById(id).find(GameContent::Config::BaseConfig::kMissingMarker),
            std::string::npos)
            << id;
    // A code with no text of its own falls back to the general text with the code put in, here 12.
    EXPECT_EQ(AppLogic::PassportErrorCodeTranslate::TranslateVeriCodeCheckErrorCode("12"), "Unknown error, code 12");

    CommonDlgRecorder dialogs;
    Base::TimeStamp::SetNowForTests(1750000000);
    {
        AppLogic::SMSCheckCodeMgr throttle;
        throttle.SaveLastReqTime(AppLogic::EnumOperType::LoginVeriCode);
        // The request was saved at 1750000000 and the clock now stands 30 seconds later. With the
        // packaged interval of 60, 60 - 30 = 30 seconds are left, the number the dialog must name.
        Base::TimeStamp::SetNowForTests(1750000030);
        EXPECT_FALSE(throttle.CanReqCheck());
    }
    Base::TimeStamp::SetNowForTests(std::nullopt);
    // Comparing the whole list also proves that the refusal was shown once and that saving the
    // request showed nothing.
    EXPECT_EQ(dialogs.lines,
              std::vector<std::string>{"ok:A code can be asked for once every minute. Please wait 30 seconds."});
    Singleton<GameContents>::Release();
}
} // namespace
} // namespace ResManagerTesting
