#pragma once

#include <utility>
#include <vector>

#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Utilities/Types.h"

// The view-ID batches: a server records which player owns each batch it handed out; a client keeps the
// batches it received and the IDs still free in them.
class ViewIDAllocator
{
public:
    void Initialize(UInt32 batchSize, UInt32 minimumAvailable, int serverPlayer, int ownPlayer);
    // The new batch's number, recorded as the player's.
    UInt32 AllocateBatch(int player);
    void FeedAvailableBatch(UInt32 batch);
    // A server's own batch: allocated for the player and its IDs made available, without counting as received.
    void TakeOwnBatch(int player);
    // The player owning an ID: scene IDs the server's; -1 past the last batch on a server.
    int FindOwner(const NetworkViewID& viewID) const;
    // The next free ID (unassigned when none is left); the available count drops by one.
    NetworkViewID AllocateViewID();
    // How many more batches to ask for to keep the minimum available, counting requests under way.
    UInt32 ShouldRequestMoreBatches() const;
    void AddBatchRequests(UInt32 count) { m_OutstandingRequests += count; }
    void ReceivedRequestedBatch()
    {
        if (m_OutstandingRequests > 0)
            --m_OutstandingRequests;
    }
    UInt32 CountAvailable() const;

    UInt32 GetBatchSize() const { return m_BatchSize; }
    UInt32 GetMinimumAvailable() const { return m_MinimumAvailable; }
    UInt32 GetOutstandingRequests() const { return m_OutstandingRequests; }
    size_t GetBatchCount() const { return m_BatchOwners.size(); }
    const std::vector<UInt32>& GetReceivedBatches() const { return m_ReceivedBatches; }

private:
    std::vector<int> m_BatchOwners;
    std::vector<UInt32> m_ReceivedBatches;
    std::vector<std::pair<UInt32, UInt32>> m_Available; // (first ID, count)
    UInt32 m_BatchSize = 50;
    UInt32 m_MinimumAvailable = 100;
    UInt32 m_OutstandingRequests = 0;
    int m_OwnPlayer = -1;
    int m_ServerPlayer = 0;
};
