/*
 * Builds and parses the three lightweight-database client requests: update-row, query and
 * remove-row. Each public request method writes its message into a fresh BitStream with the
 * matching Write function and hands it to the peer. The Read functions mirror the writers and
 * start after the message ID byte, for use on the receiving side. Every request names its table
 * the same way: a capped name, then a password bit that this code writes as 0 and refuses when
 * set.
 */
#include "Platform/Net/LightweightDatabaseClient.h"

#include "Platform/Net/NetPeer.h"
#include "Platform/Net/StringCodec.h"

namespace Net
{
namespace
{
// The name is cut to kMaxTableNameLength, so ReadTableName on the other side accepts it.
void WriteTableName(BitStream& stream, const std::string& table)
{
    StringCodec::Encode(table.substr(0, LightweightDatabase::kMaxTableNameLength), stream);
    stream.WriteBit(false); // no password
}

bool ReadTableName(BitStream& stream, std::string& table)
{
    bool hasPassword = true;
    // A set password bit makes the read fail, since no password field is parsed here.
    return StringCodec::Decode(stream, table) && table.size() <= LightweightDatabase::kMaxTableNameLength &&
           stream.ReadBit(hasPassword) && !hasPassword;
}

bool Send(Peer& peer, const BitStream& stream, const Address& address)
{
    // The peer's result for the send is the request's result.
    return peer.Send(stream, kHighPriority, kReliableOrdered, 0, address, false);
}
} // namespace

void LightweightDatabaseClient::WriteUpdateRow(BitStream& stream, const UpdateRowRequest& request)
{
    stream.WriteU8(kIdDatabaseUpdateRow);
    stream.WriteBytes(request.version, 3);
    WriteTableName(stream, request.table);
    stream.WriteU8(request.mode);
    stream.WriteBit(request.hasRowID);
    if (request.hasRowID)
        stream.WriteU32(request.rowID);
    // At most kMaxCellUpdates cells go out; with 70 cells the count byte says 64 and the rest are
    // dropped.
    const size_t count = request.cells.size() < kMaxCellUpdates ? request.cells.size() : kMaxCellUpdates;
    stream.WriteU8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i)
        LightweightDatabase::WriteCellUpdate(stream, request.cells[i]);
}

void LightweightDatabaseClient::WriteQuery(BitStream& stream, const QueryRequest& request)
{
    stream.WriteU8(kIdDatabaseQuery);
    stream.WriteBytes(request.version, 3);
    WriteTableName(stream, request.table);
    // The three zero counts ask for the whole table, and ReadQuery refuses any other value.
    stream.WriteU8(0);  // column subset
    stream.WriteU8(0);  // filters
    stream.WriteU16(0); // row IDs
}

// Unlike the other two requests, remove-row carries no version bytes.
void LightweightDatabaseClient::WriteRemoveRow(BitStream& stream, const RemoveRowRequest& request)
{
    stream.WriteU8(kIdDatabaseRemoveRow);
    WriteTableName(stream, request.table);
    stream.WriteU32(request.rowID);
}

bool LightweightDatabaseClient::ReadUpdateRow(BitStream& stream, UpdateRowRequest& request)
{
    uint8_t count = 0;
    if (!stream.ReadBytes(request.version, 3) || !ReadTableName(stream, request.table) ||
        !stream.ReadU8(request.mode) || !stream.ReadBit(request.hasRowID) ||
        (request.hasRowID && !stream.ReadU32(request.rowID)) || !stream.ReadU8(count) || count > kMaxCellUpdates)
        return false;
    // The count is bounded before the resize. A cell that fails to read leaves request.cells
    // partly filled, so the request is usable only when this returns true.
    request.cells.resize(count);
    for (CellUpdate& cell : request.cells)
        if (!LightweightDatabase::ReadCellUpdate(stream, cell))
            return false;
    return true;
}

bool LightweightDatabaseClient::ReadQuery(BitStream& stream, QueryRequest& request)
{
    uint8_t columns = 0, filters = 0;
    uint16_t rows = 0;
    // This client asks for whole tables only.
    return stream.ReadBytes(request.version, 3) && ReadTableName(stream, request.table) && stream.ReadU8(columns) &&
           stream.ReadU8(filters) && stream.ReadU16(rows) && columns == 0 && filters == 0 && rows == 0;
}

bool LightweightDatabaseClient::ReadRemoveRow(BitStream& stream, RemoveRowRequest& request)
{
    return ReadTableName(stream, request.table) && stream.ReadU32(request.rowID);
}

bool LightweightDatabaseClient::UpdateRow(Peer& peer, const UpdateRowRequest& request, const Address& address)
{
    BitStream stream;
    WriteUpdateRow(stream, request);
    return Send(peer, stream, address);
}

bool LightweightDatabaseClient::QueryTable(Peer& peer, const QueryRequest& request, const Address& address)
{
    BitStream stream;
    WriteQuery(stream, request);
    return Send(peer, stream, address);
}

bool LightweightDatabaseClient::RemoveRow(Peer& peer, const RemoveRowRequest& request, const Address& address)
{
    BitStream stream;
    WriteRemoveRow(stream, request);
    return Send(peer, stream, address);
}
} // namespace Net
