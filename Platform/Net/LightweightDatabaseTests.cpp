/*
 * Tests the database encoding. A table round-trips with every cell kind and with empty cells.
 * Malformed tables are refused and leave the output empty. Each client request starts with its
 * message ID and reads back what was written.
 */
#include <gtest/gtest.h>

#include "Platform/Net/LightweightDatabase.h"
#include "Platform/Net/LightweightDatabaseClient.h"

namespace
{
// These build present cells; Number relies on a Cell's default type being numeric.
Net::Cell Number(double value)
{
    Net::Cell cell;
    cell.hasValue = true;
    cell.number = value;
    return cell;
}
Net::Cell Text(const std::string& text)
{
    Net::Cell cell;
    cell.type = Net::CellType::kText;
    cell.hasValue = true;
    cell.text = text;
    return cell;
}
Net::Cell Raw(const std::vector<uint8_t>& bytes)
{
    Net::Cell cell;
    cell.type = Net::CellType::kRaw;
    cell.hasValue = true;
    cell.raw = bytes;
    return cell;
}

TEST(LightweightDatabase, TablesRoundTripWithEveryCellKindAndEmptyCells)
{
    Net::Table table;
    table.columns = {{"Port", Net::CellType::kNumeric}, {"Name", Net::CellType::kText}, {"IP", Net::CellType::kRaw}};
    table.rows.push_back({7, {Number(25000), Text("Arena"), Raw({'1', '0', 0})}});
    // Row 9 holds a negative number, an empty text cell and a present but zero-length raw value,
    // the two cases the has-value bit must keep apart.
    table.rows.push_back({9, {Number(-0.5), Net::Cell(), Raw({})}});
    Net::BitStream stream;
    Net::LightweightDatabase::WriteTable(stream, table);
    Net::Table read;
    ASSERT_TRUE(Net::LightweightDatabase::ReadTable(stream, read));
    // Zero unread bits show the reader consumed exactly what the writer produced.
    EXPECT_EQ(stream.GetUnreadBits(), 0u);
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.columns[1].name, "Name");
    EXPECT_EQ(read.columns[2].type, Net::CellType::kRaw);
    EXPECT_EQ(read.rows[0].rowID, 7u);
    EXPECT_EQ(read.rows[0].cells[0].number, 25000.0);
    EXPECT_EQ(read.rows[0].cells[1].text, "Arena");
    EXPECT_EQ(read.rows[0].cells[2].raw, (std::vector<uint8_t>{'1', '0', 0}));
    EXPECT_EQ(read.rows[1].cells[0].number, -0.5);
    EXPECT_FALSE(read.rows[1].cells[1].hasValue);
    EXPECT_TRUE(read.rows[1].cells[2].hasValue);
    EXPECT_TRUE(read.rows[1].cells[2].raw.empty());
}

TEST(LightweightDatabase, MalformedTablesAreRefusedEmpty)
{
    // Wraps literal bytes in a BitStream for ReadTable to read.
    auto bytes = [](const std::vector<uint8_t>& data) { return Net::BitStream(data.data(), data.size()); };
    struct Case
    {
        const char* what;
        Net::BitStream stream;
    };
    Net::Table one;
    one.columns = {{"IP", Net::CellType::kRaw}};
    one.rows.push_back({1, {Raw({1, 2, 3})}});
    Net::BitStream whole;
    Net::LightweightDatabase::WriteTable(whole, one);
    // A valid one-row table minus its last byte, so the raw cell runs short of its bytes.
    std::vector<uint8_t> cut(whole.GetData(), whole.GetData() + whole.GetBytesUsed() - 1);
    // Each case is refused by a different check in ReadTable, from the first read through the
    // column and row bounds to a cell read.
    Case cases[] = {
        {"empty", bytes({})},
        {"too many columns", bytes({0, 65})},
        {"an unknown column type", bytes({0, 1, 0, 1, 'a', 3})},
        {"more rows than the bytes hold", bytes({0, 0, 0x7F, 0xFF, 0xFF, 0xFF})},
        {"rows above the cap", bytes({0, 0, 0, 0, 0x10, 0x01})},
        {"a cut-short cell", bytes(cut)},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Net::Table table;
        // The output starts non-empty, so the test shows that ReadTable clears it on failure.
        table.columns.resize(2);
        EXPECT_FALSE(Net::LightweightDatabase::ReadTable(c.stream, table));
        EXPECT_TRUE(table.columns.empty() && table.rows.empty());
    }
}

TEST(LightweightDatabaseClient, RequestsCarryTheirIDVersionAndFieldsInOrder)
{
    Net::UpdateRowRequest update;
    update.version[0] = 2;
    update.table = "Ball";
    update.hasRowID = true;
    update.rowID = 42;
    update.cells = {{"Game name", Text("Cup")}, {"Port", Number(25000)}};
    Net::BitStream stream;
    Net::LightweightDatabaseClient::WriteUpdateRow(stream, update);
    // Checks the layout up to the table name: the ID, the three version bytes, then the encoded
    // name.
    const std::vector<uint8_t> head(stream.GetData(), stream.GetData() + 10);
    EXPECT_EQ(head, (std::vector<uint8_t>{76, 2, 0, 0, 0, 4, 'B', 'a', 'l', 'l'}));
    uint8_t id = 0;
    // The Read functions start after the ID, so it is consumed here; the query and remove checks
    // skip it with SkipBits instead.
    ASSERT_TRUE(stream.ReadU8(id));
    Net::UpdateRowRequest read;
    ASSERT_TRUE(Net::LightweightDatabaseClient::ReadUpdateRow(stream, read));
    EXPECT_EQ(read.table, "Ball");
    // mode was never set, so this checks that its default of 1 survives the round trip.
    EXPECT_EQ(read.mode, 1);
    EXPECT_TRUE(read.hasRowID);
    EXPECT_EQ(read.rowID, 42u);
    ASSERT_EQ(read.cells.size(), 2u);
    EXPECT_EQ(read.cells[0].cell.text, "Cup");
    EXPECT_EQ(read.cells[1].column, "Port");

    Net::QueryRequest query;
    query.version[0] = 2;
    query.table = "Ball";
    Net::BitStream queryStream;
    Net::LightweightDatabaseClient::WriteQuery(queryStream, query);
    EXPECT_EQ(queryStream.GetData()[0], 75);
    queryStream.SkipBits(8);
    Net::QueryRequest readQuery;
    ASSERT_TRUE(Net::LightweightDatabaseClient::ReadQuery(queryStream, readQuery));
    EXPECT_EQ(readQuery.table, "Ball");
    EXPECT_EQ(readQuery.version[0], 2);

    Net::BitStream removeStream;
    Net::LightweightDatabaseClient::WriteRemoveRow(removeStream, {"Ball", 42});
    EXPECT_EQ(removeStream.GetData()[0], 77);
    removeStream.SkipBits(8);
    Net::RemoveRowRequest remove;
    ASSERT_TRUE(Net::LightweightDatabaseClient::ReadRemoveRow(removeStream, remove));
    EXPECT_EQ(remove.rowID, 42u);
}
} // namespace
