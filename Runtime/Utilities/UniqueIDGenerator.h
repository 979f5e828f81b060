#pragma once
// Small 32-bit IDs: a 24-bit slot index and an 8-bit version. Released slots are reused
// through a free list threaded through the table itself, so indices stay dense enough to
// address arrays; the version tells the holder of a stale ID that its slot was reused.
//
// Slot 0 is reserved (it holds 0x00FFFFFF), so the ID 0 is never valid and serves as the
// "no ID" value, which CreateID also returns once every index is in use. A generator has no
// lock: one owner uses it from one thread or under its own lock.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct UniqueSmallID
{
    enum : uint32_t
    {
        kIndexBits = 24,
        kIndexMask = (1u << kIndexBits) - 1,
    };

    uint32_t value = 0;

    constexpr UniqueSmallID() = default;
    constexpr explicit UniqueSmallID(uint32_t v) : value(v) {}
    constexpr UniqueSmallID(uint32_t index, uint32_t version) : value((version << kIndexBits) | (index & kIndexMask)) {}

    constexpr uint32_t GetIndex() const { return value & kIndexMask; }
    constexpr uint32_t GetVersion() const { return value >> kIndexBits; }
    constexpr bool IsNull() const { return value == 0; }

    constexpr bool operator==(const UniqueSmallID& other) const { return value == other.value; }
    constexpr bool operator!=(const UniqueSmallID& other) const { return value != other.value; }
};

class UniqueIDGenerator
{
public:
    explicit UniqueIDGenerator(MemLabelIdentifier label);

    // A new ID, or the null ID (with an error logged) when all 2^24 - 1 slots are in use or
    // the generator has been cleaned up.
    UniqueSmallID CreateID();
    // CreateID without the version byte: a non-zero index, or 0 when none is left.
    uint32_t CreatePureIndex() { return CreateID().GetIndex(); }

    // Puts the slot back on the free list; its version stays for the next holder to raise.
    // An ID that does not exist (stale, already destroyed, out of range) is refused with an
    // error: putting a free slot on the list twice would hand it out twice.
    void DestroyID(UniqueSmallID id);
    // The same for a bare index; the slot must be in use.
    void DestroyPureIndex(uint32_t index);

    bool Exists(UniqueSmallID id) const;

    // Releases every slot in use, from index 1 upward.
    void DestroyAllIndices();

    // Frees the table; the generator hands out nothing afterwards.
    void Cleanup();

    // Walks the free list and checks it against the slots in use: every slot is either in
    // use or on the list exactly once. For tests and debug checks.
    bool CheckConsistency() const;

private:
    bool IsSlotInUse(uint32_t index) const;
    void ReleaseSlot(uint32_t index);

    dynamic_array<UniqueSmallID> m_Table;
    int m_FreeHead;
};
