#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Net/LightweightDatabase.h"
#include "Platform/Net/NetTypes.h"
#include "Platform/Net/PeerPlugin.h"

namespace Net
{
// The requests of a lightweight-database client, and their readers for the database side. The update-row and
// query requests carry three version bytes after the message ID; none carries a password here (its bit is 0).
struct UpdateRowRequest
{
    uint8_t version[3] = {0, 0, 0};
    std::string table;
    uint8_t mode = 1;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<CellUpdate> cells;
};

struct QueryRequest
{
    uint8_t version[3] = {0, 0, 0};
    std::string table;
};

struct RemoveRowRequest
{
    std::string table;
    uint32_t rowID = 0;
};

class LightweightDatabaseClient : public PeerPlugin
{
public:
    static constexpr size_t kMaxCellUpdates = 64;

    // Each goes with high priority, reliable ordered, on channel 0; false when the peer refuses it.
    bool UpdateRow(Peer& peer, const UpdateRowRequest& request, const Address& address);
    bool QueryTable(Peer& peer, const QueryRequest& request, const Address& address);
    bool RemoveRow(Peer& peer, const RemoveRowRequest& request, const Address& address);

    static void WriteUpdateRow(BitStream& stream, const UpdateRowRequest& request);
    static void WriteQuery(BitStream& stream, const QueryRequest& request);
    static void WriteRemoveRow(BitStream& stream, const RemoveRowRequest& request);
    // Read from after the message ID; false for a malformed request (a password, counts above the caps).
    static bool ReadUpdateRow(BitStream& stream, UpdateRowRequest& request);
    static bool ReadQuery(BitStream& stream, QueryRequest& request);
    static bool ReadRemoveRow(BitStream& stream, RemoveRowRequest& request);
};
} // namespace Net
