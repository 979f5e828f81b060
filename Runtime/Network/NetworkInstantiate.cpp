// Network instantiation and destruction, and the view-ID batches behind them. A prefab is named
// on the wire by its asset GUID in "m_AssetToPrefab"; its clone's views take the IDs the caller
// allocated, in hierarchy order. The server checks what a client asks of it: a client may only
// use view IDs of its own batches, destroy views it owns and hold a bounded number of batches.
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewRPC.h"
#include "Runtime/Network/RPCPacking.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"

#include <cmath>

namespace
{
// Marks a record that names the prefab's game object itself. Real component indices must stay
// below it, so 254 is the highest that can be sent.
constexpr uint8_t kWholeGameObject = 255;
// The shortest compact view ID: what each announced ID costs at least.
constexpr uint32_t kMinViewIDBits = 16;

bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFiniteRotation(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Counting (assign false) adds each view's one to count; assigning gives the views the next IDs
// and sets count to -1 when the list runs out first.
void GetSetNetworkViewIDs(Transform& transform, const std::vector<NetworkViewID>& ids, size_t& next, int& count,
                          bool assign, int depth)
{
    // Levels 0 to 1000 are walked and deeper ones skipped. A count of -1 from one branch also ends
    // the walk in the branches after it, so no further view is touched once the list has run out.
    if (depth > 1000 || count < 0)
        return;
    Orvane::GameObject& object = transform.GetGameObject();
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        if (object.GetComponentClassIDAtIndex(i) != NetworkView::kClassID)
            continue;
        if (!assign)
        {
            ++count;
            continue;
        }
        // While assigning, count starts at the number of IDs and falls by one for each view
        // served. Two IDs for three views give 2, 1, 0 and then -1 here; three IDs for two views
        // end at 1. Only an exact match ends at 0.
        if (next >= ids.size())
        {
            count = -1;
            return;
        }
        static_cast<NetworkView*>(object.GetComponentPtrAtIndex(i))->SetViewID(ids[next++]);
        --count;
    }
    // An object's own views come before those of its children, and children go in index order.
    // Counting and assigning share this walk, so the n-th ID lands on the n-th view wherever the
    // prefab has the same hierarchy.
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        GetSetNetworkViewIDs(transform.GetChild(i), ids, next, count, assign, depth + 1);
}

// Calls the network-instantiate method on the scripts of a clone, parents before children. It runs
// after the view IDs are set and the clone is awake, so the scripts can already use both.
void RecursiveOnNetworkInstantiate(Transform& transform, PeerKit::Time timestamp, int sender, int depth)
{
    if (depth > 1000)
        return;
    Orvane::GameObject& object = transform.GetGameObject();
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        if (object.GetComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        auto* script = static_cast<MonoBehaviour*>(object.GetComponentPtrAtIndex(i));
        MonoScriptCache* cache = script->GetScriptCache();
        // A script without an instance or a method cache cannot be called. It is reported and
        // passed over, and the remaining scripts still get their message.
        if (script->GetInstance() == nullptr || cache == nullptr)
        {
            NetworkError(&object, "Network instantiated object, %s, has a missing script component attached",
                         object.GetName());
            continue;
        }
        const std::vector<ScriptingMethodMono>& methods = cache->GetMethods();
        // The cache is indexed by method number; a table too short for this number or a null entry
        // means there is nothing to call on this script, which is no error.
        if (static_cast<size_t>(kMethodNetworkInstantiate) >= methods.size() ||
            methods[kMethodNetworkInstantiate].IsNull())
            continue;
        // The message takes only its message information: an empty argument stream.
        PeerKit::BitStream empty;
        NetworkMessageInfo info;
        // Milliseconds become seconds, and the cast comes first to keep the fraction: 2500 gives
        // 2.5.
        info.timestamp = static_cast<double>(timestamp) / 1000.0;
        info.sender = sender;
        InvokeRPCMethodOnScript(*script, methods[kMethodNetworkInstantiate], empty, info, script);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        RecursiveOnNetworkInstantiate(transform.GetChild(i), timestamp, sender, depth + 1);
}

// The record's fixed fields, in their wire order, for both directions: reading and writing
// cannot drift apart.
void SerializeRecordFields(BitstreamPacker& packer, InstantiateRecord& record)
{
    // The group has to stay the first field: NetworkManager::RPCNetworkInstantiate reads it
    // straight from the stream to filter by group before it parses the rest.
    packer.Serialize(record.group);
    for (uint32_t& word : record.prefab.data)
        packer.Serialize(word);
    packer.Serialize(record.componentIndex);
    packer.Serialize(record.position, -1.0f);
    packer.Serialize(record.rotation, -1.0f);
}
} // namespace

// ---- The record ----

bool ReadInstantiateRecord(PeerKit::BitStream& stream, InstantiateRecord& record)
{
    BitstreamPacker packer(stream, true);
    SerializeRecordFields(packer, record);
    uint32_t count = 0;
    packer.Serialize(count);
    // A failed read could leave count meaningless, so the packer's state is tested before count is
    // used for anything.
    if (!packer.IsOk())
        return false;
    // Checked before anything is made: the count against the bound and the bits left.
    if (count > NetworkManager::kMaxInstantiateViewIDs || count > stream.GetNumberOfUnreadBits() / kMinViewIDBits)
        return false;
    // With 160 bits left, at most 160 / 16 = 10 IDs pass the check above, so the size of this
    // allocation is tied to data that really arrived.
    record.viewIDs.resize(count);
    for (NetworkViewID& id : record.viewIDs)
        packer.Serialize(id);
    // IDs may take more than the minimum of bits, so a count that passed the check can still run
    // past the end of the stream; this last test catches that.
    return packer.IsOk();
}

// Takes the record by value because the packer's calls want non-const references even when
// writing; the caller's record stays as it was.
void WriteInstantiateRecord(PeerKit::BitStream& stream, InstantiateRecord record)
{
    BitstreamPacker packer(stream, false);
    SerializeRecordFields(packer, record);
    uint32_t count = static_cast<uint32_t>(record.viewIDs.size());
    packer.Serialize(count);
    for (NetworkViewID& id : record.viewIDs)
        packer.Serialize(id);
}

// ---- Prefabs ----

void NetworkManager::SetAssetToPrefab(const OrvaneGUID& guid, Orvane::GameObject* prefab)
{
    // A null prefab withdraws the GUID. Any other value adds the entry or replaces the one already
    // there.
    if (prefab == nullptr)
        m_AssetToPrefab.erase(guid);
    else
        m_AssetToPrefab[guid] = PPtr<Orvane::GameObject>(prefab);
    // The reverse map is rebuilt whole, since replacing or erasing an entry would otherwise leave
    // the former prefab's instance ID pointing at this GUID.
    RebuildPrefabToAsset();
}

// m_PrefabToAsset is derived from m_AssetToPrefab and must be rebuilt after each change to it. If
// two GUIDs name the same prefab, the one visited last is the one sent.
void NetworkManager::RebuildPrefabToAsset()
{
    m_PrefabToAsset.clear();
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
}

// ---- Instantiation ----

Object* NetworkManager::Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation,
                                    uint32_t group)
{
    // The caller's own clone is not made directly: the request is written to a stream, sent, and
    // then read back through NetworkInstantiateImpl, the same path a received call takes. What the
    // record cannot carry is therefore missing locally too.
    if (GetPeerType() == kDisconnected)
    {
        NetworkError(&prefab, "Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    Orvane::GameObject* object = dynamic_object_cast<Orvane::GameObject>(&prefab);
    uint8_t componentIndex = kWholeGameObject;
    // The caller may pass a component instead of a game object. Then its owner is what gets looked
    // up as the prefab, and the component travels as its index on that owner.
    if (object == nullptr)
    {
        auto* component = dynamic_object_cast<Orvane::Component>(&prefab);
        if (component == nullptr || component->GetGameObjectPtr() == nullptr)
        {
            NetworkError(&prefab, "The prefab '%s' reference must be a component or game object.", prefab.GetName());
            return nullptr;
        }
        object = component->GetGameObjectPtr();
        const int index = object->GetComponentIndex(component);
        // Index 255 is refused along with anything above it, because on the wire it would read as
        // the whole game object.
        if (index < 0 || index >= kWholeGameObject)
        {
            NetworkError(&prefab, "The prefab '%s' reference must be a component or game object.", prefab.GetName());
            return nullptr;
        }
        componentIndex = static_cast<uint8_t>(index);
    }
    // Only an object registered through m_AssetToPrefab has a GUID to send; an ordinary scene
    // object is not found here and ends the call.
    const auto found = m_PrefabToAsset.find(object->GetInstanceID());
    if (found == m_PrefabToAsset.end())
    {
        NetworkError(&prefab, "The object %s must be a prefab in the project view.", object->GetName());
        return nullptr;
    }
    InstantiateRecord record;
    record.group = group;
    record.prefab = found->second;
    record.componentIndex = componentIndex;
    record.position = position;
    record.rotation = rotation;
    int count = 0;
    size_t next = 0;
    // Counting pass only: the list is still empty and next stays 0. Without a transform the count
    // stays 0 and the record carries no IDs.
    if (Transform* transform = object->QueryComponentTransform())
        GetSetNetworkViewIDs(*transform, record.viewIDs, next, count, false, 0);
    // Tested before the first ID is allocated, so a refusal uses none up. ReadInstantiateRecord
    // applies the same limit, so a larger record would be rejected by its reader anyway.
    if (count > static_cast<int>(kMaxInstantiateViewIDs))
    {
        NetworkError(&prefab, "Network.Instantiate of %s refused: it holds %d network views, more than %u",
                     object->GetName(), count, kMaxInstantiateViewIDs);
        return nullptr;
    }
    for (int i = 0; i < count; ++i)
        record.viewIDs.push_back(AllocateViewID());

    PeerKit::BitStream stream;
    WriteInstantiateRecord(stream, record);
    // Sent before the local clone exists, so whatever the clone's scripts send while they wake is
    // issued after the call that creates the object. The first view ID stands for the whole call;
    // a prefab without views passes a default one.
    PerformRPC("__RPCNetworkInstantiate", kRPCAll | kRPCBufferedBit, stream,
               record.viewIDs.empty() ? NetworkViewID() : record.viewIDs.front(), group);
    stream.ResetReadPointer();
    // Passing the own address makes the scripts see the local player as the sender.
    return NetworkInstantiateImpl(stream, GetPlayerAddress(), GetTimestamp());
}

Object* NetworkManager::NetworkInstantiateImpl(PeerKit::BitStream& stream, const PeerKit::SystemAddress& sender,
                                               PeerKit::Time timestamp)
{
    // Shared by the local call and the received one. Each check on the record returns before
    // InstantiateObject, so a refused record leaves no half-made clone behind.
    InstantiateRecord record;
    if (!ReadInstantiateRecord(stream, record))
    {
        NetworkError(this, "Malformed Network.Instantiate from %s", sender.ToString(true).c_str());
        return nullptr;
    }
    // One NaN or infinite component is enough to refuse the record, before it can reach the
    // clone's transform.
    if (!IsFiniteVector(record.position) || !IsFiniteRotation(record.rotation))
    {
        NetworkError(this, "Network.Instantiate from %s refused: its position or rotation is not a finite number",
                     sender.ToString(true).c_str());
        return nullptr;
    }
    const auto found = m_AssetToPrefab.find(record.prefab);
    if (found == m_AssetToPrefab.end())
    {
        NetworkError(this, "Network.Instantiate on the receiving client failed because the asset couldn't be found "
                           "in the project");
        return nullptr;
    }
    // The GUID can be registered and its reference still resolve to null, so finding the entry is
    // not enough.
    Orvane::GameObject* prefab = found->second;
    if (prefab == nullptr)
    {
        NetworkError(this, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    if (record.componentIndex != kWholeGameObject)
    {
        // The index is checked against this machine's own prefab: with three components, 0 to 2
        // are accepted.
        if (record.componentIndex >= prefab->GetComponentCount())
        {
            NetworkError(this, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = prefab->GetComponentPtrAtIndex(record.componentIndex);
    }
    TempRemapTable remap;
    Object* clone = InstantiateObject(*source, record.position, record.rotation, remap);
    if (clone == nullptr)
        return nullptr;
    // Cloning from a component returns a component, so the game object is taken from it; the view
    // IDs and messages work on the whole hierarchy, not just on that component.
    Orvane::GameObject* cloneObject = dynamic_object_cast<Orvane::GameObject>(clone);
    if (cloneObject == nullptr)
        if (auto* component = dynamic_object_cast<Orvane::Component>(clone))
            cloneObject = component->GetGameObjectPtr();
    Transform* transform = cloneObject != nullptr ? cloneObject->QueryComponentTransform() : nullptr;
    if (transform != nullptr)
    {
        int count = static_cast<int>(record.viewIDs.size());
        size_t next = 0;
        // The IDs must be in place before AwakeAndActivateClonedObjects, as scripts that wake
        // there may already look at their views.
        GetSetNetworkViewIDs(*transform, record.viewIDs, next, count, true, 0);
        // Positive means IDs were left over, -1 that views went without. Either way the mismatch
        // is only reported: the clone is kept, woken and returned.
        if (count != 0)
            NetworkError(this, "Network.Instantiate received non-matching number of view id's as contained in prefab");
    }
    AwakeAndActivateClonedObjects(remap);
    if (transform != nullptr)
        RecursiveOnNetworkInstantiate(*transform, timestamp, GetIndexFromSystemAddress(sender), 0);
    // The result is of the same kind as the source: a component if a component was named,
    // otherwise the game object.
    return clone;
}

void NetworkManager::RPCNetworkInstantiate(PeerKit::BitStream& stream, const PeerKit::SystemAddress& sender,
                                           PeerKit::Time timestamp)
{
    // Only the group is read at first, which is enough to drop a call for a disabled group without
    // parsing the record. The stream is then rewound before each full use: the ownership check,
    // the clone and the relay.
    uint32_t group = 0;
    if (!stream.Read(group))
    {
        NetworkError(this, "Malformed Network.Instantiate from %s", sender.ToString(true).c_str());
        return;
    }
    if (!MayReceiveFromPlayer(sender, group))
    {
        NetworkInfo(this, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    if (IsServer())
    {
        // A client may only use IDs from its own batches: others' would take over their views.
        stream.ResetReadPointer();
        InstantiateRecord record;
        if (!ReadInstantiateRecord(stream, record))
        {
            NetworkError(this, "Malformed Network.Instantiate from %s", sender.ToString(true).c_str());
            return;
        }
        const int player = GetIndexFromSystemAddress(sender);
        // One foreign ID refuses the whole call before anything is cloned or relayed. Scene IDs
        // are refused whoever sends them, and a record without IDs passes.
        for (const NetworkViewID& id : record.viewIDs)
            if (id.IsSceneID() || m_Allocator.FindOwner(id) != player)
            {
                NetworkError(this, "Network.Instantiate from player %d refused: view ID %s is not one of its own",
                             player, id.ToString().c_str());
                return;
            }
    }
    else if (sender != m_ServerAddress)
    {
        NetworkError(this, "Network.Instantiate from %s ignored: it is not the server", sender.ToString(true).c_str());
        return;
    }
    // The server has read the whole record by now and a client only the group; both must start
    // again from the first bit.
    stream.ResetReadPointer();
    NetworkInstantiateImpl(stream, sender, timestamp);
    stream.ResetReadPointer();
    PeformRPCRelayAll("__RPCNetworkInstantiate", kRPCAll | kRPCBufferedBit, NetworkViewID(), group, timestamp, sender,
                      stream);
}

// ---- Destruction ----

void NetworkManager::DestroyDelayed(const NetworkViewID& viewID)
{
    // Destroys the object within this call and then tells the others. The ID is used again after
    // the destroy, so the caller must not pass a reference into the view itself;
    // DestroyPlayerObjects passes copies.
    NetworkInfo(this, "Destroying object with view ID '%s'", viewID.ToString().c_str());
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        NetworkError(this, "Couldn't destroy object because the associate network view was not found");
        return;
    }
    // Taken before the destroy, because the view goes with its game object and the messages below
    // still need the group.
    const uint32_t group = view->GetGroup();
    DestroyObjectHighLevel(view->GetGameObjectPtr());
    PeerKit::BitStream stream;
    viewID.Write(stream);
    // A client tells only the server, whose RPCNetworkDestroy checks the owner and passes the call
    // on. The server broadcasts directly.
    if (IsClient())
    {
        if (const PlayerTable* server = GetPlayerEntry(0))
            PerformRPCSpecificTarget("__RPCNetworkDestroy", *server, stream, group);
        return;
    }
    BroadcastRPC("__RPCNetworkDestroy", stream, PeerKit::HIGH_PRIORITY, PeerKit::UNASSIGNED_SYSTEM_ADDRESS, nullptr,
                 group);
}

void NetworkManager::RPCNetworkDestroy(PeerKit::BitStream& stream, const PeerKit::SystemAddress& sender)
{
    NetworkViewID viewID;
    if (!viewID.Read(stream))
    {
        NetworkError(this, "Malformed network destroy from %s", sender.ToString(true).c_str());
        return;
    }
    NetworkLog(this, "Network destroying view ID '%s'", viewID.ToString().c_str());
    if (IsServer())
    {
        const int player = GetIndexFromSystemAddress(sender);
        // Ownership comes from the allocator's batches, not from anything the message claims.
        if (m_Allocator.FindOwner(viewID) != player)
        {
            NetworkError(this, "Network destroy of view '%s' from player %d ignored: the player does not own the view",
                         viewID.ToString().c_str(), player);
            return;
        }
    }
    else if (sender != m_ServerAddress)
    {
        NetworkError(this, "Network destroy from %s ignored: it is not the server", sender.ToString(true).c_str());
        return;
    }
    // Stays 0 when the view is not found here. The server still passes the call on in that case,
    // under group 0.
    uint32_t group = 0;
    if (NetworkView* view = ViewIDToNetworkView(viewID))
    {
        group = view->GetGroup();
        DestroyObjectHighLevel(view->GetGameObjectPtr());
    }
    else
        NetworkError(this, "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                     viewID.ToString().c_str());
    if (IsServer())
    {
        // Reading the ID moved the read pointer, so it goes back to the start before the same
        // stream is sent on.
        stream.ResetReadPointer();
        BroadcastRPC("__RPCNetworkDestroy", stream, PeerKit::HIGH_PRIORITY, sender, nullptr, group);
    }
}

void NetworkManager::DestroyPlayerObjects(int player)
{
    // A client may name only itself; the server may name any player.
    if (IsClient() && player != m_PlayerID)
    {
        NetworkError(this, "A client can only destroy his own player objects, %d is a remote player", player);
        return;
    }
    NetworkInfo(this, "Destroying objects belonging to player %d", player);
    // IDs first: destroying takes views out of the lists being walked.
    std::vector<NetworkViewID> owned;
    // Both lists are searched so that views which do not synchronize are destroyed as well.
    for (List<NetworkView>* list : {&m_Views, &m_NonSyncViews})
        for (ListNode<NetworkView>* node = list->begin(); node != list->end(); node = node->GetNext())
            if (m_Allocator.FindOwner(node->GetData()->GetViewID()) == player)
                owned.push_back(node->GetData()->GetViewID());
    // A game object with two owned views contributes two IDs. By the second the view may be gone,
    // which DestroyDelayed reports before it returns.
    for (const NetworkViewID& id : owned)
        DestroyDelayed(id);
    if (owned.empty())
        NetworkError(this, "No objects for the given player ID were deleted %d", player);
}

// ---- View-ID batches ----

NetworkViewID NetworkManager::AllocateViewID()
{
    // The allocator says how many batches to add before an ID is taken. The server can add them at
    // once; a client has to ask, so its new batches arrive later and the ID below comes from those
    // it already holds.
    const int batches = m_Allocator.ShouldRequestMoreBatches();
    if (IsClient())
    {
        // Raised by the full number asked for and lowered by one for each batch that arrives:
        // asking for two adds 2, and two calls of RPCReceiveViewIDBatch bring it back.
        m_Allocator.AddPendingBatches(batches);
        PeerKit::BitStream empty;
        for (int i = 0; i < batches; ++i)
            if (!m_Peer->RPC("__RPCRequestViewIDBatch", &empty, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0,
                             m_ServerAddress, false, nullptr))
                NetworkError(this, "Failed to request view id batch");
    }
    else
        for (int i = 0; i < batches; ++i)
            m_Allocator.FeedAvailableBatchOnServer(static_cast<uint32_t>(m_Allocator.AllocateBatch(m_PlayerID)));
    const NetworkViewID id = m_Allocator.AllocateViewID();
    // A default ID is the allocator's sign that it had none to give. It is logged and still
    // returned, so the caller receives that default ID.
    if (id == NetworkViewID())
        NetworkError(this, "Failed to allocate view id because no NetworkView's were available to allocate from. You "
                           "should increase the minimum client NetworkViewID count.");
    NetworkInfo(this, "Allocating view ID %s.\n", id.ToString().c_str());
    return id;
}

void NetworkManager::RPCRequestViewIDBatch(const PeerKit::SystemAddress& sender)
{
    if (!IsServer())
        return;
    const int player = GetIndexFromSystemAddress(sender);
    // A batch is recorded under a player index, so a sender without one cannot be given any.
    if (player == -1)
    {
        NetworkError(this, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // The limit is tested before allocating: a player one short of it gets a last batch, and the
    // next request is refused.
    const int held = m_Allocator.CountBatches(player);
    if (held >= static_cast<int>(kMaxBatchesPerPlayer))
    {
        NetworkError(this, "View ID batch request from player %d refused: the player holds %d batches", player, held);
        return;
    }
    // This records the player as the batch's owner, which is what the server's instantiate and
    // destroy checks later ask FindOwner about.
    const uint32_t batch = static_cast<uint32_t>(m_Allocator.AllocateBatch(player));
    PeerKit::BitStream stream;
    stream.Write(batch);
    if (m_Peer->RPC("__RPCReceiveViewIDBatch", &stream, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, sender,
                    false, nullptr))
        NetworkLog(this, "Sent batch %u of size %d to %d\n", batch, m_Allocator.GetBatchSize(), player);
    else
        NetworkError(this, "Failed to send RPC batch to client!");
}

void NetworkManager::RPCReceiveViewIDBatch(PeerKit::BitStream& stream, const PeerKit::SystemAddress& sender)
{
    uint32_t batch = 0;
    // All three must hold: a complete batch number, sent by the server, to a peer that is a
    // client. Otherwise neither the allocator's batches nor its pending count change.
    if (!stream.Read(batch) || sender != m_ServerAddress || !IsClient())
    {
        NetworkError(this, "Failed receiving RPC batch index");
        return;
    }
    m_Allocator.FeedAvailableBatchOnClient(batch);
    m_Allocator.AddPendingBatches(-1);
}

// ---- The registered procedures ----

namespace
{
// Exactly the call's bits over a copy; the byte-rounded tail is no argument.
PeerKit::BitStream ArgumentsOf(const PeerKit::RPCParameters& parameters)
{
    // A call of 21 bits arrives in 3 bytes; copying by bit count keeps the 3 padding bits out of
    // the unread total that ReadInstantiateRecord divides. Without input the stream stays empty,
    // and the handlers that read arguments report a failed read.
    PeerKit::BitStream stream;
    if (parameters.input != nullptr)
        stream.WriteBits(parameters.input, parameters.numberOfBitsOfData, false);
    return stream;
}
} // namespace

// The transport calls plain functions, so each of these finds the manager anew and forwards to its
// method of the same name. Without a manager or parameters the call is dropped silently.
void RPCNetworkInstantiate(PeerKit::RPCParameters* parameters)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || parameters == nullptr)
        return;
    PeerKit::BitStream stream = ArgumentsOf(*parameters);
    manager->RPCNetworkInstantiate(stream, parameters->sender, parameters->remoteTimestamp);
}

void RPCReceiveViewIDBatch(PeerKit::RPCParameters* parameters)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || parameters == nullptr)
        return;
    PeerKit::BitStream stream = ArgumentsOf(*parameters);
    manager->RPCReceiveViewIDBatch(stream, parameters->sender);
}

void RPCRequestViewIDBatch(PeerKit::RPCParameters* parameters)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || parameters == nullptr)
        return;
    // The request has no arguments; the sender's address alone decides who gets the batch.
    manager->RPCRequestViewIDBatch(parameters->sender);
}

void RPCNetworkDestroy(PeerKit::RPCParameters* parameters)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr || parameters == nullptr)
        return;
    PeerKit::BitStream stream = ArgumentsOf(*parameters);
    manager->RPCNetworkDestroy(stream, parameters->sender);
}
