/*
 * Checks the static Social entry points and the plain data objects scripts hold. The entry points
 * forward to one active platform, which is made on first use and can be replaced. The data objects
 * are tested for their default values and their text form. With no game service installed, a
 * platform made on first use has no signed-in player and answers at once, so no test runs a frame.
 */
#include "External/GameKit/GameCenter/GameCenter.h"
#include "Platform/GameService/GameService.h"
#include "scripting-api/SocialPlatforms/ActivePlatform.h"
#include "scripting-api/SocialPlatforms/GameCenterPlatform.h"
#include "scripting-api/SocialPlatforms/LocalPlatform.h"
#include "scripting-api/SocialPlatforms/Social.h"
#include "scripting-api/SocialPlatforms/SocialDataObjects.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SocialDataObjectsTests
{
namespace Social = OrvaneEngine::SocialPlatforms;
using ScriptingApiTesting::ScriptExceptionRaisedBy;
using Social::ISocialPlatform;
using Social::SocialRef;

// Removes any service and queued callbacks, so the default platform starts signed out.
class SocialFacadeTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        GameService::SetGameServiceForTests(nullptr);
        GameCenter::ResetForTests();
    }
};

TEST_F(SocialFacadeTest, FirstUseMakesTheGameServicePlatformAndNullMakesANewOne)
{
    // The user is asked for before the platform, so this call has to create the platform itself.
    SocialRef<Social::ILocalUser> user = OrvaneEngine::Social::get_localUser();
    ASSERT_TRUE(user);
    SocialRef<ISocialPlatform> first = OrvaneEngine::Social::get_Active();
    EXPECT_NE(dynamic_cast<Social::GameCenter::GameCenterPlatform*>(first.Get()), nullptr);
    EXPECT_EQ(OrvaneEngine::Social::get_Active().Get(), first.Get()) << "the platform is held";

    // Null does not leave the facade without a platform; the next get_Active makes another one.
    OrvaneEngine::Social::set_Active(nullptr);
    SocialRef<ISocialPlatform> second = OrvaneEngine::Social::get_Active();
    EXPECT_NE(dynamic_cast<Social::GameCenter::GameCenterPlatform*>(second.Get()), nullptr);
    EXPECT_NE(second.Get(), first.Get());
    // SelectSocialPlatform builds a platform on each call, so its result differs from the one the
    // facade holds.
    EXPECT_NE(Social::ActivePlatform::SelectSocialPlatform().Get(), second.Get()) << "always a new one";
}

// The facade passes a call straight to the installed platform, and Local replies before the call
// returns.
TEST_F(SocialFacadeTest, AnInstalledPlatformAnswersTheNextCallAtOnce)
{
    ScriptRef<Social::Local> local = Scripting::New<Social::Local>();
    OrvaneEngine::Social::set_Active(local);
    // Needed first, because Local gives no answer before authentication. A null callback is
    // accepted here.
    local->Authenticate(local->get_localUser().Get(), nullptr);
    local->ReportProgress("Achievement01", 100.0, nullptr);
    // 99 is not a possible result here, so it would show that the callback did not run.
    size_t answered = 99;
    OrvaneEngine::Social::LoadAchievements([&](const std::vector<SocialRef<Social::IAchievement>>& achievements)
                                           { answered = achievements.size(); });
    EXPECT_EQ(answered, 1u) << "the local platform's one reported achievement";
}

TEST_F(SocialFacadeTest, DataObjectDefaults)
{
    ScriptRef<Social::Impl::Leaderboard> board = Scripting::New<Social::Impl::Leaderboard>();
    EXPECT_EQ(board->get_range(), Social::Range(1, 10));
    EXPECT_EQ(board->get_timeScope(), Social::TimeScope::AllTime);
    EXPECT_EQ(board->get_userScope(), Social::UserScope::Global);
    EXPECT_EQ(board->get_maxRange(), 0u);
    EXPECT_TRUE(board->get_scores().empty());
    EXPECT_TRUE(board->GetUserFilter().empty());
    EXPECT_EQ(board->get_id(), Social::Impl::kDefaultLeaderboardText);
    // The board makes its own local score, with the board's default text and value 0. A Score made
    // without arguments has value -1 instead, as checked below.
    EXPECT_EQ(board->get_localUserScore()->get_leaderboardID(), Social::Impl::kDefaultLeaderboardText);
    EXPECT_EQ(board->get_localUserScore()->get_value(), 0);

    ScriptRef<Social::Impl::Score> five = Scripting::New<Social::Impl::Score>("board", 5);
    // A score made from a board and a value has no rank yet, which -1 marks, and no formatted
    // text.
    EXPECT_EQ(five->get_rank(), -1);
    EXPECT_EQ(five->get_formattedValue(), "");
    EXPECT_EQ(five->get_userID(), Social::Impl::kDefaultUserID);
    EXPECT_EQ(Scripting::New<Social::Impl::Score>()->get_value(), -1);

    struct ProfileCase
    {
        ScriptRef<Social::Impl::UserProfile> profile;
        int size;
    };
    // Both constructors give a texture, so the image is not null, but the one with arguments makes
    // it 0 by 0 and the default one 32 by 32.
    const ProfileCase profiles[] = {
        {Scripting::New<Social::Impl::UserProfile>("n", "i", true), 0},
        {Scripting::New<Social::Impl::UserProfile>(), 32},
    };
    for (const ProfileCase& c : profiles)
    {
        EXPECT_EQ(c.profile->get_state(), Social::UserState::Offline);
        ASSERT_NE(c.profile->get_image(), nullptr);
        EXPECT_EQ(c.profile->get_image()->get_width(), c.size);
        EXPECT_EQ(c.profile->get_image()->get_height(), c.size);
    }
    EXPECT_EQ(Scripting::New<Social::Impl::LocalUser>()->get_id(), Social::Impl::kDefaultUserID);
    EXPECT_EQ(Scripting::New<Social::Impl::Achievement>("a", 5.0)->get_lastReportedDate().ToString(),
              "01/01/1970 00:00:00");
}

// The board passes the question on to the active platform, which has no load recorded for it.
// ToString goes the same way and writes the result with a capital letter.
TEST_F(SocialFacadeTest, LoadingAsksTheActivePlatformNotTheStoredFlag)
{
    ScriptRef<Social::Impl::Leaderboard> board = Scripting::New<Social::Impl::Leaderboard>();
    // The game-service platform without a signed-in player answers false at once.
    EXPECT_FALSE(board->get_loading());
    EXPECT_NE(board->ToString().find("Loading: 'False'"), std::string::npos);
}

TEST_F(SocialFacadeTest, ToStringTextsCarryTheValuesInOrder)
{
    // The constructor takes the rank last, while the text puts it first. The formatted value "77
    // pts" does not appear in the text at all.
    ScriptRef<Social::Impl::Score> score = Scripting::New<Social::Impl::Score>(
        "board", 77, "p1", Social::ScriptDateTime::FromUnixSeconds(86400), "77 pts", 3);
    EXPECT_EQ(score->ToString(), "Rank: '3' Value: '77' Category: 'board' PlayerID: 'p1' Date: '01/02/1970 00:00:00'");
    ScriptRef<Social::Impl::UserProfile> profile =
        Scripting::New<Social::Impl::UserProfile>("name", "id", true, Social::UserState::Online, nullptr);
    // The identifier comes before the name, the reverse of the constructor, and the state is
    // written as its number, 0 for Online.
    EXPECT_EQ(profile->ToString(), "id - name - True - 0");
}
} // namespace SocialDataObjectsTests
