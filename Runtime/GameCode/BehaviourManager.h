#pragma once
// The four update lists. Each maps an execution-order key to a run list and a pending list
// of intrusive nodes owned by the behaviours. A pass first splices every pending list onto
// its run list, then walks the keys in ascending order; each key's run list is swapped into
// an iterator that hands nodes back one at a time, so behaviours may enable, disable,
// create and destroy one another during the pass: one removed before its turn is skipped,
// one added waits for the next pass.
#include "Runtime/Utilities/LinkedList.h"

#include <map>

class Behaviour;
using BehaviourListNode = ListNode<Behaviour>;
using BehaviourList = List<Behaviour>;

// Walks a list that may change under it: construction takes all of the list's nodes, and
// each Next() gives the first one back to the end of the source list before returning it.
class SafeIterator
{
public:
    explicit SafeIterator(BehaviourList& source) : m_Source(source) { m_Own.swap(source); }
    SafeIterator(const SafeIterator&) = delete;
    SafeIterator& operator=(const SafeIterator&) = delete;
    // Nodes not handed out yet go back, so an early exit loses none.
    ~SafeIterator() { m_Source.splice_back(m_Own); }

    BehaviourListNode* Next()
    {
        if (m_Own.empty())
        {
            m_Current = nullptr;
            return nullptr;
        }
        m_Current = m_Own.begin();
        m_Source.push_back(*m_Current);
        return m_Current;
    }
    BehaviourListNode* GetCurrent() const { return m_Current; }
    // The node the next Next() returns, or null.
    BehaviourListNode* PeekNext() { return m_Own.empty() ? nullptr : m_Own.begin(); }

private:
    BehaviourList m_Own;
    BehaviourList& m_Source;
    BehaviourListNode* m_Current = nullptr;
};

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;
    // Unlinks whatever is still listed, so no behaviour is left with dangling links.
    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    // Appends the node to the key's pending list (the key's lists are made on first use).
    void AddBehaviour(BehaviourListNode& node, int key);
    // Unlinks the node from whatever list holds it; a free node is left as it is.
    static void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }
    void IntegrateLists();

    // Tests and checks: keys in order, and the behaviours of a key's run list.
    size_t GetKeyCount() const { return m_Lists.size(); }
    bool CheckConsistency() const;

protected:
    // One pass calling member on every listed behaviour.
    void CommonUpdate(void (Behaviour::*member)());

private:
    struct ListPair
    {
        BehaviourList* run;
        BehaviourList* pending;
    };
    std::map<int, ListPair> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};
// Run late in the frame, after the renderers are updated.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

// Created and deleted by Behaviour's class initialisation and clean-up.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
