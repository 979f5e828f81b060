/*
 * Forwards static calls to the platform that ActivePlatform holds at that moment. No state is kept
 * here and no result is checked, so failures, waiting and the time of a callback are up to the
 * platform that answers. Callbacks are moved along, and this class keeps no copy of them.
 */
#include "scripting-api/SocialPlatforms/Social.h"

#include "scripting-api/SocialPlatforms/ActivePlatform.h"

namespace OrvaneEngine
{
using SocialPlatforms::ActivePlatform;

SocialPlatforms::SocialRef<SocialPlatforms::ISocialPlatform> Social::get_Active()
{
    return ActivePlatform::get_Instance();
}

// Also redirects existing data objects: LocalUser, Achievement, Score and Leaderboard ask
// ActivePlatform themselves when they report or load. The objects are not converted, so one made
// by the earlier platform is then passed to the new one as it is.
void Social::set_Active(SocialPlatforms::SocialRef<SocialPlatforms::ISocialPlatform> platform)
{
    ActivePlatform::set_Instance(std::move(platform));
}

SocialPlatforms::SocialRef<SocialPlatforms::ILocalUser> Social::get_localUser()
{
    // The user belongs to the platform active now; fetch it again after set_Active instead of
    // keeping an old reference.
    return ActivePlatform::get_Instance()->get_localUser();
}

void Social::LoadUsers(const std::vector<std::string>& userIDs, SocialPlatforms::ProfilesCallback callback)
{
    ActivePlatform::get_Instance()->LoadUsers(userIDs, std::move(callback));
}

void Social::ReportProgress(const std::string& achievementID, double progress, SocialPlatforms::BoolCallback callback)
{
    ActivePlatform::get_Instance()->ReportProgress(achievementID, progress, std::move(callback));
}

void Social::LoadAchievementDescriptions(SocialPlatforms::DescriptionsCallback callback)
{
    ActivePlatform::get_Instance()->LoadAchievementDescriptions(std::move(callback));
}

void Social::LoadAchievements(SocialPlatforms::AchievementsCallback callback)
{
    ActivePlatform::get_Instance()->LoadAchievements(std::move(callback));
}

void Social::ReportScore(int64_t score, const std::string& board, SocialPlatforms::BoolCallback callback)
{
    ActivePlatform::get_Instance()->ReportScore(score, board, std::move(callback));
}

// Takes an ID alone. Range, scopes and user filter are set on a leaderboard from
// CreateLeaderboard, which is then loaded through its own LoadScores.
void Social::LoadScores(const std::string& leaderboardID, SocialPlatforms::ScoresCallback callback)
{
    ActivePlatform::get_Instance()->LoadScores(leaderboardID, std::move(callback));
}

SocialPlatforms::SocialRef<SocialPlatforms::ILeaderboard> Social::CreateLeaderboard()
{
    return ActivePlatform::get_Instance()->CreateLeaderboard();
}

SocialPlatforms::SocialRef<SocialPlatforms::IAchievement> Social::CreateAchievement()
{
    return ActivePlatform::get_Instance()->CreateAchievement();
}

void Social::ShowAchievementsUI()
{
    ActivePlatform::get_Instance()->ShowAchievementsUI();
}

void Social::ShowLeaderboardUI()
{
    ActivePlatform::get_Instance()->ShowLeaderboardUI();
}
} // namespace OrvaneEngine
