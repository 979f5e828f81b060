/*
 * Checks the Local platform, which answers from built-in sample data with no service and no
 * frames. Authenticate adds the samples; until then requests only log, so most tests begin with
 * SignIn. Answers arrive before the call returns, which is why the callbacks can write to local
 * variables that are checked on the next line. Reports change the platform's own lists, and later
 * loads in the same test see those changes.
 */
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/SocialPlatforms/LocalPlatform.h"
#include "scripting-api/SocialPlatforms/SocialDataObjects.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LocalPlatformTests
{
namespace Social = OrvaneEngine::SocialPlatforms;
using Social::Local;
using Social::SocialRef;

// A new Local for each test keeps reported scores and achievements from reaching the next one.
class LocalPlatformTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        m_Local = Scripting::New<Local>();
    }
    void TearDown() override
    {
        m_Local = nullptr;
        ScriptingApiTest::TearDown();
    }
    // Adds the sample data on each call, so a test that needs one copy calls it once.
    void SignIn()
    {
        bool answered = false;
        m_Local->Authenticate(m_Local->get_localUser().Get(), [&](bool ok) { answered = ok; });
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(answered);
    }
    // "value:rank" of each score, in the array's order.
    static std::vector<std::string> Ranked(const std::vector<SocialRef<Social::IScore>>& scores)
    {
        // A score of 300 with rank 2 becomes "300:2", so one comparison covers values, ranks and
        // order.
        std::vector<std::string> lines;
        for (const SocialRef<Social::IScore>& score : scores)
            lines.push_back(std::to_string(score->get_value()) + ":" + std::to_string(score->get_rank()));
        return lines;
    }

    ScriptRef<Local> m_Local;
};

// Unlike the game-service platform, which answers false when signed out, Local leaves the callback
// uncalled. Code that waits for an answer gets none.
TEST_F(LocalPlatformTest, BeforeAuthenticationEveryRequestLogsAndCallsNothingBack)
{
    CapturedLog log;
    int calls = 0;
    ScriptRef<Social::Impl::Leaderboard> board = Scripting::New<Social::Impl::Leaderboard>();
    m_Local->LoadFriends(m_Local->get_localUser().Get(), [&](bool) { ++calls; });
    m_Local->LoadUsers({"1001"}, [&](const auto&) { ++calls; });
    m_Local->ReportProgress("Achievement01", 10.0, [&](bool) { ++calls; });
    m_Local->LoadAchievementDescriptions([&](const auto&) { ++calls; });
    m_Local->LoadAchievements([&](const auto&) { ++calls; });
    m_Local->ReportScore(5, Local::kSampleLeaderboardID, [&](bool) { ++calls; });
    m_Local->LoadScores(std::string(Local::kSampleLeaderboardID), [&](const auto&) { ++calls; });
    m_Local->LoadScores(static_cast<Social::ILeaderboard*>(board.Get()), [&](bool) { ++calls; });
    EXPECT_FALSE(m_Local->GetLoading(board.Get()));
    EXPECT_EQ(calls, 0);
    // Eight requests and GetLoading each log once, which makes nine.
    EXPECT_EQ(log.Count("Must authenticate first"), 9u);
}

// A report raises the first stored entry for that identifier whose percentage is lower, and adds a
// new entry if there is none. One identifier can therefore have several entries.
TEST_F(LocalPlatformTest, ProgressIsAddedThenAppendedAndUnknownIdentifiersFail)
{
    SignIn();
    CapturedLog log;
    // The steps build on each other, so their order matters; achievements is the expected list
    // size after the step.
    struct Step
    {
        const char* id;
        double progress;
        bool answer;
        size_t achievements;
    };
    const Step steps[] = {
        {"Achievement01", 100.0, true, 1},
        {"Achievement01", 50.0, true, 2}, // the stored one has the higher percentage
        {"Achievement01", 75.0, true, 2}, // the second, at 50, takes it
        {"Nothing", 10.0, false, 2},
    };
    for (const Step& step : steps)
    {
        // A list instead of a single bool also shows that the callback ran exactly once.
        std::vector<bool> answers;
        m_Local->ReportProgress(step.id, step.progress, [&](bool ok) { answers.push_back(ok); });
        EXPECT_EQ(answers, std::vector<bool>{step.answer}) << step.id << " " << step.progress;
        size_t count = 0;
        std::vector<SocialRef<Social::IAchievement>> loaded;
        m_Local->LoadAchievements([&](const auto& achievements) { loaded = achievements; });
        count = loaded.size();
        EXPECT_EQ(count, step.achievements) << step.id << " " << step.progress;
    }
    std::vector<SocialRef<Social::IAchievement>> loaded;
    m_Local->LoadAchievements([&](const auto& achievements) { loaded = achievements; });
    ASSERT_EQ(loaded.size(), 2u);
    // The entry at 100 counts as completed and was not lowered by the later reports of 50 and 75.
    EXPECT_TRUE(loaded[0]->get_completed());
    EXPECT_DOUBLE_EQ(loaded[0]->get_percentCompleted(), 100.0);
    EXPECT_FALSE(loaded[1]->get_completed());
    EXPECT_DOUBLE_EQ(loaded[1]->get_percentCompleted(), 75.0);
    EXPECT_TRUE(log.Contains("Achievement ID not found"));
}

// Reporting appends the score and ranks the whole board again by value. For an unknown board the
// answer is false, and the sample board gains nothing from it.
TEST_F(LocalPlatformTest, AReportedScoreOfOneThousandRanksFirst)
{
    SignIn();
    std::vector<bool> answers;
    m_Local->ReportScore(1000, Local::kSampleLeaderboardID, [&](bool ok) { answers.push_back(ok); });
    m_Local->ReportScore(1000, "NoSuchBoard", [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    std::vector<SocialRef<Social::IScore>> scores;
    m_Local->LoadScores(std::string(Local::kSampleLeaderboardID), [&](const auto& loaded) { scores = loaded; });
    // The array keeps its order; only the ranks change.
    EXPECT_EQ(Ranked(scores), (std::vector<std::string>{"300:2", "255:3", "55:4", "10:5", "1000:1"}));
    // The reporter is not passed in: the platform files the score under the local user and builds
    // its text from the number and a suffix.
    EXPECT_EQ(scores.back()->get_userID(), Local::kLocalUserID);
    EXPECT_EQ(scores.back()->get_formattedValue(), std::string("1000") + Local::kScoreSuffix);
}

// Only the identifier is set here. The load has to find the sample board by it and copy the title,
// scores and maximum range into the caller's object.
TEST_F(LocalPlatformTest, ALeaderboardLoadedByIdentifierTakesTheSampleBoard)
{
    SignIn();
    ScriptRef<Social::Impl::Leaderboard> board = Scripting::New<Social::Impl::Leaderboard>();
    board->set_id(Local::kSampleLeaderboardID);
    bool answered = false;
    m_Local->LoadScores(static_cast<Social::ILeaderboard*>(board.Get()), [&](bool ok) { answered = ok; });
    EXPECT_TRUE(answered);
    // The maximum range equals the number of sample scores, four.
    EXPECT_EQ(board->get_maxRange(), 4u);
    EXPECT_EQ(board->get_title(), Local::kSampleLeaderboardTitle);
    EXPECT_EQ(Ranked(board->get_scores()), (std::vector<std::string>{"300:1", "255:2", "55:3", "10:4"}));
    // The load finished within the call, so there is no moment at which a caller could see it as
    // running.
    EXPECT_FALSE(m_Local->GetLoading(board.Get()));
}

TEST_F(LocalPlatformTest, LoadUsersFindsAFriendOnceAndNothingForAnUnknownIdentifier)
{
    SignIn();
    struct Case
    {
        std::vector<std::string> ids;
        std::vector<std::string> names;
    };
    // The names are compared in order, so 1004 before 1002 must give Sam before Julia. An unknown
    // identifier adds no entry, not even a null one.
    const Case cases[] = {
        {{"1001"}, {"Fred"}},
        {{"1004", "1002"}, {"Sam", "Julia"}},
        {{"nobody"}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> names;
        m_Local->LoadUsers(c.ids,
                           [&](const auto& users)
                           {
                               for (const auto& user : users)
                                   names.push_back(user->get_userName());
                           });
        EXPECT_EQ(names, c.names);
    }
    bool loaded = false;
    m_Local->LoadFriends(m_Local->get_localUser().Get(), [&](bool ok) { loaded = ok; });
    EXPECT_TRUE(loaded);
    // The local user's friends are read after LoadFriends has answered.
    EXPECT_EQ(m_Local->get_localUser()->get_friends().size(), 3u);
}

// A pixel is white where x & y is not zero and mid-gray elsewhere, which draws a repeating
// triangle pattern.
TEST_F(LocalPlatformTest, TheDefaultTextureIsWhereXAndYShareABit)
{
    SignIn();
    OrvaneEngine::Texture2D* texture = m_Local->DefaultTextureForTests();
    ASSERT_NE(texture, nullptr);
    // The user shares the platform's texture object and has no copy.
    EXPECT_EQ(m_Local->get_localUser()->get_image(), texture);
    EXPECT_EQ(texture->get_width(), 32);
    struct Pixel
    {
        int x;
        int y;
        float value;
    };
    // 3 & 5 is 1, so that pixel is 1.0; 2 & 5 and 0 & 5 are 0, so those are 0.5; 31 & 31 checks
    // the far corner of the 32-pixel texture.
    for (const Pixel& p : {Pixel{0, 5, 0.5f}, Pixel{3, 5, 1.0f}, Pixel{2, 5, 0.5f}, Pixel{31, 31, 1.0f}})
    {
        const OrvaneEngine::Color color = texture->GetPixel(p.x, p.y);
        // The tolerance leaves room for rounding: in an 8-bit channel 0.5 becomes 127/255 or
        // 128/255.
        EXPECT_NEAR(color.r, p.value, 0.01f) << p.x << "," << p.y;
        EXPECT_NEAR(color.a, 1.0f, 0.01f);
    }
}

// Signing in again does not clear the lists. Three sample descriptions added twice make six, with
// the second copy behind the first.
TEST_F(LocalPlatformTest, EachAuthenticationAppendsAnotherCopyOfTheSamples)
{
    SignIn();
    SignIn();
    std::vector<SocialRef<Social::IAchievementDescription>> descriptions;
    m_Local->LoadAchievementDescriptions([&](const auto& loaded) { descriptions = loaded; });
    ASSERT_EQ(descriptions.size(), 6u);
    EXPECT_EQ(descriptions[1]->get_points(), 20);
    EXPECT_EQ(descriptions[2]->get_points(), 15);
}
} // namespace LocalPlatformTests
