/*
 * Carries script requests to the game service and brings the answers back to the script platform
 * class. Requests go out through Service(), and completions, which may run on the service's own
 * threads, return by one of two roads: Deliver invokes a script method at once on the current
 * thread, while Queue stores a name and a number for ExecuteGameCenterCallbacks, which sends one
 * per call. Data usually goes directly and the closing "done" callback through the queue, so the
 * scripts hold the data before they are told it is complete. Image work is moved to the main
 * thread. s_StateMutex guards the achievement cache, the local image and the completion counters,
 * and s_callbackQueueMutex guards the callback queue and the waiting image work.
 */
#include "External/GameKit/GameCenter/GameCenter.h"

#include "Platform/GameService/GameService.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ScopedThreadAttach.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace
{
using GameService::Achievement;
using GameService::Error;
using ServiceImage = GameService::Image;
using GameService::Player;

// Marks a queued callback that takes no argument. Arguments queued in this code are 0, 1 or
// absent, so the marker can't collide with a real one; a new caller must not queue -1000 as a
// value, since it would be dropped.
constexpr int32_t kNoArgument = -1000;
constexpr const char* kPlatformNamespace = "OrvaneEngine.SocialPlatforms.GameCenter";
constexpr const char* kPlatformClass = "GameCenterPlatform";

// ---- calls into the scripts --------------------------------------------------------------

class RuntimeScripts : public GameCenterScripts
{
public:
    // Finds the script method by name at run time and invokes it with arguments picked by
    // call.kind. Without a MonoManager the call is dropped silently; an unknown method name is
    // logged and dropped.
    void Deliver(const GcCall& call) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr)
            return;
        // Completions can arrive on threads the script runtime doesn't know, and a thread must be
        // attached to a domain before it runs managed code. The attachment lasts until this
        // function returns.
        ScopedThreadAttach attach(s_ScriptingDomain.load());
        ScriptingClassPtr klass = manager->GetMonoClass(kPlatformClass, kPlatformNamespace);
        // The platform class is the engine library's own, registered whether or not the
        // manager loaded that library as a script image.
        if (klass == nullptr)
            klass =
                mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), kPlatformNamespace, kPlatformClass);
        // A call with a target is an instance call, so the method is looked up on the object's own
        // class. "SetScores" is found on the script leaderboard this way, while calls without a
        // target go to static methods of the platform class.
        if (call.target != nullptr)
            klass = mono_object_get_class(static_cast<MonoObject*>(call.target));
        if (klass == nullptr)
            return;
        // In Mono's lookup a parameter count of -1 matches any count, so the method is chosen by
        // name alone. An overload of one of these names in the scripts would make the choice
        // ambiguous.
        MonoMethod* method = scripting_class_get_method_from_name(klass, call.method.c_str(), -1).method;
        if (method == nullptr)
        {
            ErrorString(("GameCenter: no script method " + call.method).c_str());
            return;
        }
        // The invoke takes non-const pointers to the argument storage, so it works on a local copy
        // that outlives the call and leaves the caller's GcCall unchanged.
        GcCall copy = call;
        void* args[2] = {nullptr, nullptr};
        // Mono takes value types by the address of their storage and reference types as the object
        // pointer itself. That is why the numbers and the flag are passed with & and the image is
        // not. The order in args must match the parameter order of the script method: the data
        // first, then the index in number.
        switch (copy.kind)
        {
        case GcCall::kNone:
            break;
        case GcCall::kBool:
            args[0] = &copy.flag;
            break;
        case GcCall::kInt:
        case GcCall::kUInt:
            args[0] = &copy.number;
            break;
        case GcCall::kProfile:
            args[0] = &copy.profile, args[1] = &copy.number;
            break;
        case GcCall::kImage:
            args[0] = copy.image, args[1] = &copy.number;
            break;
        case GcCall::kDescription:
            args[0] = &copy.description, args[1] = &copy.number;
            break;
        case GcCall::kAchievements:
            args[0] = &copy.achievements;
            break;
        case GcCall::kScores:
            args[0] = &copy.scores;
            break;
        case GcCall::kScore:
            args[0] = &copy.score;
            break;
        case GcCall::kString:
            args[0] = &copy.text;
            break;
        }
        // An exception thrown by a script ends here in the log. It doesn't reach the service's
        // completion, so the remaining calls of a sequence such as SetScores, SetMaxRange and
        // SetTitle are still made.
        MonoException* exception = nullptr;
        mono_runtime_invoke(method, copy.target, args, &exception);
        if (exception != nullptr)
            Scripting::LogException(exception, 0, std::string());
    }

    // Set by Service() the first time it finds a service. Completion threads have no current
    // domain of their own to ask for, so they attach with this stored one.
    static inline std::atomic<MonoDomain*> s_ScriptingDomain{nullptr};
};

RuntimeScripts s_RuntimeScripts;
// The receiver of each delivery. It is atomic because completions on other threads read it while
// SetGameCenterScripts may replace it.
std::atomic<GameCenterScripts*> s_Scripts{&s_RuntimeScripts};

// Width and height in pixels of the texture that stands in when there is no picture.
constexpr int kEmptyImageSize = 76;

// Objects are made on the main thread only: anywhere else there is no texture.
GcScriptObject MakeTexture(const ServiceImage* image)
{
    // Callers off the main thread get null rather than an error, so they must either accept a null
    // picture or go through OnMainThread first.
    if (!Thread::CurrentThreadIsMainThread())
        return nullptr;
    ::Texture2D* texture = CreateTextureFromCode();
    if (texture == nullptr)
        return nullptr;
    // No image at all gives a 76 by 76 placeholder. An image without PNG bytes gives a texture of
    // the stated size with nothing loaded into it.
    if (image == nullptr)
        texture->InitTexture(kEmptyImageSize, kEmptyImageSize, kTexFormatRGBA32, 0, 1, 1);
    else
    {
        // Negative sizes from the service are raised to 0 before they reach the texture: -5 by 40
        // becomes 0 by 40.
        texture->InitTexture(std::max(image->width, 0), std::max(image->height, 0), kTexFormatRGBA32, 0, 1, 1);
        if (!image->png.empty())
            LoadMemoryBufferIntoTexture(*texture, image->png.data(), image->png.size(), 0, false);
    }
    return Scripting::ScriptingWrapperFor(texture);
}
std::atomic<GcImageConverter> s_ImageConverter{&MakeTexture};

void Deliver(const GcCall& call)
{
    s_Scripts.load()->Deliver(call);
}

GcCall Call(const char* method, GcCall::Kind kind = GcCall::kNone)
{
    GcCall call;
    call.method = method;
    call.kind = kind;
    return call;
}

// Reaches the scripts before it returns, on whatever thread the caller is on, and so overtakes
// anything still waiting in the callback queue.
void DirectInt(const char* method, int32_t number)
{
    GcCall call = Call(method, GcCall::kInt);
    call.number = number;
    Deliver(call);
}

// A flag goes to the scripts as the integer 0 or 1, as the queue carries it: the script entry
// points read one 32-bit integer whichever road the answer took.
void Direct(const char* method, bool flag)
{
    DirectInt(method, flag ? 1 : 0);
}

// ---- the queue drained once per frame ----------------------------------------------------

struct GcCallback
{
    std::string method;
    int32_t argument = kNoArgument;
};
// Guards s_callbackQueue and s_MainThreadWork. It isn't recursive, and the work steps call Queue
// themselves, so it must not be held while a step or a script runs.
std::mutex s_callbackQueueMutex;
std::deque<GcCallback> s_callbackQueue;

// Can be called from any thread. The name is copied into a std::string, and the callback goes out
// in a later ExecuteGameCenterCallbacks call, in the order of queuing.
void Queue(const char* method, int32_t argument = kNoArgument)
{
    std::lock_guard<std::mutex> lock(s_callbackQueueMutex);
    s_callbackQueue.push_back(GcCallback{method, argument});
}

void QueueBool(const char* method, bool value)
{
    Queue(method, value ? 1 : 0);
}

// Script textures are made on the main thread only, and the service answers on its own
// threads: work with images waits here for the next frame, which runs all of it before the
// frame's queued callback. Nothing waits for the main thread, so no answer can block it.
std::vector<std::function<void()>> s_MainThreadWork;

void OnMainThread(std::function<void()> work)
{
    // On the main thread the work runs at once, before this function returns. Callers must
    // therefore not hold s_StateMutex here, because the steps passed in take it themselves.
    if (Thread::CurrentThreadIsMainThread())
    {
        work();
        return;
    }
    std::lock_guard<std::mutex> lock(s_callbackQueueMutex);
    s_MainThreadWork.push_back(std::move(work));
}

void RunMainThreadWork()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(s_callbackQueueMutex);
        // Swapping the list out lets the steps run without the lock, which they need because they
        // end by queuing callbacks. Work added by other threads during the run lands in the
        // emptied list and waits for the next frame.
        work.swap(s_MainThreadWork);
    }
    for (std::function<void()>& step : work)
        step();
}

// ---- state shared between completions and script calls -----------------------------------

// One lock for the achievement cache, the local image and the photo and image counters, which
// belong to each load.
std::mutex s_StateMutex;
// No value means the achievements were never loaded or reported, while an empty map means they are
// known and there are none. ReportProgress uses the difference to decide whether it must load
// first.
std::optional<std::map<std::string, Achievement>> achievementCache;
// The signed-in user's picture, written when sign-in completes and by GetUserImage. Null means the
// next GetUserImage must make one.
GcScriptObject s_LocalUserImage = nullptr;
std::atomic<bool> s_ShowBanner{false};
// True while the service's sign-in screen holds the focus. It is cleared with exchange, so the
// focus is given back once, whichever of the two sign-in callbacks gets there first.
std::atomic<bool> hasEnteredDialog{false};

// Besides returning the service, which may be null, this records the script domain on the first
// successful call. mono_domain_get answers for the calling thread, so that first call has to come
// from a thread that runs scripts. The entry points call this before they hand a completion to the
// service, so the domain is stored by the time an answer arrives.
GameService::Service* Service()
{
    GameService::Service* service = GameService::GetGameService();
    if (service != nullptr && RuntimeScripts::s_ScriptingDomain.load() == nullptr)
        RuntimeScripts::s_ScriptingDomain = mono_domain_get();
    return service;
}

// A missing image reaches the converter as null, which the default converter turns into the
// placeholder texture.
GcScriptObject ConvertImage(const std::optional<ServiceImage>& image)
{
    return s_ImageConverter.load()(image.has_value() ? &*image : nullptr);
}

std::string DescribeError(const Error& error)
{
    return error.empty() ? "(null)" : error;
}

// ---- friend and user lists ---------------------------------------------------------------

struct PlayerList
{
    // Shared by the photo completions of one list and kept alive by their captures. The size is
    // fixed before the first photo is asked for; photosDone changes under s_StateMutex.
    bool friends = false;
    size_t size = 0;
    size_t photosDone = 0;
};

// Tells the scripts that a list is finished. It is queued, not delivered, so it comes after the
// entries and pictures that were sent directly. The friends callback carries a 1, the users
// callback no argument.
void CompleteList(bool friends)
{
    if (friends)
        QueueBool("TriggerFriendsCallbackWrapper", true);
    else
        Queue("TriggerUsersCallbackWrapper");
}

// Sends a list in a fixed order: the count, the entries by index, the photos as they arrive, then
// the completion. For three users that is ClearUsers(3), SetUser with 0, 1 and 2, three
// SetUserImage calls in any order, then TriggerUsersCallbackWrapper. isFriend is called only
// before this function returns, so a caller may capture its locals by reference.
template<class FriendTest>
void ProcessUsers(const std::vector<Player>& players, bool friends, FriendTest isFriend)
{
    GameService::Service* service = Service();
    DirectInt(friends ? "ClearFriends" : "ClearUsers", static_cast<int32_t>(players.size()));
    // With no players there would be no photo completion to finish the list, so it is completed
    // here.
    if (players.empty() || service == nullptr)
    {
        CompleteList(friends);
        return;
    }
    auto list = std::make_shared<PlayerList>();
    list->friends = friends;
    list->size = players.size();
    for (size_t i = 0; i < players.size(); ++i)
    {
        const Player& player = players[i];
        GcCall call = Call(friends ? "SetFriends" : "SetUser", GcCall::kProfile);
        // The service may leave out the alias or the ID; the scripts then get an empty string.
        call.profile.userName = player.alias.value_or(std::string());
        call.profile.userID = player.playerID.value_or(std::string());
        call.profile.isFriend = isFriend(player);
        // Off the main thread the empty picture stays null; the photo's texture follows.
        if (Thread::CurrentThreadIsMainThread())
            call.profile.image = ConvertImage(std::nullopt);
        call.number = static_cast<int32_t>(i);
        Deliver(call);
    }
    // A separate loop, because a photo may be answered at once: all entries must be with the
    // scripts before the first picture refers to one by index.
    for (size_t i = 0; i < players.size(); ++i)
    {
        // The photo's error is ignored. A failed photo arrives without an image, is replaced by
        // the placeholder and still counts, so one bad photo can't keep the list from completing.
        service->LoadPhoto(players[i], 0,
                           [list, i](std::optional<ServiceImage> photo, Error)
                           {
                               OnMainThread(
                                   [list, i, photo = std::move(photo)]
                                   {
                                       GcCall call =
                                           Call(list->friends ? "SetFriendImage" : "SetUserImage", GcCall::kImage);
                                       call.image = ConvertImage(photo);
                                       call.number = static_cast<int32_t>(i);
                                       Deliver(call);
                                       bool complete = false;
                                       {
                                           std::lock_guard<std::mutex> lock(s_StateMutex);
                                           // Incrementing and comparing under one lock lets
                                           // exactly one step see the last count. With three
                                           // photos the steps see 1, 2 and 3, and only the third
                                           // completes the list.
                                           complete = ++list->photosDone == list->size;
                                       }
                                       if (complete)
                                           CompleteList(list->friends);
                                   });
                           });
    }
}

void LoadUserIds(const std::vector<std::string>& identifiers, bool friends)
{
    GameService::Service* service = Service();
    // Nothing to look up, or nobody to ask: the list is completed without a Clear call, so the
    // scripts' previous entries are not reset from here.
    if (identifiers.empty() || service == nullptr)
    {
        CompleteList(friends);
        return;
    }
    service->LoadPlayers(identifiers,
                         [friends](std::vector<Player> players, Error error)
                         {
                             if (players.empty() || !error.empty())
                             {
                                 CompleteList(friends);
                                 return;
                             }
                             if (friends)
                             {
                                 ProcessUsers(players, true, [](const Player&) { return true; });
                                 return;
                             }
                             GameService::Service* service = Service();
                             if (service == nullptr)
                             {
                                 CompleteList(false);
                                 return;
                             }
                             // Users carry a friend flag, so the local player's friends are
                             // fetched as well and matched by ID. An error from this second
                             // request is ignored: the users are still delivered, and those
                             // missing from whatever friend list came back are marked as not
                             // friends.
                             service->LoadFriendPlayers(
                                 [players](std::vector<Player> friendPlayers, Error)
                                 {
                                     std::set<std::string> friendIDs;
                                     for (const Player& player : friendPlayers)
                                         if (player.playerID.has_value())
                                             friendIDs.insert(*player.playerID);
                                     ProcessUsers(players, false,
                                                  [&friendIDs](const Player& player) {
                                                      // A player without an ID can't be matched and counts
                                                      // as not a friend.
                                                      return player.playerID.has_value() &&
                                                             friendIDs.count(*player.playerID) != 0;
                                                  });
                                 });
                         });
}

// ---- achievements ------------------------------------------------------------------------

GcAchievementData ToScript(const Achievement& achievement)
{
    GcAchievementData data;
    data.identifier = achievement.identifier;
    data.percentCompleted = achievement.percentComplete;
    data.completed = achievement.completed;
    data.hidden = achievement.hidden;
    data.lastReportedDate = static_cast<int32_t>(achievement.lastReportedDate);
    return data;
}

// The caller holds s_StateMutex.
void FillCache(const std::vector<Achievement>& achievements, bool log)
{
    // Starts from an empty map, so whatever was cached before is discarded. If the service lists
    // an identifier twice, the later entry stays.
    achievementCache.emplace();
    for (size_t i = 0; i < achievements.size(); ++i)
    {
        const Achievement& achievement = achievements[i];
        if (log)
            printf_console("Nr %d: %s - %d - %lld\n", static_cast<int>(i), achievement.identifier.c_str(),
                           achievement.completed ? 1 : 0, static_cast<long long>(achievement.lastReportedDate));
        (*achievementCache)[achievement.identifier] = achievement;
    }
}

// Reports progress only when it moves an achievement forward, and records the new value in the
// cache before asking the service. With 40 cached, 60 is reported and stored, while 30 or another
// 40 is answered with false without a request. Once 100 is cached nothing more is sent for that
// identifier.
void ReportProgressWithCache(const std::string& identifier, double progress)
{
    GameService::Service* service = Service();
    std::optional<Achievement> toReport;
    try
    {
        std::lock_guard<std::mutex> lock(s_StateMutex);
        if (!achievementCache.has_value())
            achievementCache.emplace();
        auto found = achievementCache->find(identifier);
        // An identifier not seen before is created and reported whatever the progress is, even 0.
        if (found == achievementCache->end())
        {
            Achievement created;
            created.identifier = identifier;
            created.percentComplete = progress;
            created.showsCompletionBanner = s_ShowBanner.load();
            (*achievementCache)[identifier] = created;
            // A copy is taken so that the service is called after the lock is released; a
            // completion that needs s_StateMutex could otherwise deadlock.
            toReport = created;
        }
        else if (found->second.percentComplete < 100.0 && found->second.percentComplete < progress)
        {
            found->second.showsCompletionBanner = s_ShowBanner.load();
            found->second.percentComplete = progress;
            toReport = found->second;
        }
    }
    catch (...)
    {
        // A report that could not be prepared was not made: say so.
        QueueBool("ProgressCallbackWrapper", false);
        return;
    }
    if (!toReport.has_value() || service == nullptr)
    {
        QueueBool("ProgressCallbackWrapper", false);
        return;
    }
    service->ReportAchievement(*toReport, [](Error error) { QueueBool("ProgressCallbackWrapper", error.empty()); });
}

// ---- scores ------------------------------------------------------------------------------

GcScoreData ToScript(const GameService::Score& score)
{
    GcScoreData data;
    data.leaderboardID = score.leaderboardIdentifier;
    data.value = score.value;
    data.date = static_cast<int32_t>(score.date);
    data.formattedValue = score.formattedValue;
    data.playerID = score.playerID;
    data.rank = score.rank;
    return data;
}

// Serves two callers. A script leaderboard receives its data through calls on the object itself
// and then a queued true or false. The plain score loader receives one ScoreLoaderCallbackWrapper
// call, with an empty list on failure. The loading flag is passed as a shared pointer, so the
// completion can clear it even after the leaderboard is gone; it may be null.
void PerformLoadScores(const GameService::LeaderboardQuery& query, GcScriptObject scriptLeaderboard,
                       bool isScriptLeaderboard, std::shared_ptr<std::atomic<bool>> loading)
{
    GameService::Service* service = Service();
    if (service == nullptr)
    {
        if (isScriptLeaderboard)
            QueueBool("LeaderboardCallbackWrapper", false);
        else
            Deliver(Call("ScoreLoaderCallbackWrapper", GcCall::kScores));
        return;
    }
    if (loading != nullptr)
        *loading = true;
    service->LoadScores(
        query,
        [scriptLeaderboard, isScriptLeaderboard, loading](GameService::LeaderboardResult result, Error error)
        {
            // Cleared before anything is delivered, so a script that asks Loading() from one of
            // these calls already gets false.
            if (loading != nullptr)
                *loading = false;
            GcCall scores = Call(isScriptLeaderboard ? "SetScores" : "ScoreLoaderCallbackWrapper", GcCall::kScores);
            scores.target = isScriptLeaderboard ? scriptLeaderboard : nullptr;
            if (!error.empty())
            {
                printf_console("Failed to load scores %s\n", error.c_str());
                if (isScriptLeaderboard)
                    QueueBool("LeaderboardCallbackWrapper", false);
                else
                    Deliver(scores);
                return;
            }
            for (size_t i = 0; i < result.scores.size(); ++i)
            {
                const GameService::Score& score = result.scores[i];
                printf_console("Nr %d: %s - %s - %lld\n", static_cast<int>(i), score.playerID.c_str(),
                               score.formattedValue.c_str(), static_cast<long long>(score.date));
                scores.scores.push_back(ToScript(score));
            }
            Deliver(scores);
            if (!isScriptLeaderboard)
                return;
            // The local player may have no score on this leaderboard; SetLocalScore is then left
            // out and the other calls go on.
            if (result.localPlayerScore.has_value())
            {
                GcCall local = Call("SetLocalScore", GcCall::kScore);
                local.target = scriptLeaderboard;
                local.score = ToScript(*result.localPlayerScore);
                Deliver(local);
            }
            GcCall range = Call("SetMaxRange", GcCall::kUInt);
            range.target = scriptLeaderboard;
            range.number = result.maxRange;
            Deliver(range);
            GcCall title = Call("SetTitle", GcCall::kString);
            title.target = scriptLeaderboard;
            title.text = result.title;
            Deliver(title);
            // Goes last and through the queue: by the time the scripts hear of success, the
            // scores, range and title are already set on the leaderboard.
            QueueBool("LeaderboardCallbackWrapper", true);
        });
}
} // namespace

// Null restores the runtime's own scripts. The pointer is kept, not owned, so the object must stay
// alive until it has been replaced and no delivery is still using it.
void SetGameCenterScripts(GameCenterScripts* scripts)
{
    s_Scripts = scripts != nullptr ? scripts : &s_RuntimeScripts;
}

// Null restores MakeTexture. GetUserImage calls the converter while holding s_StateMutex, so a
// replacement must not call anything here that takes that lock.
void SetGameCenterImageConverter(GcImageConverter converter)
{
    s_ImageConverter = converter != nullptr ? converter : &MakeTexture;
}

// ---- the service's screens ---------------------------------------------------------------

namespace
{
// One wrapper per kind of screen while it is up.
std::atomic<bool> s_AchievementWrapper{false};
std::atomic<bool> s_LeaderboardWrapper{false};
std::mutex s_LeaderboardScreenMutex;
std::string s_LeaderboardScreenIdentifier;
int s_LeaderboardScreenTimeScope = 2;

// Shows one screen at a time per wrapper. The completion holds the flag by reference and may run
// long after this returns, so the flag must have static lifetime, as both wrappers do.
void ShowScreen(std::atomic<bool>& wrapper, int viewState)
{
    GameService::Service* service = Service();
    // exchange tests and claims the flag in one step: of two simultaneous requests one gets false
    // and goes on, the other gets true and leaves.
    if (service == nullptr || wrapper.exchange(true))
        return;
    if (!service->ShowScreen(viewState,
                             [&wrapper]
                             {
                                 wrapper = false;
                                 SetPlayerFocus(true);
                             }))
    {
        // The service refused the screen. The claim is undone so that a later request can try
        // again, and the focus was not yet taken away.
        wrapper = false;
        return;
    }
    SetPlayerFocus(false);
}
} // namespace

void ShowAchievementsUI()
{
    ShowScreen(s_AchievementWrapper, 1);
}

void ShowLeaderboardUI()
{
    // Both ShowLeaderboardUI forms share this flag, so a request for a particular leaderboard does
    // nothing while a leaderboard screen is already up.
    ShowScreen(s_LeaderboardWrapper, 0);
}

void ShowLeaderboardUI(const std::string& identifier, int timeScope)
{
    {
        std::lock_guard<std::mutex> lock(s_LeaderboardScreenMutex);
        s_LeaderboardScreenIdentifier = identifier;
        s_LeaderboardScreenTimeScope = timeScope;
    }
    ShowScreen(s_LeaderboardWrapper, 0);
}

// ---- the local user ----------------------------------------------------------------------

void GcLocalUser::Authenticate()
{
    GameService::Service* service = Service();
    if (service == nullptr)
    {
        Direct("AuthenticateCallbackWrapper", false);
        return;
    }
    if (service->IsAuthenticated())
    {
        Direct("AuthenticateCallbackWrapper", true);
        return;
    }
    service->Authenticate(
        [](bool dialog)
        {
            // The service's own sign-in screen is up: the player lost focus to it.
            if (dialog)
            {
                hasEnteredDialog = true;
                SetPlayerFocus(false);
            }
            else if (hasEnteredDialog.exchange(false))
                SetPlayerFocus(true);
        },
        [](bool authenticated, Error)
        {
            if (hasEnteredDialog.exchange(false))
                SetPlayerFocus(true);
            GameService::Service* service = Service();
            if (!authenticated || service == nullptr)
            {
                QueueBool("AuthenticateCallbackWrapper", false);
                return;
            }
            // Success is announced only after this photo request ends, so a script that asks for
            // the user image in its callback finds it stored. A failed photo is not a failed
            // sign-in: the placeholder is stored and true is still sent.
            service->LoadPhoto(service->LocalPlayer(), 0,
                               [](std::optional<ServiceImage> photo, Error)
                               {
                                   OnMainThread(
                                       [photo = std::move(photo)]
                                       {
                                           // Converted before the lock is taken, so s_StateMutex
                                           // is held for the assignment alone.
                                           GcScriptObject image = ConvertImage(photo);
                                           {
                                               std::lock_guard<std::mutex> lock(s_StateMutex);
                                               s_LocalUserImage = image;
                                           }
                                           QueueBool("AuthenticateCallbackWrapper", true);
                                       });
                               });
        });
}

bool GcLocalUser::GetAuthenticated()
{
    GameService::Service* service = Service();
    return service != nullptr && service->IsAuthenticated();
}

std::string GcLocalUser::GetUserName()
{
    GameService::Service* service = Service();
    return service != nullptr ? service->LocalPlayer().alias.value_or(std::string()) : std::string();
}

std::string GcLocalUser::GetUserID()
{
    GameService::Service* service = Service();
    return service != nullptr ? service->LocalPlayer().playerID.value_or(std::string()) : std::string();
}

bool GcLocalUser::GetIsUnderage()
{
    GameService::Service* service = Service();
    return service != nullptr && service->IsUnderage();
}

// Returns the stored picture only while the user is signed in. Otherwise it stores a new
// placeholder and returns that, so the picture of an earlier session is not shown after sign-out.
GcScriptObject GcLocalUser::GetUserImage()
{
    // Asked before locking, so the service is not called with s_StateMutex held.
    const bool authenticated = GetAuthenticated();
    std::lock_guard<std::mutex> lock(s_StateMutex);
    if (authenticated && s_LocalUserImage != nullptr)
        return s_LocalUserImage;
    s_LocalUserImage = ConvertImage(std::nullopt);
    return s_LocalUserImage;
}

void GcLocalUser::LoadFriends()
{
    GameService::Service* service = Service();
    // GetAuthenticated is also false when there is no service, so this one test covers the use of
    // service below.
    if (!GetAuthenticated())
    {
        Direct("FriendsCallbackWrapper", false);
        return;
    }
    service->LoadFriendPlayers(
        [](std::vector<Player> players, Error error)
        {
            // A failed request is treated as an empty list: the scripts get ClearFriends(0) and
            // then the completion.
            if (!error.empty())
                players.clear();
            ProcessUsers(players, true, [](const Player&) { return true; });
        });
}

void GcLocalUser::LoadUsers(const std::vector<std::string>& userIDs)
{
    LoadUserIds(userIDs, false);
}

// ---- achievements ------------------------------------------------------------------------

void GcAchievementDescription::LoadAchievementDescriptions()
{
    GameService::Service* service = Service();
    if (service == nullptr)
    {
        // Both calls go through the queue to keep their order. One callback is sent per frame, so
        // the list is cleared in one frame and the completion follows in a later one.
        Queue("ClearAchievementDescriptions", 0);
        Queue("TriggerAchievementDescriptionCallback");
        return;
    }
    service->LoadAchievementDescriptions(
        [](std::vector<GameService::AchievementDescription> descriptions, Error error)
        {
            if (!error.empty())
            {
                printf_console("Failed to load achievement descriptions %s\n", DescribeError(error).c_str());
                Queue("ClearAchievementDescriptions", 0);
                Queue("TriggerAchievementDescriptionCallback");
                return;
            }
            // The count goes first so that the indexed calls that follow have a list to refer to.
            // It is sent directly because the descriptions below are too; through the queue it
            // would arrive after them and clear what they had set.
            DirectInt("ClearAchievementDescriptions", static_cast<int32_t>(descriptions.size()));
            if (descriptions.empty())
            {
                Queue("TriggerAchievementDescriptionCallback");
                return;
            }
            struct ImageCount
            {
                size_t done = 0;
                size_t size = 0;
            };
            // Shared by the image completions, which outlive this callback.
            auto count = std::make_shared<ImageCount>();
            count->size = descriptions.size();
            for (size_t i = 0; i < descriptions.size(); ++i)
            {
                const GameService::AchievementDescription& description = descriptions[i];
                GcCall call = Call("SetAchievementDescription", GcCall::kDescription);
                call.description.identifier = description.identifier;
                call.description.title = description.title;
                call.description.achievedDescription = description.achievedDescription;
                call.description.unachievedDescription = description.unachievedDescription;
                call.description.hidden = description.hidden;
                call.description.points = description.maximumPoints;
                call.number = static_cast<int32_t>(i);
                Deliver(call);
            }
            GameService::Service* service = Service();
            for (size_t i = 0; i < descriptions.size() && service != nullptr; ++i)
            {
                service->LoadDescriptionImage(descriptions[i],
                                              [count, i](std::optional<ServiceImage> image, Error imageError)
                                              {
                                                  OnMainThread(
                                                      [count, i, image = std::move(image), imageError]
                                                      {
                                                          // A failed image sends no picture but is still
                                                          // counted below. With three descriptions and the
                                                          // second image failing, two pictures are delivered,
                                                          // done still reaches 3 and the completion is queued.
                                                          if (imageError.empty())
                                                          {
                                                              GcCall call = Call("SetAchievementDescriptionImage",
                                                                                 GcCall::kImage);
                                                              call.image = ConvertImage(image);
                                                              call.number = static_cast<int32_t>(i);
                                                              Deliver(call);
                                                          }
                                                          bool complete = false;
                                                          {
                                                              std::lock_guard<std::mutex> lock(s_StateMutex);
                                                              complete = ++count->done == count->size;
                                                          }
                                                          if (complete)
                                                              Queue("TriggerAchievementDescriptionCallback");
                                                      });
                                              });
            }
        });
}

// Unlike the lists with pictures, the answer is a single direct call holding all achievements, on
// the thread the completion runs on. Without a service or on an error that call carries an empty
// list, and an existing cache is left as it was.
void GcAchievement::LoadAchievements()
{
    GameService::Service* service = Service();
    if (service == nullptr)
    {
        Deliver(Call("AchievementCallbackWrapper", GcCall::kAchievements));
        return;
    }
    service->LoadAchievements(
        [](std::vector<Achievement> achievements, Error error)
        {
            GcCall call = Call("AchievementCallbackWrapper", GcCall::kAchievements);
            if (!error.empty())
            {
                printf_console("Failed to load achievements %s\n", error.c_str());
                Deliver(call);
                return;
            }
            {
                // The lock ends before the delivery, because a script may call ReportProgress from
                // this callback and that takes the same lock.
                std::lock_guard<std::mutex> lock(s_StateMutex);
                FillCache(achievements, true);
            }
            for (const Achievement& achievement : achievements)
                call.achievements.push_back(ToScript(achievement));
            Deliver(call);
        });
}

// Progress can only be compared with what the service already knows, so the first report loads the
// achievements before it is made. Later ones find the cache and go straight on. Without a service
// it also goes straight on, and ReportProgressWithCache answers false.
void GcAchievement::ReportProgress(const std::string& identifier, double progress)
{
    GameService::Service* service = Service();
    bool haveCache = false;
    {
        std::lock_guard<std::mutex> lock(s_StateMutex);
        haveCache = achievementCache.has_value();
    }
    if (haveCache || service == nullptr)
    {
        ReportProgressWithCache(identifier, progress);
        return;
    }
    service->LoadAchievements(
        [identifier, progress](std::vector<Achievement> achievements, Error error)
        {
            if (!error.empty())
            {
                // The progress was not reported: tell the scripts rather than leave them waiting.
                QueueBool("ProgressCallbackWrapper", false);
                return;
            }
            {
                std::lock_guard<std::mutex> lock(s_StateMutex);
                // Checked again because the lock was free during the load: two early reports can
                // both start one. The second to finish must not refill the cache, or it would
                // overwrite the progress the first has just recorded.
                if (!achievementCache.has_value())
                    FillCache(achievements, false);
            }
            ReportProgressWithCache(identifier, progress);
        });
}

void GcAchievement::ResetAllAchievements()
{
    GameService::Service* service = Service();
    if (service == nullptr)
        return;
    service->ResetAchievements(
        [](Error error)
        {
            if (error.empty())
                QueueBool("TriggerResetAchievementCallback", true);
        });
}

void GcAchievement::ShowDefaultAchievementBanner(bool show)
{
    // Read when a report is prepared, so a change affects later reports and not one already sent.
    s_ShowBanner = show;
}

// ---- scores ------------------------------------------------------------------------------

void GcScore::ReportScore(int64_t value, const std::string& leaderboardID)
{
    GameService::Service* service = Service();
    if (service == nullptr)
        return;
    GameService::Score score;
    score.leaderboardIdentifier = leaderboardID;
    score.value = value;
    service->ReportScore(score,
                         [](Error error)
                         {
                             if (error.empty())
                                 QueueBool("ScoreCallbackWrapper", true);
                         });
}

void GcScore::LoadScores(const std::string& leaderboardID)
{
    GameService::LeaderboardQuery query;
    query.identifier = leaderboardID;
    query.timeScope = 2;
    // Asks for a single entry, beginning at position 1, and leaves the player scope at the query's
    // default.
    query.rangeLocation = 1;
    query.rangeLength = 1;
    PerformLoadScores(query, nullptr, false, nullptr);
}

struct GcLeaderboard::State
{
    // Guards ready, playerIDs, pending and pendingSelf. The state is held by shared pointer
    // because completions on other threads may finish after the leaderboard has been destroyed.
    std::mutex mutex;
    bool ready = true;
    std::vector<std::string> playerIDs;
    // A load asked for before the players were known.
    std::optional<GameService::LeaderboardQuery> pending;
    GcScriptObject pendingSelf = nullptr;
    // Kept apart from the mutex as a shared atomic, so a running load can hold the flag without
    // holding the rest of the state.
    std::shared_ptr<std::atomic<bool>> loading = std::make_shared<std::atomic<bool>>(false);
};

GcLeaderboard::GcLeaderboard() : m_State(std::make_shared<State>()) {}

// Resolves the given user IDs before any scores may be loaded. With no IDs or no service there is
// nothing to wait for: ready stays true, and loads go out with an empty player list.
GcLeaderboard::GcLeaderboard(std::vector<std::string> userIDs) : m_State(std::make_shared<State>())
{
    GameService::Service* service = Service();
    if (service == nullptr || userIDs.empty())
        return;
    // Set before the request, since the answer may come at once and has to be the one that sets it
    // back to true. No lock is needed yet, as no other thread knows this state.
    m_State->ready = false;
    // A weak pointer, so the request doesn't keep a discarded leaderboard alive. If it is gone
    // when the answer arrives, the answer is dropped.
    std::weak_ptr<State> weak = m_State;
    std::string joined;
    // Used only in the failure message: the IDs "a" and "b" are logged as "a, b".
    for (const std::string& id : userIDs)
        joined += (joined.empty() ? "" : ", ") + id;
    service->LoadPlayers(userIDs,
                         [weak, joined](std::vector<Player> players, Error error)
                         {
                             std::shared_ptr<State> state = weak.lock();
                             if (state == nullptr)
                                 return;
                             std::optional<GameService::LeaderboardQuery> pending;
                             GcScriptObject self = nullptr;
                             {
                                 std::lock_guard<std::mutex> lock(state->mutex);
                                 if (!error.empty() || players.empty())
                                     printf_console("Failed to init leaderboard with player ids (%s)\n",
                                                    joined.c_str());
                                 else
                                     for (const Player& player : players)
                                         if (player.playerID.has_value())
                                             state->playerIDs.push_back(*player.playerID);
                                 // Set on failure too, otherwise loads would be parked for good.
                                 // The player list is then empty, and the parked load goes out
                                 // with it.
                                 state->ready = true;
                                 pending.swap(state->pending);
                                 self = state->pendingSelf;
                             }
                             if (pending.has_value())
                             {
                                 // Read without the lock: the list is filled in this completion
                                 // alone and doesn't change once ready is true.
                                 pending->playerIDs = state->playerIDs;
                                 PerformLoadScores(*pending, self, true, state->loading);
                             }
                         });
}

void GcLeaderboard::LoadScores(const std::string& identifier, int from, int count, int playerScope, int timeScope)
{
    GameService::LeaderboardQuery query;
    query.identifier = identifier;
    query.timeScope = timeScope;
    query.playerScope = playerScope;
    query.rangeLocation = from;
    query.rangeLength = count;
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        if (!m_State->ready)
        {
            // There is room for one parked load. A second request before the players are known
            // replaces the first, and only the latest is sent.
            m_State->pending = query;
            m_State->pendingSelf = m_Self;
            return;
        }
        query.playerIDs = m_State->playerIDs;
    }
    PerformLoadScores(query, m_Self, true, m_State->loading);
}

bool GcLeaderboard::Loading() const
{
    // True from the moment a load is handed to the service until its answer arrives. A load still
    // parked for the players has not set it yet.
    return m_State->loading->load();
}

// ---- the frame's callback ----------------------------------------------------------------

void GameCenter::ExecuteGameCenterCallbacks()
{
    // Goes first because these steps set pictures and then queue completions; a completion queued
    // here can go out in this same call if nothing is ahead of it.
    RunMainThreadWork();
    GcCallback callback;
    {
        std::lock_guard<std::mutex> lock(s_callbackQueueMutex);
        if (s_callbackQueue.empty())
            return;
        // One callback is taken per call, so three queued callbacks need three frames. The lock is
        // released before the delivery, because scripts may start requests that queue callbacks of
        // their own.
        callback = std::move(s_callbackQueue.front());
        s_callbackQueue.pop_front();
    }
    // An argument of 0 is a real value and goes out as an integer, while the marker gives a call
    // without arguments. QueueBool(false) thus reaches the script as 0, and Queue with a name
    // alone passes nothing.
    GcCall call = Call(callback.method.c_str(), callback.argument == kNoArgument ? GcCall::kNone : GcCall::kInt);
    call.number = callback.argument == kNoArgument ? 0 : callback.argument;
    call.flag = callback.argument != 0 && callback.argument != kNoArgument;
    Deliver(call);
}

void GameCenter::RegisterGameCenter()
{
    // Hooks the drain into the player loop. Until this has run, nothing here sends the queued
    // callbacks or runs the waiting image work.
    gPlayerLoopCoreSteps.executeGameCenterCallbacks = &ExecuteGameCenterCallbacks;
}

// Clears the queue, the waiting work and the shared state, one lock after the other and never both
// at once. The scripts receiver, the image converter and the stored script domain are left alone,
// so a test that replaced the first two has to restore them by passing null.
void GameCenter::ResetForTests()
{
    {
        std::lock_guard<std::mutex> lock(s_callbackQueueMutex);
        s_callbackQueue.clear();
        s_MainThreadWork.clear();
    }
    std::lock_guard<std::mutex> lock(s_StateMutex);
    achievementCache.reset();
    s_LocalUserImage = nullptr;
    s_ShowBanner = false;
    hasEnteredDialog = false;
    s_AchievementWrapper = false;
    s_LeaderboardWrapper = false;
}

size_t GameCenter::PendingMainThreadWorkForTests()
{
    std::lock_guard<std::mutex> lock(s_callbackQueueMutex);
    return s_MainThreadWork.size();
}

size_t GameCenter::QueuedCallbackCountForTests()
{
    std::lock_guard<std::mutex> lock(s_callbackQueueMutex);
    return s_callbackQueue.size();
}
