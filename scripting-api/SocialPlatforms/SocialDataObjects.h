/*
 * Holds profiles, achievements, scores and leaderboards as plain records in memory. Setters store
 * what they are given: they check no range, tell no one and adjust no related field, so whoever
 * fills an object must keep its fields consistent. Getters that return a reference expose the
 * stored member itself, which a later setter changes under the caller. Textures and nested social
 * objects are held through ScriptRef and SocialRef members. Constructors give each object usable
 * placeholder values, so it can be read before a platform has filled it.
 */
#pragma once
// The data objects both social platforms make and fill (OrvaneEngine.SocialPlatforms.Impl).
// Scripts read them through their interfaces; the platforms fill them through the Set
// mutators. Authenticate, LoadFriends, ReportProgress, ReportScore, LoadScores and a
// leaderboard's loading state do no work here: they go to the platform active at the call.
#include "scripting-api/SocialPlatforms/ISocialPlatform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvaneEngine::SocialPlatforms::Impl
{
// The shared default texts.
inline constexpr const char* kDefaultUserID = "0";
inline constexpr const char* kDefaultUserName = "Uninitialized";
inline constexpr const char* kDefaultLeaderboardText = "unkown";
// A different string from the leaderboard and score defaults; compare with the matching constant
// instead of a typed-in text.
inline constexpr const char* kDefaultAchievementID = "unknown";
// The same text as kDefaultLeaderboardText, so a default Score and a default Leaderboard carry
// equal board IDs.
inline constexpr const char* kDefaultScoreLeaderboardID = "unkown";

// A user's public data. IUserProfile is a virtual base, so a derived class that also reaches it
// virtually through another interface has one shared IUserProfile, and the getters here implement
// it for both paths.
class UserProfile : public MonoObject, public virtual IUserProfile
{
public:
    // The default name and identifier, not a friend, state 3, a new 32 x 32 image.
    UserProfile();
    // State 3 and a new 0 x 0 image.
    UserProfile(std::string name, std::string id, bool isFriend);
    // Every other constructor ends here. The image pointer is stored without a check, and
    // get_image returns just what was stored.
    UserProfile(std::string name, std::string id, bool isFriend, UserState state, Texture2D* image);

    // Gives code that holds only the interface a way to the MonoObject behind it.
    MonoObject& ScriptObject() override { return *this; }
    // Refers to the member, not a copy: copy the string if it must outlive the profile or a later
    // SetUserName.
    const std::string& get_userName() const override { return m_UserName; }
    const std::string& get_id() const override { return m_ID; }
    bool get_isFriend() const override { return m_IsFriend; }
    UserState get_state() const override { return m_State; }
    // A raw pointer out of m_Image, which stays the holder. After SetImage, a pointer fetched
    // earlier no longer matches the profile.
    Texture2D* get_image() const override { return m_Image.Get(); }

    void SetUserName(std::string name) { m_UserName = std::move(name); }
    // Changes this object only. Scores refer to users by ID text, so a Score that carries the old
    // ID does not follow.
    void SetUserID(std::string id) { m_ID = std::move(id); }
    void SetImage(Texture2D* image) { m_Image = image; }
    void SetIsFriend(bool value) { m_IsFriend = value; }
    void SetState(UserState state) { m_State = state; }
    std::string ToString() const;

private:
    std::string m_UserName;
    std::string m_ID;
    ScriptRef<Texture2D> m_Image;
    bool m_IsFriend = false;
    UserState m_State = UserState::Offline;
};

// The signed-in person: a UserProfile with friends and account flags added. Name, ID, image and
// state are inherited, and the platform receives this same object in Authenticate and LoadFriends.
class LocalUser : public UserProfile, public ILocalUser
{
public:
    // As UserProfile(), with no friends, not authenticated, not underage.
    LocalUser() = default;

    // One final override for both the profile and the local-user side, so either interface leads
    // to the same MonoObject.
    MonoObject& ScriptObject() override { return *this; }
    void Authenticate(BoolCallback callback) override;
    void LoadFriends(BoolCallback callback) override;
    // Empty until SetFriends is called, which by itself doesn't show whether friends were loaded:
    // a user without friends looks the same.
    const std::vector<SocialRef<IUserProfile>>& get_friends() const override { return m_Friends; }
    bool get_authenticated() const override { return m_Authenticated; }
    bool get_underage() const override { return m_Underage; }

    // Replaces the whole list and does not append. Iterators taken from get_friends before this
    // call must not be used after it.
    void SetFriends(std::vector<SocialRef<IUserProfile>> friends) { m_Friends = std::move(friends); }
    // Writes the flag alone. Clearing it leaves the friends, name and ID in place.
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }

private:
    std::vector<SocialRef<IUserProfile>> m_Friends;
    bool m_Authenticated = false;
    bool m_Underage = false;
};

// One user's progress on an achievement; its title, texts and points are in
// AchievementDescription, matched by ID. Percentage and completed flag are separate fields, so
// whoever fills the object must set both.
class Achievement : public MonoObject, public IAchievement
{
public:
    Achievement(std::string id, double percentCompleted, bool completed, bool hidden, ScriptDateTime lastReportedDate);
    // Not completed, not hidden, reported at the fixed default date.
    Achievement(std::string id, double percentCompleted);
    Achievement();
    // The fixed default date: 1970-01-01 00:00:00.
    static ScriptDateTime DefaultDate();

    MonoObject& ScriptObject() override { return *this; }
    void ReportProgress(BoolCallback callback) override;
    const std::string& get_id() const override { return m_ID; }
    // Redirects later reports: ReportProgress sends whatever ID is stored at the time of the call.
    void set_id(const std::string& value) override { m_ID = value; }
    double get_percentCompleted() const override { return m_PercentCompleted; }
    // Stores any value, with no clamping to 0 to 100, and sends nothing until ReportProgress.
    // Setting 100.0 leaves get_completed as it was.
    void set_percentCompleted(double value) override { m_PercentCompleted = value; }
    bool get_completed() const override { return m_Completed; }
    bool get_hidden() const override { return m_Hidden; }
    ScriptDateTime get_lastReportedDate() const override { return m_LastReportedDate; }

    void SetCompleted(bool value) { m_Completed = value; }
    void SetHidden(bool value) { m_Hidden = value; }
    void SetLastReportedDate(ScriptDateTime date) { m_LastReportedDate = date; }
    std::string ToString() const;

private:
    std::string m_ID;
    bool m_Completed = false;
    bool m_Hidden = false;
    // A bare ScriptDateTime would be tick 0, in the year 1; the constructors always set this
    // field, the shorter ones to 1970-01-01.
    ScriptDateTime m_LastReportedDate;
    double m_PercentCompleted = 0.0;
};

// The fixed side of an achievement, the same whoever plays. After construction only the ID and the
// image can change, and there is no default constructor, so the texts, hidden flag and points must
// be known when it is made.
class AchievementDescription : public MonoObject, public IAchievementDescription
{
public:
    AchievementDescription(std::string id, std::string title, Texture2D* image, std::string achievedDescription,
                           std::string unachievedDescription, bool hidden, int32_t points);

    MonoObject& ScriptObject() override { return *this; }
    const std::string& get_id() const override { return m_ID; }
    void set_id(const std::string& value) override { m_ID = value; }
    const std::string& get_title() const override { return m_Title; }
    Texture2D* get_image() const override { return m_Image.Get(); }
    const std::string& get_achievedDescription() const override { return m_AchievedDescription; }
    const std::string& get_unachievedDescription() const override { return m_UnachievedDescription; }
    bool get_hidden() const override { return m_Hidden; }
    int32_t get_points() const override { return m_Points; }

    // Lets a texture be attached after construction, for a description built before its image was
    // at hand.
    void SetImage(Texture2D* image) { m_Image = image; }
    std::string ToString() const;

private:
    std::string m_Title;
    ScriptRef<Texture2D> m_Image;
    std::string m_AchievedDescription;
    std::string m_UnachievedDescription;
    std::string m_ID;
    bool m_Hidden = false;
    int32_t m_Points = 0;
};

// One result on one leaderboard. The board and the user are named by ID text, not by references,
// so a score can exist without either object.
class Score : public MonoObject, public IScore
{
public:
    Score(std::string leaderboardID, int64_t value, std::string userID, ScriptDateTime date, std::string formattedValue,
          int32_t rank);
    // The default user identifier, now, an empty formatted value, rank -1.
    Score(std::string leaderboardID, int64_t value);
    Score();

    MonoObject& ScriptObject() override { return *this; }
    void ReportScore(BoolCallback callback) override;
    const std::string& get_leaderboardID() const override { return m_LeaderboardID; }
    // Decides which board the next ReportScore goes to; it does not move the score between
    // Leaderboard objects.
    void set_leaderboardID(const std::string& value) override { m_LeaderboardID = value; }
    int64_t get_value() const override { return m_Value; }
    // Leaves the formatted text alone. With value 5 and text "5 points", setting 7 keeps "5
    // points" until SetFormattedValue is called.
    void set_value(int64_t value) override { m_Value = value; }
    ScriptDateTime get_date() const override { return m_Date; }
    const std::string& get_formattedValue() const override { return m_FormattedValue; }
    const std::string& get_userID() const override { return m_UserID; }
    int32_t get_rank() const override { return m_Rank; }

    void SetDate(ScriptDateTime date) { m_Date = date; }
    void SetFormattedValue(std::string value) { m_FormattedValue = std::move(value); }
    void SetUserID(std::string id) { m_UserID = std::move(id); }
    // Stored as given. Ranks of other scores don't shift, so a changed order means setting the
    // rank on every score affected.
    void SetRank(int32_t rank) { m_Rank = rank; }
    std::string ToString() const;

private:
    std::string m_FormattedValue;
    std::string m_UserID;
    std::string m_LeaderboardID;
    ScriptDateTime m_Date;
    int32_t m_Rank = -1;
    int64_t m_Value = 0;
};

// Both a query and its answer. ID, scopes, range and user filter say what to load; scores, local
// user score, title and maximum range hold what came back. Changing the query leaves the earlier
// answer in place until the next load fills it.
class Leaderboard : public MonoObject, public ILeaderboard
{
public:
    // Id and title the default text, range (1, 10), user scope 0, time scope 2, no scores.
    Leaderboard();

    MonoObject& ScriptObject() override { return *this; }
    // Copies the list and replaces the earlier filter as a whole; an empty list clears it. The IDs
    // are not checked for duplicates or unknown users.
    void SetUserFilter(const std::vector<std::string>& userIDs) override { m_UserFilter = userIDs; }
    void LoadScores(BoolCallback callback) override;
    // Asks the active platform; the stored flag is read by ToString only.
    bool get_loading() override;
    const std::string& get_id() const override { return m_ID; }
    void set_id(const std::string& value) override { m_ID = value; }
    UserScope get_userScope() const override { return m_UserScope; }
    void set_userScope(UserScope value) override { m_UserScope = value; }
    Range get_range() const override { return m_Range; }
    void set_range(Range value) override { m_Range = value; }
    TimeScope get_timeScope() const override { return m_TimeScope; }
    void set_timeScope(TimeScope value) override { m_TimeScope = value; }
    SocialRef<IScore> get_localUserScore() const override { return m_LocalUserScore; }
    uint32_t get_maxRange() const override { return m_MaxRange; }
    // The stored list itself, so a later SetScores changes what this reference shows and
    // invalidates iterators into it.
    const std::vector<SocialRef<IScore>>& get_scores() const override { return m_Scores; }
    const std::string& get_title() const override { return m_Title; }

    // Not part of the interface overrides: a platform needs the concrete Leaderboard, not just
    // ILeaderboard, to read the filter by this method.
    const std::vector<std::string>& GetUserFilter() const { return m_UserFilter; }
    void SetLocalUserScore(SocialRef<IScore> score) { m_LocalUserScore = std::move(score); }
    void SetMaxRange(uint32_t value) { m_MaxRange = value; }
    // Replaces the list only. The local user's score and the maximum range have their own setters
    // and must be updated along with it.
    void SetScores(std::vector<SocialRef<IScore>> scores) { m_Scores = std::move(scores); }
    void SetTitle(std::string title) { m_Title = std::move(title); }
    std::string ToString() const;

private:
    // The constructor puts a Score with value 0 and rank -1 here, so the getter has an object to
    // return before any load.
    SocialRef<IScore> m_LocalUserScore;
    std::vector<SocialRef<IScore>> m_Scores;
    std::string m_Title;
    std::vector<std::string> m_UserFilter;
    std::string m_ID;
    bool m_Loading = false;
    uint32_t m_MaxRange = 0;
    UserScope m_UserScope = UserScope::Global;
    // A start and a length, not two end points: {11, 10} asks for ten entries from 11 on, not for
    // 11 down to 10.
    Range m_Range{1, 10};
    TimeScope m_TimeScope = TimeScope::AllTime;
};
} // namespace OrvaneEngine::SocialPlatforms::Impl
