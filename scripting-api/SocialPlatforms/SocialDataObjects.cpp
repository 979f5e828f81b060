/*
 * Builds the social data objects, prints them as text and passes their requests to the active
 * platform. Shorter constructors delegate to the fullest one of their class, so defaults are
 * filled in on the way and the fields are set in one place. A request hands over the object itself
 * or a few of its fields, and changes nothing in the object here; new state arrives when a
 * platform calls the Set mutators. The ToString methods write enums as numbers and flags as True
 * or False.
 */
#include "scripting-api/SocialPlatforms/SocialDataObjects.h"

#include "scripting-api/SocialPlatforms/ActivePlatform.h"
#include "scripting-api/Texture2D.h"

#include <cstdio>
#include <string>

namespace OrvaneEngine::SocialPlatforms::Impl
{
namespace
{
// Capitalized words, where C++ streams would write 1 or true.
const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

// The runtime's default text of a double: shortest round-trip form.
std::string DoubleText(double value)
{
    // At most 15 significant digits with trailing zeros dropped, so 50.0 prints as 50 and 12.5 as
    // 12.5. The longest result, with sign, point and exponent, fits well within 32 characters.
    char text[32];
    std::snprintf(text, sizeof(text), "%.15g", value);
    return text;
}

ScriptRef<Texture2D> NewImage(int width, int height)
{
    return Scripting::New<Texture2D>(width, height);
}
} // namespace

// ---- UserProfile ----

UserProfile::UserProfile()
    : UserProfile(kDefaultUserName, kDefaultUserID, false, UserState::Offline, NewImage(32, 32).Get())
{
}

// The temporary reference from NewImage lives until the delegated constructor has finished, so
// m_Image already refers to the texture when the temporary goes away. Storing the raw pointer in a
// local first and delegating later would lose that overlap.
UserProfile::UserProfile(std::string name, std::string id, bool isFriend)
    : UserProfile(std::move(name), std::move(id), isFriend, UserState::Offline, NewImage(0, 0).Get())
{
}

UserProfile::UserProfile(std::string name, std::string id, bool isFriend, UserState state, Texture2D* image)
    : m_UserName(std::move(name)), m_ID(std::move(id)), m_Image(image), m_IsFriend(isFriend), m_State(state)
{
}

// The order is ID, name, friend flag, state; a default profile prints "0 - Uninitialized - False -
// 3".
std::string UserProfile::ToString() const
{
    return m_ID + " - " + m_UserName + " - " + BoolText(m_IsFriend) + " - " +
           std::to_string(static_cast<int32_t>(m_State));
}

// ---- LocalUser ----

void LocalUser::Authenticate(BoolCallback callback)
{
    // Passes this object for the platform to fill. The authenticated flag is not touched here, so
    // it keeps its value until SetAuthenticated is called.
    ActivePlatform::get_Instance()->Authenticate(this, std::move(callback));
}

void LocalUser::LoadFriends(BoolCallback callback)
{
    // The friends list stays as it was until SetFriends replaces it; read get_friends after the
    // callback, not straight after this call.
    ActivePlatform::get_Instance()->LoadFriends(this, std::move(callback));
}

// ---- Achievement ----

Achievement::Achievement(std::string id, double percentCompleted, bool completed, bool hidden,
                         ScriptDateTime lastReportedDate)
    : m_ID(std::move(id)), m_Completed(completed), m_Hidden(hidden), m_LastReportedDate(lastReportedDate),
      m_PercentCompleted(percentCompleted)
{
}

// Completion is not derived from the percentage: an achievement built with 100.0 still starts with
// completed false.
Achievement::Achievement(std::string id, double percentCompleted)
    : Achievement(std::move(id), percentCompleted, false, false, DefaultDate())
{
}

Achievement::Achievement() : Achievement(kDefaultAchievementID, 0.0) {}

ScriptDateTime Achievement::DefaultDate()
{
    return ScriptDateTime{ScriptDateTime::kUnixEpochTicks};
}

void Achievement::ReportProgress(BoolCallback callback)
{
    // Only the ID and the percentage travel. The completed and hidden flags and the last reported
    // date stay behind, and none of them changes here.
    ActivePlatform::get_Instance()->ReportProgress(m_ID, m_PercentCompleted, std::move(callback));
}

// A default achievement prints "unknown - 0 - False - False - 01/01/1970 00:00:00".
std::string Achievement::ToString() const
{
    return m_ID + " - " + DoubleText(m_PercentCompleted) + " - " + BoolText(m_Completed) + " - " + BoolText(m_Hidden) +
           " - " + m_LastReportedDate.ToString();
}

// ---- AchievementDescription ----

AchievementDescription::AchievementDescription(std::string id, std::string title, Texture2D* image,
                                               std::string achievedDescription, std::string unachievedDescription,
                                               bool hidden, int32_t points)
    : m_Title(std::move(title)), m_Image(image), m_AchievedDescription(std::move(achievedDescription)),
      m_UnachievedDescription(std::move(unachievedDescription)), m_ID(std::move(id)), m_Hidden(hidden), m_Points(points)
{
}

// Points come before the hidden flag here, the reverse of the constructor's parameter order.
std::string AchievementDescription::ToString() const
{
    return m_ID + " - " + m_Title + " - " + m_AchievedDescription + " - " + m_UnachievedDescription + " - " +
           std::to_string(m_Points) + " - " + BoolText(m_Hidden);
}

// ---- Score ----

Score::Score(std::string leaderboardID, int64_t value, std::string userID, ScriptDateTime date,
             std::string formattedValue, int32_t rank)
    : m_FormattedValue(std::move(formattedValue)), m_UserID(std::move(userID)),
      m_LeaderboardID(std::move(leaderboardID)), m_Date(date), m_Rank(rank), m_Value(value)
{
}

Score::Score(std::string leaderboardID, int64_t value)
    : Score(std::move(leaderboardID), value, kDefaultUserID, ScriptDateTime::Now(), std::string(), -1)
{
}

// Starts with value -1 as well as rank -1. The date is the moment of construction, so two default
// scores can differ in it.
Score::Score() : Score(kDefaultScoreLeaderboardID, -1) {}

void Score::ReportScore(BoolCallback callback)
{
    // Sends the value and the board ID only; the user ID, date, formatted text and rank of this
    // object are not passed on.
    ActivePlatform::get_Instance()->ReportScore(m_Value, m_LeaderboardID, std::move(callback));
}

// The leaderboard ID is printed under the label Category and the user ID under PlayerID. The
// formatted value is left out.
std::string Score::ToString() const
{
    return "Rank: '" + std::to_string(m_Rank) + "' Value: '" + std::to_string(m_Value) + "' Category: '" +
           m_LeaderboardID + "' PlayerID: '" + m_UserID + "' Date: '" + m_Date.ToString() + "'";
}

// ---- Leaderboard ----

Leaderboard::Leaderboard()
    : m_LocalUserScore(Scripting::New<Score>(kDefaultLeaderboardText, 0)), m_Title(kDefaultLeaderboardText),
      m_ID(kDefaultLeaderboardText)
{
}

void Leaderboard::LoadScores(BoolCallback callback)
{
    // The cast names the overload that takes a leaderboard object, as opposed to the one that
    // takes an ID string and returns scores through its callback.
    ActivePlatform::get_Instance()->LoadScores(static_cast<ILeaderboard*>(this), std::move(callback));
}

bool Leaderboard::get_loading()
{
    // If another platform was installed after LoadScores, that new platform is asked, about a load
    // it did not start.
    return ActivePlatform::get_Instance()->GetLoading(this);
}

// Scores and user filter appear as counts, not contents. A new leaderboard shows Range: [1,10],
// Scores: '0', UserScope: '0' and TimeScope: '2'.
std::string Leaderboard::ToString() const
{
    return "ID: '" + m_ID + "' Title: '" + m_Title + "' Loading: '" + BoolText(m_Loading) + "' Range: [" +
           std::to_string(m_Range.from) + "," + std::to_string(m_Range.count) + "] MaxRange: '" +
           std::to_string(m_MaxRange) + "' Scores: '" + std::to_string(m_Scores.size()) + "' UserScope: '" +
           std::to_string(static_cast<int32_t>(m_UserScope)) + "' TimeScope: '" +
           std::to_string(static_cast<int32_t>(m_TimeScope)) + "' UserFilter: '" + std::to_string(m_UserFilter.size()) +
           "'";
}
} // namespace OrvaneEngine::SocialPlatforms::Impl
