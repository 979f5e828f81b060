#pragma once
// SyncList<T>: a list member of a networked behaviour whose changes on the server are sent at
// once to every ready observer as one list operation (op, index, item), which the clients
// replay on their copy before calling their change callback. A client's own changes stay
// local. SyncListStruct<T> is the base of lists of value records, whose class supplies the item
// format. The members are defined in SyncListImpl.h: the five typed lists are instantiated once
// (SyncLists.cpp), and a record list's source includes the definitions itself.
//
// Local indices out of range raise the argument-out-of-range exception as a list does; a
// received operation with such an index is refused with an error line, changing nothing and
// calling no callback.
#include "scripting-api/ObjectRef.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkBehaviour;
class NetworkReader;
class NetworkWriter;

template<class T>
class SyncList
{
public:
    enum class Operation : uint8_t
    {
        Add = 0,
        Clear = 1,
        Insert = 2,
        Remove = 3,
        RemoveAt = 4,
        Set = 5,
        Dirty = 6,
    };
    using SyncListChanged = std::function<void(Operation op, int itemIndex)>;
    using const_iterator = typename std::vector<T>::const_iterator;

    SyncList() = default;
    virtual ~SyncList() = default;
    SyncList(const SyncList&) = default;
    SyncList& operator=(const SyncList&) = default;

    void InitializeBehaviour(NetworkBehaviour* behaviour, int32_t cmdHash);
    int get_Count() const { return static_cast<int>(m_Items.size()); }
    bool get_IsReadOnly() const { return false; }
    const SyncListChanged& get_Callback() const { return m_Callback; }
    void set_Callback(SyncListChanged callback) { m_Callback = std::move(callback); }

    // The indexer.
    T Get(int index) const;
    void Set(int index, const T& item);

    void Add(const T& item);
    // Without a message or a callback (the whole-list reads).
    void AddInternal(const T& item) { m_Items.push_back(item); }
    void Clear();
    void Insert(int index, const T& item);
    bool Remove(const T& item);
    void RemoveAt(int index);
    void Dirty(int index);
    bool Contains(const T& item) const;
    int IndexOf(const T& item) const;
    // Raises when the array from arrayIndex has no room for every item.
    void CopyTo(T* array, int arrayLength, int arrayIndex) const;
    const_iterator begin() const { return m_Items.begin(); }
    const_iterator end() const { return m_Items.end(); }
    const std::vector<T>& get_items() const { return m_Items; }

    // One received operation; the net id and hash are read already.
    void HandleMsg(NetworkReader& reader);
    void SendMsg(Operation op, int itemIndex, const T& item);
    void SendMsg(Operation op, int itemIndex) { SendMsg(op, itemIndex, T()); }

protected:
    virtual T DeserializeItem(NetworkReader& reader) const = 0;
    virtual void SerializeItem(NetworkWriter& writer, const T& item) const = 0;
    void CheckIndex(int index, int limit, const char* what) const;

    std::vector<T> m_Items;
    ObjectRef<NetworkBehaviour> m_Behaviour;
    SyncListChanged m_Callback;
    int32_t m_CmdHash = 0;
};

// Lists of value records: the derived class writes and reads the items.
template<class T>
class SyncListStruct : public SyncList<T>
{
public:
    T GetItem(int index) const { return this->Get(index); }
    uint16_t get_Count() const { return static_cast<uint16_t>(this->m_Items.size()); }

protected:
    void SerializeItem(NetworkWriter&, const T&) const override {}
    T DeserializeItem(NetworkReader&) const override { return T(); }
};
} // namespace OrvaneEngine::Networking
