/*
 * Backs the social interfaces with the platform's native game service. A request with a callback
 * stores it in the slot of its kind, in one shared state behind a mutex, and then calls the native
 * side, which answers later through the static entry points. These convert the native records,
 * repair their text and run the stored callback outside the lock. Friends, users and achievement
 * descriptions arrive in steps: a Clear call sizes the array, Set calls fill it by index, and a
 * Trigger call hands it over. Register binds the entry points into the managed runtime by name.
 */
#include "scripting-api/SocialPlatforms/GameCenterPlatform.h"

#include "External/GameKit/GameCenter/GameCenter.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/SocialPlatforms/SocialDataObjects.h"
#include "scripting-api/Texture2D.h"

#include <functional>
#include <mutex>

namespace OrvaneEngine::SocialPlatforms::GameCenter
{
namespace
{
using Impl::AchievementDescription;
using Impl::Leaderboard;
using Impl::LocalUser;
using Impl::UserProfile;

// Arrays the native side sizes are refused beyond this many elements: no list of players or
// achievements comes near it, and a wrong count must not allocate without bound.
constexpr int32_t kMaxArraySize = 1 << 16;

// The mutex guards the slots and arrays themselves, not the objects they refer to, which the
// methods go on using after unlocking. It is not recursive, so nothing called while it is held may
// lock it again.
struct PlatformState
{
    // The native side answers on the service's threads as well as on the main thread.
    std::mutex mutex;
    // Made on first need and then refilled in place, so a reference a script already holds sees
    // later sign-in data.
    ScriptRef<LocalUser> localUser;
    // Sized by ClearAchievementDescriptions; a fresh slot is null until SetAchievementDescription
    // fills it. The friends and users arrays work the same way.
    std::vector<ScriptRef<AchievementDescription>> descriptions;
    std::vector<ScriptRef<UserProfile>> friends;
    std::vector<ScriptRef<UserProfile>> users;
    // Holds a reference to the record of each board load, which keeps its native loader alive
    // while scores are on their way and lets GetLoading find it by board.
    std::vector<ScriptRef<GcLeaderboard>> leaderboards;
    // One slot per kind of request: a second request of the same kind replaces the callback of the
    // first. This slot is emptied when it is answered, while the others keep their callback until
    // it is replaced.
    BoolCallback authenticate;
    // Answered from two entry points, FriendsCallbackWrapper and TriggerFriendsCallbackWrapper, so
    // one LoadFriends can call it more than once.
    BoolCallback friendsLoad;
    DescriptionsCallback descriptionsLoad;
    AchievementsCallback achievementsLoad;
    BoolCallback progress;
    BoolCallback scoreReport;
    ScoresCallback scoreList;
    BoolCallback leaderboardLoad;
    ProfilesCallback usersLoad;
    BoolCallback reset;
};

// The state is allocated once and never deleted, so an answer arriving on a service thread during
// program exit still finds a live mutex and live slots.
PlatformState& State()
{
    static PlatformState* state = new PlatformState();
    return *state;
}

// A copy of a pending callback, taken under the lock; the call runs outside it, since a
// callback may start the next request.
template<class Callback>
Callback Pending(Callback PlatformState::*slot)
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.*slot;
}

// The pending bool callback of a kind with the answer, when one is pending (it stays pending).
void Answer(BoolCallback PlatformState::*slot, bool value)
{
    // The test and the call both use the local copy, so a request that replaces the slot meanwhile
    // cannot change what is called here.
    if (BoolCallback callback = Pending(slot))
        callback(value);
}

// Stores a callback in its slot, replacing the one before. Requests call this before they go to
// the native side, so that an answer arriving during the native call already finds its callback.
template<class Callback>
void Keep(Callback PlatformState::*slot, Callback callback)
{
    // Declared before the lock and therefore destroyed after it is released: dropping the old
    // callback can run destructors of whatever it captured, and those must not run with the mutex
    // held.
    Callback previous;
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    previous = std::move(state.*slot);
    state.*slot = std::move(callback);
}

// The answer a request gives at once when nobody is signed in: false, or an empty array.
template<class Callback>
struct SignedOutAnswer;
// The general template is declared without a body, so a callback type that has no signed-out
// answer fails to compile instead of getting a wrong one.
template<>
struct SignedOutAnswer<BoolCallback>
{
    static bool Value() { return false; }
};
// Matches a callback that takes a list by const reference, whatever the element, so one
// specialization serves the profile, description, achievement and score requests.
template<class Element>
struct SignedOutAnswer<std::function<void(const std::vector<Element>&)>>
{
    static std::vector<Element> Value() { return {}; }
};

// A request that needs sign-in: answered at once when signed out (the callback is called
// without a null test), else kept as the pending callback of its kind and sent down.
template<class Callback, class Request>
void SignedInRequest(bool signedIn, Callback PlatformState::*slot, Callback callback, Request request)
{
    // The callers compute the flag with VerifyAuthentication before entering, and that call takes
    // the state's mutex itself, so this must not be called with the lock held.
    if (!signedIn)
    {
        CallUnchecked(callback, SignedOutAnswer<Callback>::Value());
        return;
    }
    Keep(slot, std::move(callback));
    // Runs before the function returns, which is what lets the callers' lambdas capture their
    // arguments by reference. Storing the request for later would leave those references dangling.
    request();
}

// Copies the text piece by piece, putting the three bytes EF BF BD in place of each invalid
// sequence. The bytes 61 FF 62 become 61 EF BF BD 62 when the decoder steps over just the bad
// byte. The loop ends only because DecodeUTF8 moves the cursor forward on every call, on bad input
// too.
std::string ValidText(const std::string& text, const char* what)
{
    std::string repaired;
    bool changed = false;
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    while (cursor < end)
    {
        const char* start = cursor;
        const char32_t point = DecodeUTF8(cursor, end);
        // 0xFFFD is both the decoder's mark for bad input and a character that text may legally
        // contain. The legal form is three bytes long and starts with EF, so it is copied as it
        // stands and does not count as a change.
        if (point == 0xFFFD && !(cursor - start == 3 && static_cast<unsigned char>(start[0]) == 0xEF))
        {
            repaired += "\xEF\xBF\xBD";
            changed = true;
            continue;
        }
        repaired.append(start, cursor);
    }
    // One warning per text, however many sequences were replaced.
    if (changed)
        WarningString((std::string("GameCenter: invalid UTF-8 in a ") + what + " was replaced.").c_str());
    return repaired;
}

// Wraps the image in a reference, so the record holds on to it until it has been turned into a
// script object.
ScriptRef<MonoObject> ImageObject(MonoObject* image)
{
    return ScriptRef<MonoObject>(image);
}

// Gives null when there is no image and also when the object is of another class, so a profile or
// description then simply has no texture.
Texture2D* AsTexture(const ScriptRef<MonoObject>& image)
{
    return dynamic_cast<Texture2D*>(image.Get());
}

// Builds a new list of interface references to the same objects, not copies of them: an image set
// later through SetImageAt shows up in lists already handed out. Null elements stay null, because
// casting a null pointer to its base gives null.
template<class T, class I>
std::vector<SocialRef<I>> AsInterfaces(const std::vector<ScriptRef<T>>& array)
{
    std::vector<SocialRef<I>> result;
    result.reserve(array.size());
    for (const ScriptRef<T>& element : array)
        result.emplace_back(static_cast<I*>(element.Get()));
    return result;
}

// Gives the array the size the native side announced. A size of 65536 is still accepted, while
// 65537 or -1 empties the array, after which the Set calls find every index outside it and are
// ignored. Callers hold the state's lock.
template<class T>
void ResizeArray(std::vector<ScriptRef<T>>& array, int32_t size, const char* operation)
{
    if (size < 0 || size > kMaxArraySize)
    {
        WarningString((std::string("GameCenter: ") + operation + " with size " + std::to_string(size) +
                       " refused; the array is emptied.")
                          .c_str());
        array.clear();
        return;
    }
    // An array that already has the right length is kept with its elements, for the Set calls to
    // overwrite. Only a different length brings fresh null slots.
    if (array.size() != static_cast<size_t>(size))
        array = std::vector<ScriptRef<T>>(static_cast<size_t>(size));
}

// With length 3 the indices 0 to 2 are inside, while 3 and -1 are outside; with length 0 every
// index is outside. The sign is tested first, so only non-negative numbers are converted to
// size_t.
bool OutsideArray(size_t length, int32_t number)
{
    return number < 0 || static_cast<size_t>(number) >= length;
}

void LogOutsideArray(const char* operation, int32_t number)
{
    WarningString((std::string("GameCenter: ") + operation + " index " + std::to_string(number) +
                   " is outside the array; ignored.")
                      .c_str());
}

void SetImageAt(std::vector<ScriptRef<UserProfile>>& array, MonoObject* texture, int32_t number, const char* operation)
{
    if (OutsideArray(array.size(), number))
    {
        // Two lines, as the native side may then be out of step with the array.
        LogOutsideArray(operation, number);
        WarningString(
            (std::string("GameCenter: ") + operation + " has " + std::to_string(array.size()) + " elements.").c_str());
        return;
    }
    // A slot that was sized but not yet filled has no profile to carry the image, so the image is
    // dropped. An object that is not a Texture2D sets a null image.
    if (array[static_cast<size_t>(number)])
        array[static_cast<size_t>(number)]->SetImage(dynamic_cast<Texture2D*>(texture));
}

} // namespace

// ---- Records ----

GcUserProfileData GcUserProfileData::FromNative(const ::GcUserProfileData& native)
{
    // The flag is reduced to exactly 0 or 1 here, since ToUserProfile tests it against 1 and not
    // against zero. Both texts pass through ValidText before a script can see them.
    GcUserProfileData data;
    data.userName = ValidText(native.userName, "user name");
    data.userID = ValidText(native.userID, "user identifier");
    data.isFriend = native.isFriend ? 1 : 0;
    data.image = ImageObject(static_cast<MonoObject*>(native.image));
    return data;
}

// The native record carries no presence, so each profile made from it starts as Offline.
ScriptRef<UserProfile> GcUserProfileData::ToUserProfile() const
{
    return Scripting::New<UserProfile>(userName, userID, isFriend == 1, UserState::Offline, AsTexture(image));
}

// Despite its name this overwrites the slot at the index and never grows the array, so the array
// must have its full length beforehand.
void GcUserProfileData::AddToArray(std::vector<SocialRef<IUserProfile>>& array, int32_t number) const
{
    if (OutsideArray(array.size(), number))
    {
        LogOutsideArray("AddToArray", number);
        return;
    }
    array[static_cast<size_t>(number)] = ToUserProfile();
}

GcAchievementDescriptionData GcAchievementDescriptionData::FromNative(const ::GcAchievementDescriptionData& native)
{
    GcAchievementDescriptionData data;
    data.identifier = ValidText(native.identifier, "description identifier");
    data.title = ValidText(native.title, "description title");
    data.image = ImageObject(static_cast<MonoObject*>(native.image));
    data.achievedDescription = ValidText(native.achievedDescription, "achieved description");
    data.unachievedDescription = ValidText(native.unachievedDescription, "unachieved description");
    data.hidden = native.hidden ? 1 : 0;
    data.points = native.points;
    return data;
}

ScriptRef<AchievementDescription> GcAchievementDescriptionData::ToAchievementDescription() const
{
    return Scripting::New<AchievementDescription>(identifier, title, AsTexture(image), achievedDescription,
                                                  unachievedDescription, hidden != 0, points);
}

GcAchievementData GcAchievementData::FromNative(const ::GcAchievementData& native)
{
    GcAchievementData data;
    data.identifier = ValidText(native.identifier, "achievement identifier");
    data.percentCompleted = native.percentCompleted;
    data.completed = native.completed ? 1 : 0;
    data.hidden = native.hidden ? 1 : 0;
    data.lastReportedDate = native.lastReportedDate;
    return data;
}

ScriptRef<Impl::Achievement> GcAchievementData::ToAchievement() const
{
    // The date arrives as a count of seconds since the Unix epoch and becomes a script date only
    // here.
    return Scripting::New<Impl::Achievement>(identifier, percentCompleted, completed != 0, hidden != 0,
                                             ScriptDateTime::FromUnixSeconds(lastReportedDate));
}

GcScoreData GcScoreData::FromNative(const ::GcScoreData& native)
{
    GcScoreData data;
    data.leaderboardID = ValidText(native.leaderboardID, "leaderboard identifier");
    // The 64-bit score is split into two 32-bit halves. 5000000000 gives the high half 1 and the
    // low half 705032704. Going through unsigned makes the shift fill with zeros, so a negative
    // score splits by its bit pattern: -1 gives -1 in both halves.
    const uint64_t bits = static_cast<uint64_t>(native.value);
    data.valueLow = static_cast<int32_t>(static_cast<uint32_t>(bits));
    data.valueHigh = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
    data.date = native.date;
    data.formattedValue = ValidText(native.formattedValue, "formatted score");
    data.playerID = ValidText(native.playerID, "player identifier");
    data.rank = native.rank;
    return data;
}

int64_t GcScoreData::Value() const
{
    // Joins the halves again: 1 * 4294967296 + 705032704 is 5000000000. The low half must become
    // unsigned before it is widened. For 3000000000 it is stored as -1294967296, and without the
    // cast that negative number would be added. Multiplying instead of shifting also keeps a
    // negative high half well defined: -1 * 4294967296 + 4294967295 is -1.
    return static_cast<int64_t>(valueHigh) * (int64_t{1} << 32) + static_cast<int64_t>(static_cast<uint32_t>(valueLow));
}

ScriptRef<Impl::Score> GcScoreData::ToScore() const
{
    return Scripting::New<Impl::Score>(leaderboardID, Value(), playerID, ScriptDateTime::FromUnixSeconds(date),
                                       formattedValue, rank);
}

namespace
{
// Converts in order, one score per record, so the position in the list matches the native answer.
// An empty answer gives an empty list.
std::vector<SocialRef<IScore>> ConvertScores(const std::vector<::GcScoreData>& records)
{
    std::vector<SocialRef<IScore>> scores;
    scores.reserve(records.size());
    for (const ::GcScoreData& record : records)
        scores.emplace_back(GcScoreData::FromNative(record).ToScore());
    return scores;
}
} // namespace

// ---- GcLeaderboard ----

GcLeaderboard::GcLeaderboard(Leaderboard* board) : m_Board(board) {}

// Defined here, where the native ::GcLeaderboard is a complete type, which destroying the owned
// loader requires.
GcLeaderboard::~GcLeaderboard() = default;

// Compares by identity: two boards with the same identifier are still different boards.
bool GcLeaderboard::Contains(const Leaderboard* board) const
{
    return m_Board.Get() == board;
}

void GcLeaderboard::Internal_LoadScores(const std::string& category, int32_t from, int32_t count, int32_t userScope,
                                        int32_t timeScope)
{
    // The leading :: names the native loader, not this class of the same name. Assigning a new
    // loader destroys the one from an earlier load.
    m_Native = std::make_unique<::GcLeaderboard>();
    // Registered before the load starts, so the loader already knows which object to answer when
    // scores come in.
    m_Native->RegisterManagedSelf(this);
    m_Native->LoadScores(category, from, count, userScope, timeScope);
}

void GcLeaderboard::Internal_LoadScoresWithUsers(const std::string& category, int32_t timeScope,
                                                 const std::vector<std::string>& userIDs)
{
    m_Native = std::make_unique<::GcLeaderboard>(userIDs);
    m_Native->RegisterManagedSelf(this);
    // With a list of users the board's own range and user scope are not used: the load asks from
    // 1, for 10 scores, with user scope 0. Only the category and the time scope come from the
    // board.
    m_Native->LoadScores(category, 1, 10, 0, timeScope);
}

// False before the first load and after Dispose, as there is no native loader then.
bool GcLeaderboard::Loading() const
{
    return m_Native != nullptr && m_Native->Loading();
}

void GcLeaderboard::Dispose()
{
    m_Native.reset();
}

void GcLeaderboard::SetScores(const std::vector<::GcScoreData>& scores)
{
    // Without a board there is nowhere to put the answer, so it is dropped before any record is
    // converted. The setters below do the same.
    if (m_Board)
        m_Board->SetScores(ConvertScores(scores));
}

void GcLeaderboard::SetLocalScore(const ::GcScoreData& score)
{
    if (m_Board)
        m_Board->SetLocalUserScore(GcScoreData::FromNative(score).ToScore());
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_Board)
        m_Board->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(const std::string& title)
{
    if (m_Board)
        m_Board->SetTitle(ValidText(title, "leaderboard title"));
}

// ---- The platform ----

bool GameCenterPlatform::VerifyAuthentication()
{
    // Goes through CurrentLocalUser, so a sign-in the service already knows of is picked up here
    // even if this platform never ran Authenticate.
    if (CurrentLocalUser()->get_authenticated())
        return true;
    LogString("Not authenticated to the game service.");
    return false;
}

// Copies the signed-in player from the native side into the one local user object, making it first
// if needed. The lock covers only finding that object; the native queries and setters run after it
// is released.
void GameCenterPlatform::PopulateLocalUser()
{
    ScriptRef<LocalUser> user;
    {
        PlatformState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.localUser)
            state.localUser = Scripting::New<LocalUser>();
        user = state.localUser;
    }
    user->SetAuthenticated(GcLocalUser::GetAuthenticated());
    user->SetUserName(ValidText(GcLocalUser::GetUserName(), "user name"));
    user->SetUserID(ValidText(GcLocalUser::GetUserID(), "user identifier"));
    user->SetUnderage(GcLocalUser::GetIsUnderage());
    user->SetImage(dynamic_cast<Texture2D*>(static_cast<MonoObject*>(GcLocalUser::GetUserImage())));
}

SocialRef<ILocalUser> GameCenterPlatform::get_localUser()
{
    return CurrentLocalUser();
}

SocialRef<ILocalUser> GameCenterPlatform::CurrentLocalUser()
{
    // The reference is taken under the lock and the lock dropped before the test below, because
    // PopulateLocalUser locks the same mutex.
    ScriptRef<LocalUser> user;
    {
        PlatformState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.localUser)
            state.localUser = Scripting::New<LocalUser>();
        user = state.localUser;
    }
    // A default identifier means the object was never filled. Once it has a real one, calls return
    // the held data without asking the service for it again, until AuthenticateCallbackWrapper
    // refreshes it. The refill changes the same object, so the reference taken above is current.
    if (GcLocalUser::GetAuthenticated() && user->get_id() == Impl::kDefaultUserID)
        PopulateLocalUser();
    return SocialRef<ILocalUser>(static_cast<ILocalUser*>(user.Get()));
}

// Has no sign-in test, since this is the request that signs in. The user argument is ignored:
// there is only one local user.
void GameCenterPlatform::Authenticate(ILocalUser*, BoolCallback callback)
{
    Keep(&PlatformState::authenticate, std::move(callback));
    GcLocalUser::Authenticate();
}

// Goes to the native side without a sign-in test, unlike the loads below, so a signed-out call is
// answered by the service and not at once.
void GameCenterPlatform::LoadFriends(ILocalUser*, BoolCallback callback)
{
    Keep(&PlatformState::friendsLoad, std::move(callback));
    GcLocalUser::LoadFriends();
}

void GameCenterPlatform::LoadUsers(const std::vector<std::string>& userIDs, ProfilesCallback callback)
{
    SignedInRequest(VerifyAuthentication(), &PlatformState::usersLoad, std::move(callback),
                    [&] { GcLocalUser::LoadUsers(userIDs); });
}

void GameCenterPlatform::LoadAchievementDescriptions(DescriptionsCallback callback)
{
    SignedInRequest(VerifyAuthentication(), &PlatformState::descriptionsLoad, std::move(callback),
                    [&] { GcAchievementDescription::LoadAchievementDescriptions(); });
}

void GameCenterPlatform::LoadAchievements(AchievementsCallback callback)
{
    SignedInRequest(VerifyAuthentication(), &PlatformState::achievementsLoad, std::move(callback),
                    [&] { GcAchievement::LoadAchievements(); });
}

void GameCenterPlatform::ReportProgress(const std::string& achievementID, double progress, BoolCallback callback)
{
    SignedInRequest(VerifyAuthentication(), &PlatformState::progress, std::move(callback),
                    [&] { GcAchievement::ReportProgress(achievementID, progress); });
}

void GameCenterPlatform::ReportScore(int64_t score, const std::string& board, BoolCallback callback)
{
    SignedInRequest(VerifyAuthentication(), &PlatformState::scoreReport, std::move(callback),
                    [&] { GcScore::ReportScore(score, board); });
}

void GameCenterPlatform::LoadScores(const std::string& leaderboardID, ScoresCallback callback)
{
    SignedInRequest(VerifyAuthentication(), &PlatformState::scoreList, std::move(callback),
                    [&] { GcScore::LoadScores(leaderboardID); });
}

void GameCenterPlatform::LoadScores(ILeaderboard* board, BoolCallback callback)
{
    if (!VerifyAuthentication())
    {
        CallUnchecked(callback, false);
        return;
    }
    Keep(&PlatformState::leaderboardLoad, std::move(callback));
    auto* leaderboard = dynamic_cast<Leaderboard*>(board);
    // Reached for a null board and for an ILeaderboard that is not this platform's own class,
    // since the cast gives null in both cases.
    if (leaderboard == nullptr)
        throw System::InvalidCastException("Specified cast is not valid.");
    ScriptRef<GcLeaderboard> record = Scripting::New<GcLeaderboard>(leaderboard);
    {
        PlatformState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        // Listed before the load starts, so the record outlives this call and GetLoading can
        // already find it.
        state.leaderboards.push_back(record);
    }
    // A user filter takes precedence: with one, the board's range and user scope are left out of
    // the request. Without one, a range from 5 with count 20 is passed on as those two numbers.
    const std::vector<std::string>& filter = leaderboard->GetUserFilter();
    if (!filter.empty())
        record->Internal_LoadScoresWithUsers(leaderboard->get_id(), static_cast<int32_t>(leaderboard->get_timeScope()),
                                             filter);
    else
        record->Internal_LoadScores(leaderboard->get_id(), leaderboard->get_range().from,
                                    leaderboard->get_range().count, static_cast<int32_t>(leaderboard->get_userScope()),
                                    static_cast<int32_t>(leaderboard->get_timeScope()));
}

bool GameCenterPlatform::GetLoading(ILeaderboard* board)
{
    // When signed out the answer is false for any board, before its class is checked.
    if (!VerifyAuthentication())
        return false;
    auto* leaderboard = dynamic_cast<Leaderboard*>(board);
    if (leaderboard == nullptr)
        throw System::InvalidCastException("Specified cast is not valid.");
    // The reference is copied out so that the native side is asked after the lock is released. A
    // board that was never loaded has no record and counts as not loading.
    ScriptRef<GcLeaderboard> found;
    {
        PlatformState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        for (const ScriptRef<GcLeaderboard>& record : state.leaderboards)
            if (record->Contains(leaderboard))
            {
                found = record;
                break;
            }
    }
    return found && found->Loading();
}

SocialRef<IAchievement> GameCenterPlatform::CreateAchievement()
{
    return Scripting::New<Impl::Achievement>();
}

SocialRef<ILeaderboard> GameCenterPlatform::CreateLeaderboard()
{
    return Scripting::New<Leaderboard>();
}

// The leading :: in the body selects the native function of the same name; without it the method
// would call itself forever. ShowLeaderboardUI below depends on it too.
void GameCenterPlatform::ShowAchievementsUI()
{
    ::ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    ::ShowLeaderboardUI();
}

void GameCenterPlatform::ShowLeaderboardUI(const std::string& leaderboardID, TimeScope timeScope)
{
    ::ShowLeaderboardUI(leaderboardID, static_cast<int>(timeScope));
}

void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool value)
{
    GcAchievement::ShowDefaultAchievementBanner(value);
}

// Sent without a sign-in test, so the callback runs only when the service answers through
// TriggerResetAchievementCallback.
void GameCenterPlatform::ResetAllAchievements(BoolCallback callback)
{
    Keep(&PlatformState::reset, std::move(callback));
    GcAchievement::ResetAllAchievements();
}

// ---- Entry points ----

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    // Done first, so that the callback already sees the new name, identifier and sign-in state. It
    // must also come before the lock below, as it takes the same mutex.
    PopulateLocalUser();
    BoolCallback callback;
    {
        PlatformState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        // Taken out and not copied, so a sign-in callback runs once per request even if the
        // service reports again. The slot is then set to null explicitly, because a move alone
        // need not leave it empty.
        callback = std::move(state.authenticate);
        state.authenticate = nullptr;
    }
    if (callback)
        callback(result == 1);
}

// Reports the result only and leaves the local user's friend list as it is;
// TriggerFriendsCallbackWrapper is the one that updates it.
void GameCenterPlatform::FriendsCallbackWrapper(int32_t result)
{
    Answer(&PlatformState::friendsLoad, result == 1);
}

// First step of a friends answer: without the right size here, the SetFriends calls that follow
// fall outside the array and are only logged.
void GameCenterPlatform::ClearFriends(int32_t size)
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ResizeArray(state.friends, size, "ClearFriends");
}

void GameCenterPlatform::ClearUsers(int32_t size)
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ResizeArray(state.users, size, "ClearUsers");
}

namespace
{
// Shared by friends and users. It replaces the whole profile in the slot, so an image set earlier
// for that index is lost unless the new record carries one. The caller holds the lock.
void StoreProfile(std::vector<ScriptRef<UserProfile>>& array, const ::GcUserProfileData& data, int32_t number,
                  const char* operation)
{
    if (OutsideArray(array.size(), number))
    {
        LogOutsideArray(operation, number);
        return;
    }
    array[static_cast<size_t>(number)] = GcUserProfileData::FromNative(data).ToUserProfile();
}
} // namespace

void GameCenterPlatform::SetFriends(const ::GcUserProfileData& data, int32_t number)
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    StoreProfile(state.friends, data, number, "SetFriends");
}

void GameCenterPlatform::SetUser(const ::GcUserProfileData& data, int32_t number)
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    StoreProfile(state.users, data, number, "SetUser");
}

void GameCenterPlatform::SetFriendImage(MonoObject* texture, int32_t number)
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    SetImageAt(state.friends, texture, number, "SetFriendImage");
}

void GameCenterPlatform::SetUserImage(MonoObject* texture, int32_t number)
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    SetImageAt(state.users, texture, number, "SetUserImage");
}

void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    ScriptRef<LocalUser> user;
    std::vector<SocialRef<IUserProfile>> friends;
    {
        PlatformState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.localUser)
            state.localUser = Scripting::New<LocalUser>();
        user = state.localUser;
        // The list is copied while locked, so a service thread that resizes the array afterwards
        // does not disturb it. Slots never filled are passed on as null.
        friends = AsInterfaces<UserProfile, IUserProfile>(state.friends);
    }
    // The local user gets its friends before the callback runs, so a callback that reads them
    // finds the new list. Both steps are outside the lock.
    user->SetFriends(std::move(friends));
    Answer(&PlatformState::friendsLoad, result == 1);
}

void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    std::vector<SocialRef<IUserProfile>> users;
    ProfilesCallback callback;
    {
        PlatformState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        // List and callback are read under one lock, so they belong to the same moment even if
        // another thread starts a request or resizes the array.
        users = AsInterfaces<UserProfile, IUserProfile>(state.users);
        callback = state.usersLoad;
    }
    if (callback)
        callback(users);
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ResizeArray(state.descriptions, size, "ClearAchievementDescriptions");
}

void GameCenterPlatform::SetAchievementDescription(const ::GcAchievementDescriptionData& data, int32_t number)
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (OutsideArray(state.descriptions.size(), number))
    {
        LogOutsideArray("SetAchievementDescription", number);
        return;
    }
    // Replaces any description already in the slot, together with its image.
    state.descriptions[static_cast<size_t>(number)] =
        GcAchievementDescriptionData::FromNative(data).ToAchievementDescription();
}

void GameCenterPlatform::SetAchievementDescriptionImage(MonoObject* texture, int32_t number)
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (OutsideArray(state.descriptions.size(), number))
    {
        LogOutsideArray("SetAchievementDescriptionImage", number);
        return;
    }
    // An image for a slot without a description is dropped without a log line; only a bad index is
    // logged.
    if (state.descriptions[static_cast<size_t>(number)])
        state.descriptions[static_cast<size_t>(number)]->SetImage(dynamic_cast<Texture2D*>(texture));
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    std::vector<SocialRef<IAchievementDescription>> descriptions;
    DescriptionsCallback callback;
    {
        PlatformState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        descriptions = AsInterfaces<AchievementDescription, IAchievementDescription>(state.descriptions);
        callback = state.descriptionsLoad;
    }
    // Without a pending callback nothing is logged either. An empty list is logged but still
    // delivered, so the requester does get its answer.
    if (!callback)
        return;
    if (descriptions.empty())
        LogString("No achievement descriptions returned");
    callback(descriptions);
}

void GameCenterPlatform::AchievementCallbackWrapper(const std::vector<::GcAchievementData>& records)
{
    // The achievements come as one complete list, so no array is kept in the state. The records
    // are converted after the lock is released, and not at all when nobody asked.
    AchievementsCallback callback = Pending(&PlatformState::achievementsLoad);
    if (!callback)
        return;
    if (records.empty())
        LogString("No achievements returned");
    std::vector<SocialRef<IAchievement>> achievements;
    achievements.reserve(records.size());
    for (const ::GcAchievementData& record : records)
        achievements.emplace_back(GcAchievementData::FromNative(record).ToAchievement());
    callback(achievements);
}

// Any non-zero value is success here and in the three entry points below, while the sign-in and
// friends answers accept 1 alone: a result of 2 is true here and false there.
void GameCenterPlatform::ProgressCallbackWrapper(int32_t success)
{
    Answer(&PlatformState::progress, success != 0);
}

void GameCenterPlatform::ScoreCallbackWrapper(int32_t success)
{
    Answer(&PlatformState::scoreReport, success != 0);
}

void GameCenterPlatform::LeaderboardCallbackWrapper(int32_t success)
{
    Answer(&PlatformState::leaderboardLoad, success != 0);
}

void GameCenterPlatform::TriggerResetAchievementCallback(int32_t success)
{
    Answer(&PlatformState::reset, success != 0);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(const std::vector<::GcScoreData>& records)
{
    // The records are converted only when a callback is pending.
    if (ScoresCallback callback = Pending(&PlatformState::scoreList))
        callback(ConvertScores(records));
}

// ---- Tests ----

std::vector<SocialRef<IUserProfile>> GameCenterPlatform::FriendsForTests()
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Slots that were sized but not yet filled come back as null.
    return AsInterfaces<UserProfile, IUserProfile>(state.friends);
}

std::vector<SocialRef<IUserProfile>> GameCenterPlatform::UsersForTests()
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return AsInterfaces<UserProfile, IUserProfile>(state.users);
}

std::vector<SocialRef<IAchievementDescription>> GameCenterPlatform::DescriptionsForTests()
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return AsInterfaces<AchievementDescription, IAchievementDescription>(state.descriptions);
}

size_t GameCenterPlatform::LeaderboardRecordCountForTests()
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Grows by one with each board load made while signed in, including repeated loads of the same
    // board, until ResetForTests.
    return state.leaderboards.size();
}

void GameCenterPlatform::ResetForTests()
{
    // Declared before the lock so that it is destroyed after the unlock: the old objects are
    // swapped into it, and their destructors then run without the mutex held.
    PlatformState fresh;
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    std::swap(state.localUser, fresh.localUser);
    std::swap(state.descriptions, fresh.descriptions);
    std::swap(state.friends, fresh.friends);
    std::swap(state.users, fresh.users);
    std::swap(state.leaderboards, fresh.leaderboards);
    state.authenticate = nullptr;
    state.friendsLoad = nullptr;
    state.descriptionsLoad = nullptr;
    state.achievementsLoad = nullptr;
    state.progress = nullptr;
    state.scoreReport = nullptr;
    state.scoreList = nullptr;
    state.leaderboardLoad = nullptr;
    state.usersLoad = nullptr;
    state.reset = nullptr;
}

namespace
{
// Entry points whose one argument is a marshalled list or text of the native side (a vector of
// records, a string), which the runtime's binding has no class for: the method is declared
// with the managed array or string class and its code reads the native value.
template<auto Function, class Marshalled>
MonoObject* InvokeMarshalled(MonoMethod* method, MonoObject* self, void** args)
{
    using Traits = ManagedBinding::FunctionTraits<decltype(Function)>;
    // The first argument must point to a native value of exactly the Marshalled type, because
    // nothing here can check it. It is used by reference, so it has to stay alive for the whole
    // call.
    const Marshalled& value = *static_cast<const Marshalled*>(args[0]);
    if constexpr (Traits::kInstance)
    {
        // An instance method needs a target of the right C++ class. The line after the test uses
        // the pointer at once, so raising the error has to leave this function.
        auto* target = dynamic_cast<typename Traits::Self*>(self);
        if (target == nullptr)
            mono_orvane_raise_invalid_target(method, self);
        (target->*Function)(value);
    }
    else
        Function(value);
    // Both kinds of entry point return nothing to the managed caller.
    return nullptr;
}

// The invoker tells static from instance by the C++ function, while the runtime goes by the flags,
// so the two must agree for each method added.
template<auto Function, class Marshalled>
void AddMarshalled(MonoClass* klass, const char* name, uint32_t flags, MonoClass* parameter)
{
    ManagedClassBuilder::MethodSpec spec;
    spec.name = name;
    spec.flags = flags;
    spec.params = {parameter};
    spec.invoker = &InvokeMarshalled<Function, Marshalled>;
    ManagedClassBuilder(klass).AddMethod(spec);
}

// Declares a native struct to the runtime as a sealed value type whose size is taken from the C++
// type, so it follows a change to the struct.
template<class Record>
MonoClass* RegisterRecord(const char* name)
{
    return EngineClassBuilder("OrvaneEngine.SocialPlatforms.GameCenter", name)
        .ValueType(static_cast<int>(sizeof(Record)))
        .Sealed()
        .CppType<Record>()
        .Get();
}
} // namespace

void GameCenterPlatform::Register()
{
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC;
    // The native records, as the runtime marshals them.
    RegisterRecord<::GcUserProfileData>("GcUserProfileData");
    // Only the achievement and score classes are kept in variables, since array classes are built
    // from them further down.
    RegisterRecord<::GcAchievementDescriptionData>("GcAchievementDescriptionData");
    MonoClass* achievementRecord = RegisterRecord<::GcAchievementData>("GcAchievementData");
    MonoClass* scoreRecord = RegisterRecord<::GcScoreData>("GcScoreData");
    // Each string is the name the method is looked up by in the runtime, so renaming a C++ method
    // must leave its string alone.
    MonoClass* platform =
        EngineClassBuilder("OrvaneEngine.SocialPlatforms.GameCenter", "GameCenterPlatform")
            .Parent(mono_orvane_defaults().objectClass)
            .AlsoCppType<GameCenterPlatform>()
            .Method<&AuthenticateCallbackWrapper>("AuthenticateCallbackWrapper", kStatic)
            .Method<&FriendsCallbackWrapper>("FriendsCallbackWrapper", kStatic)
            .Method<&ClearFriends>("ClearFriends", kStatic)
            .Method<&ClearUsers>("ClearUsers", kStatic)
            .Method<&SetFriends>("SetFriends", kStatic)
            .Method<&SetUser>("SetUser", kStatic)
            .Method<&SetFriendImage>("SetFriendImage", kStatic)
            .Method<&SetUserImage>("SetUserImage", kStatic)
            .Method<&TriggerFriendsCallbackWrapper>("TriggerFriendsCallbackWrapper", kStatic)
            .Method<&TriggerUsersCallbackWrapper>("TriggerUsersCallbackWrapper", kStatic)
            .Method<&ClearAchievementDescriptions>("ClearAchievementDescriptions", kStatic)
            .Method<&SetAchievementDescription>("SetAchievementDescription", kStatic)
            .Method<&SetAchievementDescriptionImage>("SetAchievementDescriptionImage", kStatic)
            .Method<&TriggerAchievementDescriptionCallback>("TriggerAchievementDescriptionCallback", kStatic)
            .Method<&ProgressCallbackWrapper>("ProgressCallbackWrapper", kStatic)
            .Method<&ScoreCallbackWrapper>("ScoreCallbackWrapper", kStatic)
            .Method<&LeaderboardCallbackWrapper>("LeaderboardCallbackWrapper", kStatic)
            .Method<&TriggerResetAchievementCallback>("TriggerResetAchievementCallback", kStatic)
            .Get();
    // One-dimensional array classes, used as the declared parameter of the entry points that take
    // a whole list. The element class must be registered first.
    MonoClass* achievementArray = mono_array_class_get(achievementRecord, 1);
    MonoClass* scoreArray = mono_array_class_get(scoreRecord, 1);
    AddMarshalled<&AchievementCallbackWrapper, std::vector<::GcAchievementData>>(platform, "AchievementCallbackWrapper",
                                                                                 kStatic, achievementArray);
    AddMarshalled<&ScoreLoaderCallbackWrapper, std::vector<::GcScoreData>>(platform, "ScoreLoaderCallbackWrapper",
                                                                           kStatic, scoreArray);
    // These methods carry no static flag, as they answer one particular leaderboard record and
    // need it as their target.
    MonoClass* leaderboard = EngineClassBuilder("OrvaneEngine.SocialPlatforms.GameCenter", "GcLeaderboard")
                                 .Parent(mono_orvane_defaults().objectClass)
                                 .AlsoCppType<GcLeaderboard>()
                                 .Method<&GcLeaderboard::SetLocalScore>("SetLocalScore", METHOD_ATTRIBUTE_PRIVATE)
                                 .Method<&GcLeaderboard::SetMaxRange>("SetMaxRange", METHOD_ATTRIBUTE_PRIVATE)
                                 .Get();
    AddMarshalled<&GcLeaderboard::SetScores, std::vector<::GcScoreData>>(leaderboard, "SetScores",
                                                                         METHOD_ATTRIBUTE_PRIVATE, scoreArray);
    // The title is declared as a managed string, but the invoker reads a std::string, which is why
    // it goes through AddMarshalled and not the builder.
    AddMarshalled<&GcLeaderboard::SetTitle, std::string>(leaderboard, "SetTitle", METHOD_ATTRIBUTE_PRIVATE,
                                                         mono_orvane_defaults().stringClass);
}
} // namespace OrvaneEngine::SocialPlatforms::GameCenter
