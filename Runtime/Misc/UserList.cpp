/*
 * Keeps links between lists and nodes as entries that store both the partner and the entry's
 * position on the partner's side. That position lets either side unlink without a search: the last
 * entry fills the gap and its partner is told the new position. Each operation that moves an entry
 * has to repair this back reference, or later removals hit the wrong link. Messages go out over
 * the same entries, from the last to the first.
 */
#include "Runtime/Misc/UserList.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>

UserList::UserList(Object* owner)
    : UserListBase(owner), m_Entries(owner != nullptr ? owner->GetMemoryLabel() : kMemDynamicArray)
{
}

void UserList::AddUser(UserList& other)
{
    // Both positions are the sizes before the push. With 2 entries here and 5 in the other list,
    // entry 2 here stores 5 and entry 5 there stores 2.
    const int previousCount = static_cast<int>(m_Entries.size());
    m_Entries.push_back(Entry{&other, static_cast<int>(other.m_Entries.size())});
    other.m_Entries.push_back(Entry{this, previousCount});
}

void UserList::AddUser(UserListNode& node)
{
    // A node is in at most one list, so an old link goes first. That may shrink this very list,
    // which is why the index is taken from the size after the push.
    node.Clear();
    m_Entries.push_back(Entry{&node, -1});
    node.m_List = this;
    node.m_Index = static_cast<int>(m_Entries.size()) - 1;
}

void UserList::RemoveIndex(int index)
{
    // The index must name an existing entry; nothing checks it. The removed entry's partner is not
    // told, so the caller has to update or drop that side itself.
    const size_t last = m_Entries.size() - 1;
    if (static_cast<size_t>(index) != last)
    {
        // Order is not kept. Removing index 1 of 4 moves entry 3 into slot 1, and its partner,
        // which still stores 3, is set to 1.
        m_Entries[static_cast<size_t>(index)] = m_Entries[last];
        const Entry& moved = m_Entries[static_cast<size_t>(index)];
        if (moved.indexInOther == -1)
            static_cast<UserListNode*>(moved.other)->m_Index = index;
        else
            static_cast<UserList*>(moved.other)->m_Entries[static_cast<size_t>(moved.indexInOther)].indexInOther =
                index;
    }
    m_Entries.pop_back();
}

void UserList::Clear()
{
    while (!m_Entries.empty())
    {
        // The entry is copied and popped before the partner is touched. Popping the end moves
        // nothing here, so the partner's RemoveIndex can still repair other entries of this list
        // when the two are linked more than once.
        const Entry entry = m_Entries[m_Entries.size() - 1];
        m_Entries.pop_back();
        if (entry.indexInOther == -1)
        {
            auto* node = static_cast<UserListNode*>(entry.other);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
        {
            static_cast<UserList*>(entry.other)->RemoveIndex(entry.indexInOther);
        }
    }
    m_Entries.clear_dealloc();
}

void UserListNode::Clear()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveIndex(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    MessageData data;
    SendMessage(message, data);
}

void UserList::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    // Receivers may remove links while the message is sent: each remaining entry is
    // visited at most once and none is read past the end.
    size_t position = m_Entries.size();
    while (position > 0)
    {
        const Entry& entry = m_Entries[position - 1];
        Object* owner = entry.other->GetOwner();
        // The owner takes precedence; a listener is called only for a node without one, and it
        // does not receive the data.
        if (owner != nullptr)
            Orvane::SendMessageDirect(*owner, message, data);
        else if (entry.indexInOther == -1)
        {
            const auto* node = static_cast<const UserListNode*>(entry.other);
            if (node->m_Listener != nullptr)
                node->m_Listener(node->m_Context, message);
        }
        // If a receiver cuts 5 entries down to 2 during the first send, min(4, 2) gives 2 and the
        // walk goes on at index 1.
        position = std::min(position - 1, m_Entries.size());
    }
}

bool UserList::CheckConsistency() const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        if (entry.indexInOther == -1)
        {
            const auto* node = static_cast<const UserListNode*>(entry.other);
            if (node->GetList() != this || node->GetIndexInList() != static_cast<int>(i))
                return false;
            continue;
        }
        const auto* other = static_cast<const UserList*>(entry.other);
        // The cast turns a negative index other than -1 into a huge value, so it fails here too.
        if (static_cast<size_t>(entry.indexInOther) >= other->m_Entries.size())
            return false;
        const Entry& back = other->m_Entries[static_cast<size_t>(entry.indexInOther)];
        if (back.other != this || back.indexInOther != static_cast<int>(i))
            return false;
    }
    return true;
}
