/*
 * Keeps named tables of host rows in memory and answers the database messages that reach a peer.
 * `Serve` drains the peer and passes each packet to `HandlePacket`, which dispatches on the first
 * byte; the replies it collects are sent reliable and ordered. A row belongs to the guid that
 * created it: only that guid may update or remove it, and a disconnect drops all of its rows. Each
 * handled action appends one text line to `m_Events`, which `TakeEvents` hands over. `m_Switches`
 * can refuse every database request, or add a redirect and a text message to each new connection.
 */
#include "Tools/NetStandIns/MasterServerStandIn.h"

#include <algorithm>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/LightweightDatabaseClient.h"
#include "Platform/Net/NetPeer.h"

namespace
{
// Names and types are paired by index, and an update cell is taken only when both its column name
// and its type match.
const char* const kHostColumnNames[MasterServerStandIn::kHostColumns] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
const Net::CellType kHostColumnTypes[MasterServerStandIn::kHostColumns] = {
    Net::CellType::kNumeric, Net::CellType::kText, Net::CellType::kNumeric, Net::CellType::kNumeric,
    Net::CellType::kNumeric, Net::CellType::kRaw,  Net::CellType::kNumeric, Net::CellType::kText};
// The "IP address" column, by its index in both arrays.
constexpr int kAddressColumn = 5;
// Ids of the replies this server builds itself, each written as the first byte of a reply.
constexpr uint8_t kIdRowIdentifier = 200;
constexpr uint8_t kIdRedirect = 201;
constexpr uint8_t kIdTextMessage = 202;

std::vector<uint8_t> Bytes(const Net::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetBytesUsed());
}

// The type is left at `Net::Cell`'s default, and only the number is set.
Net::Cell Number(double value)
{
    Net::Cell cell;
    cell.hasValue = true;
    cell.number = value;
    return cell;
}

Net::Cell Text(const std::string& value)
{
    Net::Cell cell;
    cell.type = Net::CellType::kText;
    cell.hasValue = true;
    cell.text = value;
    return cell;
}
} // namespace

std::vector<MasterServerStandIn::Reply> MasterServerStandIn::HandlePacket(const Net::Packet& packet, double now)
{
    std::vector<Reply> replies;
    if (packet.data.empty())
        return replies;
    // The reader starts after the id byte. The empty check above keeps `size() - 1` from wrapping.
    Net::BitStream stream(packet.data.data() + 1, packet.data.size() - 1);
    switch (packet.data[0])
    {
    case Net::kIdNewIncomingConnection:
        // Only a new connection gets the redirect and the message, in that order.
        if (m_Switches.redirect)
        {
            Net::BitStream redirect;
            redirect.WriteU8(kIdRedirect);
            redirect.WriteAddress(m_Switches.redirectMaster);
            redirect.WriteAddress(m_Switches.redirectFacilitator);
            replies.push_back({packet.address, Bytes(redirect)});
        }
        if (!m_Switches.message.empty())
        {
            Net::BitStream message;
            message.WriteU8(kIdTextMessage);
            // The message text is sent with a 32-bit length in front and no terminator.
            message.WriteU32(static_cast<uint32_t>(m_Switches.message.size()));
            message.WriteBytes(m_Switches.message.data(), m_Switches.message.size());
            replies.push_back({packet.address, Bytes(message)});
        }
        break;
    case Net::kIdDisconnectionNotification:
    case Net::kIdConnectionLost:
        // Losing the connection removes every row the guid owns, in every table.
        Drop(packet.guid);
        break;
    case Net::kIdDatabaseUpdateRow:
    case Net::kIdDatabaseQuery:
    case Net::kIdDatabaseRemoveRow:
        // In password-required mode all three requests get the same refusal, and the tables never
        // change.
        if (m_Switches.passwordRequired)
        {
            replies.push_back({packet.address, {Net::kIdDatabaseIncorrectPassword}});
            break;
        }
        if (packet.data[0] == Net::kIdDatabaseUpdateRow)
            Update(packet, stream, now, replies);
        else if (packet.data[0] == Net::kIdDatabaseQuery)
            Query(packet, stream, replies);
        else
            Remove(packet, stream);
        break;
    default:
        break;
    }
    return replies;
}

void MasterServerStandIn::Update(const Net::Packet& packet, Net::BitStream& stream, double now,
                                 std::vector<Reply>& replies)
{
    Net::UpdateRowRequest request;
    // An empty table name is treated as malformed too.
    if (!Net::LightweightDatabaseClient::ReadUpdateRow(stream, request) || request.table.empty())
    {
        m_Events.push_back("malformed 76 from " + packet.address.ToString());
        return;
    }
    auto table = m_Tables.find(request.table);
    if (table == m_Tables.end())
    {
        // A table is created by its first update, up to `kMaxTables`.
        if (m_Tables.size() >= kMaxTables)
        {
            m_Events.push_back("refused " + request.table + ": too many tables");
            return;
        }
        table = m_Tables.emplace(request.table, std::vector<Row>()).first;
    }
    std::vector<Row>& rows = table->second;
    // The row the request names, else the sender's own row in the table.
    auto row =
        std::find_if(rows.begin(), rows.end(),
                     [&](const Row& r) { return request.hasRowID ? r.id == request.rowID : r.owner == packet.guid; });
    // A row owned by another guid is refused. A row id that is not found leads to a new row with a
    // fresh id, not the requested one.
    if (row != rows.end() && row->owner != packet.guid)
    {
        m_Events.push_back("refused " + request.table + " " + std::to_string(row->id) + ": not the owner");
        return;
    }
    const bool inserted = row == rows.end();
    if (inserted)
    {
        if (rows.size() >= kMaxRowsPerTable)
        {
            m_Events.push_back("refused " + request.table + ": too many rows");
            return;
        }
        Row fresh;
        // Ids come from one counter shared by all tables, so no two rows anywhere share an id.
        fresh.id = m_NextRowID++;
        fresh.owner = packet.guid;
        // Each new cell gets its column's type, which later updates must match.
        for (int i = 0; i < kHostColumns; ++i)
            fresh.cells[i].type = kHostColumnTypes[i];
        rows.push_back(fresh);
        row = rows.end() - 1;
    }
    // Every accepted update refreshes the sender's address and the time.
    row->observed = packet.address;
    row->time = now;
    // Columns with unknown names or other types are skipped without notice. If one request repeats
    // a column, the last cell wins.
    for (const Net::CellUpdate& update : request.cells)
        for (int i = 0; i < kHostColumns; ++i)
            if (update.column == kHostColumnNames[i] && update.cell.type == kHostColumnTypes[i])
                row->cells[i] = update.cell;
    Net::Cell& address = row->cells[kAddressColumn];
    if (!address.hasValue || address.raw.empty())
    {
        const std::string observed = packet.address.ToString(false);
        address.hasValue = true;
        address.raw.assign(16, 0);
        std::copy(observed.begin(), observed.end(), address.raw.begin());
    }
    // Index 1 is "Game name", which is used only in the event text.
    const Net::Cell& name = row->cells[1];
    m_Events.push_back(std::string(inserted ? "insert " : "update ") + request.table + " " + std::to_string(row->id) +
                       " " + (name.hasValue ? name.text : std::string()));
    // Only an insert tells the sender its new row id.
    if (inserted)
    {
        Net::BitStream answer;
        answer.WriteU8(kIdRowIdentifier);
        answer.WriteU32(row->id);
        replies.push_back({packet.address, Bytes(answer)});
    }
}

void MasterServerStandIn::Query(const Net::Packet& packet, Net::BitStream& stream, std::vector<Reply>& replies)
{
    Net::QueryRequest request;
    if (!Net::LightweightDatabaseClient::ReadQuery(stream, request))
    {
        m_Events.push_back("malformed 75 from " + packet.address.ToString());
        return;
    }
    auto table = m_Tables.find(request.table);
    // A table becomes known only through an update, and removing its rows does not forget it.
    if (table == m_Tables.end())
    {
        m_Events.push_back("unknown " + request.table);
        replies.push_back({packet.address, {Net::kIdDatabaseUnknownTable}});
        return;
    }
    Net::BitStream answer;
    answer.WriteU8(Net::kIdDatabaseQueryResult);
    // The result is the id byte followed by every row of the table; nothing in the request filters
    // them.
    Net::LightweightDatabase::WriteTable(answer, MakeTable(table->second));
    m_Events.push_back("query " + request.table + " " + std::to_string(table->second.size()));
    replies.push_back({packet.address, Bytes(answer)});
}

void MasterServerStandIn::Remove(const Net::Packet& packet, Net::BitStream& stream)
{
    Net::RemoveRowRequest request;
    if (!Net::LightweightDatabaseClient::ReadRemoveRow(stream, request))
    {
        m_Events.push_back("malformed 77 from " + packet.address.ToString());
        return;
    }
    auto table = m_Tables.find(request.table);
    // A remove for an unknown table is ignored without an event.
    if (table == m_Tables.end())
        return;
    std::vector<Row>& rows = table->second;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == request.rowID; });
    // Refused when the id is not found or the row belongs to another guid.
    if (row == rows.end() || row->owner != packet.guid)
    {
        m_Events.push_back("refused remove " + request.table + " " + std::to_string(request.rowID));
        return;
    }
    m_Events.push_back("remove " + request.table + " " + std::to_string(row->id));
    rows.erase(row);
}

void MasterServerStandIn::Drop(const Net::Guid& owner)
{
    for (auto& [name, rows] : m_Tables)
        for (auto row = rows.begin(); row != rows.end();)
        {
            // Rows of other guids are kept, and `erase` returns the next row so none is skipped.
            // Tables left empty stay.
            if (row->owner != owner)
            {
                ++row;
                continue;
            }
            m_Events.push_back("drop " + name + " " + std::to_string(row->id));
            row = rows.erase(row);
        }
}

Net::Table MasterServerStandIn::MakeTable(const std::vector<Row>& rows) const
{
    Net::Table table;
    // Columns are four seen by the server, then the eight host columns, then "Identifier". Each
    // row's cells follow the same order. For row id 7, the last cell is the text "7".
    table.columns = {{"Address", Net::CellType::kText},
                     {"Address port", Net::CellType::kNumeric},
                     {"Time", Net::CellType::kNumeric},
                     {"Owner", Net::CellType::kText}};
    for (int i = 0; i < kHostColumns; ++i)
        table.columns.push_back({kHostColumnNames[i], kHostColumnTypes[i]});
    table.columns.push_back({"Identifier", Net::CellType::kText});
    for (const Row& row : rows)
    {
        Net::TableRow out;
        out.rowID = row.id;
        out.cells = {Text(row.observed.ToString(false)), Number(row.observed.port), Number(row.time),
                     Text(row.owner.ToString())};
        out.cells.insert(out.cells.end(), std::begin(row.cells), std::end(row.cells));
        out.cells.push_back(Text(std::to_string(row.id)));
        table.rows.push_back(std::move(out));
    }
    return table;
}

std::vector<std::string> MasterServerStandIn::TakeEvents()
{
    std::vector<std::string> events;
    // The swap hands the events over and leaves `m_Events` empty for the next round.
    events.swap(m_Events);
    return events;
}

size_t MasterServerStandIn::GetRowCount(const std::string& table) const
{
    auto found = m_Tables.find(table);
    // Gives 0 both for an unknown table and for an empty one.
    return found == m_Tables.end() ? 0 : found->second.size();
}

void MasterServerStandIn::Serve(Net::Peer& peer, double now)
{
    // Runs until the peer has no more packets; every packet handled here gets the same `now` as
    // its row time.
    while (std::unique_ptr<Net::Packet> packet = peer.Receive())
        for (const Reply& reply : HandlePacket(*packet, now))
            peer.Send(reply.bytes.data(), reply.bytes.size(), Net::kHighPriority, Net::kReliableOrdered, 0, reply.to,
                      false);
}
