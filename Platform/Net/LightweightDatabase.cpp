/*
 * Encodes and decodes lightweight-database cells, column updates and whole tables on a BitStream,
 * with each writer and its reader kept in the same field order. A table goes out as its column
 * list, then rows whose cells follow the column types. ReadTable passes each column's type to
 * ReadCell, because a cell on the wire carries no type of its own. Writers cut text, raw bytes and
 * names to the caps. Readers refuse anything above them and leave a failed table empty.
 */
#include "Platform/Net/LightweightDatabase.h"

#include <cstring>

#include "Platform/Net/StringCodec.h"

namespace Net
{
namespace LightweightDatabase
{
// The has-value bit comes first, so an empty cell is that single bit whatever its type.
void WriteCell(BitStream& stream, const Cell& cell)
{
    stream.WriteBit(cell.hasValue);
    if (!cell.hasValue)
        return;
    switch (cell.type)
    {
    case CellType::kNumeric:
    {
        // The double's bit pattern is copied into a u64, so the value read back is identical bit
        // for bit, -0.5 included.
        uint64_t bits = 0;
        std::memcpy(&bits, &cell.number, sizeof(bits));
        stream.WriteU64(bits);
        break;
    }
    case CellType::kText:
        // A text above the limit goes cut at it.
        StringCodec::Encode(cell.text.substr(0, kMaxCellBytes), stream);
        break;
    case CellType::kRaw:
    {
        // Raw bytes are capped like text: a 5000-byte value goes out as length 4096 and its first
        // 4096 bytes.
        const size_t length = cell.raw.size() < kMaxCellBytes ? cell.raw.size() : kMaxCellBytes;
        stream.WriteU32(static_cast<uint32_t>(length));
        stream.WriteBytes(cell.raw.data(), length);
        break;
    }
    }
}

// The cell is reset first so nothing from a previous value survives, and its type comes from the
// caller.
bool ReadCell(BitStream& stream, CellType type, Cell& cell)
{
    cell = Cell();
    cell.type = type;
    if (!stream.ReadBit(cell.hasValue))
        return false;
    if (!cell.hasValue)
        return true;
    switch (type)
    {
    case CellType::kNumeric:
    {
        uint64_t bits = 0;
        if (!stream.ReadU64(bits))
            return false;
        std::memcpy(&cell.number, &bits, sizeof(bits));
        return true;
    }
    case CellType::kText:
        return StringCodec::Decode(stream, cell.text);
    case CellType::kRaw:
    {
        uint32_t length = 0;
        // The length is checked against the cap and against the bytes left before the resize, so a
        // bad length cannot force a large allocation.
        if (!stream.ReadU32(length) || length > kMaxCellBytes || length > stream.GetUnreadBits() / 8)
            return false;
        cell.raw.resize(length);
        // An empty raw value skips ReadBytes and still counts as a present, zero-length cell.
        return length == 0 || stream.ReadBytes(cell.raw.data(), length);
    }
    }
    // A type outside the enum falls through the switch to here and fails.
    return false;
}

void WriteCellUpdate(BitStream& stream, const CellUpdate& update)
{
    StringCodec::Encode(update.column.substr(0, kMaxTableNameLength), stream);
    stream.WriteU8(static_cast<uint8_t>(update.cell.type));
    WriteCell(stream, update.cell);
}

bool ReadCellUpdate(BitStream& stream, CellUpdate& update)
{
    uint8_t type = 0;
    // The type byte must name a known CellType, since it decides how ReadCell parses the value
    // that follows.
    if (!StringCodec::Decode(stream, update.column) || update.column.size() > kMaxTableNameLength ||
        !stream.ReadU8(type) || type > static_cast<uint8_t>(CellType::kRaw))
        return false;
    return ReadCell(stream, static_cast<CellType>(type), update.cell);
}

void WriteTable(BitStream& stream, const Table& table)
{
    stream.WriteU16(static_cast<uint16_t>(table.columns.size()));
    for (const TableColumn& column : table.columns)
    {
        StringCodec::Encode(column.name.substr(0, kMaxTableNameLength), stream);
        stream.WriteU8(static_cast<uint8_t>(column.type));
    }
    stream.WriteU32(static_cast<uint32_t>(table.rows.size()));
    for (const TableRow& row : table.rows)
    {
        stream.WriteU32(row.rowID);
        for (size_t i = 0; i < table.columns.size(); ++i)
        {
            // A row shorter than the column list is padded with empty cells, and each cell takes
            // its column's type, so the reader stays in step; cells beyond the column count are
            // not written.
            Cell cell = i < row.cells.size() ? row.cells[i] : Cell();
            cell.type = table.columns[i].type;
            WriteCell(stream, cell);
        }
    }
}

bool ReadTable(BitStream& stream, Table& table)
{
    // The table is cleared here and on every failure, so the caller never sees a half-read table.
    table = Table();
    uint16_t columnCount = 0;
    if (!stream.ReadU16(columnCount) || columnCount > kMaxColumns)
        return false;
    for (uint16_t i = 0; i < columnCount; ++i)
    {
        TableColumn column;
        uint8_t type = 0;
        if (!StringCodec::Decode(stream, column.name) || column.name.size() > kMaxTableNameLength ||
            !stream.ReadU8(type) || type > static_cast<uint8_t>(CellType::kRaw))
        {
            table = Table();
            return false;
        }
        column.type = static_cast<CellType>(type);
        table.columns.push_back(column);
    }
    uint32_t rowCount = 0;
    // A row is at least its ID and a bit per column: the count is checked before any row exists.
    if (!stream.ReadU32(rowCount) || rowCount > kMaxRows ||
        static_cast<uint64_t>(rowCount) * (32 + columnCount) > stream.GetUnreadBits())
    {
        table = Table();
        return false;
    }
    // With 3 columns each row needs at least 35 bits, so 100 unread bits admit at most 2 rows
    // before anything is allocated.
    table.rows.resize(rowCount);
    for (TableRow& row : table.rows)
    {
        if (!stream.ReadU32(row.rowID))
        {
            table = Table();
            return false;
        }
        row.cells.resize(columnCount);
        for (uint16_t i = 0; i < columnCount; ++i)
            if (!ReadCell(stream, table.columns[i].type, row.cells[i]))
            {
                table = Table();
                return false;
            }
    }
    return true;
}
} // namespace LightweightDatabase
} // namespace Net
