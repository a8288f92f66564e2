/*
 * Hands out network view IDs in fixed-size batches. Batch n starts at n times the batch size, so
 * an ID's batch is the ID divided by the batch size. Batches are numbered in the order
 * AllocateBatch records their owners, and fed batches become ranges of free IDs.
 */
#include "Runtime/Network/ViewIDAllocator.h"

#include <algorithm>

void ViewIDAllocator::Initialize(UInt32 batchSize, UInt32 minimumAvailable, int serverPlayer, int ownPlayer)
{
    // Clamped to 1, since the batch size divides IDs in FindOwner and in the request count.
    m_BatchSize = std::max<UInt32>(batchSize, 1);
    m_MinimumAvailable = minimumAvailable;
    m_ServerPlayer = serverPlayer;
    m_OwnPlayer = ownPlayer;
    m_BatchOwners.clear();
    m_ReceivedBatches.clear();
    m_Available.clear();
    m_OutstandingRequests = 0;
}

UInt32 ViewIDAllocator::AllocateBatch(int player)
{
    m_BatchOwners.push_back(player);
    return static_cast<UInt32>(m_BatchOwners.size() - 1);
}

void ViewIDAllocator::FeedAvailableBatch(UInt32 batch)
{
    m_ReceivedBatches.push_back(batch);
    // Batch 2 with a size of 50 adds the range starting at 100 holding 50 IDs.
    m_Available.emplace_back(batch * m_BatchSize, m_BatchSize);
}

void ViewIDAllocator::TakeOwnBatch(int player)
{
    const UInt32 batch = AllocateBatch(player);
    m_Available.emplace_back(batch * m_BatchSize, m_BatchSize);
}

int ViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.type == NetworkViewID::kScene)
        return m_ServerPlayer;
    const UInt32 batch = viewID.id / m_BatchSize;
    // With no batches received, the owner list answers. Otherwise IDs in a received batch belong
    // to the own player and all others to the server.
    if (m_ReceivedBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    return std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end()
               ? m_OwnPlayer
               : m_ServerPlayer;
}

NetworkViewID ViewIDAllocator::AllocateViewID()
{
    for (auto& range : m_Available)
    {
        // ID 0 of batch 0 would read as unassigned: it is never handed out.
        if (range.second > 0 && range.first == 0)
        {
            // With batch 0 and a size of 50, the first call moves the range to start at 1, returns
            // 1 and leaves (2, 48).
            ++range.first;
            --range.second;
        }
        if (range.second == 0)
            continue;
        const UInt32 id = range.first++;
        --range.second;
        return NetworkViewID::Allocated(id);
    }
    return NetworkViewID();
}

UInt32 ViewIDAllocator::CountAvailable() const
{
    UInt32 count = 0;
    for (const auto& range : m_Available)
        count += range.second;
    return count;
}

UInt32 ViewIDAllocator::ShouldRequestMoreBatches() const
{
    const UInt32 expected = CountAvailable() + m_OutstandingRequests * m_BatchSize;
    if (expected >= m_MinimumAvailable)
        return 0;
    // Rounds up: with a minimum of 100, 30 available and one 50-ID request outstanding, 80 are
    // expected, and (20 + 49) / 50 asks for one batch.
    return (m_MinimumAvailable - expected + m_BatchSize - 1) / m_BatchSize;
}
