/*
 * Answers social requests from sample data held in memory, with no service behind it. Authenticate
 * comes first: it builds the texture, fills the lists and marks the user signed in, and the load
 * and report requests check that state through VerifyUser. Callbacks run before the request
 * returns, so one that makes another request re-enters the platform. The local user is shared by
 * the whole process, while friends, users, achievements and leaderboards belong to the Local
 * object.
 */
#include "scripting-api/SocialPlatforms/LocalPlatform.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Color.h"
#include "scripting-api/SocialPlatforms/SocialDataObjects.h"
#include "scripting-api/Texture2D.h"

#include <algorithm>
#include <mutex>

namespace OrvaneEngine::SocialPlatforms
{
using Impl::Achievement;
using Impl::AchievementDescription;
using Impl::Leaderboard;
using Impl::LocalUser;
using Impl::Score;
using Impl::UserProfile;

namespace
{
std::mutex s_LocalUserMutex;
ScriptRef<LocalUser> s_LocalUser;

// Makes the user on the first call. The result is a counted copy, so the caller's user stays alive
// after the lock is released, even if ResetForTests drops the shared one.
ScriptRef<LocalUser> SharedLocalUser()
{
    std::lock_guard<std::mutex> lock(s_LocalUserMutex);
    if (!s_LocalUser)
        s_LocalUser = Scripting::New<LocalUser>();
    return s_LocalUser;
}

// Reached when a dynamic_cast gives null, which happens for a foreign implementation and for a
// null argument alike.
[[noreturn]] void InvalidCast()
{
    throw System::InvalidCastException("Specified cast is not valid.");
}

// The new vector can be kept or changed without touching the platform's list, but its elements are
// the same objects, so later changes to them show through.
template<class T, class I>
std::vector<SocialRef<I>> CopyAs(const std::vector<ScriptRef<T>>& list)
{
    std::vector<SocialRef<I>> array;
    array.reserve(list.size());
    for (const ScriptRef<T>& element : list)
        array.emplace_back(static_cast<I*>(element.Get()));
    return array;
}
} // namespace

Local::Local() = default;
Local::~Local() = default;

SocialRef<ILocalUser> Local::get_localUser()
{
    return SocialRef<ILocalUser>(static_cast<ILocalUser*>(SharedLocalUser().Get()));
}

bool Local::VerifyUser()
{
    if (SharedLocalUser()->get_authenticated())
        return true;
    ErrorString("Must authenticate first");
    return false;
}

void Local::Authenticate(ILocalUser* user, BoolCallback callback)
{
    // The cast comes before any change, so a wrong type leaves the platform and the user as they
    // were.
    auto* localUser = dynamic_cast<LocalUser*>(user);
    if (localUser == nullptr)
        InvalidCast();
    // The texture must exist before PopulateStaticData, which gives it to each sample profile and
    // description.
    m_DefaultTexture = CreateDummyTexture(32, 32);
    PopulateStaticData();
    localUser->SetAuthenticated(true);
    localUser->SetUnderage(false);
    localUser->SetUserID(kLocalUserID);
    localUser->SetUserName(kLocalUserName);
    localUser->SetImage(m_DefaultTexture.Get());
    if (callback)
        callback(true);
}

void Local::LoadFriends(ILocalUser* user, BoolCallback callback)
{
    if (!VerifyUser())
        return;
    auto* localUser = dynamic_cast<LocalUser*>(user);
    if (localUser == nullptr)
        InvalidCast();
    localUser->SetFriends(CopyAs<UserProfile, IUserProfile>(m_Friends));
    if (callback)
        callback(true);
}

void Local::LoadUsers(const std::vector<std::string>& userIDs, ProfilesCallback callback)
{
    if (!VerifyUser())
        return;
    std::vector<SocialRef<IUserProfile>> found;
    // Results follow the order of the requested IDs, with m_Users searched before m_Friends for
    // each. Unknown IDs add nothing: after one sign-in, 1004, 9999, 1001 gives Sam, then Fred.
    for (const std::string& id : userIDs)
    {
        for (const ScriptRef<UserProfile>& user : m_Users)
            if (user->get_id() == id)
                found.emplace_back(static_cast<IUserProfile*>(user.Get()));
        for (const ScriptRef<UserProfile>& user : m_Friends)
            if (user->get_id() == id)
                found.emplace_back(static_cast<IUserProfile*>(user.Get()));
    }
    // Unlike the other requests here, a null callback raises an exception. An empty result is
    // still delivered.
    CallUnchecked(callback, found);
}

void Local::ReportProgress(const std::string& id, double progress, BoolCallback callback)
{
    if (!VerifyUser())
        return;
    for (const ScriptRef<Achievement>& achievement : m_Achievements)
    {
        if (achievement->get_id() != id || achievement->get_percentCompleted() > progress)
            continue;
        if (progress >= 100.0)
            achievement->SetCompleted(true);
        achievement->SetHidden(false);
        achievement->SetLastReportedDate(ScriptDateTime::Now());
        achievement->set_percentCompleted(progress);
        if (callback)
            callback(true);
        return;
    }
    // m_Achievements starts empty, so a first report finds nothing above and gets its record here,
    // provided a description has that ID. Achievement02 at 40.0 becomes a visible, uncompleted
    // record dated now.
    for (const ScriptRef<AchievementDescription>& description : m_AchievementDescriptions)
    {
        if (description->get_id() != id)
            continue;
        m_Achievements.push_back(
            Scripting::New<Achievement>(id, progress, progress >= 100.0, false, ScriptDateTime::Now()));
        if (callback)
            callback(true);
        return;
    }
    ErrorString("Achievement ID not found");
    if (callback)
        callback(false);
}

void Local::LoadAchievementDescriptions(DescriptionsCallback callback)
{
    if (!VerifyUser())
        return;
    if (callback)
        callback(CopyAs<AchievementDescription, IAchievementDescription>(m_AchievementDescriptions));
}

void Local::LoadAchievements(AchievementsCallback callback)
{
    if (!VerifyUser())
        return;
    if (callback)
        callback(CopyAs<Achievement, IAchievement>(m_Achievements));
}

void Local::ReportScore(int64_t score, const std::string& board, BoolCallback callback)
{
    if (!VerifyUser())
        return;
    for (const ScriptRef<Leaderboard>& leaderboard : m_Leaderboards)
    {
        if (leaderboard->get_id() != board)
            continue;
        std::vector<SocialRef<IScore>> scores;
        for (const SocialRef<IScore>& existing : leaderboard->get_scores())
        {
            // Every entry is checked before SetScores runs, so a foreign score raises with the
            // board unchanged; null entries are carried over.
            if (existing && dynamic_cast<Score*>(existing.Get()) == nullptr)
                InvalidCast();
            scores.push_back(existing);
        }
        // Adds a row and keeps the player's earlier ones. The rank stays 0 until SortScores next
        // runs on a board holding this score. A score of 120 gets the text 120 followed by
        // kScoreSuffix.
        scores.emplace_back(Scripting::New<Score>(board, score, SharedLocalUser()->get_id(), ScriptDateTime::Now(),
                                                  std::to_string(score) + kScoreSuffix, 0));
        leaderboard->SetScores(std::move(scores));
        if (callback)
            callback(true);
        return;
    }
    ErrorString("Leaderboard not found");
    if (callback)
        callback(false);
}

void Local::LoadScores(const std::string& leaderboardID, ScoresCallback callback)
{
    if (!VerifyUser())
        return;
    for (const ScriptRef<Leaderboard>& leaderboard : m_Leaderboards)
    {
        if (leaderboard->get_id() != leaderboardID)
            continue;
        SortScores(*leaderboard);
        if (callback)
            callback(leaderboard->get_scores());
        return;
    }
}

void Local::LoadScores(ILeaderboard* board, BoolCallback callback)
{
    if (!VerifyUser())
        return;
    auto* target = dynamic_cast<Leaderboard*>(board);
    if (target == nullptr)
        InvalidCast();
    for (const ScriptRef<Leaderboard>& leaderboard : m_Leaderboards)
    {
        if (leaderboard->get_id() != target->get_id())
            continue;
        // Fills the caller's board from the stored one with the same ID. The Score objects are
        // shared by both, so the ranks written below show up in the stored board too.
        target->SetTitle(leaderboard->get_title());
        target->SetScores(leaderboard->get_scores());
        target->SetMaxRange(static_cast<uint32_t>(leaderboard->get_scores().size()));
    }
    SortScores(*target);
    SetLocalPlayerScore(*target);
    if (callback)
        callback(true);
}

bool Local::GetLoading(ILeaderboard* board)
{
    if (!VerifyUser())
        return false;
    auto* leaderboard = dynamic_cast<Leaderboard*>(board);
    if (leaderboard == nullptr)
        InvalidCast();
    // The stored flag, which this platform never sets.
    return false;
}

void Local::ShowAchievementsUI()
{
    LogString("ShowAchievementsUI not implemented");
}

void Local::ShowLeaderboardUI()
{
    LogString("ShowLeaderboardUI not implemented");
}

SocialRef<ILeaderboard> Local::CreateLeaderboard()
{
    // The new board is not added to m_Leaderboards; its ID is what ties it to a stored board when
    // LoadScores fills it.
    return Scripting::New<Leaderboard>();
}

SocialRef<IAchievement> Local::CreateAchievement()
{
    return Scripting::New<Achievement>();
}

void Local::SortScores(Leaderboard& board)
{
    std::vector<Score*> list;
    for (const SocialRef<IScore>& score : board.get_scores())
    {
        auto* concrete = dynamic_cast<Score*>(score.Get());
        if (concrete == nullptr)
            InvalidCast();
        list.push_back(concrete);
    }
    // Highest value first, then ranks from 1: with 100 reported to the sample board, the values
    // 300, 255, 100, 55, 10 get ranks 1 to 5. Equal values get neighbouring ranks in no fixed
    // order, because std::sort is not stable.
    std::sort(list.begin(), list.end(), [](const Score* a, const Score* b) { return a->get_value() > b->get_value(); });
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetRank(static_cast<int32_t>(i + 1));
}

void Local::SetLocalPlayerScore(Leaderboard& board)
{
    // Copied because get_id returns a reference into a user that the temporary ScriptRef may be
    // the last to hold.
    const std::string id = SharedLocalUser()->get_id();
    for (const SocialRef<IScore>& score : board.get_scores())
        if (score && score->get_userID() == id)
        {
            board.SetLocalUserScore(score);
            return;
        }
}

void Local::PopulateStaticData()
{
    Texture2D* image = m_DefaultTexture.Get();
    m_Friends.push_back(Scripting::New<UserProfile>("Fred", "1001", true, UserState::Online, image));
    m_Friends.push_back(Scripting::New<UserProfile>("Julia", "1002", true, UserState::Online, image));
    m_Friends.push_back(Scripting::New<UserProfile>("Jeff", "1003", true, UserState::Online, image));
    m_Users.push_back(Scripting::New<UserProfile>("Sam", "1004", false, UserState::Offline, image));
    m_Users.push_back(Scripting::New<UserProfile>("Max", "1005", false, UserState::Offline, image));
    m_AchievementDescriptions.push_back(Scripting::New<AchievementDescription>(
        "Achievement01", "First achievement", image, "Get first achievement", "Received first achievement", false, 10));
    m_AchievementDescriptions.push_back(
        Scripting::New<AchievementDescription>("Achievement02", "Second achievement", image, "Get second achievement",
                                               "Received second achievement", false, 20));
    m_AchievementDescriptions.push_back(Scripting::New<AchievementDescription>(
        "Achievement03", "Third achievement", image, "Get third achievement", "Received third achievement", false, 15));
    ScriptRef<Leaderboard> board = Scripting::New<Leaderboard>();
    board->SetTitle(kSampleLeaderboardTitle);
    board->set_id(kSampleLeaderboardID);
    const ScriptDateTime yesterday = ScriptDateTime::Now().AddDays(-1);
    // The user IDs are those of sample profiles above, and the ranks already match the descending
    // values, so the board is consistent before SortScores first runs.
    const struct
    {
        int64_t value;
        const char* formatted;
        const char* user;
        int32_t rank;
    } samples[] = {
        {300, "300 points", "1001", 1},
        {255, "255 points", "1002", 2},
        {55, "55 points", "1003", 3},
        {10, "10 points", "1004", 4},
    };
    std::vector<SocialRef<IScore>> scores;
    for (const auto& sample : samples)
        scores.emplace_back(Scripting::New<Score>(kSampleLeaderboardID, sample.value, sample.user, yesterday,
                                                  sample.formatted, sample.rank));
    board->SetScores(std::move(scores));
    m_Leaderboards.push_back(board);
}

ScriptRef<Texture2D> Local::CreateDummyTexture(int width, int height)
{
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(width, height);
    // A pixel is white where x and y share a set bit and grey elsewhere: (1, 1) and (3, 2) are
    // white, (1, 2) is grey, and row 0 and column 0 are wholly grey.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texture->SetPixel(x, y, (x & y) > 0 ? Color(1.0f, 1.0f, 1.0f, 1.0f) : Color(0.5f, 0.5f, 0.5f, 1.0f));
    texture->Apply();
    return texture;
}

void Local::ResetForTests()
{
    // Declared before the lock so that it is destroyed after it: the old user is released with the
    // mutex already free, and its destructor may then reach SharedLocalUser without a deadlock.
    ScriptRef<LocalUser> previous;
    std::lock_guard<std::mutex> lock(s_LocalUserMutex);
    previous = std::move(s_LocalUser);
}
} // namespace OrvaneEngine::SocialPlatforms
