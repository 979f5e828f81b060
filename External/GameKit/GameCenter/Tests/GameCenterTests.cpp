/*
 * Checks which script calls each request causes, in what order, and whether they come during the
 * request, from the service's thread or from a frame. Most tests swap in a scripted service, a
 * recorder that turns calls into text lines and a fake texture maker, then drain the service
 * before reading the lines. Two further fixtures run on the scripting runtime, one to look at real
 * textures and one to call script methods by name. The hooks outlive a single test, so the
 * fixtures install them in SetUp and undo them in TearDown.
 */
#include "External/GameKit/GameCenter/GameCenter.h"
#include "External/GameKit/GameCenter/Testing/ScriptedGameService.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace
{
// Writes each call into the scripts as one line.
class RecordingScripts : public GameCenterScripts
{
public:
    // Runs on the main thread or on the service's worker, so the line is built in a local and the
    // lock covers just the append. A friend call reads "SetFriends A/G:a/friend 0": method, name,
    // identifier, friend mark, index.
    void Deliver(const GcCall& call) override
    {
        std::string line = call.method;
        switch (call.kind)
        {
        case GcCall::kNone:
            break;
        case GcCall::kBool:
            line += call.flag ? " true" : " false";
            break;
        case GcCall::kInt:
        case GcCall::kUInt:
            line += " " + std::to_string(call.number);
            break;
        case GcCall::kProfile:
            line += " " + call.profile.userName + "/" + call.profile.userID +
                    (call.profile.isFriend ? "/friend " : "/- ") + std::to_string(call.number);
            break;
        case GcCall::kImage:
            // Records whether an image came, not its address. A conversion refused off the main
            // thread would therefore show up as "none".
            line += " " + std::to_string(call.number) + (call.image != nullptr ? " texture" : " none");
            break;
        case GcCall::kDescription:
            line += " " + std::to_string(call.number);
            break;
        case GcCall::kAchievements:
            // The percentage is cut to a whole number, so 59.9 would be written as 59.
            for (const GcAchievementData& achievement : call.achievements)
                line +=
                    " " + achievement.identifier + "=" + std::to_string(static_cast<int>(achievement.percentCompleted));
            break;
        case GcCall::kScores:
            // Identifier and formatted value are joined by a colon; a score without a formatted
            // value ends in a bare colon, as in "G:me:".
            for (const GcScoreData& score : call.scores)
                line += " " + score.playerID + ":" + score.formattedValue;
            break;
        case GcCall::kScore:
            line += " " + call.score.playerID;
            break;
        case GcCall::kString:
            line += " " + call.text;
            break;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lines.push_back(line);
    }
    // Empties the record, so a second call returns just what arrived in between. Drain the service
    // first, or lines from its worker may still be missing.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> lines;
        lines.swap(m_Lines);
        return lines;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
};

GameService::Player MakePlayer(const std::string& alias, const std::string& id)
{
    GameService::Player player;
    player.alias = alias;
    player.playerID = id;
    return player;
}

GameService::Achievement MakeAchievement(const std::string& id, double percent)
{
    GameService::Achievement achievement;
    achievement.identifier = id;
    achievement.percentComplete = percent;
    // Derived from the percentage as a service would: 60 gives false, 100 gives true.
    achievement.completed = percent >= 100.0;
    return achievement;
}

// Stands in for the texture maker: counts conversions off the main thread, where script
// objects must not be made.
std::atomic<int> s_ConversionsOffMainThread{0};
// Only its address matters, as a script object that is not null.
int s_Texture = 0;
GcScriptObject RecordingConverter(const GameService::Image*)
{
    if (!Thread::CurrentThreadIsMainThread())
    {
        ++s_ConversionsOffMainThread;
        return nullptr;
    }
    return &s_Texture;
}

class GameCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameCenter::ResetForTests();
        s_ConversionsOffMainThread = 0;
        SetGameCenterImageConverter(&RecordingConverter);
        SetGameCenterScripts(&m_Scripts);
        GameService::SetGameServiceForTests(&m_Service);
    }
    void TearDown() override
    {
        // The worker may still be calling into m_Scripts, so it has to go idle before the hooks
        // are taken away. It also makes the conversion count checked at the end final.
        m_Service.Drain();
        GameService::SetGameServiceForTests(nullptr);
        SetGameCenterScripts(nullptr);
        SetGameCenterImageConverter(nullptr);
        GameCenter::ResetForTests();
        EXPECT_EQ(s_ConversionsOffMainThread.load(), 0);
    }
    // The frames until the queue is empty: one queued result per frame, after the images
    // that arrived since the last one.
    std::vector<std::string> Frames()
    {
        // Lets every answer reach the queue or the image list first, since the loop below does not
        // wait for the worker again.
        m_Service.Drain();
        std::vector<std::string> delivered;
        // Both counts are needed: once friend photos have arrived, the callback queue can still be
        // empty while the images wait, and the completion is queued only when they are handed
        // over.
        while (GameCenter::QueuedCallbackCountForTests() > 0 || GameCenter::PendingMainThreadWorkForTests() > 0)
        {
            const size_t before = GameCenter::QueuedCallbackCountForTests();
            const bool images = GameCenter::PendingMainThreadWorkForTests() > 0;
            GameCenter::ExecuteGameCenterCallbacks();
            EXPECT_EQ(GameCenter::PendingMainThreadWorkForTests(), 0u);
            // Frames with images are left out because handing them over can queue a completion.
            // For three friends the queue holds 0 before the frame and 0 after it, as the
            // completion is added and delivered within it, so "one less" would not hold.
            if (!images)
                EXPECT_EQ(GameCenter::QueuedCallbackCountForTests(), before - 1);
            // Takes everything recorded since the last Take, including calls the worker made
            // before the first frame. A test that must tell the two apart calls Take before
            // Frames.
            for (std::string& line : m_Scripts.Take())
                delivered.push_back("frame: " + line);
        }
        return delivered;
    }

    RecordingScripts m_Scripts;
    // Declared after m_Scripts and so destroyed first: its worker is joined while the recorder
    // still exists.
    ScriptedGameService m_Service;
};

using Lines = std::vector<std::string>;

// Uses no fixture, so it installs and removes the recorder itself. The lines are read without
// running a frame, and the empty queue at the end shows that nothing was put off.
TEST(GameCenterWithoutService, NothingIsThereAndEverythingAnswersAtOnce)
{
    GameCenter::ResetForTests();
    RecordingScripts scripts;
    SetGameCenterScripts(&scripts);
    GcLocalUser::Authenticate();
    GcLocalUser::LoadFriends();
    EXPECT_EQ(scripts.Take(), (Lines{"AuthenticateCallbackWrapper 0", "FriendsCallbackWrapper 0"}));
    EXPECT_FALSE(GcLocalUser::GetAuthenticated());
    EXPECT_EQ(GcLocalUser::GetUserName(), "");
    EXPECT_EQ(GcLocalUser::GetUserID(), "");
    EXPECT_EQ(GameCenter::QueuedCallbackCountForTests(), 0u);
    // The recorder is a local; the hook must not point to it after the test returns.
    SetGameCenterScripts(nullptr);
}

// There is no Drain before Take, so the line can only be there if the call itself delivered it.
TEST_F(GameCenterTest, AuthenticationWhenAlreadyAuthenticatedAnswersDuringTheCall)
{
    m_Service.authenticated = true;
    m_Service.localPlayer = MakePlayer("Ann", "G:1");
    GcLocalUser::Authenticate();
    EXPECT_EQ(m_Scripts.Take(), (Lines{"AuthenticateCallbackWrapper 1"}));
    EXPECT_EQ(GameCenter::QueuedCallbackCountForTests(), 0u);
    EXPECT_EQ(GcLocalUser::GetUserName(), "Ann");
    EXPECT_EQ(GcLocalUser::GetUserID(), "G:1");
}

TEST_F(GameCenterTest, AuthenticationThatSucceedsLaterIsQueuedAfterThePhoto)
{
    m_Service.localPlayer = MakePlayer("Ann", "G:1");
    GcLocalUser::Authenticate();
    EXPECT_EQ(Frames(), (Lines{"frame: AuthenticateCallbackWrapper 1"}));
    m_Service.authenticatesOnRequest = false;
    // The first request turned this flag on and the scripted service keeps it on, so both flags
    // must be off for the second request to be refused.
    m_Service.authenticated = false;
    GcLocalUser::Authenticate();
    EXPECT_EQ(Frames(), (Lines{"frame: AuthenticateCallbackWrapper 0"}));
}

// The list itself comes straight from the service's thread, with the count first and then one line
// per friend, before any frame runs. Only the textures and the completion wait for the main
// thread.
TEST_F(GameCenterTest, AFriendListOfThree)
{
    m_Service.authenticated = true;
    m_Service.friends = {MakePlayer("A", "G:a"), MakePlayer("B", "G:b"), MakePlayer("C", "G:c")};
    GcLocalUser::LoadFriends();
    m_Service.Drain();
    EXPECT_EQ(m_Scripts.Take(), (Lines{"ClearFriends 3", "SetFriends A/G:a/friend 0", "SetFriends B/G:b/friend 1",
                                       "SetFriends C/G:c/friend 2"}));
    // The photos become textures in the next frame, on the main thread, and complete the list
    // in that same frame.
    EXPECT_EQ(GameCenter::PendingMainThreadWorkForTests(), 3u);
    Lines frames = Frames();
    ASSERT_EQ(frames.size(), 4u);
    // The completion has to come last, after the three images. The images' order among themselves
    // is not promised here, so the rest is sorted before comparing.
    EXPECT_EQ(frames.back(), "frame: TriggerFriendsCallbackWrapper 1");
    frames.pop_back();
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (Lines{"frame: SetFriendImage 0 texture", "frame: SetFriendImage 1 texture",
                             "frame: SetFriendImage 2 texture"}));
}

TEST_F(GameCenterTest, AnEmptyUserListCompletesAtOnce)
{
    GcLocalUser::LoadUsers({});
    // Counted before any Drain: the completion is queued by the calling thread, without asking the
    // service.
    EXPECT_EQ(GameCenter::QueuedCallbackCountForTests(), 1u);
    EXPECT_EQ(Frames(), (Lines{"frame: TriggerUsersCallbackWrapper"}));
    EXPECT_TRUE(m_Scripts.Take().empty());
}

// G:b is in both lists and the photo of G:x fails. Neither may disturb the counting: the failed
// photo still produces an image call, giving three for the users and two for the friends, and each
// list ends with a single completion.
TEST_F(GameCenterTest, FriendAndUserListsLoadingTogetherEachCompleteOnce)
{
    m_Service.authenticated = true;
    m_Service.friends = {MakePlayer("A", "G:a"), MakePlayer("B", "G:b")};
    m_Service.players = {
        {"G:b", MakePlayer("B", "G:b")}, {"G:x", MakePlayer("X", "G:x")}, {"G:y", MakePlayer("Y", "G:y")}};
    m_Service.photoErrors = {"G:x"};
    GcLocalUser::LoadFriends();
    GcLocalUser::LoadUsers({"G:x", "G:b", "G:y"});
    m_Service.Drain();
    const Lines direct = m_Scripts.Take();
    EXPECT_EQ(std::count(direct.begin(), direct.end(), "SetUser X/G:x/- 0"), 1);
    EXPECT_EQ(std::count(direct.begin(), direct.end(), "SetUser B/G:b/friend 1"), 1);
    Lines frames = Frames();
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                            [](const std::string& l) { return l.rfind("frame: SetUserImage", 0) == 0; }),
              3);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                            [](const std::string& l) { return l.rfind("frame: SetFriendImage", 0) == 0; }),
              2);
    // Drops the image lines, already counted above, so that just the completions remain. They are
    // sorted because either list may finish first.
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [](const std::string& l) { return l.find("Image ") != std::string::npos; }),
                 frames.end());
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (Lines{"frame: TriggerFriendsCallbackWrapper 1", "frame: TriggerUsersCallbackWrapper"}));
}

TEST_F(GameCenterTest, ProgressBelowTheCachedOneIsNotReported)
{
    m_Service.achievements = {MakeAchievement("a.sixty", 60.0), MakeAchievement("a.done", 100.0)};
    // The first report makes the module load the achievements, and the answer to that load decides
    // about the report. Drain covers both steps because the second is started from the first one's
    // completion. Here 50 is below the loaded 60, so the scripts get 0 and the service is not
    // asked.
    GcAchievement::ReportProgress("a.sixty", 50.0);
    EXPECT_EQ(Frames(), (Lines{"frame: ProgressCallbackWrapper 0"}));
    EXPECT_TRUE(m_Service.reported.empty());

    GcAchievement::ReportProgress("a.sixty", 70.0);
    EXPECT_EQ(Frames(), (Lines{"frame: ProgressCallbackWrapper 1"}));
    ASSERT_EQ(m_Service.reported.size(), 1u);
    EXPECT_EQ(m_Service.reported[0].percentComplete, 70.0);

    // A completed achievement refuses an equal value and a higher one alike, so 150 against the
    // loaded 100 also answers 0.
    for (double progress : {100.0, 150.0})
    {
        GcAchievement::ReportProgress("a.done", progress);
        EXPECT_EQ(Frames(), (Lines{"frame: ProgressCallbackWrapper 0"}));
    }
    // A new identifier is reported with the banner setting; the cache was loaded only once.
    GcAchievement::ShowDefaultAchievementBanner(true);
    GcAchievement::ReportProgress("a.new", 10.0);
    EXPECT_EQ(Frames(), (Lines{"frame: ProgressCallbackWrapper 1"}));
    ASSERT_EQ(m_Service.reported.size(), 2u);
    EXPECT_TRUE(m_Service.reported[1].showsCompletionBanner);
    EXPECT_EQ(m_Service.achievementLoads, 1);
}

// Without a loaded list there is nothing to compare with, so the report ends as failed instead of
// being sent on unchecked.
TEST_F(GameCenterTest, AFailedFirstLoadReportsTheProgressAsFailed)
{
    m_Service.achievementsError = "offline";
    GcAchievement::ReportProgress("a", 10.0);
    EXPECT_EQ(Frames(), (Lines{"frame: ProgressCallbackWrapper 0"}));
    EXPECT_TRUE(m_Service.reported.empty());
}

TEST_F(GameCenterTest, LoadScoresAsksForTheBestScoreOfAllTime)
{
    GameService::Score best;
    best.playerID = "G:a";
    best.formattedValue = "1,000";
    m_Service.scores.scores = {best};
    GcScore::LoadScores("board");
    m_Service.Drain();
    ASSERT_EQ(m_Service.queries.size(), 1u);
    const GameService::LeaderboardQuery& query = m_Service.queries[0];
    EXPECT_EQ(query.identifier, "board");
    EXPECT_EQ(query.timeScope, 2);
    // Ranks count from 1, so location 1 with length 1 asks for the top entry alone.
    EXPECT_EQ(query.rangeLocation, 1);
    EXPECT_EQ(query.rangeLength, 1);
    // Read after Drain without a frame: these scores go out from the service's thread and bypass
    // the queue, unlike the completion of a script leaderboard.
    EXPECT_EQ(m_Scripts.Take(), (Lines{"ScoreLoaderCallbackWrapper G:a:1,000"}));
    EXPECT_EQ(GameCenter::QueuedCallbackCountForTests(), 0u);
}

// The constructor asks for the two players and LoadScores follows before they are known, so the
// query has to wait for them and then carry both identifiers. The object is registered before
// loading because the results are addressed to it.
TEST_F(GameCenterTest, AScriptLeaderboardGetsItsScoresRangeAndTitle)
{
    GameService::Score mine;
    mine.playerID = "G:me";
    m_Service.scores.scores = {mine};
    m_Service.scores.localPlayerScore = mine;
    m_Service.scores.maxRange = 42;
    m_Service.scores.title = "Weekly";
    m_Service.players = {{"G:me", MakePlayer("Me", "G:me")}, {"G:b", MakePlayer("B", "G:b")}};
    int self = 0;
    GcLeaderboard board({"G:me", "G:b"});
    board.RegisterManagedSelf(&self);
    board.LoadScores("board", 1, 10, 0, 1);
    m_Service.Drain();
    // Loading ends when the results have been handed over, even though LeaderboardCallbackWrapper
    // is still queued and needs a frame.
    EXPECT_FALSE(board.Loading());
    EXPECT_EQ(m_Service.queries.at(0).playerIDs, (Lines{"G:me", "G:b"}));
    EXPECT_EQ(m_Scripts.Take(), (Lines{"SetScores G:me:", "SetLocalScore G:me", "SetMaxRange 42", "SetTitle Weekly"}));
    EXPECT_EQ(Frames(), (Lines{"frame: LeaderboardCallbackWrapper 1"}));
}

// Two outcomes of looking up the players. When some are found, the query is limited to those:
// G:gone is dropped and G:b stays. When the lookup fails, the error is logged and the waiting
// request goes out with no player limit.
TEST_F(GameCenterTest, ALeaderboardForGivenUsersWaitsForThemOrFallsBack)
{
    m_Service.players = {{"G:b", MakePlayer("B", "G:b")}};
    int self = 0;
    {
        GcLeaderboard board({"G:b", "G:gone"});
        board.RegisterManagedSelf(&self);
        board.LoadScores("board", 1, 10, 0, 2);
        m_Service.Drain();
        ASSERT_EQ(m_Service.queries.size(), 1u);
        EXPECT_EQ(m_Service.queries[0].playerIDs, (Lines{"G:b"}));
    }
    // Created after the first half, so the message found below can only come from the failing
    // lookup.
    CapturedLog log;
    m_Service.playersError = "unknown players";
    GcLeaderboard plain({"G:x"});
    plain.RegisterManagedSelf(&self);
    plain.LoadScores("board", 1, 10, 0, 2);
    m_Service.Drain();
    EXPECT_TRUE(log.Contains("Failed to init leaderboard with player ids (G:x)"));
    ASSERT_EQ(m_Service.queries.size(), 2u);
    EXPECT_TRUE(m_Service.queries[1].playerIDs.empty());
}

// The second achievements call is ignored, while the leaderboard still opens because it is the
// other kind, giving 1, 0. CloseScreen ends the one shown last, the leaderboard, so that kind may
// open again and adds another 0. Both leaderboard overloads count as one kind.
TEST_F(GameCenterTest, OneScreenOfEachKindAtATime)
{
    ShowAchievementsUI();
    ShowAchievementsUI();
    ShowLeaderboardUI("board", 1);
    EXPECT_EQ(m_Service.screens, (std::vector<int>{1, 0}));
    m_Service.CloseScreen();
    ShowLeaderboardUI();
    EXPECT_EQ(m_Service.screens, (std::vector<int>{1, 0, 0}));
}

TEST_F(GameCenterTest, TwoResultsQueuedTogetherArriveInTwoFrames)
{
    GcScore::ReportScore(5, "board");
    GcAchievement::ResetAllAchievements();
    m_Service.Drain();
    ASSERT_EQ(GameCenter::QueuedCallbackCountForTests(), 2u);
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(m_Scripts.Take(), (Lines{"ScoreCallbackWrapper 1"}));
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(m_Scripts.Take(), (Lines{"TriggerResetAchievementCallback 1"}));
    // A frame with an empty queue must do nothing.
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_TRUE(m_Scripts.Take().empty());
}

TEST_F(GameCenterTest, AFailedDescriptionLoadIsLoggedAndCompletesEmpty)
{
    CapturedLog log;
    m_Service.descriptionsError = "server down";
    GcAchievementDescription::LoadAchievementDescriptions();
    // The "frame:" mark does not prove these lines came from a frame, as nothing was taken
    // beforehand. What counts is that the scripts are told to clear their list and still get the
    // completion.
    EXPECT_EQ(Frames(),
              (Lines{"frame: ClearAchievementDescriptions 0", "frame: TriggerAchievementDescriptionCallback"}));
    EXPECT_TRUE(m_Scripts.Take().empty());
    EXPECT_TRUE(log.Contains("Failed to load achievement descriptions server down"));

    GameService::AchievementDescription description;
    description.identifier = "d";
    // The scripted service answers with an empty list for as long as an error is set, so the error
    // goes before the descriptions are filled in.
    m_Service.descriptionsError.clear();
    m_Service.descriptions = {description, description};
    GcAchievementDescription::LoadAchievementDescriptions();
    m_Service.Drain();
    EXPECT_EQ(m_Scripts.Take(),
              (Lines{"ClearAchievementDescriptions 2", "SetAchievementDescription 0", "SetAchievementDescription 1"}));
    EXPECT_EQ(Frames(), (Lines{"frame: SetAchievementDescriptionImage 0 texture",
                               "frame: SetAchievementDescriptionImage 1 texture",
                               "frame: TriggerAchievementDescriptionCallback"}));
}
} // namespace

namespace
{
// Keeps the script objects the calls carried.
class ImageScripts : public GameCenterScripts
{
public:
    void Deliver(const GcCall& call) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (call.kind == GcCall::kImage)
            images.push_back(call.image);
    }
    std::mutex m_Mutex;
    std::vector<GcScriptObject> images;
};

::Texture2D* NativeTexture(GcScriptObject wrapper)
{
    // The wrapper's cached pointer is a plain Object. The dynamic_cast turns a missing native
    // object or one of another type into null, which the tests assert against before reading
    // sizes.
    return dynamic_cast<::Texture2D*>(
        static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(static_cast<ScriptingObjectPtr>(wrapper))));
}

// Leaves the image converter alone, so the default one makes real textures. That needs the
// scripting runtime, which is why the base SetUp runs first and its TearDown last, after the
// module has let go of its cached objects.
class GameCenterTextureTest : public ScriptingTesting::ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        GameCenter::ResetForTests();
        SetGameCenterScripts(&m_Scripts);
        GameService::SetGameServiceForTests(&m_Service);
    }
    void TearDown() override
    {
        m_Service.Drain();
        GameService::SetGameServiceForTests(nullptr);
        SetGameCenterScripts(nullptr);
        GameCenter::ResetForTests();
        ScriptingManagerTest::TearDown();
    }
    ImageScripts m_Scripts;
    ScriptedGameService m_Service;
};

TEST_F(GameCenterTextureTest, PhotosAndAchievementImagesBecomeTexturesOfTheirSize)
{
    m_Service.authenticated = true;
    m_Service.friends = {MakePlayer("A", "G:a")};
    GameService::AchievementDescription description;
    description.identifier = "d";
    m_Service.descriptions = {description};
    GcLocalUser::LoadFriends();
    GcAchievementDescription::LoadAchievementDescriptions();
    m_Service.Drain();
    // Both answers are in by now, yet no image was delivered: textures are made on the main
    // thread, and the single frame below converts both.
    EXPECT_TRUE(m_Scripts.images.empty());
    GameCenter::ExecuteGameCenterCallbacks();

    ASSERT_EQ(m_Scripts.images.size(), 2u);
    std::vector<std::pair<int, int>> sizes;
    for (GcScriptObject image : m_Scripts.images)
    {
        ::Texture2D* texture = NativeTexture(image);
        ASSERT_NE(texture, nullptr);
        sizes.emplace_back(texture->GetDataWidth(), texture->GetDataHeight());
    }
    std::sort(sizes.begin(), sizes.end());
    // The scripted photo is 16 x 16; the description image is an empty one.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{0, 0}, {16, 16}}));
}

// No photo was ever requested, so GetUserImage has to fall back to the empty texture.
TEST_F(GameCenterTextureTest, WithoutAPhotoTheLocalUserHasAnEmptyTexture)
{
    ::Texture2D* texture = NativeTexture(GcLocalUser::GetUserImage());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 76);
    EXPECT_EQ(texture->GetDataHeight(), 76);
}
} // namespace

namespace
{
// The script side of the platform, as the engine library declares it.
std::mutex s_PlatformCallsMutex;
std::vector<std::string> s_PlatformCalls;
void RecordPlatformCall(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_PlatformCallsMutex);
    // A thread not attached to the scripting runtime has no current domain. The mark makes such a
    // call differ from the expected text, so a plain "clear 0" shows that the service's thread was
    // attached.
    s_PlatformCalls.push_back(call + (mono_domain_get() != nullptr ? "" : " (detached)"));
}
struct ScriptPlatform
{
    // The recorder writes this call's argument as the number 1; here it has to arrive as the bool
    // the script method declares.
    static void AuthenticateCallbackWrapper(bool ok) { RecordPlatformCall(ok ? "auth true" : "auth false"); }
    static void ClearFriends(int count) { RecordPlatformCall("clear " + std::to_string(count)); }
    static void TriggerUsersCallbackWrapper() { RecordPlatformCall("users done"); }
    // Notes the call before throwing, so a test can tell a method that ran and threw from one that
    // was never reached.
    static void ProgressCallbackWrapper(bool)
    {
        RecordPlatformCall("progress");
        throw System::InvalidOperationException("script trouble");
    }
};

class GameCenterByNameTest : public ScriptingTesting::MonoManagerTest
{
protected:
    void SetUp() override
    {
        MonoManagerTest::SetUp();
        s_PlatformCalls.clear();
        // The library has to be loaded before its class can be looked up, and the class found
        // before its methods can be given code. Methods not listed below stay without code.
        m_Manager->SetAssemblyNames({"OrvaneEngine.dll"});
        WriteAssemblyFile("OrvaneEngine.dll");
        ASSERT_EQ(m_Manager->ReloadAssembly(), MonoManager::kEverythingLoaded);
        // The loaded engine library names these methods; the test gives them their code.
        constexpr int kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
        MonoClass* platform = m_Manager->GetMonoClass("GameCenterPlatform", "OrvaneEngine.SocialPlatforms.GameCenter");
        ASSERT_NE(platform, nullptr);
        ManagedClassBuilder(platform)
            .Method<&ScriptPlatform::AuthenticateCallbackWrapper>("AuthenticateCallbackWrapper", kStatic)
            .Method<&ScriptPlatform::ClearFriends>("ClearFriends", kStatic)
            .Method<&ScriptPlatform::TriggerUsersCallbackWrapper>("TriggerUsersCallbackWrapper", kStatic)
            .Method<&ScriptPlatform::ProgressCallbackWrapper>("ProgressCallbackWrapper", kStatic);
        GameCenter::ResetForTests();
        // Null selects the default delivery, the part under test, which finds the methods by name.
        // TearDown therefore has no scripts hook to restore.
        SetGameCenterScripts(nullptr);
        SetGameCenterImageConverter(&RecordingConverter);
        GameService::SetGameServiceForTests(&m_Service);
    }
    void TearDown() override
    {
        // Completions on the worker call into the scripting runtime, so they must be finished
        // before the base class takes it down.
        m_Service.Drain();
        GameService::SetGameServiceForTests(nullptr);
        SetGameCenterImageConverter(nullptr);
        GameCenter::ResetForTests();
        MonoManagerTest::TearDown();
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(s_PlatformCallsMutex);
        std::vector<std::string> calls;
        calls.swap(s_PlatformCalls);
        return calls;
    }
    ScriptedGameService m_Service;
};

TEST_F(GameCenterByNameTest, ResultsReachTheScriptMethodsByNameWithTheirArguments)
{
    m_Service.authenticated = true;
    GcLocalUser::Authenticate();
    GcLocalUser::LoadUsers({});
    GameCenter::ExecuteGameCenterCallbacks();
    // The authentication answer came during the call and the users' completion from the frame,
    // hence this order.
    EXPECT_EQ(Calls(), (Lines{"auth true", "users done"}));

    // An answer on the service's thread attaches it for the call.
    GcLocalUser::LoadFriends();
    m_Service.Drain();
    EXPECT_EQ(Calls(), (Lines{"clear 0"}));
    GameCenter::ExecuteGameCenterCallbacks(); // the empty list's completion: a method without code here
}

TEST_F(GameCenterByNameTest, AMissingMethodIsLoggedAndAThrowingOneReported)
{
    CapturedLog log;
    m_Service.authenticated = false;
    m_Service.authenticatesOnRequest = false;
    // While not authenticated the request answers on this thread during the call, so the log can
    // be checked without a Drain.
    GcLocalUser::LoadFriends(); // answers FriendsCallbackWrapper, which the library lacks
    EXPECT_TRUE(log.Contains("GameCenter: no script method FriendsCallbackWrapper")) << log.Text();

    // The list is shared with other tests; emptying it makes the count of one below belong to this
    // test.
    ScriptingTesting::ScriptExceptions().clear();
    GcAchievement::ReportProgress("a", 10.0);
    m_Service.Drain();
    // The loop ends only if an entry leaves the queue even when its method throws. The single
    // "progress" afterwards shows that it was not delivered twice.
    while (GameCenter::QueuedCallbackCountForTests() > 0)
        GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(Calls(), (Lines{"progress"}));
    ASSERT_EQ(ScriptingTesting::ScriptExceptions().size(), 1u);
    EXPECT_EQ(ScriptingTesting::ScriptExceptions()[0].message, "InvalidOperationException: script trouble");
}
} // namespace
