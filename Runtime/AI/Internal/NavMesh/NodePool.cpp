/*
 * Provides a path search with its node storage and its open list. The pool finds or adds the node
 * for an id through hash chains of 16-bit indices, and the queue keeps pointers to nodes in a heap
 * ordered by total. Since the heap reads total through those pointers, a node whose total drops
 * while queued needs modify before the heap is used further.
 */
#include "Runtime/AI/Internal/NavMesh/NodePool.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"

#include <new>

// Mixes the high bits of the reference (tile slot, generation) into the low ones, which are all
// that the bucket mask keeps.
uint32_t dtHashRef(uint64_t a)
{
    a = (a << 18) + ~a;
    a ^= a >> 31;
    a *= 21;
    a ^= a >> 11;
    a *= 65;
    a ^= a >> 22;
    return static_cast<uint32_t>(a);
}

dtNodePool* dtNodePool::create(int capacity, int hashSize)
{
    // A power of two makes hashSize - 1 a valid bucket mask. With 65535 nodes the last index is
    // 65534, so kNullIndex never names a node.
    if (capacity < 1 || capacity > kMaxNodes || hashSize < 1 || (hashSize & (hashSize - 1)) != 0 || hashSize > 65536)
        return nullptr;
    void* memory = dtAllocBytes(sizeof(dtNodePool));
    if (memory == nullptr)
        return nullptr;
    dtNodePool* pool = new (memory) dtNodePool();
    pool->m_Nodes = static_cast<dtNode*>(dtAllocBytes(sizeof(dtNode) * static_cast<size_t>(capacity)));
    pool->m_Next = static_cast<uint16_t*>(dtAllocBytes(sizeof(uint16_t) * static_cast<size_t>(capacity)));
    pool->m_Buckets = static_cast<uint16_t*>(dtAllocBytes(sizeof(uint16_t) * static_cast<size_t>(hashSize)));
    if (pool->m_Nodes == nullptr || pool->m_Next == nullptr || pool->m_Buckets == nullptr)
    {
        destroy(pool);
        return nullptr;
    }
    // Both counts must be set before clear(), which loops over m_BucketCount.
    pool->m_Capacity = capacity;
    pool->m_BucketCount = hashSize;
    for (int i = 0; i < capacity; ++i)
        pool->m_Next[i] = kNullIndex;
    pool->clear();
    return pool;
}

void dtNodePool::destroy(dtNodePool* pool)
{
    if (pool == nullptr)
        return;
    dtFree(pool->m_Nodes);
    dtFree(pool->m_Next);
    dtFree(pool->m_Buckets);
    pool->~dtNodePool();
    dtFree(pool);
}

// Old nodes and their m_Next entries stay in memory but become unreachable; getNode relinks them
// on reuse.
void dtNodePool::clear()
{
    for (int i = 0; i < m_BucketCount; ++i)
        m_Buckets[i] = kNullIndex;
    m_UsedCount = 0;
}

dtNode* dtNodePool::findNode(uint64_t id)
{
    uint32_t bucket = dtHashRef(id) & static_cast<uint32_t>(m_BucketCount - 1);
    for (uint16_t i = m_Buckets[bucket]; i != kNullIndex; i = m_Next[i])
    {
        if (m_Nodes[i].id == id)
            return &m_Nodes[i];
    }
    return nullptr;
}

// A known id returns its node with costs and state intact. A new node's position is not set here;
// null means the pool is full.
dtNode* dtNodePool::getNode(uint64_t id)
{
    if (dtNode* node = findNode(id))
        return node;
    if (m_UsedCount >= m_Capacity)
        return nullptr;
    uint32_t bucket = dtHashRef(id) & static_cast<uint32_t>(m_BucketCount - 1);
    uint16_t i = static_cast<uint16_t>(m_UsedCount++);
    dtNode& node = m_Nodes[i];
    node.cost = 0.0f;
    node.total = 0.0f;
    node.state = 0;
    node.id = id;
    // Links at the head of the chain: if the bucket held 3 and i is 7, m_Next[7] becomes 3 and the
    // bucket 7.
    m_Next[i] = m_Buckets[bucket];
    m_Buckets[bucket] = i;
    return &node;
}

dtNodeQueue* dtNodeQueue::create(int capacity)
{
    if (capacity < 1 || capacity > dtNodePool::kMaxNodes)
        return nullptr;
    void* memory = dtAllocBytes(sizeof(dtNodeQueue));
    if (memory == nullptr)
        return nullptr;
    dtNodeQueue* queue = new (memory) dtNodeQueue();
    queue->m_Heap = static_cast<dtNode**>(dtAllocBytes(sizeof(dtNode*) * (static_cast<size_t>(capacity) + 1)));
    if (queue->m_Heap == nullptr)
    {
        destroy(queue);
        return nullptr;
    }
    queue->m_Capacity = capacity;
    return queue;
}

void dtNodeQueue::destroy(dtNodeQueue* queue)
{
    if (queue == nullptr)
        return;
    dtFree(queue->m_Heap);
    queue->~dtNodeQueue();
    dtFree(queue);
}

bool dtNodeQueue::push(dtNode* node)
{
    // The heap has m_Capacity + 1 slots, so a push at m_Size == m_Capacity is still in bounds.
    if (m_Size > m_Capacity)
        return false;
    m_Heap[m_Size] = node;
    ++m_Size;
    bubbleUp(m_Size - 1, node);
    return true;
}

// The queue must not be empty; m_Size is not checked here.
dtNode* dtNodeQueue::pop()
{
    dtNode* result = m_Heap[0];
    --m_Size;
    if (m_Size > 0)
        trickleDown(0, m_Heap[m_Size]);
    return result;
}

// Finds the node by linear scan and moves it only towards the root, so it suits a lowered total.
// An unqueued node is ignored.
void dtNodeQueue::modify(dtNode* node)
{
    for (int i = 0; i < m_Size; ++i)
    {
        if (m_Heap[i] == node)
        {
            bubbleUp(i, node);
            return;
        }
    }
}

void dtNodeQueue::bubbleUp(int i, dtNode* node)
{
    int parent = (i - 1) / 2;
    while (i > 0 && m_Heap[parent]->total > node->total)
    {
        m_Heap[i] = m_Heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_Heap[i] = node;
}

// Moves the hole down to a leaf along the cheaper children, then lets bubbleUp place node. Popping
// from totals 2, 5, 3, 9 lifts 3 to the root and puts 9 in its slot, giving 3, 5, 9.
void dtNodeQueue::trickleDown(int i, dtNode* node)
{
    int child = i * 2 + 1;
    while (child < m_Size)
    {
        if (child + 1 < m_Size && m_Heap[child]->total > m_Heap[child + 1]->total)
            ++child;
        m_Heap[i] = m_Heap[child];
        i = child;
        child = i * 2 + 1;
    }
    bubbleUp(i, node);
}
