// NetworkIdentity, its second half: the connections that observe the object on the server, the
// rules that rebuild them, and the behaviours' state as update messages, as the initial state
// of a spawn and as read on a client.
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

#include <algorithm>

namespace OrvaneEngine::Networking
{
// Registers a connection as an observer once the object has been started on the server, which is
// when the observer lists exist. A null connection is ignored, and so is one whose connectionId is
// already in the id set. The list, the id set and the connection's own visibility list are updated
// together, because the other methods here rely on them agreeing.
void NetworkIdentity::AddObserver(const std::shared_ptr<NetworkConnection>& connection)
{
    if (!m_Observers)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Observer not added: %s is not started on the server", Name().c_str()));
        return;
    }
    if (connection == nullptr)
        return;
    if (m_ObserverConnectionIds->count(connection->connectionId) != 0)
    {
        if (LogFilter::get_logDebug())
            Debug::Log(Format("Observer %s already sees %s", connection->ToString().c_str(), Name().c_str()));
        return;
    }
    if (LogFilter::get_logDev())
        Debug::Log(Format("Observer %s added for %s", connection->ToString().c_str(), Name().c_str()));
    m_Observers->push_back(connection);
    m_ObserverConnectionIds->insert(connection->connectionId);
    connection->AddToVisList(*this);
}

// Changes only this object's side. The list entry is matched by pointer and the set entry by
// connectionId, so both must go for a later AddObserver with that id to be accepted.
void NetworkIdentity::RemoveObserverInternal(NetworkConnection& connection)
{
    if (!m_Observers)
        return;
    auto& list = *m_Observers;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::shared_ptr<NetworkConnection>& c) { return c.get() == &connection; }),
               list.end());
    m_ObserverConnectionIds->erase(connection.connectionId);
}

// Removes both sides of the link: first this object's list and id set, then this object's entry in
// the connection's visibility list.
void NetworkIdentity::RemoveObserver(NetworkConnection& connection)
{
    if (!m_Observers)
        return;
    RemoveObserverInternal(connection);
    connection.RemoveFromVisList(*this, false);
}

void NetworkIdentity::ClearObservers()
{
    if (!m_Observers)
        return;
    // A copy: each connection forgets this object as it goes.
    const std::vector<std::shared_ptr<NetworkConnection>> observers = *m_Observers;
    for (const auto& connection : observers)
        if (connection)
            connection->RemoveFromVisList(*this, true);
    // Emptied, not reset: the lists still exist, so the object still counts as started and
    // AddObserver keeps working.
    m_Observers->clear();
    m_ObserverConnectionIds->clear();
}

// Lets the behaviours choose the observers and applies the difference from the current list. For
// example, with initialize false, old observers A and B and a new set of B and C, all ready: C is
// shown the object, A loses it, B is left alone, and the list becomes B, C.
void NetworkIdentity::RebuildObservers(bool initialize)
{
    if (!m_Observers)
        return;
    bool changed = false;
    bool claimed = false;
    ConnectionSet newObservers;
    ConnectionSet oldObservers;
    for (const auto& connection : *m_Observers)
        oldObservers.Add(connection);

    // The behaviours share one set, so their choices add up. The |= still calls the behaviour
    // after an earlier one has claimed the choice, which a short-circuiting || would not.
    EachBehaviour([&](NetworkBehaviour& behaviour)
                  { claimed |= behaviour.OnRebuildObservers(newObservers, initialize); });

    // No behaviour took charge. A later rebuild then keeps the present observers, while the
    // initial one shows the object to every ready connection, remote and local. AddObserver
    // filters out duplicates.
    if (!claimed)
    {
        if (!initialize)
            return;
        for (const auto* list : {&NetworkServer::get_connections(), &NetworkServer::get_localConnections()})
        {
            // A copy: showing the object may change the server's lists.
            const std::vector<std::shared_ptr<NetworkConnection>> connections = *list;
            for (const auto& connection : connections)
                if (connection != nullptr && connection->isReady)
                    AddObserver(connection);
        }
        return;
    }

    for (const auto& connection : newObservers)
    {
        if (connection == nullptr)
            continue;
        if (!connection->isReady)
        {
            if (LogFilter::get_logWarn())
                Debug::LogWarning(
                    Format("Observer of %s not ready: %s", Name().c_str(), connection->ToString().c_str()));
            continue;
        }
        // On the initial rebuild, connections already in the old list are shown the object as
        // well.
        if (initialize || !oldObservers.Contains(connection.get()))
        {
            connection->AddToVisList(*this);
            if (LogFilter::get_logDebug())
                Debug::Log(Format("New observer of %s: %s", Name().c_str(), connection->ToString().c_str()));
            changed = true;
        }
    }
    for (const auto& connection : oldObservers)
    {
        if (connection == nullptr || newObservers.Contains(connection.get()))
            continue;
        connection->RemoveFromVisList(*this, false);
        if (LogFilter::get_logDebug())
            Debug::Log(Format("Observer of %s removed: %s", Name().c_str(), connection->ToString().c_str()));
        changed = true;
    }
    // A local connection shares this process with the object, so when it is not among the chosen
    // observers the object is hidden through its behaviours.
    if (initialize)
    {
        const std::vector<std::shared_ptr<NetworkConnection>> locals = NetworkServer::get_localConnections();
        for (const auto& connection : locals)
            if (!newObservers.Contains(connection.get()))
                OnSetLocalVisibility(false);
    }
    if (!changed)
        return;
    std::vector<std::shared_ptr<NetworkConnection>> rebuilt;
    // The id set is refilled along with the list, so that AddObserver's duplicate check matches
    // the observers now held.
    m_ObserverConnectionIds->clear();
    for (const auto& connection : newObservers)
        if (connection != nullptr)
        {
            rebuilt.push_back(connection);
            m_ObserverConnectionIds->insert(connection->connectionId);
        }
    m_Observers = std::move(rebuilt);
}

// Asks the behaviours in turn, and the first refusal decides. If the first agrees, the second
// raises and the third refuses, the result is false. With no cached behaviours the answer is true.
bool NetworkIdentity::OnCheckObserver(NetworkConnection& connection)
{
    bool allowed = true;
    if (!m_CachedBehaviours)
        return true;
    const std::vector<ObjectRef<NetworkBehaviour>> behaviours = *m_CachedBehaviours;
    for (const ObjectRef<NetworkBehaviour>& behaviour : behaviours)
    {
        if (!behaviour)
            continue;
        try
        {
            if (!behaviour.GetWrapper()->OnCheckObserver(connection))
            {
                allowed = false;
                break;
            }
        }
        catch (const MonoException& e)
        {
            // A failing behaviour does not object.
            Debug::LogError(Format("A behaviour's OnCheckObserver raised %s", e.GetMessage().c_str()));
        }
    }
    return allowed;
}

void NetworkIdentity::OnSetLocalVisibility(bool visible)
{
    EachBehaviourGuarded("OnSetLocalVisibility",
                         [visible](NetworkBehaviour& behaviour) { behaviour.OnSetLocalVisibility(visible); });
}

void NetworkIdentity::ZarnetUpdate()
{
    if (!m_CachedBehaviours)
        return;
    // Asking for the dirty channel changes nothing: the list is walked in place, and an object
    // with nothing dirty returns after this one pass.
    uint32_t dirtyChannels = 0;
    for (const ObjectRef<NetworkBehaviour>& behaviour : *m_CachedBehaviours)
        if (behaviour)
        {
            const int channel = behaviour.GetWrapper()->GetDirtyChannel();
            // Channels fold into 32 bits, so channel 33 sets the same bit as channel 1. The mask
            // only rules channels out; the exact comparison in the loop below decides which
            // behaviours belong to a channel.
            if (channel != -1)
                dirtyChannels |= 1u << (static_cast<uint32_t>(channel) % 32u);
        }
    if (dirtyChannels == 0)
        return;
    // A copy: a behaviour's serialisation may destroy another.
    const std::vector<ObjectRef<NetworkBehaviour>> behaviours = *m_CachedBehaviours;
    NetworkWriter& writer = UpdateWriter();
    for (int channel = 0; channel < NetworkServer::get_numChannels(); ++channel)
    {
        if ((dirtyChannels & (1u << (static_cast<uint32_t>(channel) % 32u))) == 0)
            continue;
        writer.StartMessage(MsgType::UpdateVars);
        writer.Write(netId);
        bool wroteData = false;
        for (const ObjectRef<NetworkBehaviour>& ref : behaviours)
        {
            if (!ref)
                continue;
            NetworkBehaviour& behaviour = *ref.GetWrapper();
            // 32-bit sizes: a part above 32 KiB still draws its warning.
            const uint32_t before = writer.get_FullPosition();
            if (behaviour.GetDirtyChannel() != channel)
            {
                // OnUpdateVars passes one reader through the behaviours in order, so a behaviour
                // of another channel must still get its turn to write here. Its dirty bits stay
                // set and its result does not count as data, so its own channel still sends it.
                behaviour.OnSerialize(writer, false);
                continue;
            }
            if (behaviour.OnSerialize(writer, false))
            {
                // Cleared only when something was written; otherwise the behaviour stays dirty for
                // a later update.
                behaviour.ClearAllDirtyBits();
                wroteData = true;
            }
            const uint32_t size = writer.get_FullPosition() - before;
            if (size > NetworkServer::get_maxPacketSize() && LogFilter::get_logWarn())
            {
                MonoClass* klass = mono_object_get_class(&behaviour);
                Debug::LogWarning(
                    Format("State update part of %u bytes, net id %s, behaviour %s, is above the packet size", size,
                           netId.ToString().c_str(), klass != nullptr ? mono_class_get_name(klass) : "?"));
            }
        }
        // A message in which no behaviour of this channel wrote data is neither finished nor sent.
        if (wroteData)
        {
            writer.FinishMessage();
            NetworkServer::SendWriterToObservers(*this, writer, channel);
        }
    }
}

// Writes the full state without clearing dirty bits here. No index or length is put between the
// parts, so the reading side depends on the same behaviour order.
void NetworkIdentity::ZarnetSerializeAllVars(NetworkWriter& writer)
{
    EachBehaviour([&writer](NetworkBehaviour& behaviour) { behaviour.OnSerialize(writer, true); });
}

// Expects a reader already past the net id that ZarnetUpdate writes first. A behaviour that reads
// more or less than its counterpart wrote shifts the data for those after it.
void NetworkIdentity::OnUpdateVars(NetworkReader& reader, bool initialState)
{
    // Filled for both kinds of update: one for an object never spawned reads no absent list.
    CacheBehaviours();
    EachBehaviour([&](NetworkBehaviour& behaviour) { behaviour.OnDeserialize(reader, initialState); });
}
} // namespace OrvaneEngine::Networking
