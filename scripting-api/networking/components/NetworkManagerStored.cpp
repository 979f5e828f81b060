// The network manager's stored settings: what a scene or a prefab says of its manager, read when
// the scene loads and written when the manager is copied.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Networking/QosType.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "scripting-api/Application.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/components/StoredSettings.h"
#include "scripting-api/networking/messages/LogFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace OrvaneEngine::Networking
{
namespace StoredSettings
{
// The length is passed explicitly, so the text need not end at a terminator. The new string
// replaces whatever was held before, and the std::string itself is left alone.
void Store(ScriptRef<MonoString>& stored, const std::string& text)
{
    stored = ScriptRef<MonoString>(mono_string_new_len(mono_domain_get(), text.data(), text.size()));
}

// A null reference means no text was stored, and the current value stays, so defaults set before
// the load survive. A string that is present but empty does replace the value: a scene name
// "Lobby" becomes "".
void Load(const ScriptRef<MonoString>& stored, std::string& text)
{
    if (stored.Get() != nullptr)
        text = stored->text;
}

// Gives the slot itself, so a caller can read or assign through it. The step is the size of a
// pointer, so this fits only arrays whose elements are references; for an Int32 array with 8-byte
// pointers, index 1 would land on byte 8 instead of byte 4. Those arrays go through IntSlot.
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

// The step is four bytes, which holds only for arrays made with Int32Class. The index must be
// below the array's length; both callers here bound their loops by it.
int32_t& IntSlot(MonoArray* array, uintptr_t index)
{
    return *reinterpret_cast<int32_t*>(mono_array_addr_with_size(array, int(sizeof(int32_t)), index));
}

// Writes each channel kind as its integer number, in list order, since the position of a channel
// is its id. An empty list still gives an array, of length zero, which LoadChannels reads as "no
// channels" and not as "nothing stored".
void StoreChannels(ScriptRef<MonoArray>& stored, const std::vector<QosType>& channels)
{
    ScriptRef<MonoArray> array(mono_array_new(mono_domain_get(), Int32Class(), channels.size()));
    // Without a new array the previously stored one stays in place, because the stored reference
    // is replaced only after the new array has been filled.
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
    // The result tells whether anything had to be changed, not whether anything was loaded: an
    // absent array gives false, and so does an array taken over as it is.
    MonoArray* array = stored.Get();
    if (array == nullptr)
        return false;
    // Entries past the limit are dropped from the end and count as a repair. With a limit of 255,
    // an array of 300 gives a count of 255 and a repaired flag of true; an array of exactly 255 is
    // kept whole.
    const size_t count = std::min(size_t(array->length), size_t(Zarnet::kMaxChannels));
    bool repaired = size_t(array->length) > count;
    // The loaded list replaces the current one, so loading twice gives the same list and not a
    // doubled one.
    channels.clear();
    channels.reserve(count);
    for (uintptr_t i = 0; i < count; ++i)
    {
        const int32_t kind = IntSlot(array, i);
        // The number is checked while still a signed integer, before the cast to the enumeration,
        // so a negative value is caught as well as one too large. The highest kind accepted is
        // kQosTypeCount - 1.
        const bool known = kind >= 0 && kind < Zarnet::kQosTypeCount;
        repaired = repaired || !known;
        channels.push_back(known ? static_cast<QosType>(kind) : Zarnet::kQosReliable);
    }
    return repaired;
}
} // namespace
} // namespace StoredSettings

// The serialized text, array and configuration fields are copies, so they have to be refreshed
// here before they are read; otherwise the values of the last save or load would be written.
void NetworkManager::OnBeforeSerialize()
{
    SaveStored();
}

// LoadStored runs first, as the argument, and its result tells Report whether a stored value was
// replaced.
void NetworkManager::OnAfterDeserialize()
{
    UI::StoredRepair::Report(LoadStored(), this);
}

// Copies only the members whose C++ form differs from the stored one: strings, lists and the two
// configurations. Plain numbers, flags and the player prefab are registered at their own offsets
// in RegisterStoredFields and need no step here. A new string or list member needs a line here,
// one in LoadStored and one in the registration.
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
    // A manager without a configuration stores the values of a default-constructed one, so the
    // record never holds bare zeros for it. The manager itself is not given a configuration by
    // being saved.
    m_StoredConnectionConfig = Stored(m_ConnectionConfig.has_value() ? *m_ConnectionConfig : ConnectionConfig());
    m_StoredGlobalConfig = Stored(m_GlobalConfig.has_value() ? *m_GlobalConfig : GlobalConfig());
}

// Field-by-field copy that has to stay in step with LoadConfigurations and with the member list in
// RegisterStoredFields. A setting missing from one of the three does not survive a save and load.
// The channel list is not part of this record; it is stored separately from m_Channels.
NetworkManager::StoredConnectionConfig NetworkManager::Stored(const ConnectionConfig& config)
{
    // The braces zero every field first, so a field without an assignment below would be stored as
    // zero and not as a random value.
    StoredConnectionConfig stored{};
    stored.packetSize = config.PacketSize;
    stored.fragmentSize = config.FragmentSize;
    stored.resendTimeout = config.ResendTimeout;
    stored.disconnectTimeout = config.DisconnectTimeout;
    stored.connectTimeout = config.ConnectTimeout;
    stored.minUpdateTimeout = config.get_MinUpdateTimeout();
    stored.pingTimeout = config.PingTimeout;
    stored.reducedPingTimeout = config.ReducedPingTimeout;
    stored.allCostTimeout = config.AllCostTimeout;
    stored.networkDropThreshold = config.NetworkDropThreshold;
    stored.overflowDropThreshold = config.OverflowDropThreshold;
    stored.maxConnectionAttempt = config.MaxConnectionAttempt;
    stored.ackDelay = config.AckDelay;
    stored.maxCombinedReliableMessageSize = config.MaxCombinedReliableMessageSize;
    stored.maxCombinedReliableMessageCount = config.MaxCombinedReliableMessageCount;
    stored.maxSentMessageQueueSize = config.MaxSentMessageQueueSize;
    stored.isAcksLong = config.IsAcksLong;
    stored.usePlatformSpecificProtocols = config.get_UsePlatformSpecificProtocols();
    return stored;
}

NetworkManager::StoredGlobalConfig NetworkManager::Stored(const GlobalConfig& config)
{
    StoredGlobalConfig stored{};
    stored.threadAwakeTimeout = config.get_ThreadAwakeTimeout();
    // Stored as a 32-bit integer to match the Int32 the record is registered with;
    // LoadConfigurations checks the range on the way back.
    stored.reactorModel = static_cast<int32_t>(config.ReactorModelValue);
    stored.reactorMaximumReceivedMessages = config.ReactorMaximumReceivedMessages;
    stored.reactorMaximumSentMessages = config.ReactorMaximumSentMessages;
    stored.maxPacketSize = config.MaxPacketSize;
    return stored;
}

// Overwrites the manager's configurations in place from the stored records. Only four values can
// set the result to true: the two timeouts with a lower bound of 1, the platform protocols flag
// and the reactor model. The others are taken as stored.
bool NetworkManager::LoadConfigurations()
{
    bool repaired = false;
    const StoredConnectionConfig& c = m_StoredConnectionConfig;
    ConnectionConfig& connection = get_connectionConfig();
    connection.PacketSize = c.packetSize;
    connection.FragmentSize = c.fragmentSize;
    connection.ResendTimeout = c.resendTimeout;
    connection.DisconnectTimeout = c.disconnectTimeout;
    connection.ConnectTimeout = c.connectTimeout;
    connection.PingTimeout = c.pingTimeout;
    connection.ReducedPingTimeout = c.reducedPingTimeout;
    connection.AllCostTimeout = c.allCostTimeout;
    connection.NetworkDropThreshold = c.networkDropThreshold;
    connection.OverflowDropThreshold = c.overflowDropThreshold;
    connection.MaxConnectionAttempt = c.maxConnectionAttempt;
    connection.AckDelay = c.ackDelay;
    connection.MaxCombinedReliableMessageSize = c.maxCombinedReliableMessageSize;
    connection.MaxCombinedReliableMessageCount = c.maxCombinedReliableMessageCount;
    connection.MaxSentMessageQueueSize = c.maxSentMessageQueueSize;
    connection.IsAcksLong = c.isAcksLong;
    // The configurations refuse a zero timeout, and platform-specific protocols on any other
    // platform, by raising: a stored value they refuse takes the nearest they accept.
    repaired = c.minUpdateTimeout == 0 || repaired;
    // A stored 0 becomes 1 and was counted as a repair on the line before; 10 stays 10. The clamp
    // has to come before the setter, which raises on zero.
    connection.set_MinUpdateTimeout(std::max<uint32_t>(c.minUpdateTimeout, 1));
    const bool protocols =
        c.usePlatformSpecificProtocols && Application::get_platform() == kPlatformWithSpecificProtocols;
    // Differs only when the flag was stored as true and this platform does not support it. A
    // stored false stays false everywhere and is no repair.
    repaired = protocols != c.usePlatformSpecificProtocols || repaired;
    connection.set_UsePlatformSpecificProtocols(protocols);

    const StoredGlobalConfig& g = m_StoredGlobalConfig;
    GlobalConfig& global = get_globalConfig();
    repaired = g.threadAwakeTimeout == 0 || repaired;
    global.set_ThreadAwakeTimeout(std::max<uint32_t>(g.threadAwakeTimeout, 1));
    // A local copy is checked first, and only the checked value reaches the configuration below.
    ReactorModel model = static_cast<ReactorModel>(g.reactorModel);
    // The check stands on the left of the "or" on purpose: with repaired on the left, an earlier
    // repair would short-circuit it and an unknown model would go through unchanged.
    repaired = UI::StoredRepair::InRange(model, ReactorModel::SelectReactor, ReactorModel::FixRateReactor,
                                         ReactorModel::SelectReactor) ||
               repaired;
    global.ReactorModelValue = model;
    global.ReactorMaximumReceivedMessages = g.reactorMaximumReceivedMessages;
    global.ReactorMaximumSentMessages = g.reactorMaximumSentMessages;
    global.MaxPacketSize = g.maxPacketSize;
    return repaired;
}

// Expects the serialized fields to be filled already. The copied members are taken over first,
// then the members that the load wrote directly are checked in place. Each repairing call is
// placed before "|| repaired", so it runs even when something was repaired earlier.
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
    // A stored manager has both configurations: without the connection configuration a custom
    // start would ignore the stored channels and give every connection the default ones.
    repaired = LoadConfigurations() || repaired;
    // Values from outside: an unknown spawn method or level takes the default; the numeric
    // ranges are clamped by OnValidate when the manager wakes.
    repaired = UI::StoredRepair::InRange(playerSpawnMethod, PlayerSpawnMethod::Random, PlayerSpawnMethod::RoundRobin,
                                         PlayerSpawnMethod::Random) ||
               repaired;
    // Dev and Fatal themselves are accepted; only a level outside the two is replaced.
    if (m_LogLevel < LogFilter::Dev || m_LogLevel > LogFilter::Fatal)
    {
        m_LogLevel = 2;
        repaired = true;
    }
    // The finite test is needed beside the comparison: NaN < 0 is false, so NaN would pass the
    // second test, as would positive infinity. Zero is a valid delay and stays.
    if (!std::isfinite(maxDelay) || maxDelay < 0.0f)
    {
        maxDelay = kDefaultMaxDelay;
        repaired = true;
    }
    return repaired;
}

namespace
{
MonoClass* CorlibClass(const char* name)
{
    return mono_class_from_name(mono_get_corlib(), "System", name);
}

// One field of a stored record. The type is given twice, as a type code and as a class name, and
// the two must agree with each other and with the C++ member's size: MONO_TYPE_U2 goes with
// "UInt16" and a two-byte member.
struct StoredMember
{
    const char* name;
    int typeCode;
    // Looked up in the System namespace of the core library, so it is the class name, "Byte", and
    // not the language keyword.
    const char* className;
    // Counted from the start of the record, not of the manager that holds it.
    int offset;
};

// Registers a managed value type over the C++ record: it has the same size, and each field sits at
// the offset of its C++ member, so the record inside the manager can be read and written in place
// without conversion.
template<class Record>
MonoClass* RegisterStoredRecord(MonoImage* image, const char* name, const std::vector<StoredMember>& members)
{
    MonoClass* klass = ManagedClassBuilder(image, "OrvaneEngine.Networking", name)
                           .ValueType(static_cast<int>(sizeof(Record)))
                           .Sealed()
                           .Serializable()
                           .template CppType<Record>();
    // The class is built first and the fields are then added to it through a builder on the
    // finished class pointer.
    for (const StoredMember& member : members)
        ManagedClassBuilder(klass).AddField(
            {member.name, member.typeCode, CorlibClass(member.className), member.offset});
    return klass;
}
} // namespace

// Binds each serialized name to a place inside the manager. The names are plain strings,
// independent of the C++ members: renaming a member changes only its offset expression, while
// changing a string changes the name of the stored field.
void NetworkManager::RegisterStoredFields(MonoImage* image, ManagedClassBuilder& builder)
{
    // The prefab is stored in place: a game object reference is one counted script reference.
    static_assert(sizeof(GameObjectRef) == sizeof(ScriptRef<Object>), "a reference is its one slot");
    // The configurations are value records of their own, registered before the fields that hold them.
    using C = StoredConnectionConfig;
    using G = StoredGlobalConfig;
    MonoClass* connection = RegisterStoredRecord<C>(
        image, "ConnectionConfig",
        {
            {"m_PacketSize", MONO_TYPE_U2, "UInt16", int(offsetof(C, packetSize))},
            {"m_FragmentSize", MONO_TYPE_U2, "UInt16", int(offsetof(C, fragmentSize))},
            {"m_ResendTimeout", MONO_TYPE_U4, "UInt32", int(offsetof(C, resendTimeout))},
            {"m_DisconnectTimeout", MONO_TYPE_U4, "UInt32", int(offsetof(C, disconnectTimeout))},
            {"m_ConnectTimeout", MONO_TYPE_U4, "UInt32", int(offsetof(C, connectTimeout))},
            {"m_MinUpdateTimeout", MONO_TYPE_U4, "UInt32", int(offsetof(C, minUpdateTimeout))},
            {"m_PingTimeout", MONO_TYPE_U4, "UInt32", int(offsetof(C, pingTimeout))},
            {"m_ReducedPingTimeout", MONO_TYPE_U4, "UInt32", int(offsetof(C, reducedPingTimeout))},
            {"m_AllCostTimeout", MONO_TYPE_U4, "UInt32", int(offsetof(C, allCostTimeout))},
            {"m_NetworkDropThreshold", MONO_TYPE_U1, "Byte", int(offsetof(C, networkDropThreshold))},
            {"m_OverflowDropThreshold", MONO_TYPE_U1, "Byte", int(offsetof(C, overflowDropThreshold))},
            {"m_MaxConnectionAttempt", MONO_TYPE_U1, "Byte", int(offsetof(C, maxConnectionAttempt))},
            {"m_AckDelay", MONO_TYPE_U4, "UInt32", int(offsetof(C, ackDelay))},
            {"m_MaxCombinedReliableMessageSize", MONO_TYPE_U2, "UInt16",
             int(offsetof(C, maxCombinedReliableMessageSize))},
            {"m_MaxCombinedReliableMessageCount", MONO_TYPE_U2, "UInt16",
             int(offsetof(C, maxCombinedReliableMessageCount))},
            {"m_MaxSentMessageQueueSize", MONO_TYPE_U2, "UInt16", int(offsetof(C, maxSentMessageQueueSize))},
            {"m_IsAcksLong", MONO_TYPE_BOOLEAN, "Boolean", int(offsetof(C, isAcksLong))},
            {"m_UsePlatformSpecificProtocols", MONO_TYPE_BOOLEAN, "Boolean",
             int(offsetof(C, usePlatformSpecificProtocols))},
        });
    // The reactor model is registered as a plain Int32, so a load can bring in any number;
    // LoadConfigurations turns an unknown one into SelectReactor.
    MonoClass* global = RegisterStoredRecord<G>(
        image, "GlobalConfig",
        {
            {"m_ThreadAwakeTimeout", MONO_TYPE_U4, "UInt32", int(offsetof(G, threadAwakeTimeout))},
            {"m_ReactorModel", MONO_TYPE_I4, "Int32", int(offsetof(G, reactorModel))},
            {"m_ReactorMaximumReceivedMessages", MONO_TYPE_U2, "UInt16",
             int(offsetof(G, reactorMaximumReceivedMessages))},
            {"m_ReactorMaximumSentMessages", MONO_TYPE_U2, "UInt16", int(offsetof(G, reactorMaximumSentMessages))},
            {"m_MaxPacketSize", MONO_TYPE_U2, "UInt16", int(offsetof(G, maxPacketSize))},
        });
    UI::StoredFields fields(builder);
    fields.ReceiveLoads<NetworkManager>();
    // This field lies directly on the live member, so a load changes the port without any help
    // from LoadStored.
    fields.Int("m_NetworkPort", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, networkPort));
    fields.Bool("m_ServerBindToIP", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, serverBindToIP));
    // The offset is that of the managed string in m_StoredTexts, not of the std::string of the
    // same name, which has another layout. SaveStored and LoadStored carry the text between the
    // two.
    fields.String("m_ServerBindAddress", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredTexts.serverBindAddress));
    fields.String("m_NetworkAddress", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredTexts.networkAddress));
    fields.Bool("m_DontDestroyOnLoad", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, dontDestroyOnLoad));
    fields.Bool("m_RunInBackground", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, runInBackground));
    fields.Bool("m_ScriptCRCCheck", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, scriptCRCCheck));
    // Written straight into the live member, so LoadStored checks it afterwards and not on the way
    // in. The log level below works the same way.
    fields.Float("m_MaxDelay", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, maxDelay));
    fields.Int("m_LogLevel", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_LogLevel));
    fields.Engine("m_PlayerPrefab", "GameObject", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, playerPrefab));
    fields.Bool("m_AutoCreatePlayer", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, autoCreatePlayer));
    // An enumeration held as an integer, so any number can arrive; LoadStored replaces one outside
    // Random to RoundRobin.
    fields.Int("m_PlayerSpawnMethod", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, playerSpawnMethod));
    fields.String("m_OfflineScene", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredTexts.offlineScene));
    fields.String("m_OnlineScene", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredTexts.onlineScene));
    // Points at the managed array that SaveStored fills from m_SpawnPrefabs, not at the list
    // itself.
    fields.EngineArray("m_SpawnPrefabs", "GameObject",
                       ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredSpawnPrefabs));
    fields.Bool("m_CustomConfig", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, customConfig));
    fields.Value("m_ConnectionConfig", connection,
                 ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredConnectionConfig));
    fields.Value("m_GlobalConfig", global, ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredGlobalConfig));
    fields.Int("m_MaxConnections", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, maxConnections));
    // The element class must be the one StoreChannels creates its array with, since IntSlot steps
    // through the loaded array in four-byte elements.
    fields.ClassArray("m_Channels", StoredSettings::Int32Class(),
                      ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredChannels));
    fields.Bool("m_UseWebSockets", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, useWebSockets));
    fields.Bool("m_UseSimulator", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, useSimulator));
    fields.Int("m_SimulatedLatency", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, simulatedLatency));
    fields.Float("m_PacketLossPercentage", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, packetLossPercentage));
    fields.String("m_MatchHost", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredTexts.matchHost));
    fields.Int("m_MatchPort", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, matchPort));
    fields.String("m_MatchName", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, m_StoredTexts.matchName));
    // Held as its 32 bits: a size above the signed range comes back as it went.
    static_assert(sizeof(matchSize) == sizeof(int32_t), "the match size is one stored integer");
    // For example, 3000000000 is stored as -1294967296 and reads back as 3000000000.
    fields.Int("m_MatchSize", ORVANE_SCRIPT_FIELD_OFFSET(NetworkManager, matchSize));
}
} // namespace OrvaneEngine::Networking
