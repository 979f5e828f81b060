#include "scripting-api/networking/server/NetworkServer.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

namespace OrvaneEngine::Networking
{
bool NetworkServer::s_Active = false;
bool NetworkServer::s_LocalClientActive = false;
uint16_t NetworkServer::s_MaxPacketSize = 0;
int NetworkServer::s_NumChannels = 0;
std::vector<std::shared_ptr<NetworkConnection>> NetworkServer::s_Connections;
std::vector<std::shared_ptr<NetworkConnection>> NetworkServer::s_LocalConnections;
std::unique_ptr<NetworkServer> NetworkServer::s_Instance;

NetworkServer& NetworkServer::get_instance()
{
    if (!s_Instance)
        s_Instance = std::make_unique<NetworkServer>();
    return *s_Instance;
}

void NetworkServer::ShowForConnection(NetworkIdentity&, NetworkConnection&) {}

void NetworkServer::HideForConnection(NetworkIdentity&, NetworkConnection&) {}

NetworkIdentity* NetworkServer::FindLocalObject(NetworkInstanceId netId)
{
    NetworkIdentity* identity = nullptr;
    if (s_Instance)
        s_Instance->m_NetworkScene.GetNetworkIdentity(netId, identity);
    return identity;
}

GameObjectRef NetworkServer::FindLocalGameObject(NetworkInstanceId netId)
{
    return s_Instance ? s_Instance->m_NetworkScene.FindLocalObject(netId) : GameObjectRef();
}

void NetworkServer::SetLocalObjectOnServer(NetworkInstanceId netId, const GameObjectRef& obj)
{
    if (LogFilter::get_logDev())
        Debug::Log(Format("Server object %s: %s", netId.ToString().c_str(), obj ? obj.get_name().c_str() : "null"));
    m_NetworkScene.SetLocalObject(netId, obj, false, true);
}

void NetworkServer::SendWriterToReady(const GameObjectRef& contextObject, const NetworkWriter& writer, int channelId)
{
    const ByteArraySegment segment = writer.AsArraySegment();
    if (segment.count > 32767)
        throw OrvaneException("The writer holds more than 32767 bytes; nothing sent");
    const uint8_t* bytes = segment.array->data() + segment.offset;
    const int count = static_cast<int>(segment.count);
    bool success = true;
    if (!contextObject)
    {
        for (const auto& connection : s_Connections)
            if (connection && connection->isReady && !connection->SendBytes(bytes, count, channelId))
                success = false;
        for (const auto& connection : s_LocalConnections)
            if (connection && connection->isReady && !connection->SendBytes(bytes, count, channelId))
                success = false;
    }
    else
    {
        NetworkIdentity* identity = NetworkIdentity::FindOn(contextObject);
        if (identity == nullptr || identity->get_observers() == nullptr)
        {
            if (LogFilter::get_logWarn())
                Debug::LogWarning(Format("Nothing sent: %s has no observers", contextObject.get_name().c_str()));
            return;
        }
        SendWriterToObservers(*identity, writer, channelId);
        return;
    }
    if (!success && LogFilter::get_logWarn())
        Debug::LogWarning(Format("A send to the ready connections failed for %s",
                                 contextObject ? contextObject.get_name().c_str() : "all ready connections"));
}

void NetworkServer::SendWriterToObservers(NetworkIdentity& identity, const NetworkWriter& writer, int channelId)
{
    const ByteArraySegment segment = writer.AsArraySegment();
    if (segment.count > 32767)
        throw OrvaneException("The writer holds more than 32767 bytes; nothing sent");
    const std::vector<std::shared_ptr<NetworkConnection>>* list = identity.get_observers();
    if (list == nullptr)
        return;
    const uint8_t* bytes = segment.array->data() + segment.offset;
    const int count = static_cast<int>(segment.count);
    bool success = true;
    // By index: a send may end a connection, and the list is only read.
    for (size_t i = 0; i < list->size(); ++i)
    {
        const std::shared_ptr<NetworkConnection> connection = (*list)[i];
        if (connection && connection->isReady && !connection->SendBytes(bytes, count, channelId))
            success = false;
    }
    if (!success && LogFilter::get_logWarn())
    {
        const GameObjectRef gameObject = identity.get_gameObject();
        Debug::LogWarning(Format("A send to the ready connections failed for %s",
                                 gameObject ? gameObject.get_name().c_str() : "null"));
    }
}

void NetworkServer::Destroy(const GameObjectRef& obj)
{
    NetworkIdentity* identity = NetworkIdentity::FindOn(obj);
    if (identity == nullptr)
        return;
    if (s_Instance)
        s_Instance->m_NetworkScene.RemoveLocalObject(identity->get_netId());
    identity->ClearObservers();
    identity->SetNoServer();
}

void NetworkServer::SetActiveForTests(bool active, bool localClientActive)
{
    s_Active = active;
    s_LocalClientActive = localClientActive;
}

void NetworkServer::SetConfigurationForTests(int numChannels, uint16_t maxPacketSize)
{
    s_NumChannels = numChannels;
    s_MaxPacketSize = maxPacketSize;
}

void NetworkServer::ResetForTests()
{
    s_Active = false;
    s_LocalClientActive = false;
    s_MaxPacketSize = 0;
    s_NumChannels = 0;
    s_Connections.clear();
    s_LocalConnections.clear();
    s_Instance.reset();
}
} // namespace OrvaneEngine::Networking
