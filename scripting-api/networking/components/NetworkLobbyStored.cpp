// The lobby manager's stored settings, beside the network manager's own: its scenes, prefabs,
// player limits and slots, read when the scene loads and written when the manager is copied.
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/networking/components/NetworkLobbyManager.h"
#include "scripting-api/networking/components/NetworkLobbyPlayer.h"
#include "scripting-api/networking/components/StoredSettings.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace OrvaneEngine::Networking
{
void NetworkLobbyManager::SaveStored()
{
    NetworkManager::SaveStored();
    StoredSettings::Store(m_StoredLobbyScene, m_LobbyScene);
    StoredSettings::Store(m_StoredPlayScene, m_PlayScene);
    StoredSettings::StoreArray(m_StoredLobbySlots, NetworkLobbyPlayer::ManagedClass(), lobbySlots);
}

bool NetworkLobbyManager::LoadStored()
{
    bool repaired = NetworkManager::LoadStored();
    // The lobby scene is loaded as it stands: the manager's stored offline scene is its own.
    StoredSettings::Load(m_StoredLobbyScene, m_LobbyScene);
    StoredSettings::Load(m_StoredPlayScene, m_PlayScene);
    // Slots are numbered by a byte, 255 meaning none.
    repaired |= StoredSettings::LoadArray<NetworkLobbyPlayer>(m_StoredLobbySlots, lobbySlots, kMaxSlots);
    // Values no setting could hold take their defaults; how the limits relate to each other is
    // OnValidate's when the manager wakes.
    if (maxPlayers < 1 || maxPlayers > kMaxSlots)
    {
        maxPlayers = 4;
        repaired = true;
    }
    if (maxPlayersPerConnection < 1)
    {
        maxPlayersPerConnection = 1;
        repaired = true;
    }
    if (minPlayers < 0)
    {
        minPlayers = 0;
        repaired = true;
    }
    return repaired;
}

void NetworkLobbyManager::RegisterStoredFields(ManagedClassBuilder& builder)
{
    static_assert(sizeof(ObjectRef<NetworkLobbyPlayer>) == sizeof(ScriptRef<Object>), "a reference is its one slot");
    static_assert(sizeof(GameObjectRef) == sizeof(ScriptRef<Object>), "a reference is its one slot");
    UI::StoredFields fields(builder);
    fields.Bool("m_ShowLobbyGUI", ORVANE_SCRIPT_FIELD_OFFSET(NetworkLobbyManager, showLobbyGUI));
    fields.Int("m_MaxPlayers", ORVANE_SCRIPT_FIELD_OFFSET(NetworkLobbyManager, maxPlayers));
    fields.Int("m_MaxPlayersPerConnection", ORVANE_SCRIPT_FIELD_OFFSET(NetworkLobbyManager, maxPlayersPerConnection));
    fields.Int("m_MinPlayers", ORVANE_SCRIPT_FIELD_OFFSET(NetworkLobbyManager, minPlayers));
    fields.Class("m_LobbyPlayerPrefab", NetworkLobbyPlayer::ManagedClass(),
                 ORVANE_SCRIPT_FIELD_OFFSET(NetworkLobbyManager, lobbyPlayerPrefab));
    fields.Engine("m_GamePlayerPrefab", "GameObject", ORVANE_SCRIPT_FIELD_OFFSET(NetworkLobbyManager, gamePlayerPrefab));
    fields.ClassArray("lobbySlots", NetworkLobbyPlayer::ManagedClass(),
                      ORVANE_SCRIPT_FIELD_OFFSET(NetworkLobbyManager, m_StoredLobbySlots));
    fields.String("m_LobbyScene", ORVANE_SCRIPT_FIELD_OFFSET(NetworkLobbyManager, m_StoredLobbyScene));
    fields.String("m_PlayScene", ORVANE_SCRIPT_FIELD_OFFSET(NetworkLobbyManager, m_StoredPlayScene));
}
} // namespace OrvaneEngine::Networking
