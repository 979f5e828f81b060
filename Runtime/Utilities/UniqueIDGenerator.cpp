#include "Runtime/Utilities/UniqueIDGenerator.h"

#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Slot 0's permanent value: its low 24 bits can never equal its own index 0, so it never
// reads as a slot in use.
constexpr uint32_t kReservedSlotValue = UniqueSmallID::kIndexMask;
// One past the last usable index: the link of the last slot wraps to 0, which therefore also
// means "nothing left to hand out".
constexpr uint32_t kSlotLimit = UniqueSmallID::kIndexMask + 1;
} // namespace

UniqueIDGenerator::UniqueIDGenerator(MemLabelIdentifier label) : m_Table(label), m_FreeHead(1)
{
    m_Table.push_back(UniqueSmallID(kReservedSlotValue));
}

UniqueSmallID UniqueIDGenerator::CreateID()
{
    if (m_FreeHead < 0 || m_Table.empty())
    {
        ErrorString("UniqueIDGenerator: CreateID called after Cleanup");
        return UniqueSmallID();
    }
    const uint32_t n = static_cast<uint32_t>(m_FreeHead);
    if (n == 0)
    {
        ErrorString(Format("UniqueIDGenerator: out of IDs, all %u slots are in use", kSlotLimit - 1).c_str());
        return UniqueSmallID();
    }
    if (n == m_Table.size())
        m_Table.push_back(UniqueSmallID((n + 1) & UniqueSmallID::kIndexMask));

    const UniqueSmallID slot = m_Table[n];
    m_FreeHead = static_cast<int>(slot.GetIndex());
    const uint32_t version = (slot.GetVersion() + 1) & 0xFF;
    const UniqueSmallID id(n, version);
    m_Table[n] = id;
    return id;
}

bool UniqueIDGenerator::IsSlotInUse(uint32_t index) const
{
    return index != 0 && index < m_Table.size() && m_Table[index].GetIndex() == index;
}

void UniqueIDGenerator::ReleaseSlot(uint32_t index)
{
    UniqueSmallID& slot = m_Table[index];
    slot = UniqueSmallID(static_cast<uint32_t>(m_FreeHead), slot.GetVersion());
    m_FreeHead = static_cast<int>(index);
}

void UniqueIDGenerator::DestroyID(UniqueSmallID id)
{
    if (!Exists(id))
    {
        ErrorString(Format("UniqueIDGenerator: DestroyID of an ID that does not exist (0x%08X)", id.value).c_str());
        return;
    }
    ReleaseSlot(id.GetIndex());
}

void UniqueIDGenerator::DestroyPureIndex(uint32_t index)
{
    if (!IsSlotInUse(index))
    {
        ErrorString(Format("UniqueIDGenerator: DestroyPureIndex of an index that is not in use (%u)", index).c_str());
        return;
    }
    ReleaseSlot(index);
}

bool UniqueIDGenerator::Exists(UniqueSmallID id) const
{
    const uint32_t index = id.GetIndex();
    return index != 0 && index < m_Table.size() && m_Table[index] == id;
}

void UniqueIDGenerator::DestroyAllIndices()
{
    const uint32_t count = static_cast<uint32_t>(m_Table.size());
    for (uint32_t i = 1; i < count; ++i)
    {
        if (IsSlotInUse(i))
            ReleaseSlot(i);
    }
}

void UniqueIDGenerator::Cleanup()
{
    m_Table.clear_dealloc();
    m_FreeHead = -1;
}

bool UniqueIDGenerator::CheckConsistency() const
{
    if (m_FreeHead < 0)
        return m_Table.empty();
    const size_t count = m_Table.size();
    if (count == 0 || m_Table[0].value != kReservedSlotValue)
        return false;

    // Free slots are those not in use; the list from the head must visit each exactly once
    // and end at the append position (the table's length) or at 0 once the table is full.
    size_t freeSlots = 0;
    for (size_t i = 1; i < count; ++i)
        freeSlots += IsSlotInUse(static_cast<uint32_t>(i)) ? 0 : 1;

    const uint32_t end = count == kSlotLimit ? 0 : static_cast<uint32_t>(count);
    dynamic_array<bool> visited(count, false, kMemTempAlloc);
    uint32_t n = static_cast<uint32_t>(m_FreeHead);
    size_t steps = 0;
    while (n != end)
    {
        if (n == 0 || n >= count || visited[n] || IsSlotInUse(n))
            return false;
        visited[n] = true;
        ++steps;
        n = m_Table[n].GetIndex();
    }
    return steps == freeSlots;
}
