#pragma once
// OrvaneEngine.Social: the scripts' one door to the social platform. Every call reads the
// active platform anew, so a platform installed between two calls answers the second.
#include "scripting-api/SocialPlatforms/ISocialPlatform.h"

namespace OrvaneEngine
{
class Social
{
public:
    static SocialPlatforms::SocialRef<SocialPlatforms::ISocialPlatform> get_Active();
    static void set_Active(SocialPlatforms::SocialRef<SocialPlatforms::ISocialPlatform> platform);
    static SocialPlatforms::SocialRef<SocialPlatforms::ILocalUser> get_localUser();
    static void LoadUsers(const std::vector<std::string>& userIDs, SocialPlatforms::ProfilesCallback callback);
    static void ReportProgress(const std::string& achievementID, double progress,
                               SocialPlatforms::BoolCallback callback);
    static void LoadAchievementDescriptions(SocialPlatforms::DescriptionsCallback callback);
    static void LoadAchievements(SocialPlatforms::AchievementsCallback callback);
    static void ReportScore(int64_t score, const std::string& board, SocialPlatforms::BoolCallback callback);
    static void LoadScores(const std::string& leaderboardID, SocialPlatforms::ScoresCallback callback);
    static SocialPlatforms::SocialRef<SocialPlatforms::ILeaderboard> CreateLeaderboard();
    static SocialPlatforms::SocialRef<SocialPlatforms::IAchievement> CreateAchievement();
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
};
} // namespace OrvaneEngine
