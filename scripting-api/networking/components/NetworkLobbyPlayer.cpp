/*
 * Puts a player's lobby object into the client's slot list, syncs its slot and ready flag, and
 * draws a small panel for it. State comes down through OnSerialize and OnDeserialize, and
 * OnStartClient uses the slot it finds to index the lobby's list. Requests go up as messages
 * through the lobby manager's client, and sending one does not change the local ready flag.
 * Whatever needs the lobby fetches it through SingletonLobby at each call, so nothing here holds a
 * pointer to the manager.
 */
#include "scripting-api/networking/components/NetworkLobbyPlayer.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkLobbyManager.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <string>

namespace OrvaneEngine::Networking
{
namespace
{
// Null until Register has run. The lobby manager's stored fields take their player class from
// ManagedClass, so this class has to be registered before them.
MonoClass* g_LobbyPlayerClass = nullptr;
} // namespace

NetworkLobbyManager* SingletonLobby()
{
    // The cast is checked at run time: a plain NetworkManager gives null just as a missing
    // singleton does, so each caller tests the result.
    return dynamic_cast<NetworkLobbyManager*>(NetworkManager::get_singleton());
}

void NetworkLobbyPlayer::Start()
{
    // Keeps the object alive when the lobby scene gives way to another, so that OnLevelWasLoaded
    // can still report the new scene.
    if (GameObjectRef own = ComponentRef(this).get_gameObject())
        ObjectRefBase::DontDestroyOnLoad(own);
}

void NetworkLobbyPlayer::OnStartClient()
{
    NetworkLobbyManager* lobby = SingletonLobby();
    if (lobby == nullptr)
    {
        Debug::LogError("NetworkLobbyPlayer: the network manager is not a NetworkLobbyManager");
        return;
    }
    // The slot is a server-sent byte: only a slot the client has is taken.
    if (slot >= lobby->lobbySlots.size())
    {
        Debug::LogError(Format("NetworkLobbyPlayer: slot %d is outside the %zu lobby slots", slot,
                               lobby->lobbySlots.size()));
        return;
    }
    // A player sits in one slot: a new slot from the server frees the one it had.
    for (ObjectRef<NetworkLobbyPlayer>& entry : lobby->lobbySlots)
        if (entry.GetWrapper() == this)
            entry = ObjectRef<NetworkLobbyPlayer>();
    // Filled after the loop, which would otherwise clear the new entry too. A player moving from
    // slot 1 to slot 3 leaves 1 empty and replaces whatever 3 held.
    lobby->lobbySlots[slot] = ObjectRef<NetworkLobbyPlayer>(this);
    readyToBegin = false;
    OnClientEnterLobby();
}

bool NetworkLobbyPlayer::OnSerialize(NetworkWriter& writer, bool)
{
    // The leading 1 tells OnDeserialize that a slot and a flag follow. Both are written on each
    // call, initial or not, and the order and widths must match the reader's.
    writer.WritePackedUInt32(1);
    writer.Write(slot);
    writer.Write(readyToBegin);
    return true;
}

void NetworkLobbyPlayer::OnDeserialize(NetworkReader& reader, bool)
{
    // Zero means that nothing follows: the slot and flag keep their values and no further byte is
    // read.
    if (reader.ReadPackedUInt32() == 0)
        return;
    slot = reader.ReadByte();
    readyToBegin = reader.ReadBoolean();
}

void NetworkLobbyPlayer::SendReadyState(bool ready)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkLobbyPlayer SendReadyToBeginMessage");
    NetworkLobbyManager* lobby = SingletonLobby();
    if (lobby == nullptr || lobby->client == nullptr)
        return;
    NetworkSystem::LobbyReadyToBeginMessage msg;
    // The message's slotId carries the player controller id, not this object's lobby slot.
    msg.slotId = static_cast<uint8_t>(get_playerControllerId());
    msg.readyState = ready;
    // readyToBegin stays as it is here; the panel changes once OnDeserialize reads a new value.
    lobby->client->Send(MsgType::LobbyReadyToBegin, msg);
}

void NetworkLobbyPlayer::SendReadyToBeginMessage()
{
    SendReadyState(true);
}

void NetworkLobbyPlayer::SendNotReadyToBeginMessage()
{
    SendReadyState(false);
}

void NetworkLobbyPlayer::SendSceneLoadedMessage()
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkLobbyPlayer SendSceneLoadedMessage");
    NetworkLobbyManager* lobby = SingletonLobby();
    if (lobby == nullptr || lobby->client == nullptr)
        return;
    NetworkSystem::IntegerMessage msg(get_playerControllerId());
    lobby->client->Send(MsgType::LobbySceneLoaded, msg);
}

void NetworkLobbyPlayer::OnLevelWasLoaded()
{
    NetworkLobbyManager* lobby = SingletonLobby();
    // Returning to the lobby scene is not reported. Without a lobby manager the test is passed
    // over, but SendSceneLoadedMessage then returns without sending.
    if (lobby != nullptr && NetworkManager::LoadedSceneName() == lobby->get_lobbyScene())
        return;
    if (get_isLocalPlayer())
        SendSceneLoadedMessage();
}

void NetworkLobbyPlayer::RemovePlayer()
{
    // A ready player has to withdraw first, which matches the panel: it offers Remove only while
    // the player is not ready.
    if (!get_isLocalPlayer() || readyToBegin)
        return;
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkLobbyPlayer RemovePlayer");
    ClientScene::RemovePlayer(get_playerControllerId());
}

std::vector<NetworkGUIControl> NetworkLobbyPlayer::Layout()
{
    using Kind = NetworkGUIControl::Kind;
    std::vector<NetworkGUIControl> page;
    if (!showLobbyGUI)
        return page;
    // These two tests apply only when there is a lobby manager; without one the panel's own
    // showLobbyGUI decides alone.
    if (NetworkLobbyManager* lobby = SingletonLobby())
        if (!lobby->showLobbyGUI || NetworkManager::LoadedSceneName() != lobby->get_lobbyScene())
            return page;
    // Each slot gets its own column: slot 2 starts at x = 300 and its 90-wide controls end at 390,
    // ten short of slot 3.
    const float x = 100.0f + 100.0f * slot;
    float y = 200.0f;
    if (!get_isLocalPlayer())
    {
        AddControl(page, Kind::Label, x, y, 90, 20, "[Player " + std::to_string(get_netId().get_Value()) + "]");
        y += 25;
        AddControl(page, Kind::Label, x, y, 90, 20, std::string("[Ready: ") + (readyToBegin ? "True" : "False") + "]");
        return page;
    }
    AddControl(page, Kind::Label, x, y, 90, 20, readyToBegin ? "(Ready)" : "(Not Ready)");
    y += 25;
    // The Remove callback holds this copied id and does not touch the behaviour. The Ready and
    // STOP callbacks capture this, so the behaviour must still exist when they are pressed.
    const int16_t controllerId = get_playerControllerId();
    if (!readyToBegin)
    {
        AddControl(page, Kind::Button, x, y, 90, 20, "Ready").pressed = [this] { SendReadyToBeginMessage(); };
        y += 25;
        AddControl(page, Kind::Button, x, y, 90, 20, "Remove").pressed = [controllerId] {
            ClientScene::RemovePlayer(controllerId);
        };
    }
    else
    {
        AddControl(page, Kind::Button, x, y, 90, 20, "STOP").pressed = [this] { SendNotReadyToBeginMessage(); };
    }
    return page;
}

void NetworkLobbyPlayer::OnGUI()
{
    DrawControls(Layout());
}

MonoClass* NetworkLobbyPlayer::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "OrvaneEngine.Networking", "NetworkLobbyPlayer");
    builder.Parent(NetworkBehaviour::Class())
        .CppType<NetworkLobbyPlayer>()
        .Method<&NetworkLobbyPlayer::Start>("Start", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkLobbyPlayer::OnLevelWasLoaded>("OnLevelWasLoaded", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkLobbyPlayer::OnGUI>("OnGUI", METHOD_ATTRIBUTE_PRIVATE);
    // The slot and the ready flag are the session's, carried by the behaviour's own state.
    UI::StoredFields(builder).Bool("m_ShowLobbyGUI", ORVANE_SCRIPT_FIELD_OFFSET(NetworkLobbyPlayer, showLobbyGUI));
    g_LobbyPlayerClass = builder.Get();
    return g_LobbyPlayerClass;
}

MonoClass* NetworkLobbyPlayer::ManagedClass()
{
    return g_LobbyPlayerClass;
}
} // namespace OrvaneEngine::Networking
