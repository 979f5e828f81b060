// The records the game service's native side hands the social platform's entry points: user
// profiles, achievement descriptions, achievements and scores with any words and texts, array
// sizes up to 2^31 and indices anywhere, in any order. Nothing outside an array is written, an
// array never grows past its bound, and every text that reaches a data object is valid UTF-8.
// Input: a stream of operations, each an opcode byte, a 32-bit number and, for records, texts
// (a length byte and bytes) and words.
#include "External/GameKit/GameCenter/GameCenter.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Utilities/UTF8.h"
#include "fuzz/FuzzRecordingDevice.h"
#include "fuzz/FuzzRequire.h"
#include "scripting-api/SocialPlatforms/GameCenterPlatform.h"
#include "scripting-api/SocialPlatforms/SocialDataObjects.h"
#include "scripting-api/Texture.h"
#include "scripting-api/Texture2D.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SocialRecordsFuzz
{
using FuzzRequire::Require;
using OrvaneEngine::SocialPlatforms::SocialRef;
using GcPlatform = OrvaneEngine::SocialPlatforms::GameCenter::GameCenterPlatform;
namespace Social = OrvaneEngine::SocialPlatforms;

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool Done() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return static_cast<int32_t>(value);
    }
    std::string Text()
    {
        const size_t length = Byte();
        const size_t take = length < size - std::min(at, size) ? length : size - std::min(at, size);
        std::string text(reinterpret_cast<const char*>(data + at), take);
        at += take;
        return text;
    }
    double Double()
    {
        const uint64_t bits =
            static_cast<uint32_t>(Word()) | (static_cast<uint64_t>(static_cast<uint32_t>(Word())) << 32);
        return __builtin_bit_cast(double, bits);
    }
};

bool ValidUTF8(const std::string& text)
{
    const char* cursor = text.data();
    const char* end = cursor + text.size();
    while (cursor < end)
    {
        const char* start = cursor;
        if (DecodeUTF8(cursor, end) == 0xFFFD && cursor - start != 3)
            return false;
    }
    return true;
}

constexpr size_t kBound = 1 << 16;

void CheckProfiles(const std::vector<SocialRef<Social::IUserProfile>>& profiles)
{
    Require(profiles.size() <= kBound);
    for (const SocialRef<Social::IUserProfile>& profile : profiles)
        if (profile)
            Require(ValidUTF8(profile->get_userName()) && ValidUTF8(profile->get_id()));
}

::GcUserProfileData Profile(Reader& in, OrvaneEngine::Texture2D* texture)
{
    ::GcUserProfileData data;
    data.userName = in.Text();
    data.userID = in.Text();
    data.isFriend = (in.Byte() & 1) != 0;
    data.image = (in.Byte() & 1) != 0 ? static_cast<MonoObject*>(texture) : nullptr;
    return data;
}

::GcScoreData ScoreRecord(Reader& in)
{
    ::GcScoreData score;
    score.leaderboardID = in.Text();
    score.value = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(in.Word())) |
                                       (static_cast<uint64_t>(static_cast<uint32_t>(in.Word())) << 32));
    score.date = in.Word();
    score.formattedValue = in.Text();
    score.playerID = in.Text();
    score.rank = in.Word();
    return score;
}

// Record counts come from the input's bytes: a list is never longer than what is left.
size_t Count(Reader& in)
{
    const size_t count = in.Byte();
    return count < in.size - std::min(in.at, in.size) ? count : in.size - std::min(in.at, in.size);
}
} // namespace SocialRecordsFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzRecordingDevice::StartOnce(nullptr, nullptr);
    RegisterManagedEngineAssembly();
    OrvaneEngine::Texture::Register();
    OrvaneEngine::Texture2D::Register();
    SocialRecordsFuzz::GcPlatform::Register();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SocialRecordsFuzz;
    FuzzRecordingDevice::StartOnce(nullptr, nullptr);
    GcPlatform::ResetForTests();
    ScriptRef<OrvaneEngine::Texture2D> texture = Scripting::New<OrvaneEngine::Texture2D>(2, 2);
    ScriptRef<Social::Impl::Leaderboard> board = Scripting::New<Social::Impl::Leaderboard>();
    ScriptRef<Social::GameCenter::GcLeaderboard> record =
        Scripting::New<Social::GameCenter::GcLeaderboard>(board.Get());
    ScriptRef<GcPlatform> platform = Scripting::New<GcPlatform>();
    size_t answers = 0;
    // Pending callbacks that look at what they are given.
    platform->LoadFriends(nullptr, [&](bool) { ++answers; });
    Reader in{data, size};
    for (int steps = 0; steps < 256 && !in.Done(); ++steps)
    {
        const uint8_t op = in.Byte();
        const int32_t number = in.Word();
        switch (op % 14)
        {
        case 0:
            GcPlatform::ClearFriends(number);
            break;
        case 1:
            GcPlatform::ClearUsers(number);
            break;
        case 2:
            GcPlatform::SetFriends(Profile(in, texture.Get()), number);
            break;
        case 3:
            GcPlatform::SetUser(Profile(in, texture.Get()), number);
            break;
        case 4:
            GcPlatform::SetFriendImage((in.Byte() & 1) ? texture.Get() : nullptr, number);
            GcPlatform::SetUserImage(texture.Get(), number);
            break;
        case 5:
            GcPlatform::ClearAchievementDescriptions(number);
            break;
        case 6:
        {
            ::GcAchievementDescriptionData description;
            description.identifier = in.Text();
            description.title = in.Text();
            description.achievedDescription = in.Text();
            description.unachievedDescription = in.Text();
            description.hidden = (in.Byte() & 1) != 0;
            description.points = in.Word();
            GcPlatform::SetAchievementDescription(description, number);
            break;
        }
        case 7:
            GcPlatform::SetAchievementDescriptionImage(texture.Get(), number);
            break;
        case 8:
        {
            std::vector<::GcAchievementData> records(Count(in));
            for (::GcAchievementData& achievement : records)
            {
                achievement.identifier = in.Text();
                achievement.percentCompleted = in.Double();
                achievement.completed = (in.Byte() & 1) != 0;
                achievement.hidden = (in.Byte() & 1) != 0;
                achievement.lastReportedDate = in.Word();
            }
            GcPlatform::AchievementCallbackWrapper(records);
            break;
        }
        case 9:
        {
            std::vector<::GcScoreData> records(Count(in));
            for (::GcScoreData& score : records)
                score = ScoreRecord(in);
            record->SetScores(records);
            Require(board->get_scores().size() == records.size());
            for (const SocialRef<Social::IScore>& score : board->get_scores())
                Require(ValidUTF8(score->get_leaderboardID()) && ValidUTF8(score->get_userID()) &&
                        ValidUTF8(score->get_formattedValue()));
            GcPlatform::ScoreLoaderCallbackWrapper(records);
            break;
        }
        case 10:
            record->SetLocalScore(ScoreRecord(in));
            Require(ValidUTF8(board->get_localUserScore()->get_userID()));
            break;
        case 11:
            record->SetTitle(in.Text());
            Require(ValidUTF8(board->get_title()));
            record->SetMaxRange(static_cast<uint32_t>(number));
            break;
        case 12:
            GcPlatform::TriggerFriendsCallbackWrapper(number);
            GcPlatform::TriggerUsersCallbackWrapper();
            GcPlatform::TriggerAchievementDescriptionCallback();
            break;
        default:
            GcPlatform::AuthenticateCallbackWrapper(number);
            GcPlatform::ProgressCallbackWrapper(number);
            GcPlatform::LeaderboardCallbackWrapper(number);
            break;
        }
        CheckProfiles(GcPlatform::FriendsForTests());
        CheckProfiles(GcPlatform::UsersForTests());
        Require(GcPlatform::DescriptionsForTests().size() <= kBound);
        CheckProfiles(platform->get_localUser()->get_friends());
    }
    (void)answers;
    GcPlatform::ResetForTests();
    return 0;
}
