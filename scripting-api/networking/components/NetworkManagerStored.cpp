// The network manager's stored settings: what a scene or a prefab says of its manager, read when
// the scene loads and written when the manager is copied.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Networking/QosType.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/components/StoredSettings.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace OrvaneEngine::Networking
{
namespace StoredSettings
{
void Store(ScriptRef<MonoString>& stored, const std::string& text)
{
    stored = ScriptRef<MonoString>(mono_string_new_len(mono_domain_get(), text.data(), text.size()));
}

void Load(const ScriptRef<MonoString>& stored, std::string& text)
{
    if (stored.Get() != nullptr)
        text = stored->text;
}

MonoObject*& ArraySlot(MonoArray* array, uintptr_t index)
{
    return *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, int(sizeof(MonoObject*)), index));
}

namespace
{
MonoClass* Int32Class()
{
    return mono_class_from_name(mono_get_corlib(), "System", "Int32");
}

int32_t& IntSlot(MonoArray* array, uintptr_t index)
{
    return *reinterpret_cast<int32_t*>(mono_array_addr_with_size(array, int(sizeof(int32_t)), index));
}

void StoreChannels(ScriptRef<MonoArray>& stored, const std::vector<QosType>& channels)
{
    ScriptRef<MonoArray> array(mono_array_new(mono_domain_get(), Int32Class(), channels.size()));
    if (array.Get() == nullptr)
        return;
    for (size_t i = 0; i < channels.size(); ++i)
        IntSlot(array.Get(), i) = channels[i];
    stored = std::move(array);
}

// An absent array keeps the list. The configuration takes at most 255 channels, and a kind it does
// not know would make every start raise: such a channel becomes a reliable one (its id keeps its
// place, so later channels keep theirs, and nothing sent on it is lost).
bool LoadChannels(const ScriptRef<MonoArray>& stored, std::vector<QosType>& channels)
{
    MonoArray* array = stored.Get();
    if (array == nullptr)
        return false;
    const size_t count = std::min(size_t(array->length), size_t(Zarnet::kMaxChannels));
    bool repaired = size_t(array->length) > count;
    channels.clear();
    channels.reserve(count);
    for (uintptr_t i = 0; i < count; ++i)
    {
        const int32_t kind = IntSlot(array, i);
        const bool known = kind >= 0 && kind < Zarnet::kQosTypeCount;
        repaired = repaired || !known;
        channels.push_back(known ? static_cast<QosType>(kind) : Zarnet::kQosReliable);
    }
    return repaired;
}
} // namespace
} // namespace StoredSettings

void NetworkManager::OnBeforeSerialize()
{
    SaveStored();
}

void NetworkManager::OnAfterDeserialize()
{
    UI::StoredRepair::Report(LoadStored(), this);
}

void NetworkManager::SaveStored()
{
    using StoredSettings::Store;
    Store(m_StoredTexts.serverBindAddress, serverBindAddress);
    Store(m_StoredTexts.networkAddress, networkAddress);
    Store(m_StoredTexts.offlineScene, offlineScene);
    Store(m_StoredTexts.onlineScene, onlineScene);
    Store(m_StoredTexts.matchHost, matchHost);
    Store(m_StoredTexts.matchName, matchName);
    StoredSettings::StoreArray(m_StoredSpawnPrefabs, EngineClass("GameObject"), m_SpawnPrefabs);
    StoredSettings::StoreChannels(m_StoredChannels, m_Channels);
}

bool NetworkManager::LoadStored()
{
    using StoredSettings::Load;
    Load(m_StoredTexts.serverBindAddress, serverBindAddress);
    Load(m_StoredTexts.networkAddress, networkAddress);
    Load(m_StoredTexts.offlineScene, offlineScene);
    Load(m_StoredTexts.onlineScene, onlineScene);
    Load(m_StoredTexts.matchHost, matchHost);
    Load(m_StoredTexts.matchName, matchName);
    StoredSettings::LoadArray<Object>(m_StoredSpawnPrefabs, m_SpawnPrefabs, SIZE_MAX);
    bool repaired = StoredSettings::LoadChannels(m_StoredChannels, m_Channels);
    // A stored custom configuration is one the manager has: without it the start would ignore
    // the stored channels and give every connection the default ones.
    if (customConfig)
        get_connectionConfig();
    // Values from outside: an unknown spawn method or level takes the default; the numeric
    // ranges are clamped by OnValidate when the manager wakes.
    repaired = UI::StoredRepair::InRange(playerSpawnMethod, PlayerSpawnMethod::Random,
                                              PlayerSpawnMethod::RoundRobin, PlayerSpawnMethod::Random) ||
               repaired;
    if (m_LogLevel < LogFilter::Dev || m_LogLevel > LogFilter::Fatal)
    {
        m_LogLevel = 2;
        repaired = true;
    }
    if (!std::isfinite(maxDelay) || maxDelay < 0.0f)
    {
        maxDelay = kDefaultMaxDelay;
        repaired = true;
    }
    return repaired;
}

void NetworkManager::RegisterStoredFields(ManagedClassBuilder& builder)
{
    // The prefab is stored in place: a game object reference is one counted script reference.
    static_assert(sizeof(GameObjectRef) == sizeof(ScriptRef<Object>), "a reference is its one slot");
    UI::StoredFields fields(builder);
    fields.ReceiveLoads<NetworkManager>();
    fields.Int("m_NetworkPort", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, networkPort));
    fields.Bool("m_ServerBindToIP", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, serverBindToIP));
    fields.String("m_ServerBindAddress", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredTexts.serverBindAddress));
    fields.String("m_NetworkAddress", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredTexts.networkAddress));
    fields.Bool("m_DontDestroyOnLoad", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, dontDestroyOnLoad));
    fields.Bool("m_RunInBackground", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, runInBackground));
    fields.Bool("m_ScriptCRCCheck", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, scriptCRCCheck));
    fields.Float("m_MaxDelay", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, maxDelay));
    fields.Int("m_LogLevel", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_LogLevel));
    fields.Engine("m_PlayerPrefab", "GameObject", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, playerPrefab));
    fields.Bool("m_AutoCreatePlayer", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, autoCreatePlayer));
    fields.Int("m_PlayerSpawnMethod", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, playerSpawnMethod));
    fields.String("m_OfflineScene", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredTexts.offlineScene));
    fields.String("m_OnlineScene", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredTexts.onlineScene));
    fields.EngineArray("m_SpawnPrefabs", "GameObject", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredSpawnPrefabs));
    fields.Bool("m_CustomConfig", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, customConfig));
    fields.Int("m_MaxConnections", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, maxConnections));
    fields.ClassArray("m_Channels", StoredSettings::Int32Class(), ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredChannels));
    fields.Bool("m_UseWebSockets", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, useWebSockets));
    fields.Bool("m_UseSimulator", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, useSimulator));
    fields.Int("m_SimulatedLatency", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, simulatedLatency));
    fields.Float("m_PacketLossPercentage", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, packetLossPercentage));
    fields.String("m_MatchHost", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredTexts.matchHost));
    fields.Int("m_MatchPort", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, matchPort));
    fields.String("m_MatchName", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredTexts.matchName));
    // Held as its 32 bits: a size above the signed range comes back as it went.
    static_assert(sizeof(matchSize) == sizeof(int32_t), "the match size is one stored integer");
    fields.Int("m_MatchSize", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, matchSize));
}
} // namespace OrvaneEngine::Networking
