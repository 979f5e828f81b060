#pragma once
// A singly linked list of AtomicNode whose head carries a tag: the list's generation. Add
// prepends work only while the generation is the expected one; Touch, Reset and Clear move to
// another generation (Add never does). The job queue uses it for the jobs of a group and for
// the work waiting on a group: once the group completes, any late Add with the old tag fails
// and tells its caller to run the work at once.
#include "Runtime/Threads/AtomicNode.h"

class AtomicList
{
public:
    AtomicList() = default;
    AtomicList(const AtomicList&) = delete;
    AtomicList& operator=(const AtomicList&) = delete;

    // (null, 0).
    void Init();
    int Tag() const;
    AtomicNode* Peek() const;
    // The first node, and the tag through the reference, from one atomic read.
    AtomicNode* Load(int& tag) const;
    // Prepends first -> ... -> last (last's next becomes the old first) while the tag equals
    // `tag`; false as soon as it differs, the list then unchanged.
    bool Add(AtomicNode* first, AtomicNode* last, int tag);
    // Leaves (null, tag) and returns the whole previous chain.
    AtomicNode* Touch(int tag);
    void Reset(AtomicNode* node, int tag);
    // (node, tag) -> (null, tag + 1) only when both match: returns node, else null.
    AtomicNode* Clear(AtomicNode* node, int tag);
    // Compare-and-swap of the whole pair; on failure the pair found is returned through the
    // expected values.
    bool CompareExchange(AtomicNode*& expectedNode, int& expectedTag, AtomicNode* node, int tag);

    // A processor yield hint for spinning wait loops, between two polls.
    static void Relax();

private:
    std::atomic<uint64_t> m_Head{0};
};

static_assert(sizeof(AtomicList) == 8, "the list is one tagged word");

// ---------------------------------------------------------------------------------------------
// Inline: the job queue changes a group's list several times per job.

inline void AtomicList::Init()
{
    m_Head.store(0, std::memory_order_release);
}

inline int AtomicList::Tag() const
{
    return static_cast<int>(AtomicTaggedWord::Tag(m_Head.load(std::memory_order_acquire)));
}

inline AtomicNode* AtomicList::Peek() const
{
    return AtomicTaggedWord::Node(m_Head.load(std::memory_order_acquire));
}

inline AtomicNode* AtomicList::Load(int& tag) const
{
    const uint64_t word = m_Head.load(std::memory_order_acquire);
    tag = static_cast<int>(AtomicTaggedWord::Tag(word));
    return AtomicTaggedWord::Node(word);
}

inline bool AtomicList::Add(AtomicNode* first, AtomicNode* last, int tag)
{
    const uint32_t expectedTag = static_cast<uint32_t>(tag);
    uint64_t current = m_Head.load(std::memory_order_acquire);
    for (;;)
    {
        if (AtomicTaggedWord::Tag(current) != expectedTag)
            return false;
        last->_next.store(AtomicTaggedWord::Node(current), std::memory_order_release);
        if (m_Head.compare_exchange_weak(current, AtomicTaggedWord::Pack(first, expectedTag), std::memory_order_acq_rel,
                                         std::memory_order_acquire))
            return true;
    }
}

inline AtomicNode* AtomicList::Touch(int tag)
{
    const uint64_t previous =
        m_Head.exchange(AtomicTaggedWord::Pack(0u, static_cast<uint32_t>(tag)), std::memory_order_acq_rel);
    return AtomicTaggedWord::Node(previous);
}

inline void AtomicList::Reset(AtomicNode* node, int tag)
{
    m_Head.store(AtomicTaggedWord::Pack(node, static_cast<uint32_t>(tag)), std::memory_order_release);
}

inline AtomicNode* AtomicList::Clear(AtomicNode* node, int tag)
{
    uint64_t expected = AtomicTaggedWord::Pack(node, static_cast<uint32_t>(tag));
    if (m_Head.compare_exchange_strong(expected, AtomicTaggedWord::Pack(0u, static_cast<uint32_t>(tag) + 1),
                                       std::memory_order_acq_rel, std::memory_order_acquire))
        return node;
    return nullptr;
}

inline bool AtomicList::CompareExchange(AtomicNode*& expectedNode, int& expectedTag, AtomicNode* node, int tag)
{
    uint64_t expected = AtomicTaggedWord::Pack(expectedNode, static_cast<uint32_t>(expectedTag));
    if (m_Head.compare_exchange_strong(expected, AtomicTaggedWord::Pack(node, static_cast<uint32_t>(tag)),
                                       std::memory_order_acq_rel, std::memory_order_acquire))
        return true;
    expectedNode = AtomicTaggedWord::Node(expected);
    expectedTag = static_cast<int>(AtomicTaggedWord::Tag(expected));
    return false;
}

inline void AtomicList::Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}
