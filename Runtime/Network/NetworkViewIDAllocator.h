#pragma once
// Hands out allocated view IDs from batches. The server deals batches to players (itself
// included); a client spends only what the server sent it and asks for more before it runs out,
// so an object can be instantiated without a round trip.
#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>
#include <vector>

class NetworkViewIDAllocator
{
public:
    NetworkViewIDAllocator() { Clear(50, 100, 0, -1); }

    void Clear(int batchSize, int minimumAvailable, int serverPlayer, int clientPlayer);

    // Server: records who gets the new batch; answers its number.
    int AllocateBatch(int player);
    void FeedAvailableBatchOnServer(uint32_t batch);
    void FeedAvailableBatchOnClient(uint32_t batch);

    // The unassigned ID when nothing is available.
    NetworkViewID AllocateViewID();
    // How many batches cover the shortfall below the minimum, counting those already asked for.
    int ShouldRequestMoreBatches() const;
    // The player index that owns the ID, or -1 for an allocated ID in a batch nobody got.
    int FindOwner(const NetworkViewID& id) const;

    int GetBatchSize() const { return m_BatchSize; }
    int GetMinimumAvailable() const { return m_MinimumAvailable; }
    void SetMinimumAvailable(int minimum) { m_MinimumAvailable = minimum; }
    void AddPendingBatches(int count) { m_PendingRequests += count; }
    int GetPendingBatches() const { return m_PendingRequests; }
    int GetAvailableCount() const;
    // Batches the server has dealt to the player.
    int CountBatches(int player) const;

private:
    struct AvailableBatch
    {
        uint32_t first = 0;
        uint32_t count = 0;
    };

    int m_BatchSize = 0;
    int m_MinimumAvailable = 0;
    int m_PendingRequests = 0;
    int m_ClientPlayer = -1;
    int m_ServerPlayer = 0;
    std::vector<uint32_t> m_BatchOwners;
    std::vector<uint32_t> m_ReceivedBatches;
    std::vector<AvailableBatch> m_AvailableBatches;
};
