#include "Runtime/Threads/AtomicNode.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>
#include <mutex>
#include <new>

// ---------------------------------------------------------------------------------------------
// Node registry. Registering takes a lock, which is fine: nodes are created only when a pool
// runs dry.

namespace AtomicNodeRegistry
{
std::atomic<std::atomic<AtomicNode*>*> g_Chunks[kMaxChunks];
} // namespace AtomicNodeRegistry

namespace
{
using namespace AtomicNodeRegistry;

// One chunk: the node slots the lookups read, then the free-list links of released indices.
struct NodeChunk
{
    std::atomic<AtomicNode*> nodes[kChunkSize];
    uint32_t nextFree[kChunkSize];
};

std::mutex s_RegistryMutex;
uint32_t s_FreeHead = 0;  // first released index, 0 when none
uint32_t s_NextFresh = 1; // index 0 means "no node"
uint32_t s_LiveNodes = 0;

NodeChunk* ChunkOf(uint32_t index)
{
    // nodes is the first member: the table's pointer is the chunk's address.
    return reinterpret_cast<NodeChunk*>(g_Chunks[index >> kChunkBits].load(std::memory_order_acquire));
}

uint32_t RegisterNode(AtomicNode* node)
{
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    uint32_t index = s_FreeHead;
    if (index != 0)
    {
        s_FreeHead = ChunkOf(index)->nextFree[index & (kChunkSize - 1)];
    }
    else
    {
        if (s_NextFresh == 0)
        {
            // 2^32 - 1 nodes alive at once: nothing sensible can go on.
            FatalErrorString("Too many lock-free container nodes");
            std::abort();
        }
        index = s_NextFresh++;
        const uint32_t chunkIndex = index >> kChunkBits;
        if (g_Chunks[chunkIndex].load(std::memory_order_relaxed) == nullptr)
        {
            void* memory = ORVANE_MALLOC_NULL(kMemThread, sizeof(NodeChunk));
            if (memory == nullptr)
            {
                FatalErrorString("Out of memory for lock-free container nodes");
                std::abort();
            }
            NodeChunk* chunk = new (memory) NodeChunk();
            for (uint32_t i = 0; i < kChunkSize; ++i)
                chunk->nodes[i].store(nullptr, std::memory_order_relaxed);
            g_Chunks[chunkIndex].store(chunk->nodes, std::memory_order_release);
        }
    }
    ChunkOf(index)->nodes[index & (kChunkSize - 1)].store(node, std::memory_order_release);
    ++s_LiveNodes;
    return index;
}

void ReleaseNode(uint32_t index)
{
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    NodeChunk* chunk = ChunkOf(index);
    chunk->nodes[index & (kChunkSize - 1)].store(nullptr, std::memory_order_release);
    chunk->nextFree[index & (kChunkSize - 1)] = s_FreeHead;
    s_FreeHead = index;
    --s_LiveNodes;
}
} // namespace

AtomicNode::AtomicNode() : m_Index(RegisterNode(this)) {}

AtomicNode::~AtomicNode()
{
    ReleaseNode(m_Index);
}

uint32_t AtomicNode::GetLiveNodeCount()
{
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    return s_LiveNodes;
}

AtomicNode* CreateAtomicNode()
{
    return ORVANE_NEW_ALIGNED(AtomicNode, kMemThread, 16)();
}

void DestroyAtomicNode(AtomicNode* node)
{
    ORVANE_DELETE(node, kMemThread);
}
