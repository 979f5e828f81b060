#include "game/Messages/ProtoReader.h"

#include "game/Messages/ProtoError.h"

#include <cstring>

namespace
{
[[noreturn]] void ThrowFormat(const char* what)
{
    throw ProtoException(ProtoException::Kind::Format, what);
}
} // namespace

bool ProtoReader::NextField(uint32_t& field, uint32_t& wireType)
{
    if (AtEnd())
        return false;
    m_FieldStart = m_Pos;
    const uint64_t header = ReadVarint();
    if (header > 0xFFFFFFFFu)
        ThrowFormat("Field header out of range");
    field = uint32_t(header >> 3);
    wireType = uint32_t(header & 7);
    if (field == 0)
        ThrowFormat("Field number 0 in input");
    m_Field = field;
    return true;
}

uint64_t ProtoReader::ReadVarint()
{
    uint64_t value = 0;
    for (int shift = 0; shift < 70; shift += 7)
    {
        if (m_Pos == m_End)
            ThrowFormat("Truncated varint");
        const uint8_t byte = *m_Pos++;
        value |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
    ThrowFormat("Varint longer than ten bytes");
}

std::string_view ProtoReader::Take(size_t count)
{
    if (size_t(m_End - m_Pos) < count)
        ThrowFormat("Field runs past the end of its input");
    std::string_view bytes(reinterpret_cast<const char*>(m_Pos), count);
    m_Pos += count;
    return bytes;
}

uint64_t ProtoReader::ReadIntegral(uint32_t wireType)
{
    uint64_t value = 0;
    switch (wireType)
    {
    case 0:
        return ReadVarint();
    case 1:
        for (unsigned char c : Take(8))
            value = (value >> 8) | (uint64_t(c) << 56);
        return value;
    case 5:
        for (unsigned char c : Take(4))
            value = (value >> 8) | (uint64_t(c) << 24);
        return value;
    default:
        ThrowWireType(m_Field, wireType);
    }
}

float ProtoReader::ReadFloat(uint32_t wireType)
{
    if (wireType == 5)
    {
        const uint32_t bits = uint32_t(ReadIntegral(5));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    if (wireType == 1)
    {
        const uint64_t bits = ReadIntegral(1);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return float(value);
    }
    ThrowWireType(m_Field, wireType);
}

size_t ProtoReader::ReadLength(uint32_t wireType)
{
    if (wireType != 2)
        ThrowWireType(m_Field, wireType);
    const uint64_t length = ReadVarint();
    if (length > uint64_t(m_End - m_Pos))
        ThrowFormat("Length runs past the end of its input");
    return size_t(length);
}

std::string ProtoReader::ReadString(uint32_t wireType)
{
    return std::string(Take(ReadLength(wireType)));
}

void ProtoReader::AppendBytes(uint32_t wireType, std::string& out)
{
    out.append(Take(ReadLength(wireType)));
}

ProtoReader ProtoReader::ReadSubReader(uint32_t wireType)
{
    return ProtoReader(Take(ReadLength(wireType)));
}

void ProtoReader::KeepUnknown(uint32_t wireType, std::string& store)
{
    switch (wireType)
    {
    case 0:
        ReadVarint();
        break;
    case 1:
        Take(8);
        break;
    case 2:
        Take(ReadLength(2));
        break;
    case 5:
        Take(4);
        break;
    default:
        ThrowFormat("Unsupported wire type");
    }
    store.append(reinterpret_cast<const char*>(m_FieldStart), size_t(m_Pos - m_FieldStart));
}

void ProtoReader::ThrowWireType(uint32_t field, uint32_t wireType)
{
    throw ProtoException(ProtoException::Kind::WireType,
                         "Field " + std::to_string(field) + " cannot take wire type " + std::to_string(wireType));
}
