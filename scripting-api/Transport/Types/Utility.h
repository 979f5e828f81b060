#pragma once
// This client's source identifier, the program's application identifier and the access token
// kept for each network. Process-wide state, made on first use.
#include "scripting-api/Transport/Types/NetworkAccessToken.h"
#include "scripting-api/Transport/Types/NetworkIdentifiers.h"

namespace OrvaneEngine::Networking
{
class Utility
{
public:
    // A hash of the device's identifier and, when switched on, a random component.
    static Types::SourceID GetSourceID();
    static bool get_useRandomSourceID();
    static void set_useRandomSourceID(bool on) { SetUseRandomSourceID(on); }
    static void SetUseRandomSourceID(bool on);
    static void SetAppID(Types::AppID id);
    static Types::AppID GetAppID();
    // A network that has a token already raises the duplicate-key exception.
    static void SetAccessTokenForNetwork(Types::NetworkID network, const Types::NetworkAccessToken& token);
    // The stored token, or 64 zero bytes (not valid) when the network has none.
    static Types::NetworkAccessToken GetAccessTokenForNetwork(Types::NetworkID network);

    static int GetRandomSourceComponentForTests();
    static bool HasAccessTokenForTests(Types::NetworkID network);
    static void ResetForTests();
};

// The runtime's string hash (signed 32 bits) over the text's UTF-16 units.
int32_t ScriptStringHash(const std::string& text);
} // namespace OrvaneEngine::Networking
