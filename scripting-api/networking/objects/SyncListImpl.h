/*
 * Applies list changes to a local vector and carries them between peers. A local change edits the
 * vector first and then calls SendMsg, which writes and sends the operation only when the bound
 * behaviour's identity is on a server. On the receiving side HandleMsg reads the same fields in
 * the same order, repeats the edit and runs the callback. InitializeBehaviour has to run before a
 * change can be sent, since it supplies both the behaviour and the hash that names the list.
 * SendMsg and HandleMsg must be changed together, or the two ends read different bytes.
 */
#pragma once
// The members of SyncList<T>. Included by SyncLists.cpp for the typed lists and by the source
// of a record list's class; nothing else includes it.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/SyncList.h"
#include "scripting-api/networking/server/NetworkServer.h"

#include <algorithm>
#include <string>

namespace OrvaneEngine::Networking
{
// The one writer every list operation of the process is written into (main thread only; a
// send never writes another list operation before it returns).
NetworkWriter& SyncListWriter();

template<class T>
void SyncList<T>::InitializeBehaviour(NetworkBehaviour* behaviour, int32_t cmdHash)
{
    m_Behaviour = ObjectRef<NetworkBehaviour>(behaviour);
    m_CmdHash = cmdHash;
}

// The limit is exclusive. For a list of 3 items, reading allows 0 to 2, while Insert passes a
// limit of 4 so that index 3 appends.
template<class T>
void SyncList<T>::CheckIndex(int index, int limit, const char* what) const
{
    if (index < 0 || index >= limit)
        throw System::ArgumentOutOfRangeException(
            Format("%s: index %d is outside the list of %d items", what, index, get_Count()));
}

template<class T>
T SyncList<T>::Get(int index) const
{
    CheckIndex(index, get_Count(), "SyncList indexer");
    return m_Items[static_cast<size_t>(index)];
}

template<class T>
void SyncList<T>::Set(int index, const T& item)
{
    CheckIndex(index, get_Count(), "SyncList indexer");
    // Compared before the assignment overwrites the old value. An equal value sends nothing; Dirty
    // is the way to send an item regardless. A float NaN is unequal even to itself, so setting it
    // again counts as a change.
    const bool changed = !(m_Items[static_cast<size_t>(index)] == item);
    m_Items[static_cast<size_t>(index)] = item;
    if (changed)
        SendMsg(Operation::Set, index, item);
}

template<class T>
void SyncList<T>::Add(const T& item)
{
    m_Items.push_back(item);
    // The count has already grown, so the new item's index is one less: adding to a list of 2
    // sends index 2.
    SendMsg(Operation::Add, get_Count() - 1, item);
}

template<class T>
void SyncList<T>::Clear()
{
    m_Items.clear();
    // The overload without an item sends a default one, because the receiver reads an item for
    // every operation.
    SendMsg(Operation::Clear, 0);
}

template<class T>
void SyncList<T>::Insert(int index, const T& item)
{
    CheckIndex(index, get_Count() + 1, "SyncList Insert");
    m_Items.insert(m_Items.begin() + index, item);
    SendMsg(Operation::Insert, index, item);
}

// Takes out only the first equal item and returns false, sending nothing, when there is none.
template<class T>
bool SyncList<T>::Remove(const T& item)
{
    const auto found = std::find(m_Items.begin(), m_Items.end(), item);
    if (found == m_Items.end())
        return false;
    // The item is sent as it was: the erase may have been its last copy.
    const T removed = *found;
    m_Items.erase(found);
    // The index is always 0 here: the receiver searches for the item by value and does not use the
    // index to find it.
    SendMsg(Operation::Remove, 0, removed);
    return true;
}

template<class T>
void SyncList<T>::RemoveAt(int index)
{
    // Must come before the erase, which is undefined for an iterator outside the vector.
    CheckIndex(index, get_Count(), "SyncList RemoveAt");
    m_Items.erase(m_Items.begin() + index);
    SendMsg(Operation::RemoveAt, index);
}

template<class T>
void SyncList<T>::Dirty(int index)
{
    CheckIndex(index, get_Count(), "SyncList Dirty");
    // Sends the stored item although the list itself is unchanged; receivers overwrite theirs with
    // it.
    SendMsg(Operation::Dirty, index, m_Items[static_cast<size_t>(index)]);
}

template<class T>
bool SyncList<T>::Contains(const T& item) const
{
    return std::find(m_Items.begin(), m_Items.end(), item) != m_Items.end();
}

template<class T>
int SyncList<T>::IndexOf(const T& item) const
{
    const auto found = std::find(m_Items.begin(), m_Items.end(), item);
    return found == m_Items.end() ? -1 : static_cast<int>(found - m_Items.begin());
}

template<class T>
void SyncList<T>::CopyTo(T* array, int arrayLength, int arrayIndex) const
{
    if (array == nullptr)
        throw System::ArgumentNullException("SyncList CopyTo: no array");
    // With an array of 5 and a start of 2 there is room for 3 items, and a fourth raises. A start
    // beyond the end makes the difference negative and raises even for an empty list. Testing the
    // signs first keeps the subtraction from overflowing.
    if (arrayIndex < 0 || arrayLength < 0 || arrayLength - arrayIndex < get_Count())
        throw System::ArgumentOutOfRangeException(
            Format("SyncList CopyTo: %d items do not fit from index %d of %d", get_Count(), arrayIndex, arrayLength));
    std::copy(m_Items.begin(), m_Items.end(), array + arrayIndex);
}

// The caller has already changed the list, so each early return leaves that change in place and
// merely skips the message and the callback.
template<class T>
void SyncList<T>::SendMsg(Operation op, int itemIndex, const T& item)
{
    NetworkBehaviour* behaviour = m_Behaviour ? m_Behaviour.GetWrapper() : nullptr;
    if (behaviour == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("SyncList is not bound to a live behaviour; the change stays local");
        return;
    }
    // The behaviour's kept identity (it writes the error line when there is none).
    NetworkIdentity* identity = behaviour->get_myView();
    if (identity == nullptr)
        return;
    // Off the server a local change ends here, without a callback.
    if (!identity->get_isServer())
        return;
    NetworkWriter& writer = SyncListWriter();
    writer.StartMessage(MsgType::SyncList);
    // The net id and hash let the receiver find the list before HandleMsg takes over at the
    // operation byte. A negative hash is written as its unsigned bit pattern.
    writer.Write(identity->get_netId());
    writer.WritePackedUInt32(static_cast<uint32_t>(m_CmdHash));
    writer.Write(static_cast<uint8_t>(op));
    writer.WritePackedUInt32(static_cast<uint32_t>(itemIndex));
    SerializeItem(writer, item);
    writer.FinishMessage();
    // Straight to the identity's ready observers: the object's search is done already.
    if (identity->get_observers() != nullptr)
        NetworkServer::SendWriterToObservers(*identity, writer, behaviour->GetNetworkChannel());
    else
        NetworkServer::SendWriterToReady(behaviour->get_gameObject(), writer, behaviour->GetNetworkChannel());
    // A host's own client has no list handler: this is its one callback.
    if (identity->get_isClient() && m_Callback)
        m_Callback(op, itemIndex);
}

template<class T>
void SyncList<T>::HandleMsg(NetworkReader& reader)
{
    // All fields are read before any check, so a refused operation still consumes its item and
    // leaves the reader at the operation's end.
    const auto op = static_cast<Operation>(reader.ReadByte());
    // A packed value above 2147483647 turns negative in the cast, for example 4294967295 into -1,
    // which is why refuse also tests the lower bound.
    const int itemIndex = static_cast<int>(reader.ReadPackedUInt32());
    const T item = DeserializeItem(reader);
    // Returns true when the index must not be used. It is called only for operations that place or
    // erase by index.
    const auto refuse = [&](int limit)
    {
        if (itemIndex >= 0 && itemIndex < limit)
            return false;
        if (LogFilter::get_logError())
        {
            NetworkBehaviour* behaviour = m_Behaviour ? m_Behaviour.GetWrapper() : nullptr;
            const std::string netId = behaviour != nullptr ? behaviour->get_netId().ToString() : std::string("none");
            Debug::LogError(Format("SyncList operation %d for %s refused: index %d is outside the list of %d items",
                                   static_cast<int>(op), netId.c_str(), itemIndex, get_Count()));
        }
        return true;
    };
    switch (op)
    {
    case Operation::Add:
        // Appends wherever this copy ends; the sent index goes only to the callback.
        m_Items.push_back(item);
        break;
    case Operation::Clear:
        m_Items.clear();
        break;
    case Operation::Insert:
        if (refuse(get_Count() + 1))
            return;
        m_Items.insert(m_Items.begin() + itemIndex, item);
        break;
    case Operation::Remove:
        // If no equal item is found the list stays as it is, but the callback still runs.
        if (const auto found = std::find(m_Items.begin(), m_Items.end(), item); found != m_Items.end())
            m_Items.erase(found);
        break;
    case Operation::RemoveAt:
        if (refuse(get_Count()))
            return;
        m_Items.erase(m_Items.begin() + itemIndex);
        break;
    case Operation::Set:
    // Both carry the full item, so both simply overwrite the slot.
    case Operation::Dirty:
        if (refuse(get_Count()))
            return;
        m_Items[static_cast<size_t>(itemIndex)] = item;
        break;
    default:
        // Values of 7 and above change nothing; the callback still hears of them.
        break;
    }
    // Runs after the edit, so the callback sees the new contents; after RemoveAt, the index names
    // the item that followed the removed one, if any.
    if (m_Callback)
        m_Callback(op, itemIndex);
}
} // namespace OrvaneEngine::Networking
