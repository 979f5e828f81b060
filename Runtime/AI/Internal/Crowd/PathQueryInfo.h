#pragma once
// A copy of one finished path search, kept for looking at an agent's last search afterwards:
// its end points and every node it touched, each with its parent in the search tree.
#include <cstdint>

class dtNavMeshQuery;

struct dtPathQueryData
{
    int agentIndex;
    uint64_t startRef;
    uint64_t endRef;
    float startPos[3];
    float endPos[3];
    int* nodeParents;      // index into this record, -1 for none
    float* nodePositions;  // 3 floats per node
    int nodeCount;
};

class dtPathQueryInfo
{
public:
    dtPathQueryInfo() = default;
    ~dtPathQueryInfo() { purge(); }
    dtPathQueryInfo(const dtPathQueryInfo&) = delete;
    dtPathQueryInfo& operator=(const dtPathQueryInfo&) = delete;

    void purge();
    void setAgentIdx(int index);
    // Replaces the record by the nodes of the query's last search; the agent index stays.
    void set(uint64_t startRef, uint64_t endRef, const float* startPos, const float* endPos,
             const dtNavMeshQuery* query);
    void copyFrom(dtPathQueryInfo& other);

    const dtPathQueryData* get() const { return m_Data; }

private:
    dtPathQueryData* m_Data = nullptr;
};

dtPathQueryInfo* dtAllocPathQueryInfo();
void dtFreePathQueryInfo(dtPathQueryInfo* info);
