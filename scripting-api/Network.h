#pragma once
// Network: the legacy multiplayer layer's static script face over the network manager: starting
// a server, connecting and disconnecting, the players, network instantiation and destruction, the
// call buffer's removal forms, the groups and the service addresses.
#include "scripting-api/HostData.h"
#include "scripting-api/NetworkViewID.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

#include <string>
#include <vector>

namespace OrvaneEngine
{
class GameObjectRef;

class Network
{
public:
    // ---- Properties ----
    static std::string get_incomingPassword();
    static void set_incomingPassword(const std::string& value);
    static int get_logLevel();
    static void set_logLevel(int value);
    static std::vector<NetworkPlayer> get_connections();
    static NetworkPlayer get_player();
    static bool get_isClient();
    static bool get_isServer();
    static int get_peerType();
    static float get_sendRate();
    static void set_sendRate(float value);
    static bool get_isMessageQueueRunning();
    static void set_isMessageQueueRunning(bool value);
    static double get_time();
    static int get_minimumAllocatableViewIDs();
    static void set_minimumAllocatableViewIDs(int value);
    static bool get_useNat();
    static void set_useNat(bool value);
    // The facilitator's address as text with its port; the setter keeps the port.
    static std::string get_natFacilitatorIP();
    static void set_natFacilitatorIP(const std::string& value);
    static int get_natFacilitatorPort();
    static void set_natFacilitatorPort(int value);
    // The tester's and the proxy's addresses as text without their ports.
    static std::string get_connectionTesterIP();
    static void set_connectionTesterIP(const std::string& value);
    static int get_connectionTesterPort();
    static void set_connectionTesterPort(int value);
    static int get_maxConnections();
    static void set_maxConnections(int value);
    static std::string get_proxyIP();
    static void set_proxyIP(const std::string& value);
    static int get_proxyPort();
    static void set_proxyPort(int value);
    static bool get_useProxy();
    static void set_useProxy(bool value);
    static void set_proxyPassword(const std::string& value);

    // ---- Connections ----
    static int InitializeServer(int connections, int listenPort, bool useNat = false);
    static void InitializeSecurity();
    static int Connect(const std::string& ip, int remotePort, const std::string& password = "");
    static int Connect(const std::vector<std::string>& ips, int remotePort, const std::string& password = "");
    // By the server's GUID through the facilitator; a GUID that does not parse gives -1.
    static int ConnectGuid(const std::string& guid, const std::string& password = "");
    // A null host raises; a host behind NAT with a GUID is reached by its GUID, any other by its
    // addresses and port.
    static int Connect(const HostData* hostData, const std::string& password = "");
    static void Disconnect(int timeout = 200);
    static void CloseConnection(NetworkPlayer target, bool sendDisconnectionNotification);

    // ---- Objects and calls ----
    static NetworkViewID AllocateViewID();
    // A null prefab raises the null-reference exception.
    static ObjectRef<> Instantiate(const ObjectRefBase& prefab, const Vector3& position, const Quaternion& rotation,
                                   int group);
    static void Destroy(const NetworkViewID& viewID);
    // Nothing for null; an error without a network view.
    static void Destroy(const GameObjectRef& gameObject);
    static void DestroyPlayerObjects(NetworkPlayer player);
    static void RemoveRPCs(NetworkPlayer player);
    static void RemoveRPCs(NetworkPlayer player, int group);
    static void RemoveRPCs(const NetworkViewID& viewID);
    static void RemoveRPCsInGroup(int group);
    static void SetLevelPrefix(int prefix);
    static int GetLastPing(NetworkPlayer player);
    static int GetAveragePing(NetworkPlayer player);
    static void SetReceivingEnabled(NetworkPlayer player, int group, bool enabled);
    static void SetSendingEnabled(int group, bool enabled);
    static void SetSendingEnabled(NetworkPlayer player, int group, bool enabled);

    // ---- The machine's reachability ----
    // The test's result code, -1 while it runs; a finished result is kept unless forced.
    static int TestConnection(bool forceTest = false);
    static int TestConnectionNAT(bool forceTest = false);
    static bool HavePublicAddress();
};
} // namespace OrvaneEngine
