#include <gtest/gtest.h>

#include "Platform/Net/LightweightDatabaseClient.h"
#include "Tools/NetStandIns/MasterServerStandIn.h"

namespace
{
Net::Packet From(uint64_t guid, const Net::BitStream& stream)
{
    Net::Packet packet;
    packet.address.FromString("127.0.0.1:" + std::to_string(40000 + guid));
    packet.guid.value = guid;
    // Copies only the bytes the stream has used, not its whole buffer.
    packet.data.assign(stream.GetData(), stream.GetData() + stream.GetBytesUsed());
    return packet;
}

// Builds an update-row request for table Ball with one text cell in column "Game name". withRow
// false asks for a new row or the sender's own row; true names the row by ID.
Net::BitStream Update(const std::string& name, bool withRow, uint32_t row)
{
    Net::UpdateRowRequest request;
    request.table = "Ball";
    request.hasRowID = withRow;
    request.rowID = row;
    Net::CellUpdate cell;
    cell.column = "Game name";
    cell.cell.type = Net::CellType::kText;
    cell.cell.hasValue = true;
    cell.cell.text = name;
    request.cells.push_back(cell);
    Net::BitStream stream;
    Net::LightweightDatabaseClient::WriteUpdateRow(stream, request);
    return stream;
}

TEST(MasterServerStandIn, RowsBelongToTheirOwnersAndGoWithTheirConnection)
{
    MasterServerStandIn directory;
    std::vector<MasterServerStandIn::Reply> replies = directory.HandlePacket(From(1, Update("Cup", false, 0)), 1.0);
    ASSERT_EQ(replies.size(), 1u);
    // 200 is followed by the row ID in four bytes, high byte first; the first row gets ID 1.
    EXPECT_EQ(replies[0].bytes, (std::vector<uint8_t>{200, 0, 0, 0, 1}));
    // The owner updates its row, by ID or without; another host may not, nor remove it.
    EXPECT_TRUE(directory.HandlePacket(From(1, Update("Mug", true, 1)), 2.0).empty());
    EXPECT_TRUE(directory.HandlePacket(From(1, Update("Jug", false, 0)), 2.0).empty());
    // Host 2 names row 1, which host 1 owns. It gets no reply and one refused event, and the row
    // keeps "Jug".
    EXPECT_TRUE(directory.HandlePacket(From(2, Update("Stolen", true, 1)), 2.0).empty());
    Net::BitStream remove;
    Net::LightweightDatabaseClient::WriteRemoveRow(remove, {"Ball", 1});
    // A remove by a host that does not own the row is refused and only logged.
    directory.HandlePacket(From(2, remove), 2.0);
    // A cut-short request is reported, not answered.
    Net::BitStream cut = Update("Cup", false, 0);
    Net::Packet shortPacket = From(3, cut);
    // Six bytes keep the ID byte but cut the request short. The request fails to parse, and the
    // event names the sender's address.
    shortPacket.data.resize(6);
    EXPECT_TRUE(directory.HandlePacket(shortPacket, 2.0).empty());
    // One row remains, carrying the owner's updates and none of the refused or malformed requests.
    EXPECT_EQ(directory.GetRowCount("Ball"), 1u);

    // The table as a reply: the owner's address where it gave none, its name, the identifier.
    Net::BitStream query;
    Net::LightweightDatabaseClient::WriteQuery(query, {{2, 0, 0}, "Ball"});
    replies = directory.HandlePacket(From(4, query), 3.0);
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].bytes[0], Net::kIdDatabaseQueryResult);
    // Skips the leading ID byte before reading the table.
    Net::BitStream reply(replies[0].bytes.data() + 1, replies[0].bytes.size() - 1);
    Net::Table table;
    ASSERT_TRUE(Net::LightweightDatabase::ReadTable(reply, table));
    ASSERT_EQ(table.columns.size(), 13u);
    ASSERT_EQ(table.rows.size(), 1u);
    // The "Game name" cell lands in column 5 and holds the last update.
    EXPECT_EQ(table.rows[0].cells[5].text, "Jug");
    // No address cell was sent, so this cell holds the observed address as text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.rows[0].cells[9].raw.data())), "127.0.0.1");
    EXPECT_EQ(table.rows[0].cells[1].number, 40001);
    // Column 12 is the row ID written as text.
    EXPECT_EQ(table.rows[0].cells[12].text, "1");

    // The connection-loss packet carries only its ID byte and the owner's GUID, and that is enough
    // to drop every row the owner has.
    Net::Packet lost;
    lost.guid.value = 1;
    lost.data = {Net::kIdConnectionLost};
    directory.HandlePacket(lost, 4.0);
    EXPECT_EQ(directory.GetRowCount("Ball"), 0u);
    EXPECT_EQ(directory.TakeEvents(),
              (std::vector<std::string>{"insert Ball 1 Cup", "update Ball 1 Mug", "update Ball 1 Jug",
                                        "refused Ball 1: not the owner", "refused remove Ball 1",
                                        "malformed 76 from 127.0.0.1:40003", "query Ball 1", "drop Ball 1"}));
    // An unknown table.
    Net::BitStream other;
    // Golf was never inserted, so the answer is the unknown-table ID byte alone.
    Net::LightweightDatabaseClient::WriteQuery(other, {{2, 0, 0}, "Golf"});
    replies = directory.HandlePacket(From(4, other), 5.0);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes, (std::vector<uint8_t>{Net::kIdDatabaseUnknownTable}));
}

TEST(MasterServerStandIn, SwitchesSendRedirectsMessagesAndPasswordRefusals)
{
    MasterServerStandIn directory;
    MasterServerStandIn::Switches switches;
    switches.passwordRequired = true;
    switches.redirect = true;
    switches.redirectMaster.FromString("127.0.0.1:1");
    switches.redirectFacilitator.FromString("127.0.0.1:2");
    switches.message = "hi";
    directory.SetSwitches(switches);
    Net::Packet joined;
    // A connection event with no GUID or address still triggers both connection replies, the
    // redirect first.
    joined.data = {Net::kIdNewIncomingConnection};
    const std::vector<MasterServerStandIn::Reply> replies = directory.HandlePacket(joined, 1.0);
    ASSERT_EQ(replies.size(), 2u);
    Net::BitStream redirect(replies[0].bytes.data(), replies[0].bytes.size());
    uint8_t id = 0;
    Net::Address master, facilitator;
    ASSERT_TRUE(redirect.ReadU8(id) && redirect.ReadAddress(master) && redirect.ReadAddress(facilitator));
    EXPECT_EQ(id, 201);
    EXPECT_EQ(master, switches.redirectMaster);
    EXPECT_EQ(facilitator, switches.redirectFacilitator);
    // 202, then the text length 2 in four bytes, then the characters.
    EXPECT_EQ(replies[1].bytes, (std::vector<uint8_t>{202, 0, 0, 0, 2, 'h', 'i'}));
    const std::vector<MasterServerStandIn::Reply> refused =
        directory.HandlePacket(From(1, Update("Cup", false, 0)), 1.0);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].bytes, (std::vector<uint8_t>{Net::kIdDatabaseIncorrectPassword}));
    EXPECT_EQ(directory.GetRowCount("Ball"), 0u);
}
} // namespace
