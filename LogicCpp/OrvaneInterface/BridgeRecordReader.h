#pragma once
// Splits a block drained from the bridge queue into its records. Every step consumes at least
// one whole header, so a damaged block ends the walk instead of looping on it.
#include <cstddef>
#include <cstdint>

namespace LogicCpp
{

struct BridgeRecord
{
    short id = 0;
    const unsigned char* payload = nullptr;
    int payloadLength = 0;
};

class BridgeRecordReader
{
public:
    BridgeRecordReader(const unsigned char* data, size_t size) : m_Data(data), m_Size(size) {}

    // The next record, false at the end of the block or at a damaged record: a length below the
    // header, above the format's maximum or beyond the block is refused with an error line,
    // and the rest of the block is dropped.
    bool Next(BridgeRecord& record);
    bool Failed() const { return m_Failed; }

private:
    const unsigned char* m_Data;
    size_t m_Size;
    size_t m_Offset = 0;
    bool m_Failed = false;
};

} // namespace LogicCpp
