#pragma once
// Intrusive doubly linked lists: a ListNode<T> lives inside its owner; a List<T> is a
// sentinel node. A node knows whether it is linked, and unlinking is O(1).
#include <cstddef>

template<class T>
class ListNode
{
public:
    explicit ListNode(T* owner = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Owner(owner) {}
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }
    void InsertBefore(ListNode& position)
    {
        RemoveFromList();
        m_Prev = position.m_Prev;
        m_Next = &position;
        m_Prev->m_Next = this;
        position.m_Prev = this;
    }

    T* GetData() const { return m_Owner; }
    void SetData(T* owner) { m_Owner = owner; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

private:
    template<class>
    friend class List;
    ListNode* m_Prev;
    ListNode* m_Next;
    T* m_Owner;
};

template<class T>
class List
{
public:
    List()
    {
        m_Root.m_Prev = &m_Root;
        m_Root.m_Next = &m_Root;
    }
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    void push_back(ListNode<T>& node) { node.InsertBefore(m_Root); }
    void push_front(ListNode<T>& node) { node.InsertBefore(*m_Root.m_Next); }
    // Exchanges the two lists' nodes; no node is touched but the neighbours of the roots.
    void swap(List& other)
    {
        List* lists[2] = {this, &other};
        ListNode<T>* first[2];
        ListNode<T>* last[2];
        for (int i = 0; i < 2; ++i)
        {
            first[i] = lists[i]->empty() ? nullptr : lists[i]->m_Root.m_Next;
            last[i] = lists[i]->empty() ? nullptr : lists[i]->m_Root.m_Prev;
        }
        for (int i = 0; i < 2; ++i)
            lists[i]->LinkChain(first[1 - i], last[1 - i]);
    }
    // Moves every node of the other list, in order, onto the end of this one.
    void splice_back(List& other)
    {
        if (other.empty() || &other == this)
            return;
        ListNode<T>* first = other.m_Root.m_Next;
        ListNode<T>* last = other.m_Root.m_Prev;
        other.m_Root.m_Next = &other.m_Root;
        other.m_Root.m_Prev = &other.m_Root;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
    }
    bool empty() const { return m_Root.m_Next == &m_Root; }
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
    }
    size_t size_slow() const
    {
        size_t count = 0;
        for (const ListNode<T>* n = m_Root.m_Next; n != &m_Root; n = n->m_Next)
            ++count;
        return count;
    }

    // Walk: for (auto* n = list.begin(); n != list.end(); n = n->GetNext())
    ListNode<T>* begin() { return m_Root.m_Next; }
    ListNode<T>* end() { return &m_Root; }
    const ListNode<T>* begin() const { return m_Root.m_Next; }
    const ListNode<T>* end() const { return &m_Root; }

private:
    // The list becomes exactly first..last (or empty for null).
    void LinkChain(ListNode<T>* first, ListNode<T>* last)
    {
        if (first == nullptr)
        {
            m_Root.m_Next = &m_Root;
            m_Root.m_Prev = &m_Root;
            return;
        }
        m_Root.m_Next = first;
        m_Root.m_Prev = last;
        first->m_Prev = &m_Root;
        last->m_Next = &m_Root;
    }

    ListNode<T> m_Root;
};
