/*
 * Plays a game service from one worker thread. A request packs its arguments and completion into a
 * task, Post queues it, and Run executes tasks one at a time in arrival order. The scripted
 * answers are read when the task runs, not when the request is made, so a test sets them up before
 * asking and calls Drain before changing them or reading what was recorded. Screens are the
 * exception: they open and close on the calling thread.
 */
#include "External/GameKit/GameCenter/Testing/ScriptedGameService.h"

using namespace GameService;

// The thread starts in Run at once, so it has to be the last member initialised: the mutex, the
// condition variable, the queue and the flags are declared before it.
ScriptedGameService::ScriptedGameService() : m_Worker([this] { Run(); }) {}

// Stopping does not discard work: Run returns only when the queue is empty, so queued completions
// still run before the join, and whatever they call must still exist.
ScriptedGameService::~ScriptedGameService()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Changed.notify_all();
    m_Worker.join();
}

void ScriptedGameService::Post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Tasks.push_back(std::move(task));
    }
    m_Changed.notify_all();
}

void ScriptedGameService::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        // With m_Stop set and two tasks left, the wait falls through twice, both tasks run, and
        // the third pass finds the queue empty and returns.
        m_Changed.wait(lock, [this] { return m_Stop || !m_Tasks.empty(); });
        if (m_Tasks.empty())
            return;
        std::function<void()> task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
        // Set under the same lock that removed the task; otherwise Drain could see an empty queue
        // while the last completion is still running.
        m_Running = true;
        // Tasks run unlocked because they take m_Mutex themselves, in Authenticate or when a
        // completion posts another request, and std::mutex cannot be locked twice by one thread.
        lock.unlock();
        task();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}

// A request posted by a completion enters the queue before m_Running drops, so whole chains are
// waited for. Calling this from a completion would never return, since m_Running is true there.
void ScriptedGameService::Drain()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Tasks.empty() && !m_Running; });
}

bool ScriptedGameService::IsAuthenticated()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return authenticated;
}

void ScriptedGameService::Authenticate(std::function<void(bool)> dialog, std::function<void(bool, Error)> done)
{
    Post(
        [this, dialog, done]
        {
            if (showsDialog)
            {
                dialog(true);
                dialog(false);
            }
            bool now = false;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // Once true the flag stays true, even with authenticatesOnRequest off. The result
                // is copied out so that done runs without the lock and may call IsAuthenticated.
                authenticated = authenticated || authenticatesOnRequest;
                now = authenticated;
            }
            done(now, now ? Error() : Error("cancelled"));
        });
}

void ScriptedGameService::LoadFriendPlayers(std::function<void(std::vector<Player>, Error)> done)
{
    Post([this, done] { done(friends, Error()); });
}

void ScriptedGameService::LoadPlayers(const std::vector<std::string>& identifiers,
                                      std::function<void(std::vector<Player>, Error)> done)
{
    Post(
        [this, identifiers, done]
        {
            std::vector<Player> found;
            if (!playersError.empty())
            {
                done(found, playersError);
                return;
            }
            // Unknown identifiers are skipped without an error: asking for G:b and G:gone when
            // only G:b is scripted answers with one player.
            for (const std::string& identifier : identifiers)
                if (auto at = players.find(identifier); at != players.end())
                    found.push_back(at->second);
            done(found, Error());
        });
}

void ScriptedGameService::LoadPhoto(const Player& player, int, std::function<void(std::optional<Image>, Error)> done)
{
    Post(
        [this, player, done]
        {
            const std::string id = player.playerID.value_or(std::string());
            if (photoErrors.count(id) != 0)
            {
                done(std::nullopt, Error("no photo"));
                return;
            }
            Image photo;
            photo.width = 16;
            photo.height = 16;
            done(photo, Error());
        });
}

void ScriptedGameService::LoadAchievementDescriptions(
    std::function<void(std::vector<AchievementDescription>, Error)> done)
{
    Post(
        [this, done]
        { done(descriptionsError.empty() ? descriptions : std::vector<AchievementDescription>(), descriptionsError); });
}

void ScriptedGameService::LoadDescriptionImage(const AchievementDescription&,
                                               std::function<void(std::optional<Image>, Error)> done)
{
    Post([done] { done(Image{}, Error()); });
}

void ScriptedGameService::LoadAchievements(std::function<void(std::vector<Achievement>, Error)> done)
{
    Post(
        [this, done]
        {
            ++achievementLoads;
            done(achievementsError.empty() ? achievements : std::vector<Achievement>(), achievementsError);
        });
}

void ScriptedGameService::ReportAchievement(const Achievement& achievement, std::function<void(Error)> done)
{
    Post(
        [this, achievement, done]
        {
            reported.push_back(achievement);
            done(Error());
        });
}

void ScriptedGameService::ResetAchievements(std::function<void(Error)> done)
{
    Post([done] { done(Error()); });
}

void ScriptedGameService::ReportScore(const Score&, std::function<void(Error)> done)
{
    Post([done] { done(Error()); });
}

void ScriptedGameService::LoadScores(const LeaderboardQuery& query, std::function<void(LeaderboardResult, Error)> done)
{
    Post(
        [this, query, done]
        {
            queries.push_back(query);
            done(scores, Error());
        });
}

bool ScriptedGameService::ShowScreen(int viewState, std::function<void()> finished)
{
    screens.push_back(viewState);
    m_CloseScreen = std::move(finished);
    return true;
}

void ScriptedGameService::CloseScreen()
{
    // Screens close on the main thread, as a user's tap would.
    std::function<void()> close = std::move(m_CloseScreen);
    // The callback runs from the local, so it may show another screen and refill m_CloseScreen
    // while it is running.
    if (close)
        close();
}
