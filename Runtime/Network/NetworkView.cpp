#include "Runtime/Network/NetworkView.h"

#include "Runtime/Network/NetworkManager.h"

ORVANE_IMPLEMENT_OBJECT(NetworkView, false)

void RegisterClass_NetworkView()
{
    RegisterInitializeClassCallback(NetworkView::kClassID, &NetworkView::RegisterClass, nullptr, nullptr, nullptr);
}

NetworkView::NetworkView(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Node(this), m_AllNode(this)
{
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
    manager->AddAllNetworkView(m_AllNode);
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

void NetworkView::Send(const PeerKit::SystemAddress&, bool)
{
    // The state packers of the observed components are not built yet: nothing to send.
}
