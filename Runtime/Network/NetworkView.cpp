#include "Runtime/Network/NetworkView.h"

#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/StatePackers.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"

ORVANE_IMPLEMENT_OBJECT(NetworkView, false)

void RegisterClass_NetworkView()
{
    RegisterInitializeClassCallback(NetworkView::kClassID, &NetworkView::RegisterClass, &NetworkView::InitializeClass,
                                    nullptr, nullptr);
}

NetworkView::NetworkView(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Node(this), m_AllNode(this)
{
}

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", 16);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

void NetworkView::Reset()
{
    Super::Reset();
    if (m_Observed.IsNull() && GetGameObjectPtr() != nullptr)
        m_Observed = GetGameObject().QueryComponentTransform();
}

void NetworkView::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr && !m_AllNode.IsInList())
        manager->AddAllNetworkView(m_AllNode);
    if (IsGameObjectActive())
        SetupSceneViewID();
    if (manager != nullptr && (mode & kDidLoadFromDisk) != 0 && m_ViewID.IsSceneID())
        m_ViewID.ReplaceLevelPrefix(static_cast<uint32_t>(manager->GetLevelPrefix()));
}

void NetworkView::SetupSceneViewID()
{
    // Scene IDs are numbered while the scene is edited; a playing world keeps what it loaded.
    if (IsWorldPlaying())
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    if (m_ViewID == NetworkViewID::GetUnassigned())
    {
        m_ViewID = manager->AllocateSceneViewID();
        if (manager->GetDebugLevel() >= 1)
            LogString("Allocating scene view ID to new object");
    }
    else
        m_ViewID = manager->ValidateSceneViewID(this, m_ViewID);
}

void NetworkView::MainThreadCleanup()
{
    m_AllNode.RemoveFromList();
    m_Node.RemoveFromList();
    Super::MainThreadCleanup();
}

void NetworkView::AddToManager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    if (m_StateSynchronization != 0)
        manager->AddNetworkView(m_Node);
    else
        manager->AddNonSyncNetworkView(m_Node);
    if (!m_AllNode.IsInList())
        manager->AddAllNetworkView(m_AllNode);
}

Orvane::Component* NetworkView::GetObserved() const
{
    return m_Observed;
}

void NetworkView::SetObserved(Orvane::Component* observed)
{
    m_Observed = observed;
}

void NetworkView::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

void NetworkView::SetGroup(uint32_t group)
{
    if (group >= 32)
    {
        NetworkError(this, "Groups must be between 0 and 31.");
        return;
    }
    m_Group = group;
}

void NetworkView::SetViewID(const NetworkViewID& id)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    NetworkLog(this, "Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
               id.ToString().c_str());
    size_t inUse = 0;
    if (manager != nullptr)
    {
        if (manager->WasViewIdAllocatedByMe(id))
            m_OwnerAddress = manager->GetPlayerAddress();
        else if (manager->IsServer())
            m_OwnerAddress = manager->GetSystemAddressFromIndex(manager->GetNetworkViewIDOwner(id));
        else
            m_OwnerAddress.binaryAddress = 0;
        inUse = manager->GetInitIndexCount();
    }
    // New players are in scope by default.
    m_Scope.resize(inUse, true);
    m_ViewID = id;
}

void NetworkView::SetScope(uint32_t initIndex, bool inScope)
{
    const char* state = inScope ? "in" : "out of";
    if (initIndex < m_Scope.size())
    {
        m_Scope[initIndex] = inScope;
        NetworkInfo(this, "Scope index %d is now %s scope for %s", static_cast<int>(initIndex), state,
                    m_ViewID.ToString().c_str());
        return;
    }
    m_Scope.resize(static_cast<size_t>(initIndex) + 1, false);
    m_Scope[initIndex] = inScope;
    NetworkInfo(this, "New scope index %d is now %s scope for %s", static_cast<int>(initIndex), state,
                m_ViewID.ToString().c_str());
}

bool NetworkView::SetPlayerScope(int player, bool inScope)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    const PlayerTable* entry = manager != nullptr ? manager->GetPlayerEntry(player) : nullptr;
    if (entry == nullptr || entry->initIndex == -1)
    {
        NetworkError(this, "Player index %d not found when setting scope in network view %s", player,
                     m_ViewID.ToString().c_str());
        return false;
    }
    SetScope(static_cast<uint32_t>(entry->initIndex), inScope);
    return true;
}

bool NetworkView::CheckScope(int initIndex)
{
    if (initIndex < 0)
        return false;
    if (static_cast<size_t>(initIndex) < m_Scope.size())
        return m_Scope[static_cast<size_t>(initIndex)];
    SetScope(static_cast<uint32_t>(initIndex), true);
    return true;
}

bool NetworkView::IsInScope(int initIndex) const
{
    if (initIndex < 0)
        return false;
    return static_cast<size_t>(initIndex) >= m_Scope.size() || m_Scope[static_cast<size_t>(initIndex)];
}

void NetworkView::SetInitState(int initIndex, bool sent)
{
    if (initIndex < 0)
        return;
    const size_t index = static_cast<size_t>(initIndex);
    if (index < m_InitState.size())
    {
        m_InitState[index] = sent;
        NetworkInfo(this, "Initial state being sent to index %d", initIndex);
        return;
    }
    if (!sent)
        return;
    m_InitState.resize(index + 1, false);
    m_InitState[index] = true;
}

bool NetworkView::HasInitState(int initIndex) const
{
    return initIndex >= 0 && static_cast<size_t>(initIndex) < m_InitState.size() &&
           m_InitState[static_cast<size_t>(initIndex)];
}

void NetworkView::ClearInitStateAndOwner()
{
    m_InitState.clear();
    m_OwnerAddress.binaryAddress = 0;
}

// ---- State ----

namespace
{
// Which packer serves the observed component; tried in this order.
enum class ObservedKind
{
    kNone,
    kRigidbody,
    kTransform,
    kAnimation,
    kScript,
    kUnsupported,
};

ObservedKind KindOf(Orvane::Component* observed)
{
    if (observed == nullptr)
        return ObservedKind::kNone;
    if (dynamic_object_cast<Rigidbody>(observed) != nullptr)
        return ObservedKind::kRigidbody;
    if (dynamic_object_cast<Transform>(observed) != nullptr)
        return ObservedKind::kTransform;
    if (dynamic_object_cast<Animation>(observed) != nullptr)
        return ObservedKind::kAnimation;
    if (dynamic_object_cast<MonoBehaviour>(observed) != nullptr)
        return ObservedKind::kScript;
    return ObservedKind::kUnsupported;
}
} // namespace

bool NetworkView::PackObserved(BitstreamPacker& packer, const NetworkMessageInfo& info)
{
    Orvane::Component* observed = m_Observed;
    switch (KindOf(observed))
    {
    case ObservedKind::kNone:
        return false;
    case ObservedKind::kRigidbody:
        return SerializeRigidbody(*static_cast<Rigidbody*>(observed), packer);
    case ObservedKind::kTransform:
        return PackTransform(*static_cast<Transform*>(observed), packer);
    case ObservedKind::kAnimation:
        return SerializeAnimation(*static_cast<Animation*>(observed), packer);
    case ObservedKind::kScript:
        return SerializeMono(*static_cast<MonoBehaviour*>(observed), packer, info);
    case ObservedKind::kUnsupported:
        break;
    }
    NetworkError(this, "Network View synchronization of  %s is not supported. Pack the state manually from a script.",
                 observed->GetClassName());
    return false;
}

bool NetworkView::Pack(PeerKit::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* previous,
                       int previousSize, uint8_t message)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    stream.Reset();
    if (manager != nullptr && manager->GetUseProxy() && manager->IsClient())
        stream.Write(static_cast<uint8_t>(kProxyToServer));
    stream.Write(static_cast<uint8_t>(PeerKit::ID_TIMESTAMP));
    stream.Write(static_cast<uint64_t>(manager != nullptr ? manager->GetTimestamp() : 0));
    stream.Write(message);
    m_ViewID.Write(stream);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    BitstreamPacker packer(stream, newState, previous, previousSize, false);
    return PackObserved(packer, info);
}

void NetworkView::SendTo(const std::vector<const PlayerTable*>& recipients, const PeerKit::BitStream& message,
                         int reliability, bool initial)
{
    NetworkManager& manager = *GetNetworkManagerPtr();
    PeerKit::RakPeerInterface* peer = manager.GetPeer();
    if (peer == nullptr)
        return;
    const PeerKit::PacketReliability how = static_cast<PeerKit::PacketReliability>(reliability);
    for (const PlayerTable* player : recipients)
    {
        if (!player->relayed)
        {
            if (!peer->Send(&message, PeerKit::HIGH_PRIORITY, how, 0, player->address, false))
                NetworkError(this, initial ? "Failed to send initial update" : "Failed to send state update");
            continue;
        }
        // A client behind the relay proxy is reached through it, its address in the header.
        PeerKit::BitStream relayed;
        relayed.Write(static_cast<uint8_t>(kProxyToClient));
        relayed.Write(static_cast<uint32_t>(~player->address.binaryAddress));
        relayed.Write(player->address.port);
        relayed.WriteBytes(message.GetData(), message.GetNumberOfBytesUsed());
        NetworkLog(this,
                   initial ? "Sending initial state relay message through proxy, destination is %s"
                           : "Sending state update relay message through proxy, destination is %s",
                   player->address.ToString().c_str());
        if (!peer->Send(&relayed, PeerKit::HIGH_PRIORITY, how, 0, manager.GetProxyAddress(), false))
            NetworkError(this,
                         initial ? "Failed to send relayed initial update" : "Failed to send relayed state update");
    }
}

void NetworkView::Send(const PeerKit::SystemAddress& target, bool broadcast)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // No wire form carries the ID: a message without it would be misread by every receiver.
    if (!m_ViewID.FitsWire())
    {
        NetworkError(this, "View ID %s is beyond what a state message can carry; its state is not sent",
                     m_ViewID.ToString().c_str());
        return;
    }
    std::vector<const PlayerTable*> updates;
    std::vector<const PlayerTable*> initials;
    const bool client = manager->IsClient();
    for (const PlayerTable& player : manager->GetPlayerAddresses())
    {
        const bool addressed = broadcast ? player.address != target : player.address == target;
        if (!((addressed && manager->MaySendToPlayer(player.address, m_Group)) || client))
            continue;
        if (!CheckScope(player.initIndex))
            continue;
        if (HasInitState(player.initIndex))
            updates.push_back(&player);
        else
        {
            initials.push_back(&player);
            SetInitState(player.initIndex, true);
        }
    }
    const char* broadcastText = broadcast ? "on" : "off";
    PeerKit::BitStream stream;
    if (!updates.empty())
    {
        const bool delta = m_StateSynchronization == 1;
        std::vector<uint8_t> newState;
        const bool changed = delta ? Pack(stream, &newState, m_LastSentState.data(),
                                          static_cast<int>(m_LastSentState.size()), kStateUpdate)
                                   : Pack(stream, nullptr, nullptr, 0, kStateUpdate);
        if (changed)
        {
            SendTo(updates, stream, delta ? PeerKit::RELIABLE_ORDERED : PeerKit::UNRELIABLE_SEQUENCED, false);
            NetworkLog(this, "Sending generic state update, broadcast %s, view ID '%s'\n", broadcastText,
                       m_ViewID.ToString().c_str());
            m_LastSentState.swap(newState);
        }
    }
    if (!initials.empty())
    {
        std::vector<uint8_t> newState;
        Pack(stream, m_StateSynchronization == 1 ? &newState : nullptr, nullptr, 0, kInitialState);
        SendTo(initials, stream, PeerKit::RELIABLE_ORDERED, true);
        NetworkLog(this, "Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcastText,
                   m_ViewID.ToString().c_str());
        m_LastSentState.swap(newState);
    }
}

void NetworkView::Unpack(PeerKit::BitStream& stream, const NetworkMessageInfo& info, uint8_t message)
{
    if (message == kInitialState)
    {
        m_HasReceivedInitialState = true;
        m_LastReceivedState.clear();
    }
    else if (!m_HasReceivedInitialState && m_StateSynchronization == 1)
    {
        NetworkError(this,
                     "Received state update for view ID %s but no initial state has ever been sent. Ignoring "
                     "message.\n",
                     m_ViewID.ToString().c_str());
        return;
    }
    const bool delta = m_StateSynchronization == 1;
    // Values the sender never wrote read as 0 at both ends.
    std::vector<uint8_t> newState(delta ? m_LastReceivedState.size() : 0, 0);
    BitstreamPacker packer = delta ? BitstreamPacker(stream, &newState, m_LastReceivedState.data(),
                                                     static_cast<int>(m_LastReceivedState.size()), true)
                                   : BitstreamPacker(stream, true);
    Orvane::Component* observed = m_Observed;
    switch (KindOf(observed))
    {
    case ObservedKind::kNone:
        LogString("Receiving state for an object whose network view exists but the observed object no longer "
                  "exists");
        break;
    case ObservedKind::kRigidbody:
        SerializeRigidbody(*static_cast<Rigidbody*>(observed), packer);
        break;
    case ObservedKind::kTransform:
        UnpackTransform(*static_cast<Transform*>(observed), packer);
        break;
    case ObservedKind::kAnimation:
        SerializeAnimation(*static_cast<Animation*>(observed), packer);
        break;
    case ObservedKind::kScript:
        SerializeMono(*static_cast<MonoBehaviour*>(observed), packer, info);
        break;
    case ObservedKind::kUnsupported:
        NetworkError(this, "Network View synchronization error. Received packet but the observed class is not "
                           "supported as a synchronization type");
        break;
    }
    packer.TrimNewState();
    NetworkLog(this, "Received state update for view ID %s\n", m_ViewID.ToString().c_str());
    m_LastReceivedState.swap(newState);
}
