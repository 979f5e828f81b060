/*
 * Turns an index into a fresh message object: each table entry points to a MakeOf instance, and
 * the caller owns what it returns. An index must be below kMessageCount, as the table itself
 * checks nothing.
 */
#pragma once
// What the multiplayer wire targets share: every built-in message class by index (the seeds name
// classes by these indices), and a check that stops the run.
#include "scripting-api/networking/messages/SystemMessages.h"

#include <memory>

namespace FuzzNetworkMessages
{
namespace NS = OrvaneEngine::Networking::NetworkSystem;
using OrvaneEngine::Networking::MessageBase;
using MakeMessage = std::unique_ptr<MessageBase> (*)();

// T needs a default constructor and MessageBase as a base. The result is deleted through
// MessageBase, which therefore needs a virtual destructor.
template<class T>
std::unique_ptr<MessageBase> MakeOf()
{
    return std::make_unique<T>();
}

// Positions run from 0 for EmptyMessage to 23 for CRCMessage. Inserting or reordering entries
// would make existing seeds name other classes, so new ones belong at the end.
inline constexpr MakeMessage kMessages[] = {
    &MakeOf<NS::EmptyMessage>,
    &MakeOf<NS::ReadyMessage>,
    &MakeOf<NS::NotReadyMessage>,
    &MakeOf<NS::StringMessage>,
    &MakeOf<NS::IntegerMessage>,
    &MakeOf<NS::ErrorMessage>,
    &MakeOf<NS::AddPlayerMessage>,
    &MakeOf<NS::RemovePlayerMessage>,
    &MakeOf<NS::ObjectSpawnMessage>,
    &MakeOf<NS::ObjectSpawnSceneMessage>,
    &MakeOf<NS::ObjectSpawnFinishedMessage>,
    &MakeOf<NS::ObjectDestroyMessage>,
    &MakeOf<NS::OwnerMessage>,
    &MakeOf<NS::ClientAuthorityMessage>,
    &MakeOf<NS::OverrideTransformMessage>,
    &MakeOf<NS::AnimationMessage>,
    &MakeOf<NS::AnimationParametersMessage>,
    &MakeOf<NS::AnimationTriggerMessage>,
    &MakeOf<NS::LobbyReadyToBeginMessage>,
    &MakeOf<NS::PeerAuthorityMessage>,
    &MakeOf<NS::PeerInfoMessage>,
    &MakeOf<NS::PeerListMessage>,
    &MakeOf<NS::ReconnectMessage>,
    &MakeOf<NS::CRCMessage>,
};
inline constexpr size_t kMessageCount = sizeof(kMessages) / sizeof(kMessages[0]);

inline void Require(bool condition)
{
    // Unlike assert, the trap stays in builds with NDEBUG, and libFuzzer reports it as a crash.
    if (!condition)
        __builtin_trap();
}
} // namespace FuzzNetworkMessages
