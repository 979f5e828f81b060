// Appends the standard protocol-buffer wire encoding to a byte string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ProtoWriter
{
public:
    enum WireType : uint32_t
    {
        kVarint = 0,
        kFixed64 = 1,
        kLengthDelimited = 2,
        kFixed32 = 5,
    };

    explicit ProtoWriter(std::string& out) : m_Out(out) {}

    void WriteTag(uint32_t field, WireType type) { WriteVarint((uint64_t(field) << 3) | type); }
    void WriteVarint(uint64_t value);
    // A negative 32-bit value goes out as its 64-bit sign extension (ten bytes).
    void WriteInt32(int32_t value) { WriteVarint(uint64_t(int64_t(value))); }
    void WriteFloat(float value);
    void WriteBytes(std::string_view bytes);
    void WriteRaw(std::string_view bytes) { m_Out.append(bytes); }

    std::string& Output() { return m_Out; }

private:
    std::string& m_Out;
};
