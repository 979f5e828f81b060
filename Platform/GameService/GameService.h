#pragma once
// The platform's game service as the social platform uses it: the local player, other players
// and their photos, achievements and their descriptions, scores and leaderboards. Requests
// complete through callbacks, on whatever thread the service likes. This host has no such
// service: GetGameService() answers null unless a test installed one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GameService
{
// A photo or achievement image: its size in points and its PNG bytes.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> png;
};

struct Player
{
    std::optional<std::string> alias;
    std::optional<std::string> playerID;
    bool isFriend = false;
};

struct AchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int maximumPoints = 0;
};

struct Achievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
    bool hidden = false;
    int64_t lastReportedDate = 0; // seconds since 1970
    bool showsCompletionBanner = false;
};

struct Score
{
    std::string leaderboardIdentifier;
    int64_t value = 0;
    int64_t date = 0;
    std::string formattedValue;
    std::string playerID;
    int rank = 0;
};

struct LeaderboardQuery
{
    std::string identifier;
    int timeScope = 2;   // 0 today, 1 week, 2 all time
    int playerScope = 0; // 0 global, 1 friends
    int rangeLocation = 1;
    int rangeLength = 25;
    std::vector<std::string> playerIDs; // empty: any player
};

struct LeaderboardResult
{
    std::vector<Score> scores;
    std::optional<Score> localPlayerScore;
    int maxRange = 0;
    std::string title;
};

// Empty for success.
using Error = std::string;

class Service
{
public:
    virtual ~Service() = default;

    // ---- The local player ----
    virtual bool IsAuthenticated() = 0;
    virtual Player LocalPlayer() = 0;
    virtual bool IsUnderage() = 0;
    // done(authenticated, error); the service may first want its own dialog shown, which it
    // reports with dialog(true) and dialog(false) around it.
    virtual void Authenticate(std::function<void(bool dialog)> dialog, std::function<void(bool, Error)> done) = 0;

    // ---- Players ----
    virtual void LoadFriendPlayers(std::function<void(std::vector<Player>, Error)> done) = 0;
    virtual void LoadPlayers(const std::vector<std::string>& identifiers,
                             std::function<void(std::vector<Player>, Error)> done) = 0;
    // size 0 is the small photo.
    virtual void LoadPhoto(const Player& player, int size, std::function<void(std::optional<Image>, Error)> done) = 0;

    // ---- Achievements ----
    virtual void LoadAchievementDescriptions(std::function<void(std::vector<AchievementDescription>, Error)> done) = 0;
    virtual void LoadDescriptionImage(const AchievementDescription& description,
                                      std::function<void(std::optional<Image>, Error)> done) = 0;
    virtual void LoadAchievements(std::function<void(std::vector<Achievement>, Error)> done) = 0;
    virtual void ReportAchievement(const Achievement& achievement, std::function<void(Error)> done) = 0;
    virtual void ResetAchievements(std::function<void(Error)> done) = 0;

    // ---- Scores ----
    virtual void ReportScore(const Score& score, std::function<void(Error)> done) = 0;
    virtual void LoadScores(const LeaderboardQuery& query, std::function<void(LeaderboardResult, Error)> done) = 0;

    // ---- Screens ----
    // Shows the service's screen (0 leaderboards, 1 achievements); finished runs once the
    // user closed it, on the main thread. False when the service has no such screen.
    virtual bool ShowScreen(int viewState, std::function<void()> finished) = 0;
};

// The installed service, or null (the default: no game service on this host).
Service* GetGameService();
// Tests: installs a service (null removes it); the caller keeps it alive while installed.
void SetGameServiceForTests(Service* service);
} // namespace GameService
