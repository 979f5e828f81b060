// Reads the standard protocol-buffer wire encoding from a bounded byte range. Every length is
// checked against the enclosing range before use; any fault throws ProtoException.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ProtoReader
{
public:
    explicit ProtoReader(std::string_view bytes)
        : m_Pos(reinterpret_cast<const uint8_t*>(bytes.data())), m_End(m_Pos + bytes.size())
    {
    }

    bool AtEnd() const { return m_Pos == m_End; }

    // Reads the next field header; false at the end of the range. Keeps where the field
    // began so that an unknown field can be kept whole.
    bool NextField(uint32_t& field, uint32_t& wireType);

    uint64_t ReadVarint();
    // An integer of any width: varint, or the fixed 32-bit and 64-bit forms.
    uint64_t ReadIntegral(uint32_t wireType);
    float ReadFloat(uint32_t wireType);
    std::string ReadString(uint32_t wireType);
    void AppendBytes(uint32_t wireType, std::string& out);
    // A length-delimited field's body as a reader of its own; this reader moves past it.
    ProtoReader ReadSubReader(uint32_t wireType);
    // Skips the current field and appends its header and value, unchanged, to store.
    void KeepUnknown(uint32_t wireType, std::string& store);

    [[noreturn]] static void ThrowWireType(uint32_t field, uint32_t wireType);

private:
    std::string_view Take(size_t count);
    size_t ReadLength(uint32_t wireType);

    const uint8_t* m_Pos;
    const uint8_t* m_End;
    const uint8_t* m_FieldStart = nullptr;
    uint32_t m_Field = 0;
};
