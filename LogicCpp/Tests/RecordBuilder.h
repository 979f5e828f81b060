#pragma once
// Test-side writer of game-server records and reader of the bridge messages made from them,
// typed in from the record layouts so that neither depends on the converters under test.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace LogicCpp
{

// One field of a layout: little-endian value of width bytes (1, 2, 4 or 8) at offset.
struct RecordFieldValue
{
    unsigned offset;
    unsigned width;
    uint64_t value;
};

class RecordBuilder
{
public:
    explicit RecordBuilder(size_t size) : m_Bytes(size, 0) {}

    RecordBuilder& Put(unsigned offset, unsigned width, uint64_t value);
    RecordBuilder& Put(const RecordFieldValue& field) { return Put(field.offset, field.width, field.value); }
    // Raw bytes (a text field, with or without its terminator).
    RecordBuilder& Bytes(unsigned offset, const std::string& bytes);
    // A counted-string list: the count byte (count, or the list's size when negative), then
    // each string's length byte and bytes.
    RecordBuilder& Strings(unsigned offset, const std::vector<std::string>& strings, int count = -1);
    RecordBuilder& Resize(size_t size);

    const std::vector<unsigned char>& Record() const { return m_Bytes; }
    unsigned char* Data() { return m_Bytes.data(); }
    short Size() const { return static_cast<short>(m_Bytes.size()); }

private:
    std::vector<unsigned char> m_Bytes;
};

// Reads little-endian width bytes at offset of bytes.
uint64_t RecordValue(const std::vector<unsigned char>& bytes, unsigned offset, unsigned width);

// A protocol-buffer payload split into its fields by number, in order: varints (int32 values
// arrive sign-extended to 64 bits, as the wire format has them), fixed values and
// length-delimited bytes (strings and nested messages).
struct WireField
{
    uint64_t number = 0;
    std::string bytes;
};
using WireFields = std::multimap<int, WireField>;
// false when the payload is not a well-formed sequence of fields.
bool DecodeWire(const std::string& payload, WireFields& fields);
// The one value of field number; missing when absent.
bool WireNumber(const WireFields& fields, int number, uint64_t& value);
std::vector<std::string> WireBytesList(const WireFields& fields, int number);
// Every value of field number, in order (the elements of a repeated number).
std::vector<uint64_t> WireNumbers(const WireFields& fields, int number);

} // namespace LogicCpp
