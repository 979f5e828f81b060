/*
 * Defines what scripts and a social platform exchange: the data objects a platform hands out, the
 * requests it takes and the callback types that carry the answers back. A request goes in through
 * ISocialPlatform, and its result arrives as a bool or as a list of SocialRef. SocialRef pairs an
 * interface pointer with a counted reference, so an object in such a list lives at least as long
 * as the list holds it. CallUnchecked turns a null callback into a script exception.
 */
#pragma once
// The social platform's shared types and interfaces (OrvaneEngine.SocialPlatforms): what a
// platform offers and what its data objects look like to scripts. Interfaces are plain
// abstract classes; the script object behind one is reached through ScriptObject(), and
// SocialRef holds an interface with a counted reference to that object.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/SocialPlatforms/ScriptDateTime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OrvaneEngine
{
class Texture2D;
}

namespace OrvaneEngine::SocialPlatforms
{
// A window of rows: where it starts and how many it covers. Two ranges are equal when both numbers
// match, and a default range is 0, 0.
struct Range
{
    int32_t from = 0;
    int32_t count = 0;
    Range() = default;
    Range(int32_t fromValue, int32_t valueCount) : from(fromValue), count(valueCount) {}
    bool operator==(const Range& other) const = default;
};

enum class UserScope : int32_t
{
    Global = 0,
    FriendsOnly = 1,
};
enum class TimeScope : int32_t
{
    Today = 0,
    Week = 1,
    AllTime = 2,
};
enum class UserState : int32_t
{
    Online = 0,
    OnlineAndAway = 1,
    OnlineAndBusy = 2,
    Offline = 3,
    Playing = 4,
};

// An interface together with a counted reference to the script object that implements it.
template<class I>
class SocialRef
{
public:
    SocialRef() = default;
    SocialRef(std::nullptr_t) {}
    // The owner is fetched through ScriptObject(), a virtual call, so null has to be tested first;
    // a null object gives an empty reference with no owner. A raw pointer must still be alive when
    // it is wrapped, because the count is taken only here.
    SocialRef(I* object) : m_Interface(object), m_Owner(object != nullptr ? &object->ScriptObject() : nullptr) {}
    template<class T>
    SocialRef(const ScriptRef<T>& object) : SocialRef(static_cast<I*>(object.Get()))
    {
    }
    // Converts between interfaces, for example a reference to ILocalUser into one to IUserProfile.
    // The cast may shift the address, and the new reference takes a count of its own.
    template<class U>
    SocialRef(const SocialRef<U>& other) : SocialRef(static_cast<I*>(other.Get()))
    {
    }
    I* Get() const { return m_Interface; }
    I* operator->() const { return m_Interface; }
    explicit operator bool() const { return m_Interface != nullptr; }
    bool operator==(std::nullptr_t) const { return m_Interface == nullptr; }

private:
    // Uncounted; it stays valid because m_Owner keeps the object behind it alive. Both members are
    // null or both are set.
    I* m_Interface = nullptr;
    ScriptRef<MonoObject> m_Owner;
};

class IUserProfile
{
public:
    virtual ~IUserProfile() = default;
    virtual MonoObject& ScriptObject() = 0;
    virtual const std::string& get_userName() const = 0;
    virtual const std::string& get_id() const = 0;
    virtual bool get_isFriend() const = 0;
    virtual UserState get_state() const = 0;
    virtual Texture2D* get_image() const = 0;
};

using BoolCallback = std::function<void(bool)>;
using ProfilesCallback = std::function<void(const std::vector<SocialRef<IUserProfile>>&)>;

// Virtual inheritance lets a class that implements ILocalUser and also extends another
// IUserProfile implementation hold a single IUserProfile base. It also means that going from
// IUserProfile back to ILocalUser takes dynamic_cast, since static_cast cannot convert down from a
// virtual base.
class ILocalUser : public virtual IUserProfile
{
public:
    virtual void Authenticate(BoolCallback callback) = 0;
    virtual void LoadFriends(BoolCallback callback) = 0;
    virtual const std::vector<SocialRef<IUserProfile>>& get_friends() const = 0;
    virtual bool get_authenticated() const = 0;
    virtual bool get_underage() const = 0;
};

// Scripts can set the ID and the percentage. Completion, the hidden flag and the report date have
// no setter here; Local changes them through the concrete Achievement class.
class IAchievement
{
public:
    virtual ~IAchievement() = default;
    virtual MonoObject& ScriptObject() = 0;
    virtual void ReportProgress(BoolCallback callback) = 0;
    virtual const std::string& get_id() const = 0;
    virtual void set_id(const std::string& value) = 0;
    virtual double get_percentCompleted() const = 0;
    virtual void set_percentCompleted(double value) = 0;
    virtual bool get_completed() const = 0;
    virtual bool get_hidden() const = 0;
    virtual ScriptDateTime get_lastReportedDate() const = 0;
};

class IAchievementDescription
{
public:
    virtual ~IAchievementDescription() = default;
    virtual MonoObject& ScriptObject() = 0;
    virtual const std::string& get_id() const = 0;
    virtual void set_id(const std::string& value) = 0;
    virtual const std::string& get_title() const = 0;
    virtual Texture2D* get_image() const = 0;
    virtual const std::string& get_achievedDescription() const = 0;
    virtual const std::string& get_unachievedDescription() const = 0;
    virtual bool get_hidden() const = 0;
    virtual int32_t get_points() const = 0;
};

class IScore
{
public:
    virtual ~IScore() = default;
    virtual MonoObject& ScriptObject() = 0;
    virtual void ReportScore(BoolCallback callback) = 0;
    virtual const std::string& get_leaderboardID() const = 0;
    virtual void set_leaderboardID(const std::string& value) = 0;
    virtual int64_t get_value() const = 0;
    virtual void set_value(int64_t value) = 0;
    virtual ScriptDateTime get_date() const = 0;
    virtual const std::string& get_formattedValue() const = 0;
    virtual const std::string& get_userID() const = 0;
    // Local counts ranks from 1, highest value first, and gives a newly reported score 0 until its
    // board is next ranked.
    virtual int32_t get_rank() const = 0;
};

class ILeaderboard
{
public:
    virtual ~ILeaderboard() = default;
    virtual MonoObject& ScriptObject() = 0;
    virtual void SetUserFilter(const std::vector<std::string>& userIDs) = 0;
    virtual void LoadScores(BoolCallback callback) = 0;
    virtual bool get_loading() = 0;
    virtual const std::string& get_id() const = 0;
    virtual void set_id(const std::string& value) = 0;
    virtual UserScope get_userScope() const = 0;
    virtual void set_userScope(UserScope value) = 0;
    virtual Range get_range() const = 0;
    virtual void set_range(Range value) = 0;
    virtual TimeScope get_timeScope() const = 0;
    virtual void set_timeScope(TimeScope value) = 0;
    virtual SocialRef<IScore> get_localUserScore() const = 0;
    virtual uint32_t get_maxRange() const = 0;
    // A reference to a list, not a copy. Code that wants to add a score builds a new list and
    // hands it over through the concrete class, as Local::ReportScore does.
    virtual const std::vector<SocialRef<IScore>>& get_scores() const = 0;
    virtual const std::string& get_title() const = 0;
};

using AchievementsCallback = std::function<void(const std::vector<SocialRef<IAchievement>>&)>;
using DescriptionsCallback = std::function<void(const std::vector<SocialRef<IAchievementDescription>>&)>;
using ScoresCallback = std::function<void(const std::vector<SocialRef<IScore>>&)>;

class ISocialPlatform
{
public:
    virtual ~ISocialPlatform() = default;
    virtual MonoObject& ScriptObject() = 0;
    virtual SocialRef<ILocalUser> get_localUser() = 0;
    virtual void LoadUsers(const std::vector<std::string>& userIDs, ProfilesCallback callback) = 0;
    virtual void ReportProgress(const std::string& achievementID, double progress, BoolCallback callback) = 0;
    virtual void LoadAchievementDescriptions(DescriptionsCallback callback) = 0;
    virtual void LoadAchievements(AchievementsCallback callback) = 0;
    virtual SocialRef<IAchievement> CreateAchievement() = 0;
    virtual void ReportScore(int64_t score, const std::string& board, BoolCallback callback) = 0;
    // Looks a leaderboard up by ID and passes the scores themselves to the callback, whereas the
    // overload for ILeaderboard fills the given board and reports only a bool.
    virtual void LoadScores(const std::string& leaderboardID, ScoresCallback callback) = 0;
    virtual SocialRef<ILeaderboard> CreateLeaderboard() = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;
    // Used by the data objects.
    virtual void Authenticate(ILocalUser* user, BoolCallback callback) = 0;
    virtual void LoadFriends(ILocalUser* user, BoolCallback callback) = 0;
    virtual void LoadScores(ILeaderboard* board, BoolCallback callback) = 0;
    virtual bool GetLoading(ILeaderboard* board) = 0;
};

// Where a platform calls a callback without a null test: a null callback raises the script
// API's null-reference exception, as a call through a null delegate would.
template<class Callback, class... Args>
void CallUnchecked(const Callback& callback, Args&&... args);
} // namespace OrvaneEngine::SocialPlatforms

#include "Platform/ManagedRuntime/Corlib.h"

template<class Callback, class... Args>
void OrvaneEngine::SocialPlatforms::CallUnchecked(const Callback& callback, Args&&... args)
{
    // An empty std::function would throw std::bad_function_call by itself, so this test has to
    // come before the call for scripts to get their own exception type.
    if (!callback)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    callback(std::forward<Args>(args)...);
}
