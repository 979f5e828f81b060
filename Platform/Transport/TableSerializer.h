#pragma once
// A table of the lightweight database: named, typed columns and rows of cells, and its wire
// form: u32 column count; per column a u8 name length (at most 64), the name, a u8 type; u32 row
// count; per row a u32 row identifier and per column a set bit byte and, when set, the value (a
// numeric cell as f64, a string or binary cell as u32 length and bytes). The reader checks every
// count against the bytes left and refuses tables beyond 64 columns or 1,024 rows.
#include <cstdint>
#include <string>
#include <vector>

namespace PeerKit
{
class BitStream;

struct TableCell
{
    enum Type : uint8_t
    {
        kNumeric = 0,
        kString = 1,
        kBinary = 2,
    };
    bool isSet = false;
    double number = 0.0;
    std::string bytes; // string or binary contents

    void Clear() { *this = TableCell(); }
    void Set(double value)
    {
        isSet = true;
        number = value;
        bytes.clear();
    }
    void Set(const std::string& value)
    {
        isSet = true;
        number = 0.0;
        bytes = value;
    }
};

struct TableColumn
{
    std::string name;
    uint8_t type = TableCell::kNumeric;
};

struct TableRow
{
    uint32_t rowId = 0;
    std::vector<TableCell> cells; // one per column
};

struct Table
{
    static constexpr size_t kMaxColumns = 64;
    static constexpr size_t kMaxRows = 1024;
    static constexpr size_t kMaxColumnName = 64;

    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
};

class TableSerializer
{
public:
    // False (and nothing written) for a table beyond the limits or with a row of the wrong width.
    static bool SerializeTable(const Table& table, BitStream& out);
    // False on malformed bytes; the table is then left empty.
    static bool DeserializeTable(BitStream& in, Table& table);
};
} // namespace PeerKit
