#pragma once
// OrvaneEngine.SocialPlatforms.Local: a social platform in memory, for trying social features
// without a service. Authenticating fills it with fixed sample data (three friends, two other
// users, three achievement descriptions, one leaderboard of four scores); reports change that
// data in memory, and nothing is kept between runs. Before authentication every request logs
// an error and calls nothing back.
#include "scripting-api/SocialPlatforms/ISocialPlatform.h"

#include <string>
#include <vector>

namespace OrvaneEngine::SocialPlatforms::Impl
{
class UserProfile;
class LocalUser;
class Achievement;
class AchievementDescription;
class Leaderboard;
} // namespace OrvaneEngine::SocialPlatforms::Impl

namespace OrvaneEngine::SocialPlatforms
{
class Local : public MonoObject, public ISocialPlatform
{
public:
    // The sample texts scripts and tests refer to.
    static constexpr const char* kLocalUserID = "1000";
    static constexpr const char* kLocalUserName = "Lerpz";
    static constexpr const char* kSampleLeaderboardID = "Leaderboard01";
    static constexpr const char* kSampleLeaderboardTitle = "High Scores";
    static constexpr const char* kScoreSuffix = " points";

    Local();
    ~Local() override;

    MonoObject& ScriptObject() override { return *this; }
    // Shared by every Local platform.
    SocialRef<ILocalUser> get_localUser() override;
    // The user must be a LocalUser, else InvalidCastException.
    void Authenticate(ILocalUser* user, BoolCallback callback) override;
    void LoadFriends(ILocalUser* user, BoolCallback callback) override;
    void LoadUsers(const std::vector<std::string>& userIDs, ProfilesCallback callback) override;
    void ReportProgress(const std::string& id, double progress, BoolCallback callback) override;
    void LoadAchievementDescriptions(DescriptionsCallback callback) override;
    void LoadAchievements(AchievementsCallback callback) override;
    void ReportScore(int64_t score, const std::string& board, BoolCallback callback) override;
    void LoadScores(const std::string& leaderboardID, ScoresCallback callback) override;
    void LoadScores(ILeaderboard* board, BoolCallback callback) override;
    bool GetLoading(ILeaderboard* board) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    SocialRef<ILeaderboard> CreateLeaderboard() override;
    SocialRef<IAchievement> CreateAchievement() override;

    // The default texture: white where x AND y > 0, grey elsewhere; uploaded.
    static ScriptRef<Texture2D> CreateDummyTexture(int width, int height);
    Texture2D* DefaultTextureForTests() const { return m_DefaultTexture.Get(); }
    static void ResetForTests();

private:
    bool VerifyUser();
    void PopulateStaticData();
    void SortScores(Impl::Leaderboard& board);
    void SetLocalPlayerScore(Impl::Leaderboard& board);

    std::vector<ScriptRef<Impl::UserProfile>> m_Friends;
    std::vector<ScriptRef<Impl::UserProfile>> m_Users;
    std::vector<ScriptRef<Impl::AchievementDescription>> m_AchievementDescriptions;
    std::vector<ScriptRef<Impl::Achievement>> m_Achievements;
    std::vector<ScriptRef<Impl::Leaderboard>> m_Leaderboards;
    ScriptRef<Texture2D> m_DefaultTexture;
};
} // namespace OrvaneEngine::SocialPlatforms
