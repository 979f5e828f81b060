/*
 * Keeps one process-wide record with the random source switch, the application id and the tokens
 * by network, and derives the source id from it on request. All access goes through State(), which
 * makes the record when the slot is empty. A reset empties the slot, so the next call starts again
 * with defaults and a newly seeded generator.
 */
#include "scripting-api/Transport/Types/Utility.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "scripting-api/SystemInfo.h"

#include <map>
#include <memory>

namespace OrvaneEngine::Networking
{
namespace
{
struct UtilityState
{
    // Seeded with the milliseconds since startup when the record is made.
    System::Random random{static_cast<int>(GetTimeSinceStartup() * 1000.0)};
    bool useRandomSourceID = false;
    int randomSourceComponent = 0;
    Types::AppID programAppID = Types::AppID::Invalid;
    std::map<Types::NetworkID, Types::NetworkAccessToken> tokens;
};

// The slot is a local static, made at the first call, and is returned by reference so that a reset
// can empty it.
std::unique_ptr<UtilityState>& StateSlot()
{
    static std::unique_ptr<UtilityState> state;
    return state;
}

UtilityState& State()
{
    std::unique_ptr<UtilityState>& slot = StateSlot();
    if (slot == nullptr)
        slot = std::make_unique<UtilityState>();
    return *slot;
}

// A value from 0 up to, not including, 2^31 - 1.
int NextRandom(System::Random& random)
{
    uint8_t bytes[4];
    random.NextBytes(bytes, sizeof(bytes));
    // The top byte is widened to unsigned before its shift, since 0x80 or more would reach the
    // sign bit of an int.
    const uint32_t value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    // The remainder fits a non-negative int: 0xFFFFFFFF, for instance, gives 1.
    return static_cast<int>(value % 2147483647u);
}
} // namespace

int32_t ScriptStringHash(const std::string& text)
{
    // FNV-1a over the bytes; the text form of a device id and digits is ASCII, so bytes and
    // UTF-16 units agree.
    uint32_t hash = 2166136261u;
    // Reading the bytes as unsigned keeps values from 0x80 up from being sign-extended into the
    // hash; the multiplication wraps at 32 bits.
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return static_cast<int32_t>(hash);
}

Types::SourceID Utility::GetSourceID()
{
    UtilityState& state = State();
    // The component's digits are appended even when it is 0, so the hashed text is never the bare
    // device identifier.
    const std::string text = SystemInfo::get_deviceUniqueIdentifier() + std::to_string(state.randomSourceComponent);
    return static_cast<Types::SourceID>(static_cast<int64_t>(ScriptStringHash(text)));
}

bool Utility::get_useRandomSourceID()
{
    return State().useRandomSourceID;
}

// The component changes only when the switch does, so switching on twice keeps the source id
// stable.
void Utility::SetUseRandomSourceID(bool on)
{
    UtilityState& state = State();
    if (on && !state.useRandomSourceID)
        state.randomSourceComponent = NextRandom(state.random);
    else if (!on && state.useRandomSourceID)
        state.randomSourceComponent = 0;
    state.useRandomSourceID = on;
}

void Utility::SetAppID(Types::AppID id)
{
    State().programAppID = id;
}

Types::AppID Utility::GetAppID()
{
    return State().programAppID;
}

void Utility::SetAccessTokenForNetwork(Types::NetworkID network, const Types::NetworkAccessToken& token)
{
    // emplace does not overwrite, so the token stored first survives the exception.
    if (!State().tokens.emplace(network, token).second)
        throw System::ArgumentException("An item with the same key has already been added");
}

Types::NetworkAccessToken Utility::GetAccessTokenForNetwork(Types::NetworkID network)
{
    UtilityState& state = State();
    // A find, not an index, so asking adds no entry. The token returned shares its byte array with
    // the stored one.
    auto found = state.tokens.find(network);
    return found != state.tokens.end() ? found->second : Types::NetworkAccessToken();
}

int Utility::GetRandomSourceComponentForTests()
{
    return State().randomSourceComponent;
}

bool Utility::HasAccessTokenForTests(Types::NetworkID network)
{
    return State().tokens.count(network) != 0;
}

void Utility::ResetForTests()
{
    StateSlot().reset();
}
} // namespace OrvaneEngine::Networking
