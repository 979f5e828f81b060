/*
 * Runs local-network discovery over one transport host that serves either as announcer or as
 * listener. Initialize fixes the announcement text and bytes, creates the receive buffer, sender
 * map and topology, then starts whichever role is already flagged. While listening, Update drains
 * the transport's events, Store keeps each sender's latest payload, and OnReceivedBroadcast gets
 * the text. Layout turns the same state into buttons, whose actions call back into Initialize, the
 * start methods, StopBroadcast and JoinFrom. hostId, running and the presence of the receive
 * buffer tell these methods which stage has been reached.
 */
#include "scripting-api/networking/components/NetworkDiscovery.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/networking/ManagedBase.h"
#include "scripting-api/networking/NetworkPlatform.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/components/StoredSettings.h"
#include "scripting-api/networking/transport/TransportCalls.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace OrvaneEngine::Networking
{
// Initialize writes this as the first part of the announcement and JoinFrom demands it there, so
// both ends must be built with the same text.
const char* const NetworkDiscovery::kTag = "orvane-net";
const char* const NetworkDiscovery::kDefaultData = "orvane";

namespace
{
// The transport's code for a broadcast longer than the buffer it was read into.
constexpr uint8_t kErrorMessageTooLong = 7;

// A decimal port of 1 to 65,535, digits only; 0 when the text is anything else.
int ParsePort(const std::string& text)
{
    // Five digits at most keep the sum at 99,999 or below, so it cannot overflow. "70000" passes
    // this check but gives 0 at the range test, "00080" gives 80, and "0" gives 0, which callers
    // read as no port.
    if (text.empty() || text.size() > 5)
        return 0;
    int value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value <= 65535 ? value : 0;
}

// Keeps empty parts, so callers can rely on the count: "a::b" gives "a", "" and "b", and an empty
// text gives one empty part.
std::vector<std::string> SplitAtColons(const std::string& text)
{
    // Starts with one part so that parts.back() is valid from the first character on.
    std::vector<std::string> parts(1);
    for (const char c : text)
    {
        if (c == ':')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}
} // namespace

// Derives the bytes from the same default text that m_BroadcastData starts with, so the two agree
// before any setter or load runs.
NetworkDiscovery::NetworkDiscovery() : m_BroadcastBytes(StringToBytes(kDefaultData)) {}

NetworkDiscovery::~NetworkDiscovery() = default;

void NetworkDiscovery::set_broadcastData(const std::string& value)
{
    // Text and bytes change together: StartAsServer sends only the bytes, while Initialize and
    // serialization work from the text.
    m_BroadcastData = value;
    m_BroadcastBytes = StringToBytes(value);
    if (useNetworkManager && LogFilter::get_logWarn())
        Debug::LogWarning("NetworkDiscovery: broadcast data set while useNetworkManager is on; Initialize replaces it");
}

std::vector<uint8_t> NetworkDiscovery::StringToBytes(const std::string& text)
{
    const std::u16string units = UTF8ToUTF16Units(text);
    // Two bytes for each UTF-16 unit, so a character outside the basic plane takes four. U+20AC
    // becomes AC 20, and "orvane" becomes 12 bytes.
    std::vector<uint8_t> bytes(units.size() * 2);
    for (size_t i = 0; i < units.size(); ++i)
    {
        bytes[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    return bytes;
}

std::string NetworkDiscovery::BytesToString(const std::vector<uint8_t>& bytes)
{
    // Each unit needs a whole pair; an odd count would otherwise lose its last byte in the
    // division below.
    if (bytes.size() % 2 != 0)
        throw System::ArgumentException("NetworkDiscovery: an odd byte count is no text of 16-bit characters");
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return UTF16UnitsToUTF8(units);
}

bool NetworkDiscovery::Initialize()
{
    // Counts UTF-16 units rather than UTF-8 bytes, since units are what is sent. The limit itself
    // is refused: 1,023 units pass and 1,024 do not. Nothing has been changed yet when this
    // returns false.
    if (UTF16UnitCount(m_BroadcastData) >= static_cast<size_t>(kMaxBroadcastChars))
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("NetworkDiscovery Initialize - data too large. max is %d", kMaxBroadcastChars));
        return false;
    }
    TransportCalls& transport = GetTransportCalls();
    if (!transport.IsStarted())
        transport.Init();
    // Without a manager instance the text set earlier stays in use, even with useNetworkManager
    // on.
    if (useNetworkManager && NetworkManager::get_singleton() != nullptr)
    {
        const NetworkManager& manager = *NetworkManager::get_singleton();
        m_BroadcastData =
            std::string(kTag) + ":" + manager.networkAddress + ":" + std::to_string(manager.networkPort);
        if (LogFilter::get_logInfo())
            Debug::Log("NetworkDiscovery set broadcast data to: " + m_BroadcastData);
    }
    // Must follow the replacement above, or the bytes would still carry the earlier text.
    m_BroadcastBytes = StringToBytes(m_BroadcastData);
    // The buffer's presence is what IsInitialized and Layout take as initialized, and Update does
    // nothing without it and the map.
    m_ReceiveBuffer.emplace(kBufferSize, 0);
    m_BroadcastsReceived.emplace();
    // Holds the same addresses as the map of results, so both are emptied together. m_HeardCount
    // runs on, as only the order of its values matters.
    m_LastHeard.clear();
    m_WarnedFull = false;
    ConnectionConfig config;
    config.AddChannel(static_cast<QosType>(0));
    m_Topology.emplace(&config, 1);
    // A role flag set beforehand acts as a request to start. The results are not passed on: true
    // from Initialize means that the data fitted, not that a role is running.
    if (isServer)
        StartAsServer();
    if (isClient)
        StartAsClient();
    return true;
}

// Needs a topology from Initialize and no host in use, because both roles share the single hostId.
bool NetworkDiscovery::StartAsServer()
{
    if (hostId != -1 || running)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning("NetworkDiscovery StartAsServer already started");
        return false;
    }
    if (!m_Topology)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkDiscovery StartAsServer before Initialize");
        return false;
    }
    TransportCalls& transport = GetTransportCalls();
    // Passes 0 where StartAsClient passes broadcastPort: listeners have to sit on the port the
    // broadcast is aimed at, the announcer does not.
    hostId = transport.AddHost(*m_Topology, 0, nullptr);
    if (hostId == -1)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkDiscovery StartAsServer - addHost failed");
        return false;
    }
    // Initialize's limit is in characters and the listener's buffer in bytes, so a text can pass
    // one and exceed the other: 600 characters make 1,200 bytes against 1,024. This only warns;
    // the broadcast still starts.
    if (m_BroadcastBytes.size() > static_cast<size_t>(kBufferSize) && LogFilter::get_logWarn())
        Debug::LogWarning(Format("NetworkDiscovery StartAsServer - %zu bytes of data; listeners read only %d",
                                 m_BroadcastBytes.size(), kBufferSize));
    uint8_t error = 0;
    if (!transport.StartBroadcastDiscovery(hostId, broadcastPort, broadcastKey, broadcastVersion,
                                           broadcastSubVersion, m_BroadcastBytes.data(),
                                           static_cast<int>(m_BroadcastBytes.size()), broadcastInterval, error))
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("NetworkDiscovery StartBroadcast failed err: %d", static_cast<int>(error)));
        return false;
    }
    // Set only once the transport has accepted the broadcast. From here isServer keeps Update from
    // reading and makes StopBroadcast end the broadcast as well as the host.
    running = true;
    isServer = true;
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkDiscovery StartAsServer started broadcast");
    // Keeps the object through scene loads, so that the announcement goes on when the game changes
    // scene. StartAsClient does not do this.
    if (GameObjectRef own = ComponentRef(this).get_gameObject())
        ObjectRefBase::DontDestroyOnLoad(own);
    return true;
}

// Same preconditions as StartAsServer. Receiving is left to Update, which polls the host opened
// here.
bool NetworkDiscovery::StartAsClient()
{
    if (hostId != -1 || running)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning("NetworkDiscovery StartAsClient already started");
        return false;
    }
    if (!m_Topology)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkDiscovery StartAsClient before Initialize");
        return false;
    }
    TransportCalls& transport = GetTransportCalls();
    hostId = transport.AddHost(*m_Topology, broadcastPort, nullptr);
    if (hostId == -1)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkDiscovery StartAsClient - addHost failed");
        return false;
    }
    uint8_t error = 0;
    // The same three values a server hands to StartBroadcastDiscovery, so both ends need equal
    // settings to find each other.
    transport.SetBroadcastCredentials(hostId, broadcastKey, broadcastVersion, broadcastSubVersion, error);
    running = true;
    isClient = true;
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkDiscovery StartAsClient Listening");
    return true;
}

void NetworkDiscovery::StopBroadcast()
{
    if (hostId == -1)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkDiscovery StopBroadcast not initialized");
        return;
    }
    if (!running)
    {
        Debug::LogWarning("NetworkDiscovery StopBroadcast not started");
        return;
    }
    TransportCalls& transport = GetTransportCalls();
    // The broadcast ends before its host is removed, and isServer is read here before it is
    // cleared below.
    if (isServer)
        transport.StopBroadcastDiscovery();
    transport.RemoveHost(hostId);
    hostId = -1;
    running = false;
    isServer = false;
    isClient = false;
    // Dropping the buffer and map puts Layout back to its "Initialize Broadcast" button.
    // Initialize has to run again before listening, since Update needs both.
    m_ReceiveBuffer.reset();
    m_BroadcastsReceived.reset();
    m_LastHeard.clear();
    if (LogFilter::get_logDebug())
        Debug::Log("Stopped Discovery broadcasting");
}

// Does nothing by default; a subclass overrides it to react to each broadcast. The sender is
// already in the map when it is called.
void NetworkDiscovery::OnReceivedBroadcast(const std::string&, const std::string&) {}

// The result map must exist, which Update checks before calling. A repeated address overwrites its
// earlier entry.
void NetworkDiscovery::Store(const std::string& address, std::vector<uint8_t> payload)
{
    std::map<std::string, NetworkBroadcastResult>& results = *m_BroadcastsReceived;
    // Only a new address can push another out; a known sender is updated in place even when all
    // 256 places are taken.
    if (results.count(address) == 0 && results.size() >= static_cast<size_t>(kMaxSenders))
    {
        // A full map gives way to the sender heard longest ago, so a flood of forged senders
        // cannot grow it, and a real server that keeps announcing stays.
        const auto oldest = std::min_element(m_LastHeard.begin(), m_LastHeard.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
        if (oldest != m_LastHeard.end())
        {
            // The result goes first because its key is read through the iterator, which the next
            // erase invalidates.
            results.erase(oldest->first);
            m_LastHeard.erase(oldest);
        }
        // Warns once until Initialize clears the flag, so a busy network does not fill the log.
        if (!m_WarnedFull)
        {
            m_WarnedFull = true;
            Debug::LogWarning(Format("NetworkDiscovery: more than %d senders heard; the longest unheard is dropped",
                                     kMaxSenders));
        }
    }
    NetworkBroadcastResult& result = results[address];
    result.senderAddress = address;
    result.payload = std::move(payload);
    // A running count stands in for a clock: a sender last heard as number 12 gives way before one
    // heard as number 40.
    m_LastHeard[address] = ++m_HeardCount;
}

void NetworkDiscovery::Update()
{
    // An announcer never reads, and a listener needs both the buffer and the map from Initialize.
    if (hostId == -1 || isServer || !m_ReceiveBuffer || !m_BroadcastsReceived)
        return;
    TransportCalls& transport = GetTransportCalls();
    // Refers into m_ReceiveBuffer, which StopBroadcast resets, so after the callback it may be
    // used again only once the check at the loop's end has passed.
    std::vector<uint8_t>& buffer = *m_ReceiveBuffer;
    int kind = 3;
    do
    {
        int connectionId = 0, channelId = 0, receivedSize = 0;
        uint8_t error = 0;
        kind = transport.ReceiveFromHost(hostId, connectionId, channelId, buffer.data(), kBufferSize, receivedSize,
                                         error);
        // In a do-while, continue goes to the condition: kind 3 ends the loop, and other kinds are
        // passed over for the next event. Only kind 4 leads to a broadcast being fetched.
        if (kind != 4)
            continue;
        // Nothing of an earlier, longer broadcast may reach the callback's text, even from a
        // transport that reports more than it wrote.
        std::fill(buffer.begin(), buffer.end(), uint8_t{0});
        transport.GetBroadcastConnectionMessage(hostId, buffer.data(), kBufferSize, receivedSize, error);
        if (error == kErrorMessageTooLong)
        {
            if (LogFilter::get_logWarn())
                Debug::LogWarning(Format("NetworkDiscovery: a broadcast of %d bytes is over the %d-byte buffer; dropped",
                                         receivedSize, kBufferSize));
            // kind is still 4 here, so the loop goes on with the next event and nothing is stored
            // for this one.
            continue;
        }
        // Keeps the iterators below within the buffer whatever size is reported: -1 becomes 0 and
        // 1,500 becomes 1,024.
        const int size = std::clamp(receivedSize, 0, kBufferSize);
        // Clears whatever was written past the reported size, since the whole buffer is decoded
        // for the callback.
        std::fill(buffer.begin() + size, buffer.end(), uint8_t{0});
        std::string address;
        int port = 0;
        transport.GetBroadcastConnectionInfo(hostId, address, port, error);
        // Copied and stored before the callback, which can then find this sender in the map and
        // may stop listening without losing the data in use. The payload has the received size,
        // not the buffer's.
        Store(address, std::vector<uint8_t>(buffer.begin(), buffer.begin() + size));
        // Decodes all 1,024 bytes, an even count, so a broadcast of odd length cannot raise the
        // argument exception here. The units after the received text are zero.
        OnReceivedBroadcast(address, BytesToString(buffer));
        // The callback may have stopped listening.
        if (hostId == -1 || !m_ReceiveBuffer || !m_BroadcastsReceived)
            return;
    } while (kind != 3);
}

// Releases the host directly, because StopBroadcast would log an error for a component that was
// never started. After StopBroadcast hostId is -1, so nothing is removed twice.
void NetworkDiscovery::OnDestroy()
{
    TransportCalls& transport = GetTransportCalls();
    if (isServer && running && hostId != -1)
    {
        transport.StopBroadcastDiscovery();
        transport.RemoveHost(hostId);
    }
    if (isClient && running && hostId != -1)
        transport.RemoveHost(hostId);
}

void NetworkDiscovery::JoinFrom(const NetworkBroadcastResult& result)
{
    if (!useNetworkManager)
        return;
    // Checked first because BytesToString raises an exception for an odd count, and the payload is
    // whatever a sender chose to send.
    if (result.payload.size() % 2 != 0)
    {
        Debug::LogWarning("NetworkDiscovery: an announcement of an odd byte count is ignored");
        return;
    }
    const std::vector<std::string> parts = SplitAtColons(BytesToString(result.payload));
    // The count is tested before parts[2] is read. "orvane-net:host:7777" gives three parts and
    // port 7777; a text with fewer or more colons gives port 0 and is refused below.
    const int port = parts.size() == 3 ? ParsePort(parts[2]) : 0;
    if (parts.size() != 3 || parts[0] != kTag || port == 0)
    {
        Debug::LogWarning("NetworkDiscovery: an announcement not of the form " + std::string(kTag) +
                          ":ADDRESS:PORT is ignored");
        return;
    }
    NetworkManager* manager = NetworkManager::get_singleton();
    // Leaves a manager that already has a client untouched, including its address and port.
    if (manager == nullptr || manager->client != nullptr)
        return;
    // Address and port are in place before StartClient, so the client starts with the heard
    // server's values.
    manager->networkAddress = parts[1];
    manager->networkPort = port;
    manager->StartClient();
}

// Builds the controls from the current state and draws nothing itself. The button actions capture
// this, so a page must not outlive the component; OnGUI builds a new one for each call.
std::vector<NetworkGUIControl> NetworkDiscovery::Layout()
{
    using Kind = NetworkGUIControl::Kind;
    std::vector<NetworkGUIControl> page;
    if (!showGUI)
        return page;
    const float x = static_cast<float>(10 + offsetX);
    int y = 40 + offsetY;
    if (NetworkPlatform() == kPlatformWithoutDiscovery)
    {
        AddControl(page, Kind::Box, x, static_cast<float>(y), 200, 20, "(no discovery on this platform)");
        return page;
    }
    if (!m_ReceiveBuffer)
    {
        AddControl(page, Kind::Button, x, static_cast<float>(y), 200, 20, "Initialize Broadcast").pressed = [this] {
            Initialize();
        };
        return page;
    }
    std::string mode;
    if (isServer)
        mode = " (server)";
    // Tested second, so the client label wins if both flags are set.
    if (isClient)
        mode = " (client)";
    AddControl(page, Kind::Label, x, static_cast<float>(y), 200, 20, "initialized" + mode);
    // Each row is 20 high with a gap of 4.
    y += 24;
    if (running)
    {
        AddControl(page, Kind::Button, x, static_cast<float>(y), 200, 20, "Stop").pressed = [this] {
            StopBroadcast();
        };
        y += 24;
        if (m_BroadcastsReceived)
        {
            for (const auto& [address, result] : *m_BroadcastsReceived)
            {
                // With no offset the label is at 40 and Stop at 64, so the first sender is at 88 +
                // 20 = 108 and the next at 132. The action holds its own copy of the result,
                // because the map entry may be replaced or dropped before the press.
                AddControl(page, Kind::Button, x, static_cast<float>(y + 20), 200, 20, "Game at " + address).pressed =
                    [this, copy = result] { JoinFrom(copy); };
                y += 24;
            }
        }
    }
    else
    {
        AddControl(page, Kind::Button, x, static_cast<float>(y), 200, 20, "Start Broadcasting").pressed = [this] {
            StartAsServer();
        };
        y += 24;
        AddControl(page, Kind::Button, x, static_cast<float>(y), 200, 20, "Listen for Broadcast").pressed = [this] {
            StartAsClient();
        };
    }
    return page;
}

void NetworkDiscovery::OnBeforeSerialize()
{
    // Copies the live text into the managed string, which is the field that Register exposes for
    // storing.
    StoredSettings::Store(m_StoredBroadcastData, m_BroadcastData);
}

void NetworkDiscovery::OnAfterDeserialize()
{
    // Loaded as it stands, without the setter's warning: a stored text is no change of mind.
    if (m_StoredBroadcastData.Get() != nullptr)
    {
        StoredSettings::Load(m_StoredBroadcastData, m_BroadcastData);
        // Assigning the text directly bypasses the setter, so the bytes have to be rebuilt here.
        // With no stored text, the default text and its bytes both stay.
        m_BroadcastBytes = StringToBytes(m_BroadcastData);
    }
    bool repaired = false;
    // Ports 1 and 65,535 are kept; 0 or 70,000 becomes 47,777.
    if (broadcastPort < 1 || broadcastPort > 65535)
    {
        broadcastPort = kDefaultBroadcastPort;
        repaired = true;
    }
    if (broadcastInterval < 1)
    {
        broadcastInterval = 1000;
        repaired = true;
    }
    // One call covers both repairs, so a bad port and a bad interval are reported together.
    UI::StoredRepair::Report(repaired, this);
}

void NetworkDiscovery::OnGUI()
{
    DrawControls(Layout());
}

MonoClass* NetworkDiscovery::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "OrvaneEngine.Networking", "NetworkDiscovery");
    // The three private methods are registered by name for the script runtime to call, which is
    // how polling, cleanup and drawing are driven.
    builder.Parent(MonoBehaviourBaseClass())
        .CppType<NetworkDiscovery>()
        .Method<&NetworkDiscovery::Update>("Update", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkDiscovery::OnDestroy>("OnDestroy", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkDiscovery::OnGUI>("OnGUI", METHOD_ATTRIBUTE_PRIVATE);
    UI::StoredFields fields(builder);
    // Asks for the load callbacks, which OnAfterDeserialize needs to turn the stored text back
    // into m_BroadcastData and its bytes.
    fields.ReceiveLoads<NetworkDiscovery>();
    fields.Int("m_BroadcastPort", ORVANE_SCRIPT_FIELD_OFFSET(NetworkDiscovery, broadcastPort));
    fields.Int("m_BroadcastKey", ORVANE_SCRIPT_FIELD_OFFSET(NetworkDiscovery, broadcastKey));
    fields.Int("m_BroadcastVersion", ORVANE_SCRIPT_FIELD_OFFSET(NetworkDiscovery, broadcastVersion));
    fields.Int("m_BroadcastSubVersion", ORVANE_SCRIPT_FIELD_OFFSET(NetworkDiscovery, broadcastSubVersion));
    fields.Int("m_BroadcastInterval", ORVANE_SCRIPT_FIELD_OFFSET(NetworkDiscovery, broadcastInterval));
    fields.Bool("m_UseNetworkManager", ORVANE_SCRIPT_FIELD_OFFSET(NetworkDiscovery, useNetworkManager));
    // Bound to the managed string m_StoredBroadcastData, not to the C++ string that shares the
    // stored name. hostId, running and the role flags are not registered, so they are not among
    // the stored settings.
    fields.String("m_BroadcastData", ORVANE_SCRIPT_FIELD_OFFSET(NetworkDiscovery, m_StoredBroadcastData));
    fields.Bool("m_ShowGUI", ORVANE_SCRIPT_FIELD_OFFSET(NetworkDiscovery, showGUI));
    fields.Int("m_OffsetX", ORVANE_SCRIPT_FIELD_OFFSET(NetworkDiscovery, offsetX));
    fields.Int("m_OffsetY", ORVANE_SCRIPT_FIELD_OFFSET(NetworkDiscovery, offsetY));
    return builder.Get();
}
} // namespace OrvaneEngine::Networking
