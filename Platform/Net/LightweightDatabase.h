#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Net/BitStream.h"

namespace Net
{
// The cells and tables of the lightweight database a master server keeps: a cell is a number, a text or raw
// bytes, or empty. On the wire a cell is a has-value bit, then a double (64 bits, network order), a string or a
// u32 length and the bytes; a table is its columns (name, type) and its rows (row ID, a cell per column).
enum class CellType : uint8_t
{
    kNumeric = 0,
    kText = 1,
    kRaw = 2,
};

struct Cell
{
    CellType type = CellType::kNumeric;
    bool hasValue = false;
    double number = 0.0;
    std::string text;
    std::vector<uint8_t> raw;
};

// One column's new value in an update-row request.
struct CellUpdate
{
    std::string column;
    Cell cell;
};

struct TableColumn
{
    std::string name;
    CellType type = CellType::kNumeric;
};

struct TableRow
{
    uint32_t rowID = 0;
    std::vector<Cell> cells;
};

struct Table
{
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
};

namespace LightweightDatabase
{
constexpr size_t kMaxTableNameLength = 32;
constexpr size_t kMaxColumns = 64;
constexpr size_t kMaxRows = 4096;
constexpr size_t kMaxCellBytes = 4096;

void WriteCell(BitStream& stream, const Cell& cell);
// False for a cut-short cell or one above the size cap.
bool ReadCell(BitStream& stream, CellType type, Cell& cell);
void WriteCellUpdate(BitStream& stream, const CellUpdate& update);
bool ReadCellUpdate(BitStream& stream, CellUpdate& update);
void WriteTable(BitStream& stream, const Table& table);
// False, with the table emptied, for anything malformed: counts above the caps or beyond what the stream holds,
// unknown column types, cut-short cells.
bool ReadTable(BitStream& stream, Table& table);
} // namespace LightweightDatabase
} // namespace Net
