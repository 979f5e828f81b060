/*
 * Gives the text of a message id from a compile-time table indexed by the id itself, so the order
 * of the labels is the mapping; asserts check it around the unassigned ids and at the last id.
 */
#include "scripting-api/networking/messages/MsgType.h"

#include <array>
#include <string_view>

namespace OrvaneEngine::Networking
{
namespace
{
// Index = id. Built at compile time, so a label is right however early it is asked for.
constexpr std::array<std::string_view, 48> kLabels = {
    "None",
    "ObjectDestroy",
    "Rpc",
    "ObjectSpawn",
    "Owner",
    "Command",
    "TransformSync",
    "SyncEvent",
    "UpdateVars",
    "SyncList",
    "ObjectSpawnScene",
    "PeerInfo",
    "ObjectSpawnFinished",
    "ObjectHide",
    "CRC",
    "ClientAuthority",
    "ChildTransformSync",
    "PeerClientAuthority",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "Connect",
    "Disconnect",
    "Error",
    "Ready",
    "NotReady",
    "AddPlayer",
    "RemovePlayer",
    "Scene",
    "Animation",
    "AnimationParameters",
    "AnimationTrigger",
    "LobbyReadyToBegin",
    "LobbySceneLoaded",
    "LobbyAddPlayerFailed",
    "LobbyReturnToLobby",
    "ReconnectPlayer",
};
// A label dropped from or added to the list without its id shifts this entry, and the build stops.
static_assert(kLabels[MsgType::HighestSystemId] == "ReconnectPlayer");
static_assert(kLabels[MsgType::PeerClientAuthority + 1].empty() && kLabels[MsgType::HighestInternalId].empty());
} // namespace

std::string MsgType::MsgTypeToString(int16_t value)
{
    // Tested before the cast, which would turn a negative id into a huge index.
    if (value < 0 || value > HighestSystemId)
        return std::string();
    const std::string_view label = kLabels[static_cast<size_t>(value)];
    // Id 18 has an empty entry and gives "[18]"; id 0 has a label and gives "None".
    if (label.empty())
        return kMsgTypeOpening + std::to_string(value) + kMsgTypeClosing;
    return std::string(label);
}
} // namespace OrvaneEngine::Networking
