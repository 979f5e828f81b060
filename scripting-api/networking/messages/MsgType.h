#pragma once
// MsgType: the 16-bit ids that head every message frame. Ids 0 to 31 belong to the library
// (18 to 31 unassigned), 32 to 47 are its system messages, applications use ids above 47.
#include <cstdint>
#include <string>

namespace OrvaneEngine::Networking
{
struct MsgType
{
    static constexpr int16_t ObjectDestroy = 1;
    static constexpr int16_t Rpc = 2;
    static constexpr int16_t ObjectSpawn = 3;
    static constexpr int16_t Owner = 4;
    static constexpr int16_t Command = 5;
    static constexpr int16_t TransformSync = 6;
    static constexpr int16_t SyncEvent = 7;
    static constexpr int16_t UpdateVars = 8;
    static constexpr int16_t SyncList = 9;
    static constexpr int16_t ObjectSpawnScene = 10;
    static constexpr int16_t PeerInfo = 11;
    static constexpr int16_t ObjectSpawnFinished = 12;
    static constexpr int16_t ObjectHide = 13;
    static constexpr int16_t CRC = 14;
    static constexpr int16_t ClientAuthority = 15;
    static constexpr int16_t ChildTransformSync = 16;
    static constexpr int16_t PeerClientAuthority = 17;
    // Raised locally on a connection, never sent.
    static constexpr int16_t Connect = 32;
    static constexpr int16_t Disconnect = 33;
    static constexpr int16_t Error = 34;
    static constexpr int16_t Ready = 35;
    static constexpr int16_t NotReady = 36;
    static constexpr int16_t AddPlayer = 37;
    static constexpr int16_t RemovePlayer = 38;
    static constexpr int16_t Scene = 39;
    static constexpr int16_t Animation = 40;
    static constexpr int16_t AnimationParameters = 41;
    static constexpr int16_t AnimationTrigger = 42;
    static constexpr int16_t LobbyReadyToBegin = 43;
    static constexpr int16_t LobbySceneLoaded = 44;
    static constexpr int16_t LobbyAddPlayerFailed = 45;
    static constexpr int16_t LobbyReturnToLobby = 46;
    static constexpr int16_t ReconnectPlayer = 47;

    // Ids up to this one are the library's own: the ordinary handler registration refuses them.
    static constexpr int16_t HighestInternalId = 31;
    // The last id with a label.
    static constexpr int16_t HighestSystemId = 47;

    // The label of an id; "[N]" for an unassigned id of the range, "" outside 0 to 47.
    static std::string MsgTypeToString(int16_t value);
};

// The texts around an unassigned id and around a dump of bytes, and between the dump's bytes.
inline constexpr const char* kMsgTypeOpening = "[";
inline constexpr const char* kMsgTypeClosing = "]";
inline constexpr const char* kDumpSeparator = " ";
} // namespace OrvaneEngine::Networking
