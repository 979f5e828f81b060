#pragma once
// OrvaneEngine.SocialPlatforms.GameCenter.GameCenterPlatform: the social platform over the
// device's game service. Requests go down to the native service; its answers come back as
// calls of this class's static entry points (and of GcLeaderboard's), found by name. All
// state is process-wide: the local user, the arrays the native side fills element by element,
// the leaderboard records and one pending callback of each kind.
//
// The native side hands every number as a 32-bit integer (its queue carries no other kind),
// so the entry points take their flags as int32 and read non-zero as true.
#include "scripting-api/SocialPlatforms/ISocialPlatform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GcUserProfileData;
struct GcAchievementDescriptionData;
struct GcAchievementData;
struct GcScoreData;
class GcLeaderboard;

namespace OrvaneEngine::SocialPlatforms::Impl
{
class UserProfile;
class LocalUser;
class Achievement;
class AchievementDescription;
class Score;
class Leaderboard;
} // namespace OrvaneEngine::SocialPlatforms::Impl

namespace OrvaneEngine::SocialPlatforms::GameCenter
{
// ---- The records the native side builds, and their conversions ----
// Texts that are not valid UTF-8 are repaired (each bad byte becomes U+FFFD) with a log line.

struct GcUserProfileData
{
    std::string userName;
    std::string userID;
    int32_t isFriend = 0; // 1 means friend
    ScriptRef<MonoObject> image;

    static GcUserProfileData FromNative(const ::GcUserProfileData& native);
    ScriptRef<Impl::UserProfile> ToUserProfile() const;
    // A number outside the array writes a log line and changes nothing.
    void AddToArray(std::vector<SocialRef<IUserProfile>>& array, int32_t number) const;
};

struct GcAchievementDescriptionData
{
    std::string identifier;
    std::string title;
    ScriptRef<MonoObject> image;
    std::string achievedDescription;
    std::string unachievedDescription;
    int32_t hidden = 0;
    int32_t points = 0;

    static GcAchievementDescriptionData FromNative(const ::GcAchievementDescriptionData& native);
    ScriptRef<Impl::AchievementDescription> ToAchievementDescription() const;
};

struct GcAchievementData
{
    std::string identifier;
    double percentCompleted = 0.0;
    int32_t completed = 0;
    int32_t hidden = 0;
    int32_t lastReportedDate = 0; // seconds since 1970-01-01 00:00:00

    static GcAchievementData FromNative(const ::GcAchievementData& native);
    ScriptRef<Impl::Achievement> ToAchievement() const;
};

struct GcScoreData
{
    std::string leaderboardID;
    int32_t valueLow = 0;  // taken as unsigned
    int32_t valueHigh = 0; // signed
    int32_t date = 0;      // seconds since 1970-01-01 00:00:00
    std::string formattedValue;
    std::string playerID;
    int32_t rank = 0;

    static GcScoreData FromNative(const ::GcScoreData& native);
    // high x 2^32 + low, in 64-bit integers.
    int64_t Value() const;
    ScriptRef<Impl::Score> ToScore() const;
};

// One leaderboard load: the native leaderboard and the script leaderboard it fills.
class GcLeaderboard : public MonoObject
{
public:
    explicit GcLeaderboard(Impl::Leaderboard* board);
    ~GcLeaderboard() override;

    bool Contains(const Impl::Leaderboard* board) const;
    void Internal_LoadScores(const std::string& category, int32_t from, int32_t count, int32_t userScope,
                             int32_t timeScope);
    void Internal_LoadScoresWithUsers(const std::string& category, int32_t timeScope,
                                      const std::vector<std::string>& userIDs);
    bool Loading() const;
    void Dispose();

    // ---- Called by the native side; nothing happens without a leaderboard ----
    void SetScores(const std::vector<::GcScoreData>& scores);
    void SetLocalScore(const ::GcScoreData& score);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(const std::string& title);

private:
    std::unique_ptr<::GcLeaderboard> m_Native;
    ScriptRef<Impl::Leaderboard> m_Board;
};

class GameCenterPlatform : public MonoObject, public ISocialPlatform
{
public:
    MonoObject& ScriptObject() override { return *this; }
    SocialRef<ILocalUser> get_localUser() override;
    void LoadUsers(const std::vector<std::string>& userIDs, ProfilesCallback callback) override;
    void ReportProgress(const std::string& achievementID, double progress, BoolCallback callback) override;
    void LoadAchievementDescriptions(DescriptionsCallback callback) override;
    void LoadAchievements(AchievementsCallback callback) override;
    SocialRef<IAchievement> CreateAchievement() override;
    void ReportScore(int64_t score, const std::string& board, BoolCallback callback) override;
    void LoadScores(const std::string& leaderboardID, ScoresCallback callback) override;
    SocialRef<ILeaderboard> CreateLeaderboard() override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    // The user argument is not used: the answer fills the platform's own local user.
    void Authenticate(ILocalUser* user, BoolCallback callback) override;
    void LoadFriends(ILocalUser* user, BoolCallback callback) override;
    // Another leaderboard implementation raises InvalidCastException.
    void LoadScores(ILeaderboard* board, BoolCallback callback) override;
    bool GetLoading(ILeaderboard* board) override;

    static void ShowLeaderboardUI(const std::string& leaderboardID, TimeScope timeScope);
    static void ShowDefaultAchievementCompletionBanner(bool value);
    static void ResetAllAchievements(BoolCallback callback);

    // ---- Entry points the native side calls by name ----
    static void AuthenticateCallbackWrapper(int32_t result);
    static void FriendsCallbackWrapper(int32_t result);
    static void ClearFriends(int32_t size);
    static void ClearUsers(int32_t size);
    static void SetFriends(const ::GcUserProfileData& data, int32_t number);
    static void SetUser(const ::GcUserProfileData& data, int32_t number);
    static void SetFriendImage(MonoObject* texture, int32_t number);
    static void SetUserImage(MonoObject* texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void TriggerUsersCallbackWrapper();
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(const ::GcAchievementDescriptionData& data, int32_t number);
    static void SetAchievementDescriptionImage(MonoObject* texture, int32_t number);
    static void TriggerAchievementDescriptionCallback();
    static void AchievementCallbackWrapper(const std::vector<::GcAchievementData>& records);
    static void ProgressCallbackWrapper(int32_t success);
    static void ScoreCallbackWrapper(int32_t success);
    static void LeaderboardCallbackWrapper(int32_t success);
    static void TriggerResetAchievementCallback(int32_t success);
    static void ScoreLoaderCallbackWrapper(const std::vector<::GcScoreData>& records);

    // ---- For tests: the arrays as they stand ----
    static std::vector<SocialRef<IUserProfile>> FriendsForTests();
    static std::vector<SocialRef<IUserProfile>> UsersForTests();
    static std::vector<SocialRef<IAchievementDescription>> DescriptionsForTests();
    static size_t LeaderboardRecordCountForTests();
    static void ResetForTests();

    static void Register();

private:
    static bool VerifyAuthentication();
    // The local user, made when missing and filled once the service reports it signed in.
    static SocialRef<ILocalUser> CurrentLocalUser();
    static void PopulateLocalUser();
};
} // namespace OrvaneEngine::SocialPlatforms::GameCenter
