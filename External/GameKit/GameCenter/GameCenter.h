#pragma once
// The social platform's native side: the local user, friends and other players, achievements
// and their descriptions, scores and leaderboards, over the platform's game service. Results
// reach the scripts' GameCenterPlatform by method name, either at once on the thread that has
// them or through a queue the frame loop drains one entry per frame. Without a game service
// there is no local player and every request completes empty or false.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GameService
{
struct Image;
}

// Script objects (Texture2D wrappers, the script leaderboard), opaque here.
using GcScriptObject = void*;

struct GcUserProfileData
{
    std::string userName;
    std::string userID;
    bool isFriend = false;
    GcScriptObject image = nullptr;
};

struct GcAchievementDescriptionData
{
    std::string identifier;
    std::string title;
    GcScriptObject image = nullptr;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int32_t points = 0;
};

struct GcAchievementData
{
    std::string identifier;
    double percentCompleted = 0.0;
    bool completed = false;
    bool hidden = false;
    int32_t lastReportedDate = 0;
};

struct GcScoreData
{
    std::string leaderboardID;
    int64_t value = 0;
    int32_t date = 0;
    std::string formattedValue;
    std::string playerID;
    int32_t rank = 0;
};

// One call into the scripts: a static method of GameCenterPlatform, or, with a target, an
// instance method of a script leaderboard.
struct GcCall
{
    enum Kind
    {
        kNone,
        kBool,
        kInt,
        kProfile,     // profile, index
        kImage,       // image, index
        kDescription, // description, index
        kAchievements,
        kScores,
        kScore,
        kUInt,
        kString,
    };
    std::string method;
    Kind kind = kNone;
    bool flag = false;
    int32_t number = 0; // the int argument, or the index
    GcUserProfileData profile;
    GcAchievementDescriptionData description;
    std::vector<GcAchievementData> achievements;
    std::vector<GcScoreData> scores;
    GcScoreData score;
    std::string text;
    GcScriptObject image = nullptr;
    GcScriptObject target = nullptr;
};

// Where calls into the scripts go. The default finds the methods by name in the scripting
// runtime, attaching the calling thread for the call.
class GameCenterScripts
{
public:
    virtual ~GameCenterScripts() = default;
    virtual void Deliver(const GcCall& call) = 0;
};
// Null restores the default.
void SetGameCenterScripts(GameCenterScripts* scripts);

// The script texture for a platform image (a 76 x 76 empty one for none).
using GcImageConverter = GcScriptObject (*)(const GameService::Image* image);
// Null restores the default: a script Texture2D of the image's size with its PNG decoded
// into it, made on the main thread (null on any other).
void SetGameCenterImageConverter(GcImageConverter converter);

// The service's own achievements (view state 1) or leaderboards (0) screen; the player has
// no focus while it is up. One screen of each kind at a time.
void ShowAchievementsUI();
void ShowLeaderboardUI();
// The identifier and time scope are kept, and the screen opens as the one above.
void ShowLeaderboardUI(const std::string& identifier, int timeScope);

namespace GcLocalUser
{
void Authenticate();
bool GetAuthenticated();
std::string GetUserName();
std::string GetUserID();
bool GetIsUnderage();
GcScriptObject GetUserImage();
void LoadFriends();
void LoadUsers(const std::vector<std::string>& userIDs);
} // namespace GcLocalUser

namespace GcAchievementDescription
{
void LoadAchievementDescriptions();
}

namespace GcAchievement
{
void LoadAchievements();
// progress is a percentage.
void ReportProgress(const std::string& identifier, double progress);
void ResetAllAchievements();
void ShowDefaultAchievementBanner(bool show);
} // namespace GcAchievement

namespace GcScore
{
void ReportScore(int64_t value, const std::string& leaderboardID);
// The best score of all time: rank 1, one entry.
void LoadScores(const std::string& leaderboardID);
} // namespace GcScore

// A leaderboard a script object owns; its results go to that object.
class GcLeaderboard
{
public:
    GcLeaderboard();
    // Limited to those players, once the service knows them; when it does not, a plain
    // leaderboard. Scores asked for before then load as soon as it is ready.
    explicit GcLeaderboard(std::vector<std::string> userIDs);
    void RegisterManagedSelf(GcScriptObject self) { m_Self = self; }
    void LoadScores(const std::string& identifier, int from, int count, int playerScope, int timeScope);
    bool Loading() const;

private:
    struct State;
    std::shared_ptr<State> m_State;
    GcScriptObject m_Self = nullptr;
};

namespace GameCenter
{
// Once per frame at the end of the player loop: converts and hands over the images that
// arrived since the last frame, then delivers the oldest queued callback.
void ExecuteGameCenterCallbacks();
// Installs ExecuteGameCenterCallbacks in the player's core steps.
void RegisterGameCenter();
// Tests only: forgets the queue, the caches, the counters and the local image.
void ResetForTests();
size_t QueuedCallbackCountForTests();
// Image answers waiting for the main thread.
size_t PendingMainThreadWorkForTests();
} // namespace GameCenter
