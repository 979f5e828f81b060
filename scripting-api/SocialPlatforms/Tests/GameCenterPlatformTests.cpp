/*
 * Drives GameCenterPlatform either with no game service or with a ScriptedGameService, and checks
 * what scripts get back. With no signed-in player a request answers inside the call. With one, the
 * service's completions go through the native queue, and a test delivers them by running frames.
 * The queue, the installed service and the platform's callback, user lists and leaderboard records
 * are static state, so the fixture resets them around each test. Later tests check the records
 * directly: how native values convert, and how the static arrays react to sizes and indices.
 */
#include "External/GameKit/GameCenter/GameCenter.h"
#include "External/GameKit/GameCenter/Testing/ScriptedGameService.h"
#include "Platform/GameService/GameService.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/SocialPlatforms/ActivePlatform.h"
#include "scripting-api/SocialPlatforms/GameCenterPlatform.h"
#include "scripting-api/SocialPlatforms/LocalPlatform.h"
#include "scripting-api/SocialPlatforms/SocialDataObjects.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture2D.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace GameCenterPlatformTests
{
namespace Social = OrvaneEngine::SocialPlatforms;
using ScriptingApiTesting::ScriptExceptionRaisedBy;
using Social::SocialRef;
using Social::GameCenter::GameCenterPlatform;
using Lines = std::vector<std::string>;

// A leaderboard of another implementation, which the platforms refuse with an invalid cast.
class ForeignLeaderboard : public MonoObject, public Social::ILeaderboard
{
public:
    MonoObject& ScriptObject() override { return *this; }
    void SetUserFilter(const std::vector<std::string>&) override {}
    void LoadScores(Social::BoolCallback) override {}
    bool get_loading() override { return false; }
    const std::string& get_id() const override { return m_Text; }
    void set_id(const std::string&) override {}
    Social::UserScope get_userScope() const override { return Social::UserScope::Global; }
    void set_userScope(Social::UserScope) override {}
    Social::Range get_range() const override { return {}; }
    void set_range(Social::Range) override {}
    Social::TimeScope get_timeScope() const override { return Social::TimeScope::AllTime; }
    void set_timeScope(Social::TimeScope) override {}
    SocialRef<Social::IScore> get_localUserScore() const override { return nullptr; }
    uint32_t get_maxRange() const override { return 0; }
    const std::vector<SocialRef<Social::IScore>>& get_scores() const override { return m_Scores; }
    const std::string& get_title() const override { return m_Text; }

private:
    // The getters return references, so the text and the list need storage that outlives the call;
    // both stay empty.
    std::string m_Text;
    std::vector<SocialRef<Social::IScore>> m_Scores;
};

// Gives each test a fresh platform with no service installed. A test that needs the service calls
// UseService, then RunFrames or single ExecuteGameCenterCallbacks calls to deliver the answers.
class GameCenterPlatformTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        // The queue and the service pointer are cleared before the platform is made, so it starts
        // with nothing left from an earlier test.
        GameCenter::ResetForTests();
        GameService::SetGameServiceForTests(nullptr);
        m_Platform = Scripting::New<GameCenterPlatform>();
    }
    void TearDown() override
    {
        // Completions the service still holds are released first, so the resets below can drop
        // them. The static service pointer refers to a member of this fixture and has to be
        // cleared before the fixture is destroyed.
        m_Service.Drain();
        GameService::SetGameServiceForTests(nullptr);
        GameCenter::ResetForTests();
        GameCenterPlatform::ResetForTests();
        // The platform reference is dropped before the base fixture tears down.
        m_Platform = nullptr;
        ScriptingApiTest::TearDown();
    }
    // Installs the fixture's own service. The player is the same either way; signedIn only decides
    // whether the service counts as authenticated from the start or has to be asked through
    // Authenticate first.
    void UseService(bool signedIn)
    {
        m_Service.authenticated = signedIn;
        GcScoreData dummy;
        (void)dummy;
        GameService::Player player;
        player.alias = "Ann";
        player.playerID = "G:1";
        m_Service.localPlayer = player;
        // Only the address is handed over, so the fixture remains the owner of the service.
        GameService::SetGameServiceForTests(&m_Service);
    }
    // Runs frames until the native queue is empty; the number of frames that delivered.
    int RunFrames()
    {
        int frames = 0;
        // The limit ends the loop even if callbacks keep queueing new work.
        for (int guard = 0; guard < 1000; ++guard)
        {
            // Draining belongs inside the loop: a delivered callback can start another request,
            // whose completion reaches the queue only through the next drain.
            m_Service.Drain();
            // Main-thread work counts as well as queued callbacks, so the loop does not stop while
            // either is left. The pass that finds both at zero is not counted: two queued
            // callbacks and no other work give 2.
            if (GameCenter::QueuedCallbackCountForTests() == 0 && GameCenter::PendingMainThreadWorkForTests() == 0)
                break;
            GameCenter::ExecuteGameCenterCallbacks();
            ++frames;
        }
        return frames;
    }

    ScriptRef<GameCenterPlatform> m_Platform;
    // Held by value, so its address stays valid through TearDown, which uninstalls it.
    ScriptedGameService m_Service;
};

// With no service installed, the answer has to arrive before Authenticate returns, since no frame
// is run here.
TEST_F(GameCenterPlatformTest, WithoutServiceAuthenticationAnswersFalseAtOnce)
{
    std::vector<bool> answers;
    m_Platform->Authenticate(m_Platform->get_localUser().Get(), [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, std::vector<bool>{false}) << "no frame ran";
    EXPECT_FALSE(m_Platform->get_localUser()->get_authenticated());
    // The authentication callback is cleared after use.
    GameCenterPlatform::AuthenticateCallbackWrapper(1);
    // A callback that was still stored would have added a second answer, true, for the result 1.
    EXPECT_EQ(answers.size(), 1u);
}

// Runs each request twice while signed out: with a callback, which must be answered before the
// call returns, and with a null one, which must raise because the immediate answer is sent through
// it.
TEST_F(GameCenterPlatformTest, EveryCallThatNeedsSigningInAnswersAtOnceAndNullCallbacksRaise)
{
    CapturedLog log;
    ScriptRef<Social::Impl::Leaderboard> board = Scripting::New<Social::Impl::Leaderboard>();
    struct Case
    {
        const char* name;
        // The callbacks write to answer by reference, which works only because the reply comes
        // during the call.
        std::function<void(bool withCallback, std::string& answer)> call;
    };
    const Case cases[] = {
        {"LoadUsers",
         [&](bool with, std::string& answer)
         {
             // The lambda is wrapped in the callback type because a bare lambda and nullptr have
             // no common type for the conditional operator.
             m_Platform->LoadUsers(
                 {"a"},
                 with ? Social::ProfilesCallback([&](const auto& v) { answer = std::to_string(v.size()); }) : nullptr);
         }},
        {"LoadAchievementDescriptions",
         [&](bool with, std::string& answer)
         {
             m_Platform->LoadAchievementDescriptions(
                 with ? Social::DescriptionsCallback([&](const auto& v) { answer = std::to_string(v.size()); })
                      : nullptr);
         }},
        {"LoadAchievements",
         [&](bool with, std::string& answer)
         {
             m_Platform->LoadAchievements(
                 with ? Social::AchievementsCallback([&](const auto& v) { answer = std::to_string(v.size()); })
                      : nullptr);
         }},
        {"LoadScoresById",
         [&](bool with, std::string& answer)
         {
             // The explicit string selects the overload that takes an identifier; the
             // LoadScoresOfBoard case below casts to ILeaderboard* to select the other one.
             m_Platform->LoadScores(
                 std::string("board"),
                 with ? Social::ScoresCallback([&](const auto& v) { answer = std::to_string(v.size()); }) : nullptr);
         }},
        {"ReportProgress",
         [&](bool with, std::string& answer)
         {
             m_Platform->ReportProgress(
                 "a", 5.0, with ? Social::BoolCallback([&](bool ok) { answer = ok ? "true" : "false"; }) : nullptr);
         }},
        {"ReportScore",
         [&](bool with, std::string& answer)
         {
             m_Platform->ReportScore(
                 5, "board", with ? Social::BoolCallback([&](bool ok) { answer = ok ? "true" : "false"; }) : nullptr);
         }},
        {"LoadScoresOfBoard",
         [&](bool with, std::string& answer)
         {
             m_Platform->LoadScores(static_cast<Social::ILeaderboard*>(board.Get()),
                                    with ? Social::BoolCallback([&](bool ok) { answer = ok ? "true" : "false"; })
                                         : nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        // "none" is a text no callback writes, so it survives only if the callback did not run.
        std::string answer = "none";
        c.call(true, answer);
        // List callbacks give "0", the size of an empty list, and bool callbacks give "false".
        EXPECT_TRUE(answer == "0" || answer == "false") << c.name << " answered " << answer;
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { c.call(false, answer); }),
                  "NullReferenceException: Object reference not set to an instance of an object")
            << c.name;
    }
    EXPECT_FALSE(m_Platform->GetLoading(board.Get()));
    // A load that is refused while signed out must leave no record behind; a record would make the
    // board look known to GetLoading.
    EXPECT_EQ(GameCenterPlatform::LeaderboardRecordCountForTests(), 0u) << "nothing went down";
    EXPECT_TRUE(log.Contains("Not authenticated"));
}

// Follows a sign-in from the request to the local user: the service completes, a frame delivers
// the result, and only then are the name, identifier and image there.
TEST_F(GameCenterPlatformTest, SigningInThroughTheServiceFillsTheLocalUserOnALaterFrame)
{
    UseService(false);
    std::vector<bool> answers;
    m_Platform->Authenticate(nullptr, [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty()) << "the service completes later";
    // Only the lower bound is checked; how many frames the sign-in takes is left open.
    EXPECT_GE(RunFrames(), 1);
    EXPECT_EQ(answers, std::vector<bool>{true});
    // The user is fetched after the frames, so it shows the data the sign-in delivered.
    SocialRef<Social::ILocalUser> user = m_Platform->get_localUser();
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ(user->get_userName(), "Ann");
    EXPECT_EQ(user->get_id(), "G:1");
    ASSERT_NE(user->get_image(), nullptr) << "the photo's texture";
}

TEST_F(GameCenterPlatformTest, CallbacksOfTheServiceArriveOnePerFrameInOrder)
{
    UseService(true);
    Lines answers;
    m_Platform->ReportScore(10, "board", [&](bool ok) { answers.push_back(std::string("score ") + (ok ? "1" : "0")); });
    // Draining after each request puts its completion into the queue before the next request
    // starts, which fixes the order the test expects.
    m_Service.Drain();
    m_Platform->ReportProgress("a", 50.0,
                               [&](bool ok) { answers.push_back(std::string("progress ") + (ok ? "1" : "0")); });
    m_Service.Drain();
    ASSERT_EQ(GameCenter::QueuedCallbackCountForTests(), 2u);
    // One call delivers one callback: the score answer comes now, and the progress answer stays
    // queued for the next call.
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(answers, (Lines{"score 1"}));
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(answers, (Lines{"score 1", "progress 1"}));
}

TEST_F(GameCenterPlatformTest, LoadingALeaderboardFillsItAndTwoLoadsAppendTwoRecords)
{
    UseService(true);
    GameService::Score score;
    score.leaderboardIdentifier = "board";
    // The value needs more than 32 bits: 5000000000 is 1 * 2^32 + 705032704, so losing the high
    // half would give 705032704.
    score.value = 5000000000;
    score.playerID = "G:2";
    score.formattedValue = "5,000,000,000";
    score.rank = 1;
    // Seconds since 1970: 86400 is one full day, hence the second of January in the check below.
    score.date = 86400;
    m_Service.scores.scores = {score};
    m_Service.scores.maxRange = 7;
    m_Service.scores.title = "Best";
    ScriptRef<Social::Impl::Leaderboard> board = Scripting::New<Social::Impl::Leaderboard>();
    board->set_id("board");
    std::vector<bool> answers;
    // The range reaches the service as location 2 and length 5, not as a first and a last rank.
    board->set_range(Social::Range(2, 5));
    m_Platform->LoadScores(static_cast<Social::ILeaderboard*>(board.Get()), [&](bool ok) { answers.push_back(ok); });
    RunFrames();
    EXPECT_EQ(answers, std::vector<bool>{true});
    ASSERT_EQ(board->get_scores().size(), 1u);
    EXPECT_EQ(board->get_scores()[0]->get_value(), 5000000000);
    EXPECT_EQ(board->get_scores()[0]->get_userID(), "G:2");
    EXPECT_EQ(board->get_scores()[0]->get_date().ToString(), "01/02/1970 00:00:00");
    EXPECT_EQ(board->get_maxRange(), 7u);
    EXPECT_EQ(board->get_title(), "Best");
    ASSERT_EQ(m_Service.queries.size(), 1u);
    EXPECT_EQ(m_Service.queries[0].rangeLocation, 2);
    EXPECT_EQ(m_Service.queries[0].rangeLength, 5);

    // Loading the same board again adds a record instead of reusing the old one, so the count is 2
    // at once, before a frame runs.
    m_Platform->LoadScores(static_cast<Social::ILeaderboard*>(board.Get()), [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(GameCenterPlatform::LeaderboardRecordCountForTests(), 2u);
    RunFrames();
    EXPECT_FALSE(m_Platform->GetLoading(board.Get())) << "answered from the first record, which finished";
}

// Both platforms need their own Leaderboard class behind the interface, so a foreign
// implementation must raise in LoadScores and GetLoading and not be filled or ignored.
TEST_F(GameCenterPlatformTest, AnotherLeaderboardImplementationIsAnInvalidCast)
{
    // The service is signed in because LoadScores otherwise gives its immediate false answer.
    UseService(true);
    ScriptRef<ForeignLeaderboard> foreign = Scripting::New<ForeignLeaderboard>();
    // rfind with position 0 looks only at the start and gives 0 on a match, so this checks the
    // exception's type and leaves the message open.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Platform->LoadScores(foreign.Get(), [](bool) {}); })
                  .rfind("InvalidCastException", 0),
              0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Platform->GetLoading(foreign.Get()); }).rfind("InvalidCastException", 0),
              0u);
    ScriptRef<Social::Local> local = Scripting::New<Social::Local>();
    // The local platform has to be authenticated too; before that its requests only log.
    local->Authenticate(local->get_localUser().Get(), nullptr);
    EXPECT_EQ(
        ScriptExceptionRaisedBy([&] { local->LoadScores(foreign.Get(), nullptr); }).rfind("InvalidCastException", 0),
        0u);
}

TEST_F(GameCenterPlatformTest, RecordConversions)
{
    struct ScoreCase
    {
        int32_t low;
        int32_t high;
        int64_t value;
    };
    // The value is high * 2^32 plus low read as unsigned. A low half of 0x80000000 with high 0
    // must give 2147483648; extending its sign would give -2147483648. For {5, -2} the sum is
    // -8589934592 + 5 = -8589934587.
    const ScoreCase scores[] = {
        {static_cast<int32_t>(0x80000000u), 0, 2147483648},
        {-1, -1, -1},
        {0, 1, int64_t{1} << 32},
        {5, -2, -(int64_t{2} << 32) + 5},
    };
    for (const ScoreCase& c : scores)
    {
        Social::GameCenter::GcScoreData data;
        data.valueLow = c.low;
        data.valueHigh = c.high;
        EXPECT_EQ(data.ToScore()->get_value(), c.value) << c.low << " " << c.high;
        ::GcScoreData native;
        native.value = c.value;
        // The opposite direction: FromNative splits the 64-bit value into halves, and Value must
        // join them to the same number.
        EXPECT_EQ(Social::GameCenter::GcScoreData::FromNative(native).Value(), c.value);
    }
    Social::GameCenter::GcAchievementData achievement;
    achievement.lastReportedDate = 86400;
    // Any nonzero number would do for a completed achievement, as 2 shows, while the friend flag
    // below accepts 1 alone.
    achievement.completed = 2;
    EXPECT_EQ(achievement.ToAchievement()->get_lastReportedDate().ToString(), "01/02/1970 00:00:00");
    EXPECT_TRUE(achievement.ToAchievement()->get_completed());

    Social::GameCenter::GcUserProfileData profile;
    profile.isFriend = 2;
    EXPECT_FALSE(profile.ToUserProfile()->get_isFriend()) << "only 1 means friend";
    EXPECT_EQ(profile.ToUserProfile()->get_state(), Social::UserState::Offline);

    CapturedLog log;
    ::GcUserProfileData bad;
    // 0xC3 opens a two-byte sequence, but 0x28 is a plain "(" and cannot continue it. Only the
    // 0xC3 is replaced by U+FFFD, and the "(" stays. The U+FFFD at the end is valid input and
    // passes unchanged.
    bad.userName = std::string("A\xC3\x28Z\xEF\xBF\xBD", 7);
    EXPECT_EQ(Social::GameCenter::GcUserProfileData::FromNative(bad).userName, "A\xEF\xBF\xBD(Z\xEF\xBF\xBD");
    EXPECT_TRUE(log.Contains("invalid UTF-8"));
}

TEST_F(GameCenterPlatformTest, NativeArraysKeepTheirLengthAndIgnoreIndicesOutside)
{
    CapturedLog log;
    // Makes two empty slots; a slot stays null until SetUser fills it.
    GameCenterPlatform::ClearUsers(2);
    ::GcUserProfileData data;
    data.userName = "u0";
    GameCenterPlatform::SetUser(data, 0);
    // For length 2 the valid indices are 0 and 1. The three numbers here and the two for the
    // images below each log one line, which makes the five counted later.
    for (int32_t number : {-1, 2, 1000})
        GameCenterPlatform::SetUser(data, number);
    ScriptRef<OrvaneEngine::Texture2D> image = Scripting::New<OrvaneEngine::Texture2D>(4, 4);
    for (int32_t number : {-1, 2})
        GameCenterPlatform::SetUserImage(image.Get(), number);
    std::vector<SocialRef<Social::IUserProfile>> users = GameCenterPlatform::UsersForTests();
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0]->get_userName(), "u0");
    EXPECT_EQ(users[0]->get_image(), nullptr) << "images outside the array set nothing";
    EXPECT_FALSE(users[1]);
    EXPECT_EQ(log.Count("outside the array"), 5u);

    GameCenterPlatform::ClearUsers(2);
    EXPECT_EQ(GameCenterPlatform::UsersForTests()[0].Get(), users[0].Get()) << "the same length keeps the array";
    // A different length makes a new array, so the user in slot 0 is gone.
    GameCenterPlatform::ClearUsers(3);
    EXPECT_FALSE(GameCenterPlatform::UsersForTests()[0]);
    // The largest 32-bit count must be refused before memory is requested for it.
    GameCenterPlatform::ClearFriends(2147483647);
    EXPECT_TRUE(GameCenterPlatform::FriendsForTests().empty()) << "a size beyond any list is refused";
}

// Calls the wrapper with 0, 1 and 2 while a callback is pending; only 1 may be reported as true.
TEST_F(GameCenterPlatformTest, AuthenticateWrapperReportsTrueOnlyForOne)
{
    for (int32_t result : {0, 1, 2})
    {
        std::vector<bool> answers;
        m_Platform->Authenticate(nullptr, [&](bool ok) { answers.push_back(ok); });
        answers.clear();
        m_Platform->Authenticate(nullptr, [&](bool ok) { answers.push_back(ok); });
        answers.clear();
        // Without a service the answer came at once; keep a fresh callback pending.
        GameCenterPlatform::ResetForTests();
        Social::BoolCallback pending = [&](bool ok) { answers.push_back(ok); };
        UseService(false);
        // The service takes the request without signing in, so it does not produce a successful
        // sign-in of its own.
        m_Service.authenticatesOnRequest = false;
        m_Platform->Authenticate(nullptr, pending);
        m_Service.Drain();
        // Drops whatever the drain put into the queue. The callback is then still pending, and the
        // wrapper call is the only thing that answers it.
        GameCenter::ResetForTests();
        GameCenterPlatform::AuthenticateCallbackWrapper(result);
        EXPECT_EQ(answers, std::vector<bool>{result == 1}) << result;
        // The next pass starts with requests that expect no service.
        GameService::SetGameServiceForTests(nullptr);
    }
}
} // namespace GameCenterPlatformTests
