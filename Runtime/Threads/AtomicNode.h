#pragma once
// The node of the lock-free containers (AtomicStack, AtomicQueue, AtomicList): a next link
// followed by three pointer-sized words that belong to the user.
//
// The containers keep a (node, tag) pair in one 64-bit word, because a 16-byte
// compare-and-swap is not lock-free on this host. A node is therefore named in that word by a
// 32-bit index that it receives from a process-wide registry when it is constructed and gives
// back when it is destroyed. Nodes must be constructed objects (ORVANE_NEW, placement new or a
// member), never raw memory, and must stay alive while any container may still touch them:
// recycle them through pools, as the containers never allocate or free nodes themselves.
//
// Links and payload words are atomics: a consumer may read them from a node that another
// thread has just taken (the tag check then discards what it read).
#include <atomic>
#include <cstdint>

class AtomicNode
{
public:
    enum
    {
        kDataWords = 3
    };

    AtomicNode();
    ~AtomicNode();
    AtomicNode(const AtomicNode&) = delete;
    AtomicNode& operator=(const AtomicNode&) = delete;

    AtomicNode* Next() const { return _next.load(std::memory_order_acquire); }
    // Stores the next link and returns the previous one.
    AtomicNode* Link(AtomicNode* next)
    {
        AtomicNode* previous = _next.load(std::memory_order_relaxed);
        _next.store(next, std::memory_order_release);
        return previous;
    }

    void* GetData(int word) const { return data[word].load(std::memory_order_relaxed); }
    void SetData(int word, void* value) { data[word].store(value, std::memory_order_relaxed); }

    // The node's name in the containers' 64-bit words (never 0).
    uint32_t GetIndex() const { return m_Index; }
    // The live node of an index, or null (0, or an index whose node is gone).
    static inline AtomicNode* FromIndex(uint32_t index);
    // Number of nodes alive; for tests and leak checks.
    static uint32_t GetLiveNodeCount();

private:
    friend class AtomicStack;
    friend class AtomicQueue;
    friend class AtomicList;

    std::atomic<AtomicNode*> _next{nullptr};
    std::atomic<void*> data[kDataWords] = {};
    uint32_t m_Index;
};

// The registry behind FromIndex: index -> node, in chunks created on demand that live for the
// process. Lookups are two loads; only registering and releasing an index takes a lock.
namespace AtomicNodeRegistry
{
constexpr uint32_t kChunkBits = 12;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kMaxChunks = 1u << (32 - kChunkBits);
// Each entry points at the chunk's node slots (constant-initialised: usable from static
// initialisers).
extern std::atomic<std::atomic<AtomicNode*>*> g_Chunks[kMaxChunks];
} // namespace AtomicNodeRegistry

inline AtomicNode* AtomicNode::FromIndex(uint32_t index)
{
    std::atomic<AtomicNode*>* slots =
        AtomicNodeRegistry::g_Chunks[index >> AtomicNodeRegistry::kChunkBits].load(std::memory_order_acquire);
    if (slots == nullptr)
        return nullptr; // slot 0 of chunk 0 is never assigned, so index 0 reads null too
    return slots[index & (AtomicNodeRegistry::kChunkSize - 1)].load(std::memory_order_acquire);
}

// Creates and destroys nodes under the label of the lock-free containers; the queue frees its
// last dummy node this way, so nodes that pass through an AtomicQueue must come from here.
AtomicNode* CreateAtomicNode();
void DestroyAtomicNode(AtomicNode* node);

// Bounded exponential back-off after a lost compare-and-swap: under contention, retrying at
// once only moves the cache line around without anyone getting through.
struct AtomicBackoff
{
    int pauses = 1;
    void Pause()
    {
        for (int i = 0; i < pauses; ++i)
        {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            __asm__ __volatile__("yield");
#endif
        }
        if (pauses < 64)
            pauses *= 2;
    }
};

namespace AtomicTaggedWord
{
// (node index, tag) packed in one word: the index in the low half, the tag in the high half.
inline uint64_t Pack(uint32_t index, uint32_t tag)
{
    return (static_cast<uint64_t>(tag) << 32) | index;
}
inline uint32_t Index(uint64_t word)
{
    return static_cast<uint32_t>(word);
}
inline uint32_t Tag(uint64_t word)
{
    return static_cast<uint32_t>(word >> 32);
}
inline uint64_t Pack(const AtomicNode* node, uint32_t tag)
{
    return Pack(node != nullptr ? node->GetIndex() : 0u, tag);
}
inline AtomicNode* Node(uint64_t word)
{
    return AtomicNode::FromIndex(Index(word));
}
} // namespace AtomicTaggedWord

static_assert(std::atomic<uint64_t>::is_always_lock_free, "the tagged word must be lock-free");
static_assert(std::atomic<AtomicNode*>::is_always_lock_free, "node links must be lock-free");
