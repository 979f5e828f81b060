#include "Platform/Transport/NatTypeDetectionClient.h"

#include "Platform/Transport/RakPeerInterface.h"

namespace PeerKit
{
bool NatTypeDetectionClient::DetectNATType(const SystemAddress& tester)
{
    if (m_Peer == nullptr)
        return false;
    const char request[1] = {static_cast<char>(ID_NAT_TYPE_DETECTION_REQUEST)};
    if (!m_Peer->Send(request, 1, HIGH_PRIORITY, RELIABLE, 0, tester, false))
        return false;
    m_Tester = tester;
    m_Waiting = true;
    return true;
}

PluginReceiveResult NatTypeDetectionClient::OnReceive(RakPeerInterface*, Packet* packet)
{
    if (packet->length == 0 || packet->data[0] != ID_NAT_TYPE_DETECTION_RESULT)
        return RR_CONTINUE_PROCESSING;
    // A result nobody asked for, from anyone but the tester asked, or without its type byte.
    if (!m_Waiting || packet->systemAddress != m_Tester || packet->length < 2)
        return RR_STOP_PROCESSING_AND_DEALLOCATE;
    m_Waiting = false;
    return RR_CONTINUE_PROCESSING;
}
} // namespace PeerKit
