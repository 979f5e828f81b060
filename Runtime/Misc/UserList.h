#pragma once
// Links between engine objects that use each other. A UserList holds two-way links to
// other lists and one-way links from nodes; either side drops all its links in one call,
// and an owner can send an engine message to everything linked to it.
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;

class UserListBase
{
public:
    struct Entry
    {
        UserListBase* other;
        int indexInOther; // -1 when the other side is a node
    };

    explicit UserListBase(Object* owner) : m_Owner(owner) {}
    Object* GetOwner() const { return m_Owner; }

protected:
    Object* m_Owner;
};

class UserList;

class UserListNode : public UserListBase
{
public:
    explicit UserListNode(Object* owner) : UserListBase(owner) {}
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    void Clear();
    bool IsInList() const { return m_List != nullptr; }
    UserList* GetList() const { return m_List; }
    int GetIndexInList() const { return m_Index; }
    // A user that is no engine object (no owner) hears the list's messages through a listener.
    using Listener = void (*)(void* context, const MessageIdentifier& message);
    void SetListener(Listener listener, void* context)
    {
        m_Listener = listener;
        m_Context = context;
    }

private:
    friend class UserList;
    UserList* m_List = nullptr;
    int m_Index = -1;
    Listener m_Listener = nullptr;
    void* m_Context = nullptr;
};

class UserList : public UserListBase
{
public:
    explicit UserList(Object* owner);
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    void AddUser(UserList& other);
    void AddUser(UserListNode& node);
    void RemoveIndex(int index);
    void Clear();
    void Reserve(size_t count) { m_Entries.reserve(count); }
    void SendMessage(const MessageIdentifier& message);
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    size_t GetSize() const { return m_Entries.size(); }
    const Entry& GetEntry(size_t index) const { return m_Entries[index]; }
    // Every entry's partner points back to it.
    bool CheckConsistency() const;

private:
    dynamic_array<Entry> m_Entries;
};
