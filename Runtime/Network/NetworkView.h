#pragma once
// NetworkView: the component that makes a game object take part in the legacy multiplayer
// layer. It carries the object's view ID, its owner and communication group, and per player
// (by init index) whether the player is in scope and has had the full initial state, and it
// sends and receives the observed component's state through the packers.
#include "Platform/Transport/SystemAddress.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Network/NetworkMessageInfo.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <string>
#include <vector>

class BitstreamPacker;
struct PlayerTable;

namespace PeerKit
{
class BitStream;
}

class NetworkView : public Behaviour
{
    ORVANE_DECLARE_OBJECT(NetworkView, Behaviour, 148, "NetworkView")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    NetworkView(MemLabelIdentifier label, ObjectCreationMode mode);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    // Takes the owner from who allocated the ID and puts every player in use into scope.
    void SetViewID(const NetworkViewID& id);
    const PeerKit::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    uint32_t GetGroup() const { return m_Group; }
    void SetGroup(uint32_t group);
    int GetStateSynchronization() const { return m_StateSynchronization; }
    // Stored only: the list the view joins is chosen when it is added to the manager.
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }

    // ---- Scope and initial state, by init index ----
    void SetScope(uint32_t initIndex, bool inScope);
    bool SetPlayerScope(int player, bool inScope);
    // An index beyond the set is in scope (new players see everything until told otherwise).
    bool CheckScope(int initIndex);
    // CheckScope's answer without extending the set: for reports that must not change the view.
    bool IsInScope(int initIndex) const;
    void SetInitState(int initIndex, bool sent);
    bool HasInitState(int initIndex) const;
    void ClearInitStateAndOwner();

    Orvane::Component* GetObserved() const;
    void SetObserved(Orvane::Component* observed);

    // ---- State ----
    // Sends initial state to players in scope that have not had it, and the delta update to
    // the others when something changed.
    void Send(const PeerKit::SystemAddress& target, bool broadcast);
    void SendToAllButOwner() { Send(m_OwnerAddress, true); }
    // Writes the whole state message (header, view ID, the observed component's state); true
    // when something was written or changed.
    bool Pack(PeerKit::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* previous, int previousSize,
              uint8_t message);
    // Reads the observed component's state after the header; the manager checked the sender.
    void Unpack(PeerKit::BitStream& stream, const NetworkMessageInfo& info, uint8_t message);
    bool HasReceivedInitialState() const { return m_HasReceivedInitialState; }
    const std::vector<uint8_t>& GetLastSentState() const { return m_LastSentState; }
    const std::vector<uint8_t>& GetLastReceivedState() const { return m_LastReceivedState; }

    // ---- Remote calls ----
    // Hands the script layer the registration of remote-call method names.
    static void InitializeClass();
    // Sends a call to the receivers the mode selects; mode 2 runs it here first.
    void RPCCall(const std::string& name, int mode, ScriptingArrayPtr args);
    // Sends a call to one player; a client's call to another client goes through the server.
    void RPCCallSpecificTarget(const std::string& name, int player, ScriptingArrayPtr args);

    ListNode<NetworkView>& GetManagerNode() { return m_Node; }
    ListNode<NetworkView>& GetAllViewsNode() { return m_AllNode; }

private:
    ListNode<NetworkView> m_Node;
    ListNode<NetworkView> m_AllNode;
    NetworkViewID m_ViewID;
    PeerKit::SystemAddress m_OwnerAddress{0u, 0};
    uint32_t m_Group = 0;
    int m_StateSynchronization = 1;
    std::vector<bool> m_InitState;
    std::vector<bool> m_Scope;
    PPtr<Orvane::Component> m_Observed;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    bool m_HasReceivedInitialState = false;

    void SetupSceneViewID();
    bool PackObserved(BitstreamPacker& packer, const NetworkMessageInfo& info);
    void SendTo(const std::vector<const PlayerTable*>& recipients, const PeerKit::BitStream& message, int reliability,
                bool initial);
};

void RegisterClass_NetworkView();
