#pragma once
// Search memory of the queries: a fixed pool of nodes found by polygon reference through a small
// hash, and the open list, a binary min-heap on the node's total cost. Neither allocates after
// it is made.
#include <cstdint>

struct dtNode
{
    float position[3]; // where the path enters the polygon
    float cost;        // from the start to position
    float total;       // cost plus heuristic
    uint32_t state;    // bits 0-29 parent (1-based node index, 0 none), bit 30 open, bit 31 closed
    uint64_t id;

    enum : uint32_t
    {
        kParentMask = 0x3FFFFFFFu,
        kOpen = 1u << 30,
        kClosed = 1u << 31,
    };
    uint32_t parent() const { return state & kParentMask; }
    void setParent(uint32_t index) { state = (state & ~kParentMask) | (index & kParentMask); }
    bool isOpen() const { return (state & kOpen) != 0; }
    bool isClosed() const { return (state & kClosed) != 0; }
};

class dtNodePool
{
public:
    enum : uint16_t
    {
        kNullIndex = 0xFFFF,
    };
    enum
    {
        kMaxNodes = 65535,
    };

    // null when capacity is outside 1..65535, hashSize is not a power of two or memory fails.
    static dtNodePool* create(int capacity, int hashSize);
    static void destroy(dtNodePool* pool);

    void clear();
    dtNode* findNode(uint64_t id);
    dtNode* getNode(uint64_t id);
    // 1-based index as stored in a node's parent; 0 for null.
    uint32_t getNodeIndex(const dtNode* node) const
    {
        return node != nullptr ? static_cast<uint32_t>(node - m_Nodes) + 1 : 0;
    }
    dtNode* getNodeAtIndex(uint32_t index) { return index != 0 ? &m_Nodes[index - 1] : nullptr; }
    int getUsedCount() const { return m_UsedCount; }
    int getCapacity() const { return m_Capacity; }
    // The hash chains, for a record of what a search touched: first node index of a bucket and
    // the next index in its chain (kNullIndex ends a chain).
    int getHashSize() const { return m_BucketCount; }
    uint16_t getFirst(int bucket) const { return m_Buckets[bucket]; }
    uint16_t getNext(int index) const { return m_Next[index]; }
    const dtNode* getNodeAtPoolIndex(int index) const { return &m_Nodes[index]; }

private:
    dtNodePool() = default;
    dtNode* m_Nodes = nullptr;
    uint16_t* m_Next = nullptr;
    uint16_t* m_Buckets = nullptr;
    int m_Capacity = 0;
    int m_BucketCount = 0;
    int m_UsedCount = 0;
};

class dtNodeQueue
{
public:
    static dtNodeQueue* create(int capacity);
    static void destroy(dtNodeQueue* queue);

    void clear() { m_Size = 0; }
    bool empty() const { return m_Size == 0; }
    dtNode* top() const { return m_Heap[0]; }
    dtNode* pop();
    // false when full: the pool never holds more nodes than the heap, so callers see no loss.
    bool push(dtNode* node);
    void modify(dtNode* node);
    int size() const { return m_Size; }

private:
    dtNodeQueue() = default;
    void bubbleUp(int i, dtNode* node);
    void trickleDown(int i, dtNode* node);
    dtNode** m_Heap = nullptr;
    int m_Capacity = 0;
    int m_Size = 0;
};

uint32_t dtHashRef(uint64_t a);
