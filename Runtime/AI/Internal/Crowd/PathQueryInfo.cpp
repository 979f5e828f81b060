/*
 * Copies the end points and search nodes of a path query into a heap record that no longer depends
 * on the query's node pool. set walks the pool's hash chains to build the record, and copyFrom
 * duplicates it into another object. A record may exist without nodes, when there was no pool, no
 * node or no memory; its nodeCount is then 0 and both arrays are null. purge releases the arrays
 * with the record and runs before each replacement.
 */
#include "Runtime/AI/Internal/Crowd/PathQueryInfo.h"

#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

#include <cstring>
#include <new>

namespace
{
// Built by placement new in dtAllocBytes memory, so purge has to run the destructor and dtFree by
// hand. The null arrays and zero count make it a complete record before any nodes are added.
dtPathQueryData* NewQueryRecord(uint64_t startRef, uint64_t endRef, const float* startPos, const float* endPos, int agent)
{
    void* memory = dtAllocBytes(sizeof(dtPathQueryData));
    if (memory == nullptr)
        return nullptr;
    dtPathQueryData* data = new (memory) dtPathQueryData();
    data->agentIndex = agent;
    data->startRef = startRef;
    data->endRef = endRef;
    dtVcopy(data->startPos, startPos);
    dtVcopy(data->endPos, endPos);
    data->nodeParents = nullptr;
    data->nodePositions = nullptr;
    data->nodeCount = 0;
    return data;
}

// A record with arrays for count nodes, or none at all when they cannot be had.
bool AllocQueryRecordNodes(dtPathQueryData& data, int count)
{
    // Both allocations are tried before either is checked, so one test covers both and a
    // half-built pair is given back. nodeCount is set only on success.
    data.nodeParents = static_cast<int*>(dtAllocBytes(sizeof(int) * static_cast<size_t>(count)));
    data.nodePositions = static_cast<float*>(dtAllocBytes(sizeof(float) * 3 * static_cast<size_t>(count)));
    if (data.nodeParents == nullptr || data.nodePositions == nullptr)
    {
        dtFree(data.nodeParents);
        dtFree(data.nodePositions);
        data.nodeParents = nullptr;
        data.nodePositions = nullptr;
        return false;
    }
    data.nodeCount = count;
    return true;
}
} // namespace

dtPathQueryInfo* dtAllocPathQueryInfo()
{
    void* memory = dtAllocBytes(sizeof(dtPathQueryInfo));
    return memory != nullptr ? new (memory) dtPathQueryInfo() : nullptr;
}

// Mirrors the placement new in dtAllocPathQueryInfo; the destructor purges the record before the
// object's own memory goes.
void dtFreePathQueryInfo(dtPathQueryInfo* info)
{
    if (info == nullptr)
        return;
    info->~dtPathQueryInfo();
    dtFree(info);
}

void dtPathQueryInfo::purge()
{
    if (m_Data == nullptr)
        return;
    dtFree(m_Data->nodeParents);
    dtFree(m_Data->nodePositions);
    m_Data->~dtPathQueryData();
    dtFree(m_Data);
    m_Data = nullptr;
}

void dtPathQueryInfo::setAgentIdx(int index)
{
    if (m_Data != nullptr)
        m_Data->agentIndex = index;
}

void dtPathQueryInfo::set(uint64_t startRef, uint64_t endRef, const float* startPos, const float* endPos,
                          const dtNavMeshQuery* query)
{
    // Read before purge, which frees the record that holds it.
    const int agent = m_Data != nullptr ? m_Data->agentIndex : 0;
    purge();
    m_Data = NewQueryRecord(startRef, endRef, startPos, endPos, agent);
    if (m_Data == nullptr || query == nullptr || query->getNodePool() == nullptr)
        return;
    const dtNodePool& pool = *query->getNodePool();
    // Chains are walked with a bound of the pool's nodes, so a damaged chain cannot loop.
    const int limit = pool.getUsedCount();
    // The arrays are sized by what the chains really hold, so the nodes are counted before
    // anything is allocated.
    int count = 0;
    for (int b = 0; b < pool.getHashSize(); ++b)
        for (uint16_t i = pool.getFirst(b); i != dtNodePool::kNullIndex && count < limit; i = pool.getNext(i))
            ++count;
    if (count == 0)
        return;
    // Where each pool node landed in the record, so a parent id (pool index + 1) is found in one
    // step; -1 for a node of no chain.
    const int capacity = pool.getCapacity();
    // Indexed by pool index, hence the full capacity and not count.
    int* recordIndex = static_cast<int*>(dtAllocTemp(static_cast<int>(sizeof(int)) * capacity));
    if (recordIndex == nullptr || !AllocQueryRecordNodes(*m_Data, count))
    {
        dtFreeTemp(recordIndex);
        return;
    }
    for (int i = 0; i < capacity; ++i)
        recordIndex[i] = -1;
    // The first pass gives each node its place in the record. Parents wait for a second pass,
    // since a parent can sit in a later chain than its child.
    int n = 0;
    for (int b = 0; b < pool.getHashSize(); ++b)
        for (uint16_t i = pool.getFirst(b); i != dtNodePool::kNullIndex && n < count; i = pool.getNext(i))
        {
            dtVcopy(&m_Data->nodePositions[3 * n], pool.getNodeAtPoolIndex(i)->position);
            recordIndex[i] = n++;
        }
    // The walk repeats the same order, so n again matches the places given above. A parent id of 8
    // means pool index 7, and recordIndex[7] is that parent's place in the record.
    n = 0;
    for (int b = 0; b < pool.getHashSize(); ++b)
        for (uint16_t i = pool.getFirst(b); i != dtNodePool::kNullIndex && n < count; i = pool.getNext(i))
        {
            const uint32_t parent = pool.getNodeAtPoolIndex(i)->parent();
            m_Data->nodeParents[n++] = parent != 0 && parent <= uint32_t(capacity) ? recordIndex[parent - 1] : -1;
        }
    dtFreeTemp(recordIndex);
}

// The copy starts with agent index 0, not the source's; setAgentIdx sets it afterwards.
void dtPathQueryInfo::copyFrom(dtPathQueryInfo& other)
{
    purge();
    const dtPathQueryData* source = other.m_Data;
    if (source == nullptr)
        return;
    m_Data = NewQueryRecord(source->startRef, source->endRef, source->startPos, source->endPos, 0);
    // If the arrays cannot be had, the end points are still kept and nodeCount stays 0.
    if (m_Data == nullptr || source->nodeCount == 0 || !AllocQueryRecordNodes(*m_Data, source->nodeCount))
        return;
    std::memcpy(m_Data->nodeParents, source->nodeParents, sizeof(int) * static_cast<size_t>(source->nodeCount));
    std::memcpy(m_Data->nodePositions, source->nodePositions,
                sizeof(float) * 3 * static_cast<size_t>(source->nodeCount));
}
