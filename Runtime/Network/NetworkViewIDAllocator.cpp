/*
 * Deals out IDs by arithmetic: batch n covers the IDs from n times the batch size up, so one
 * division finds an ID's batch and through it the owner. AllocateBatch only records an owner; a
 * separate Feed call turns a batch into a range, which AllocateViewID spends from the front.
 * Another batch size would shift the batch of IDs already dealt, and Clear drops all batches when
 * it sets the size.
 */
#include "Runtime/Network/NetworkViewIDAllocator.h"

#include <algorithm>

void NetworkViewIDAllocator::Clear(int batchSize, int minimumAvailable, int serverPlayer, int clientPlayer)
{
    // A batch size below 1 would divide by zero in every owner lookup.
    m_BatchSize = std::max(batchSize, 1);
    m_MinimumAvailable = minimumAvailable;
    m_ServerPlayer = serverPlayer;
    m_ClientPlayer = clientPlayer;
    m_PendingRequests = 0;
    m_BatchOwners.clear();
    m_ReceivedBatches.clear();
    m_AvailableBatches.clear();
}

int NetworkViewIDAllocator::AllocateBatch(int player)
{
    m_BatchOwners.push_back(static_cast<uint32_t>(player));
    return static_cast<int>(m_BatchOwners.size()) - 1;
}

void NetworkViewIDAllocator::FeedAvailableBatchOnServer(uint32_t batch)
{
    const uint32_t size = static_cast<uint32_t>(m_BatchSize);
    // ID 0 is the unassigned ID and is never handed out.
    if (batch == 0)
        m_AvailableBatches.push_back({1, size - 1});
    else
        m_AvailableBatches.push_back({batch * size, size});
}

void NetworkViewIDAllocator::FeedAvailableBatchOnClient(uint32_t batch)
{
    // With a batch size of 50, batch 3 gives IDs 150 to 199. Remembering the batch as received is
    // what makes FindOwner name this client. The pending count is left alone here and changes only
    // through AddPendingBatches and Clear.
    const uint32_t size = static_cast<uint32_t>(m_BatchSize);
    m_ReceivedBatches.push_back(batch);
    m_AvailableBatches.push_back({batch * size, size});
}

NetworkViewID NetworkViewIDAllocator::AllocateViewID()
{
    // Ranges emptied by a batch size of 1 on batch 0 hold nothing; skip them.
    while (!m_AvailableBatches.empty() && m_AvailableBatches.front().count == 0)
        m_AvailableBatches.erase(m_AvailableBatches.begin());
    if (m_AvailableBatches.empty())
        return NetworkViewID::GetUnassigned();
    AvailableBatch& range = m_AvailableBatches.front();
    NetworkViewID id;
    id.SetAllocatedID(range.first);
    range.first++;
    range.count--;
    if (range.count == 0)
        m_AvailableBatches.erase(m_AvailableBatches.begin());
    return id;
}

int NetworkViewIDAllocator::GetAvailableCount() const
{
    int total = 0;
    for (const AvailableBatch& range : m_AvailableBatches)
        total += static_cast<int>(range.count);
    return total;
}

int NetworkViewIDAllocator::ShouldRequestMoreBatches() const
{
    const int total = GetAvailableCount() + m_BatchSize * m_PendingRequests;
    // The division rounds up: with size 50, minimum 100, 30 available and one batch pending, the
    // total is 80, and (100 - 80 - 1) / 50 + 1 asks for one more batch.
    if (total < m_MinimumAvailable)
        return ((m_MinimumAvailable - total - 1) / m_BatchSize) + 1;
    return 0;
}

int NetworkViewIDAllocator::FindOwner(const NetworkViewID& id) const
{
    if (id.IsSceneID())
        return m_ServerPlayer;
    const uint32_t batch = id.GetIDValue() / static_cast<uint32_t>(m_BatchSize);
    if (m_ReceivedBatches.empty())
    {
        if (batch >= m_BatchOwners.size())
            return -1;
        return static_cast<int>(m_BatchOwners[batch]);
    }
    // A client knows only its own batches, so an ID from another client's batch is put down to the
    // server as well.
    if (std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end())
        return m_ClientPlayer;
    return m_ServerPlayer;
}

int NetworkViewIDAllocator::CountBatches(int player) const
{
    return static_cast<int>(std::count(m_BatchOwners.begin(), m_BatchOwners.end(), static_cast<uint32_t>(player)));
}
