#pragma once
// A game service the test scripts: its players, photos, achievements and scores, and the
// errors it answers with. Every completion runs on the service's own worker thread, in the
// order the requests came; Drain waits until all of them ran.
#include "Platform/GameService/GameService.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

class ScriptedGameService : public GameService::Service
{
public:
    ScriptedGameService();
    ~ScriptedGameService() override;

    // Waits until no completion is queued or running (also ones queued by completions).
    void Drain();

    // ---- What the service answers ----
    bool authenticated = false;
    bool authenticatesOnRequest = true;
    bool showsDialog = false;
    GameService::Player localPlayer;
    std::vector<GameService::Player> friends;
    std::map<std::string, GameService::Player> players; // by identifier
    std::set<std::string> photoErrors;                  // player ids whose photo fails
    std::vector<GameService::AchievementDescription> descriptions;
    GameService::Error descriptionsError;
    std::vector<GameService::Achievement> achievements;
    GameService::Error achievementsError;
    GameService::LeaderboardResult scores;
    GameService::Error playersError;

    // ---- What it was asked ----
    std::vector<GameService::Achievement> reported;
    std::vector<GameService::LeaderboardQuery> queries;
    std::vector<int> screens;
    // Closes the screen shown last.
    void CloseScreen();
    int achievementLoads = 0;

    bool IsAuthenticated() override;
    GameService::Player LocalPlayer() override { return localPlayer; }
    bool IsUnderage() override { return false; }
    void Authenticate(std::function<void(bool)> dialog, std::function<void(bool, GameService::Error)> done) override;
    void LoadFriendPlayers(std::function<void(std::vector<GameService::Player>, GameService::Error)> done) override;
    void LoadPlayers(const std::vector<std::string>& identifiers,
                     std::function<void(std::vector<GameService::Player>, GameService::Error)> done) override;
    void LoadPhoto(const GameService::Player& player, int size,
                   std::function<void(std::optional<GameService::Image>, GameService::Error)> done) override;
    void LoadAchievementDescriptions(
        std::function<void(std::vector<GameService::AchievementDescription>, GameService::Error)> done) override;
    void LoadDescriptionImage(const GameService::AchievementDescription& description,
                              std::function<void(std::optional<GameService::Image>, GameService::Error)> done) override;
    void LoadAchievements(std::function<void(std::vector<GameService::Achievement>, GameService::Error)> done) override;
    void ReportAchievement(const GameService::Achievement& achievement,
                           std::function<void(GameService::Error)> done) override;
    void ResetAchievements(std::function<void(GameService::Error)> done) override;
    void ReportScore(const GameService::Score& score, std::function<void(GameService::Error)> done) override;
    void LoadScores(const GameService::LeaderboardQuery& query,
                    std::function<void(GameService::LeaderboardResult, GameService::Error)> done) override;
    bool ShowScreen(int viewState, std::function<void()> finished) override;

private:
    void Post(std::function<void()> task);
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Tasks;
    bool m_Running = false;
    bool m_Stop = false;
    std::function<void()> m_CloseScreen;
    std::thread m_Worker;
};
