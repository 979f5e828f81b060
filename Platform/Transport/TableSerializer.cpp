/*
 * Writes a Table to a bit stream and rebuilds it, columns first because their types decide how
 * each cell is encoded. Writing validates the whole table before the first byte goes out. Reading
 * checks each count against a limit or the bits left before resizing for it, so a short message
 * cannot cause a large allocation. ReadTable may stop with a half-filled table, which
 * DeserializeTable then replaces with an empty one.
 */
#include "Platform/Transport/TableSerializer.h"

#include "Platform/Transport/BitStream.h"

namespace PeerKit
{
bool TableSerializer::SerializeTable(const Table& table, BitStream& out)
{
    if (table.columns.size() > Table::kMaxColumns || table.rows.size() > Table::kMaxRows)
        return false;
    for (const TableColumn& column : table.columns)
        if (column.name.size() > Table::kMaxColumnName || column.type > TableCell::kBinary)
            return false;
    // The reader takes the cell count of every row from the column count, as no width is sent per
    // row; an uneven row would shift everything after it.
    for (const TableRow& row : table.rows)
        if (row.cells.size() != table.columns.size())
            return false;
    out.Write(static_cast<uint32_t>(table.columns.size()));
    for (const TableColumn& column : table.columns)
    {
        out.Write(static_cast<uint8_t>(column.name.size()));
        out.Write(column.name.data(), column.name.size());
        out.Write(column.type);
    }
    out.Write(static_cast<uint32_t>(table.rows.size()));
    for (const TableRow& row : table.rows)
    {
        out.Write(row.rowId);
        for (size_t c = 0; c < row.cells.size(); ++c)
        {
            const TableCell& cell = row.cells[c];
            out.Write(static_cast<uint8_t>(cell.isSet ? 1 : 0));
            // An unset cell is the single zero byte; its number and bytes are not sent and come
            // back as defaults.
            if (!cell.isSet)
                continue;
            if (table.columns[c].type == TableCell::kNumeric)
                out.Write(cell.number);
            else
            {
                out.Write(static_cast<uint32_t>(cell.bytes.size()));
                out.Write(cell.bytes.data(), cell.bytes.size());
            }
        }
    }
    return true;
}

namespace
{
bool ReadTable(BitStream& in, Table& table)
{
    uint32_t columnCount = 0;
    // A column takes at least 16 bits, a length byte and a type byte, even with an empty name. The
    // limit is tested first, so the product is at most 64 * 16 = 1024 and cannot overflow.
    if (!in.Read(columnCount) || columnCount > Table::kMaxColumns || columnCount * 16u > in.GetNumberOfUnreadBits())
        return false;
    table.columns.resize(columnCount);
    for (TableColumn& column : table.columns)
    {
        uint8_t length = 0;
        if (!in.Read(length) || length > Table::kMaxColumnName)
            return false;
        column.name.resize(length);
        if (!in.Read(column.name.data(), length) || !in.Read(column.type) || column.type > TableCell::kBinary)
            return false;
    }
    uint32_t rowCount = 0;
    // Each row holds at least its identifier and one set byte per column.
    if (!in.Read(rowCount) || rowCount > Table::kMaxRows ||
        static_cast<uint64_t>(rowCount) * (32u + 8u * columnCount) > in.GetNumberOfUnreadBits())
        return false;
    // With 2 columns a row needs at least 32 + 2 * 8 = 48 bits, so a claim of 1000 rows gets here
    // only if 48000 bits are left.
    table.rows.resize(rowCount);
    for (TableRow& row : table.rows)
    {
        if (!in.Read(row.rowId))
            return false;
        row.cells.resize(columnCount);
        for (uint32_t c = 0; c < columnCount; ++c)
        {
            TableCell& cell = row.cells[c];
            uint8_t set = 0;
            if (!in.Read(set) || set > 1)
                return false;
            cell.isSet = set != 0;
            if (!cell.isSet)
                continue;
            if (table.columns[c].type == TableCell::kNumeric)
            {
                if (!in.Read(cell.number))
                    return false;
                continue;
            }
            uint32_t length = 0;
            // Dividing the bits left avoids the overflow that length * 8 could have in 32 bits.
            if (!in.Read(length) || length > in.GetNumberOfUnreadBits() / 8)
                return false;
            cell.bytes.resize(length);
            if (!in.Read(cell.bytes.data(), length))
                return false;
        }
    }
    return true;
}
} // namespace

bool TableSerializer::DeserializeTable(BitStream& in, Table& table)
{
    // Starts from an empty table so that no cell value from an earlier use survives in a cell that
    // arrives unset.
    table = Table();
    if (ReadTable(in, table))
        return true;
    table = Table();
    return false;
}
} // namespace PeerKit
